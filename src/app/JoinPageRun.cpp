#include "JoinPage.h"
#include "ui_MainWindow.h"

#include "JoinProgressDialog.h"
#include "ListWidgetRows.h"
#include "NameChecks.h"

#include "common/DiskJoin.h"
#include "common/FailureText.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/JoinRules.h"
#include "common/OutputTarget.h"
#include "common/PieceOrder.h"
#include "common/RunExclusion.h"
#include "common/Texts.h"
#include "components/FileDropList.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "workers/JoinWorker.h"

#include <memory>

void JoinPage::join()
{
    const QStringList files = listedFiles();
    if (files.isEmpty())
        return;
    // From before the files and their checksum file are looked at until the target is written: a
    // split writing into their folders meanwhile would hand us pieces of two splits.
    auto lock = std::make_unique<platform::FolderLock>();
    JoinCheck check;
    if (!checkFiles(files, lock.get(), &check))
        return;
    // A checksum file in use has said already which order holds.
    if (check.checksumFile.isEmpty() && !confirmOrder(files))
        return;
    const QString target = chooseTarget(check);
    if (!target.isEmpty())
        start(target, files, check, std::move(lock));
}

// The folders are free, every file is there, and a checksum file beside the first holds the
// join to what it lists, as in the terminal: a rule broken is said before the user picks a
// target that would not be written.
bool JoinPage::checkFiles(const QStringList &files, platform::FolderLock *lock, JoinCheck *check)
{
    // The window cannot wait for another run without freezing, so it says so.
    if (lock->tryLock(foldersReadByJoin(files, QString()), platform::FolderLock::Mode::Shared)
        == platform::FolderLock::Result::Busy) {
        showFailureBox(folderInUse(lock->busyFolder()), BoxLayout::OwnLines);
        return false;
    }
    for (const QString &file : files) {
        if (!platform::isRegularFile(file)) {
            platform::messageBox(texts::JoinFileMissing, texts::CaptionError, platform::Buttons::Ok,
                                 platform::Icon::Error);
            return false;
        }
    }
    // A lone first piece on a removable disk stands for its split, whose later pieces are on
    // disks still to come: those of this disk are found here, the list holds each as it comes.
    const bool acrossDisks = isJoinAcrossDisks(files);
    platform::Failure refusal = findJoinFiles(acrossDisks ? files.mid(0, 1) : files, QString(), acrossDisks, check);
    if (!refusal.failed() && !acrossDisks)
        refusal = checkJoinAgainstChecksums(check);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FileBesideWhat);
        return false;
    }
    return true;
}

// The names arrived in number order; pieces out of it now were moved by the user, or came in two
// batches. Whether that order is meant only the user knows: the terminal's --as-given, asked.
bool JoinPage::confirmOrder(const QStringList &files)
{
    int earlier = 0;
    int later = 0;
    if (!findPiecesOutOfOrder(files, &earlier, &later))
        return true;
    return platform::messageBox(
               texts::PiecesOutOfOrder.arg(extractFileName(files.at(earlier)), extractFileName(files.at(later)))
                   + QStringLiteral("\r\n") + texts::JoinAsListed,
               texts::CaptionConfirm, platform::Buttons::YesNo, platform::Icon::Question,
               platform::DefaultButton::Second)
        == platform::Answer::Yes;
}

// The file the join writes; empty when cancelled or refused.
QString JoinPage::chooseTarget(const JoinCheck &check)
{
    m_targetRequest.fileName.clear();
    const QString target = platform::getSaveFileName(m_window, m_targetRequest);
    if (target.isEmpty())
        return QString();
    m_targetRequest.fileName = target;
    if (refuseLookAlike({target}))
        return QString();
    // A target the worker could only refuse at its end (a FIFO, a device, a folder) is refused
    // now, before the whole join is built for nothing.
    platform::Failure refusal = whyNotWritable(target);
    if (!refusal.failed() && check.discovered && isJoinAcrossDisks(check.files.mid(0, 1))) {
        QList<qint64> sizes;
        for (const QString &piece : check.files)
            sizes << fileSize(piece);
        refusal = checkTargetForDiskJoin(target, check, sizes);
    }
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return QString();
    }
    return target;
}

