#include "Main.h"
#include "ui_Main.h"

#include "common/FileQueries.h"
#include "common/PieceOrder.h"
#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "components/DragList.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"

namespace {

// A folder, a special file or a name that is gone by now is nothing either page can use.
bool isExistingFile(const QString &name)
{
    return !name.isEmpty() && platform::isRegularFile(name);
}

// The first dropped name whose bytes are not UTF-8, in \xNN form, or empty. Those names are
// skipped: the text the drop gave for them is a look-alike.
QString firstUndecodable(const TDragListBox *list)
{
    for (const QString &shown : list->undecodableFiles())
        if (!shown.isEmpty())
            return shown;
    return QString();
}

bool isUndecodable(const TDragListBox *list, int index)
{
    return index < list->undecodableFiles().size() && !list->undecodableFiles().at(index).isEmpty();
}

} // namespace

void TfrmMain::lstCutDropFiles(TDragListBox *sender, int x, int y, bool inClient)
{
    Q_UNUSED(sender);
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(inClient);

    // A drop that raced the start of a split must not change the source under it.
    if (!ui->lstCut->acceptingDrops())
        return;

    // The files usually come from a file manager in front of us; the user wants to see the plan.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();

    const QString undecodable = firstUndecodable(ui->lstCut);
    const bool refused = !undecodable.isEmpty();
    if (refused)
        showUndecodableName(undecodable);
    const QStringList names = ui->lstCut->DroppedFiles();
    for (int index = 0; index < names.size(); ++index) {
        const QString &name = names.at(index);
        if (!isUndecodable(ui->lstCut, index) && isExistingFile(name) && FileSizeOf(name) != 0) {
            FSourceFile = name;
            MakeCutList();
            UpdateStatusBar();
            return;
        }
    }
    // The user has just been told why; a second box would say less.
    if (refused)
        return;
    platform::messageBox(texts::DropNotSplittable, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
}

void TfrmMain::lstPasteDropFiles(TDragListBox *sender, int x, int y, bool inClient)
{
    Q_UNUSED(sender);
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(inClient);

    // The join worker reads the list while it runs; a drop that raced its start adds nothing.
    if (!ui->lstPaste->acceptingDrops())
        return;

    const QString undecodable = firstUndecodable(ui->lstPaste);
    const bool refused = !undecodable.isEmpty();
    if (refused)
        showUndecodableName(undecodable);
    QStringList added;
    const QStringList names = ui->lstPaste->DroppedFiles();
    for (int index = 0; index < names.size(); ++index) {
        const QString &name = names.at(index);
        if (!isUndecodable(ui->lstPaste, index) && isExistingFile(name)) {
            added << name;
            FPasteTotalSize += FileSizeOf(name);
        }
    }
    if (added.isEmpty() && refused)
        return;
    if (added.isEmpty()) {
        platform::messageBox(texts::DropNotJoinable, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    // A file manager hands the names over in its own order (p.1000 before p.101).
    putPiecesInOrder(&added);
    ui->lstPaste->addItems(added);
    UpdateStatusBar();
}

void TfrmMain::openCommandLineFiles(const QList<QByteArray> &files)
{
    if (files.isEmpty())
        return;
    QStringList usable;
    QStringList missing;
    QString undecodable;
    for (const QByteArray &raw : files) {
        // The same check as for drops and the terminal: the file meant by bytes that are not
        // UTF-8 cannot be named through the text Qt makes of them, which may name another.
        if (!platform::isExactName(raw)) {
            if (undecodable.isEmpty())
                undecodable = platform::escapedName(raw);
            continue;
        }
        const QString name = QString::fromUtf8(raw);
        // Joined to the working folder as typed: ".." and links stay for the kernel to follow.
        const QString path =
            name.startsWith(QLatin1Char('/')) ? name : platform::currentFolder() + QLatin1Char('/') + name;
        (isExistingFile(path) ? usable : missing) << path;
    }
    if (!undecodable.isEmpty())
        showUndecodableName(undecodable);
    if (!missing.isEmpty())
        platform::messageBox(texts::SourceGone + QStringLiteral("\r\n") + namesForBox(missing, namesThatFitInABox()),
                             texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
    if (files.size() == 1) {
        if (usable.isEmpty())
            return;
        if (FileSizeOf(usable.first()) == 0) {
            platform::messageBox(texts::SourceEmpty, texts::CaptionWarning, platform::MB_ICONWARNING | platform::MB_OK);
            return;
        }
        dlgCut.fileName = usable.first();
        FSourceFile = usable.first();
        MakeCutList();
        UpdateStatusBar();
        return;
    }
    if (usable.isEmpty())
        return;
    for (const QString &name : usable)
        FPasteTotalSize += FileSizeOf(name);
    // A shell's glob (NAME.*) puts NAME.1000 before NAME.101.
    putPiecesInOrder(&usable);
    ui->lstPaste->addItems(usable);
    ui->PageControl->setCurrentWidget(ui->tabPast);
    UpdateStatusBar();
}
