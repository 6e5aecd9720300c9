#include "Main.h"
#include "common/JoinRules.h"
#include "common/PieceOrder.h"
#include "common/RunExclusion.h"
#include "common/Texts.h"
#include "ui_Main.h"

#include "ListWidgetRows.h"
#include "JoinProgressDialog.h"

#include "common/FailureText.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/OutputTarget.h"
#include "components/DragList.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"
#include "workers/PasteThread.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Redrawing is held back while rows move, so the list repaints once per command however many
// rows moved; it resumes on every way out.
class SuspendRedraw {
public:
    explicit SuspendRedraw(QWidget *widget) : m_widget(widget), m_was(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~SuspendRedraw() { m_widget->setUpdatesEnabled(m_was); }

private:
    QWidget *m_widget;
    bool m_was;
};

// Moves the row at from to to, keeping it selected and, if it had the keyboard focus, keeping
// the focus on it.
void moveSelectedRow(QListWidget *list, int from, int to)
{
    const bool wasCurrent = list->currentRow() == from;
    QListWidgetItem *item = list->takeItem(from);
    list->insertItem(to, item);
    item->setSelected(true);
    if (wasCurrent)
        list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
}

} // namespace

void TfrmMain::btnAddClick()
{
    const QStringList chosen = platform::getOpenFileNames(this, dlgAdd);
    if (chosen.isEmpty())
        return;
    dlgAdd.fileName = chosen.first();
    if (refuseLookAlike(chosen))
        return;
    // The dialog returns the names in its own order, not the user's.
    QStringList added = chosen;
    putPiecesInOrder(&added);
    ui->lstPaste->addItems(added);
    for (const QString &name : chosen)
        FPasteTotalSize += FileSizeOf(name);
    UpdateStatusBar();
}

void TfrmMain::btnDelClick()
{
    QListWidget *list = ui->lstPaste;
    int index = 0;
    while (index < list->count()) {
        if (list->item(index)->isSelected()) {
            FPasteTotalSize -= FileSizeOf(list->item(index)->text());
            delete list->takeItem(index);
        } else {
            ++index;
        }
    }
    // The total runs along with the list and counts each file as it is now, so a file that
    // grew since it was added takes away more than it brought. A total of no files, or one
    // below nothing, would only mislead: it starts again from zero.
    if (FPasteTotalSize < 0 || list->count() == 0)
        FPasteTotalSize = 0;
    UpdateStatusBar();
}

// A selected row swaps with the unselected row above it. The scan runs downwards through the
// list, so the unselected row travels down past a whole block, and a block that starts at the
// top stays where it is.
void TfrmMain::btnUpClick()
{
    QListWidget *list = ui->lstPaste;
    SuspendRedraw suspended(list);
    const int count = list->count();
    for (int index = 1; index < count; ++index) {
        if (list->item(index)->isSelected() && !list->item(index - 1)->isSelected())
            moveSelectedRow(list, index, index - 1);
    }
}

void TfrmMain::btnDownClick()
{
    QListWidget *list = ui->lstPaste;
    SuspendRedraw suspended(list);
    const int count = list->count();
    for (int index = count - 2; index >= 0; --index) {
        if (list->item(index)->isSelected() && !list->item(index + 1)->isSelected())
            moveSelectedRow(list, index, index + 1);
    }
}

// Once, by the full paths, ignoring letter case. Paths that differ only in case keep the order
// they had. Afterwards the list is an ordinary list again: later files go to its end.
void TfrmMain::btnSortClick()
{
    QListWidget *list = ui->lstPaste;
    SuspendRedraw suspended(list);
    QStringList names;
    names.reserve(list->count());
    for (int index = 0; index < list->count(); ++index)
        names << list->item(index)->text();
    // Numbers by their value: pieces after .999 are named .1000 on, and must follow it.
    sortNumerically(&names);
    list->clear();
    list->addItems(names);
}

