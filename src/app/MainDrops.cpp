#include "Main.h"
#include "ui_Main.h"

#include "common/MyData.h"
#include "common/Texts.h"
#include "components/DragList.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A folder, a special file or a name that is gone by now is nothing either page can use.
bool IsExistingFile(const QString &name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

// Shows the error box for the first dropped name whose bytes are not UTF-8 and returns whether
// there was one. Those names are skipped: the text the drop gave for them is a look-alike.
bool RefuseUndecodable(const TDragListBox *list)
{
    for (const QString &shown : list->undecodableFiles()) {
        if (!shown.isEmpty()) {
            platform::AppMessageBox(QStringLiteral("「%1」\r\n").arg(shown) + platform::undecodableNameReason(),
                                    texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
            return true;
        }
    }
    return false;
}

bool IsUndecodable(const TDragListBox *list, int index)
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
    if (!ui->lstCut->AcceptingDrops)
        return;

    // The files usually come from a file manager in front of us; the user wants to see the plan.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();

    const bool refused = RefuseUndecodable(ui->lstCut);
    const QStringList names = ui->lstCut->DroppedFiles();
    for (int index = 0; index < names.size(); ++index) {
        const QString &name = names.at(index);
        if (!IsUndecodable(ui->lstCut, index) && IsExistingFile(name) && FileSizeOf(name) != 0) {
            FSourceFile = name;
            MakeCutList();
            UpdateStatusBar();
            return;
        }
    }
    // The user has just been told why; a second box would say less.
    if (refused)
        return;
    platform::AppMessageBox(texts::DropNotSplittable, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
}

void TfrmMain::lstPasteDropFiles(TDragListBox *sender, int x, int y, bool inClient)
{
    Q_UNUSED(sender);
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(inClient);

    // The join worker reads the list while it runs; a drop that raced its start adds nothing.
    if (!ui->lstPaste->AcceptingDrops)
        return;

    const bool refused = RefuseUndecodable(ui->lstPaste);
    QStringList added;
    const QStringList names = ui->lstPaste->DroppedFiles();
    for (int index = 0; index < names.size(); ++index) {
        const QString &name = names.at(index);
        if (!IsUndecodable(ui->lstPaste, index) && IsExistingFile(name)) {
            added << name;
            FPasteTotalSize += FileSizeOf(name);
        }
    }
    if (added.isEmpty() && refused)
        return;
    if (added.isEmpty()) {
        platform::AppMessageBox(texts::DropNotJoinable, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    ui->lstPaste->addItems(added);
    UpdateStatusBar();
}

void TfrmMain::setPageDropsAccepted(TDragListBox *list, bool accepted)
{
    if (list)
        list->AcceptingDrops = accepted;
}

void TfrmMain::openCommandLineFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    QStringList usable;
    QStringList missing;
    for (const QString &name : files) {
        // Joined to the working folder as typed: ".." and links stay for the kernel to follow.
        const QString path = name.startsWith(QLatin1Char('/')) ? name : QDir::currentPath() + QLatin1Char('/') + name;
        (IsExistingFile(path) ? usable : missing) << path;
    }
    if (!missing.isEmpty())
        platform::AppMessageBox(texts::SourceGone + QStringLiteral("\r\n") + missing.join(QStringLiteral("\r\n")),
                                texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
    if (files.size() == 1) {
        if (usable.isEmpty())
            return;
        if (FileSizeOf(usable.first()) == 0) {
            platform::AppMessageBox(texts::SourceEmpty, texts::CaptionWarning,
                                    platform::MB_ICONWARNING | platform::MB_OK);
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
    ui->lstPaste->addItems(usable);
    ui->PageControl->setCurrentWidget(ui->tabPast);
    UpdateStatusBar();
}
