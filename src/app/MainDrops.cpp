#include "Main.h"
#include "ui_Main.h"

#include "common/MyData.h"
#include "common/Texts.h"
#include "components/DragList.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A folder, a special file or a name that is gone by now is nothing either page can use.
bool IsExistingFile(const QString &name)
{
    return !name.isEmpty() && QFileInfo(name).isFile();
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

    const QStringList names = ui->lstCut->DroppedFiles();
    for (const QString &name : names) {
        if (IsExistingFile(name) && FileSizeOf(name) != 0) {
            FSourceFile = name;
            MakeCutList();
            UpdateStatusBar();
            return;
        }
    }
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

    QStringList added;
    for (const QString &name : ui->lstPaste->DroppedFiles()) {
        if (IsExistingFile(name)) {
            added << name;
            FPasteTotalSize += FileSizeOf(name);
        }
    }
    if (added.isEmpty()) {
        platform::AppMessageBox(texts::DropNotJoinable, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
        return;
    }
    ui->lstPaste->addItems(added);
    UpdateStatusBar();
}

void TfrmMain::SetPageDropsAccepted(TDragListBox *list, bool accepted)
{
    if (list)
        list->AcceptingDrops = accepted;
}

void TfrmMain::OpenCommandLineFiles(const QStringList &files)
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
            platform::AppMessageBox(texts::SourceEmpty, texts::CaptionWarning, platform::MB_ICONWARNING | platform::MB_OK);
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