void JoinPage::start(const QString &target, const QStringList &files, const JoinCheck &check,
                     std::unique_ptr<platform::FolderLock> lock)
{
    m_run = std::make_unique<Run>();
    updateCommands();
    m_run->folderLocks = std::move(lock);

    m_run->sources = std::make_unique<ListWidgetRows>(ui->lstPaste);
    JoinJob job;
    job.targetFile = target;
    job.sources = m_run->sources.get();
    m_run->acrossDisks = check.discovered && isJoinAcrossDisks(files);
    if (m_run->acrossDisks) {
        // The pieces come disk by disk, each the first one's size but the last; a list may turn
        // up beside the last of them.
        m_run->verifier = std::make_unique<JoinVerifier>(check, fileSize(files.first()));
        job.firstPieceOnDisk = files.first();
        job.diskVerifier = m_run->verifier.get();
        job.folderLock = m_run->folderLocks.get();
        job.copyObserver = m_run->verifier->observer();
    } else if (!check.checksumFile.isEmpty()) {
        QList<qint64> sizes;
        for (const QString &file : files)
            sizes << fileSize(file);
        m_run->verifier = std::make_unique<JoinVerifier>(check, sizes);
        job.expectedSizes = sizes;
        job.copyObserver = m_run->verifier->observer();
    }
    auto worker = std::make_unique<JoinWorker>(job);
    if (m_run->verifier) {
        // On the worker's thread: a file that does not match stops the join before the target
        // is replaced, as the abort button does.
        JoinWorker *stopped = worker.get();
        m_run->verifier->onMismatch = [stopped] { stopped->requestStop(); };
    }
    worker->setFinishedHandler([this](platform::WorkerThread *sender) { joinFinished(sender); });
    m_run->progress = std::make_unique<JoinProgressDialog>(worker.get(), m_window);
    worker->setProgress(m_run->progress.get());

    m_run->progress->show();
    // From here the worker owns itself: it is freed on the main thread once its completion
    // handler has run.
    worker.release()->start();
}

void JoinPage::joinFinished(platform::WorkerThread *sender)
{
    // The dialog goes first: nothing may press its abort button once the worker is done.
    m_run->progress.reset();

    auto *worker = static_cast<JoinWorker *>(sender);
    const JoinVerifier *verifier = m_run->verifier.get();
    if (verifier && verifier->failed()) {
        showFailureBox(verifier->mismatch(), BoxLayout::FileBesideWhat);
    } else if (worker->result().succeeded) {
        // A list that checks the pieces but not the whole must not read as a full check.
        const QString done = verifier && verifier->check().checksPiecesOnly() ? texts::JoinDone + QStringLiteral("\r\n")
                + texts::WholeNotChecked.arg(platform::shownName(verifier->check().checksumFile))
                                                                              : texts::JoinDone;
        platform::messageBox(done, texts::CaptionConfirm, platform::Buttons::Ok, platform::Icon::Information);
        m_totalSize = 0;
        worker->job().sources->clear();
        Q_EMIT statusChanged();
    } else {
        // Across disks the user may have swapped several of them: say which pieces were read.
        const QString notDone = m_run->acrossDisks
            ? texts::JoinNotDone + QStringLiteral("\r\n") + joinStoppedText(worker->result().piecesJoined)
            : texts::JoinNotDone;
        platform::messageBox(notDone, texts::CaptionWarning, platform::Buttons::Ok, platform::Icon::Warning);
    }
    // The worker is done with the list; the reader over it was made for this run only.
    m_run.reset();
    updateCommands();
    Q_EMIT finished();
}