void TfrmMain::btnPasteClick()
{
    QListWidget *list = ui->lstPaste;
    if (list->count() == 0)
        return;
    QStringList files;
    for (int index = 0; index < list->count(); ++index)
        files << list->item(index)->text();
    // From before the files and their checksum file are looked at until the target is written: a
    // split writing into their folders meanwhile would hand us pieces of two splits. The window
    // cannot wait for it without freezing, so it says so.
    auto lock = std::make_unique<platform::FolderLock>();
    if (lock->tryLock(foldersReadByJoin(files, QString()), platform::FolderLock::Mode::Shared)
        == platform::FolderLock::Result::Busy) {
        showFailureBox(folderInUse(lock->busyFolder()), BoxLayout::OwnLines);
        return;
    }
    for (const QString &file : std::as_const(files)) {
        if (!platform::isRegularFile(file)) {
            platform::messageBox(texts::JoinFileMissing, texts::CaptionError, platform::MB_ICONERROR | platform::MB_OK);
            return;
        }
    }
    // NAME.sha256 beside the first file holds the join to what it lists, as in the terminal;
    // a rule broken is said before the user picks a target that would not be written.
    JoinCheck check;
    platform::Failure refusal = findJoinFiles(files, QString(), false, &check);
    if (!refusal.failed())
        refusal = checkJoinAgainstChecksums(&check);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FileBesideWhat);
        return;
    }
    // The names arrived in number order; pieces out of it now were moved by the user, or came in
    // two batches. Whether that order is meant only the user knows: the terminal's --as-given,
    // asked. A checksum file in use has said already which order holds.
    int earlier = 0;
    int later = 0;
    if (check.checksumFile.isEmpty() && findPiecesOutOfOrder(files, &earlier, &later)
        && platform::messageBox(texts::PiecesOutOfOrder.arg(extractFileName(files.at(earlier)),
                                                            extractFileName(files.at(later)))
                                    + QStringLiteral("\r\n") + texts::JoinAsListed,
                                texts::CaptionConfirm,
                                platform::MB_ICONQUESTION | platform::MB_YESNO | platform::MB_DEFBUTTON2)
            != platform::IDYES)
        return;

    dlgPaste.fileName.clear();
    const QString target = platform::getSaveFileName(this, dlgPaste);
    if (target.isEmpty())
        return;
    dlgPaste.fileName = target;
    if (refuseLookAlike({target}))
        return;
    // A target the worker could only refuse at its end (a FIFO, a device, a folder) is refused
    // now, before the whole join is built for nothing.
    refusal = whyNotWritable(target);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }

    setJoinCommandsEnabled(false);
    m_pasteFolders = std::move(lock);

    auto thread = std::make_unique<TPasteThread>();
    m_pasteSources = std::make_unique<ListWidgetRows>(list);
    thread->FDestFile = target;
    thread->FSourceFiles = m_pasteSources.get();
    m_pasteVerifier.reset();
    if (!check.checksumFile.isEmpty()) {
        QList<qint64> sizes;
        for (const QString &file : std::as_const(files))
            sizes << FileSizeOf(file);
        m_pasteVerifier = std::make_unique<JoinVerifier>(check, sizes);
        thread->setExpectedSizes(sizes);
        // On the worker's thread: a file that does not match stops the join before the target
        // is replaced, as the abort button does.
        TPasteThread *worker = thread.get();
        m_pasteVerifier->onMismatch = [worker] { worker->Terminate(); };
        thread->setCopyObserver(m_pasteVerifier->observer());
    }
    thread->OnTerminate = [this](platform::TThread *sender) { PasteThreadTerminate(sender); };
    dlgNowPaste = std::make_unique<JoinProgressDialog>(thread.get(), this);
    thread->FProgressForm = dlgNowPaste.get();

    dlgNowPaste->Show();
    // From here the worker owns itself: it is freed on the main thread once its completion
    // handler has run.
    thread.release()->Resume();
}

// The join page's commands, buttons and menu items alike; none of them may touch the list while
// a join reads it. Nor may a drop: the file would not be joined, and the success would then clear
// it from the list unseen.
void TfrmMain::setJoinCommandsEnabled(bool enabled)
{
    for (QAction *item : {ui->mnuAdd, ui->mnuDel, ui->mnuUp, ui->mnuDown, ui->mnuSort, ui->mnuPaste})
        item->setEnabled(enabled);
    for (QPushButton *button : {ui->btnAdd, ui->btnDel, ui->btnUp, ui->btnDown, ui->btnSort, ui->btnPaste})
        button->setEnabled(enabled);
    ui->lstPaste->setAcceptingDrops(enabled);
}

void TfrmMain::PasteThreadTerminate(platform::TThread *sender)
{
    dlgNowPaste.reset();

    auto *thread = static_cast<TPasteThread *>(sender);
    if (m_pasteVerifier && m_pasteVerifier->failed()) {
        showFailureBox(m_pasteVerifier->mismatch(), BoxLayout::FileBesideWhat);
    } else if (thread->FSucceeded) {
        // A list that checks the pieces but not the whole must not read as a full check.
        const QString done = m_pasteVerifier && m_pasteVerifier->check().checksPiecesOnly()
            ? texts::JoinDone + QStringLiteral("\r\n")
                + texts::WholeNotChecked.arg(platform::shownName(m_pasteVerifier->check().checksumFile))
            : texts::JoinDone;
        platform::messageBox(done, texts::CaptionConfirm, platform::MB_ICONINFORMATION | platform::MB_OK);
        FPasteTotalSize = 0;
        thread->FSourceFiles->clear();
        UpdateStatusBar();
    } else {
        platform::messageBox(texts::JoinNotDone, texts::CaptionWarning, platform::MB_ICONWARNING | platform::MB_OK);
    }
    // The worker is done with the list; the reader over it was made for this run only.
    thread->FSourceFiles = nullptr;
    m_pasteSources.reset();
    m_pasteVerifier.reset();
    m_pasteFolders.reset();

    setJoinCommandsEnabled(true);
    // Queued, so the worker has let go of this handler before the window may close.
    if (m_quitWhenIdle)
        QTimer::singleShot(0, this, &TfrmMain::endSession);
}
