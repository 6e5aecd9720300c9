#include "SplitPage.h"
#include "ui_MainWindow.h"

#include "NameChecks.h"
#include "SplitProgressDialog.h"

#include "common/BatchFile.h"
#include "common/FailureText.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/JoinRules.h"
#include "common/RunExclusion.h"
#include "common/SplitRequest.h"
#include "common/StreamChecksums.h"
#include "common/Texts.h"
#include "components/FileDropList.h"
#include "components/FolderChooser.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "workers/SplitWorker.h"

#include <memory>

void SplitPage::split()
{
    if (m_sourceFile.isEmpty() || !checkSource())
        return;
    const QString folder = m_folderChooser->exec() ? m_folderChooser->folderPath() : QString();
    if (folder.isEmpty() || refuseLookAlike({folder}))
        return;
    bool removable = false;
    std::unique_ptr<platform::FolderLock> lock = lockDestination(folder, &removable);
    if (lock)
        start(folder, removable, std::move(lock));
}

// Before the folder is asked for: the source is still there, and still makes a plan.
bool SplitPage::checkSource()
{
    platform::Failure refusal = checkSourceExists(m_sourceFile);
    // After the plan said it cannot be done the list is empty; splitting anyway would write a
    // flood of pieces the user was just told would not come. The size is taken anew, since the
    // file may have changed since the plan was made.
    if (!refusal.failed())
        refusal = checkPieceCount(fileSize(m_sourceFile), m_pieceSize);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return false;
    }
    refusal = checkSourceNameIsNoPiece(m_sourceFile);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return false;
    }
    return true;
}

// The folder chosen takes the pieces, and nobody else uses it meanwhile; null when it may not.
std::unique_ptr<platform::FolderLock> SplitPage::lockDestination(const QString &folder, bool *removable)
{
    const qint64 sourceSize = fileSize(m_sourceFile);
    platform::Failure refusal = checkSplitDestination(folder, sourceSize, removable);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return nullptr;
    }
    // Another run in the folder (a join reading pieces there, a split writing them) would mix
    // its pieces with ours; the window cannot wait for it without freezing, so it says so.
    auto lock = std::make_unique<platform::FolderLock>();
    if (lock->tryLock({folder}, platform::FolderLock::Mode::Exclusive) == platform::FolderLock::Result::Busy) {
        showFailureBox(folderInUse(lock->busyFolder()), BoxLayout::OwnLines);
        return nullptr;
    }
    // Pieces of an earlier, larger split would follow this one's in a join from NAME.000.
    refusal =
        checkNoLeftoverPieces(folder, m_sourceFile, pieceCount(sourceSize, m_pieceSize), ui->mnuChecksum->isChecked());
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return nullptr;
    }
    return lock;
}

void SplitPage::start(const QString &folder, bool removable, std::unique_ptr<platform::FolderLock> lock)
{
    m_run = std::make_unique<Run>();
    m_run->folderLock = std::move(lock);
    updateCommands();

    SplitJob job;
    job.sourceFile = m_sourceFile;
    job.pieceSize = m_pieceSize;
    job.destinationFolder = folder;
    job.removable = removable;
    job.folderLock = m_run->folderLock.get();
    if (ui->mnuChecksum->isChecked()) {
        m_run->sums = std::make_unique<StreamChecksums>(qint64(m_pieceSize));
        job.copyObserver = m_run->sums.get();
    }
    auto worker = std::make_unique<SplitWorker>(job);
    worker->setFinishedHandler([this](platform::WorkerThread *sender) { splitFinished(sender); });
    m_run->progress = std::make_unique<SplitProgressDialog>(worker.get(), m_window);
    worker->setProgress(m_run->progress.get());

    m_run->progress->show();
    // From here the worker owns itself: it is freed on the main thread once its completion
    // handler has run.
    worker.release()->start();
}

void SplitPage::splitFinished(platform::WorkerThread *sender)
{
    // The dialog goes first: nothing may press its abort button once the worker is done.
    m_run->progress.reset();

    auto *worker = dynamic_cast<SplitWorker *>(sender);
    const SplitResult *result = worker ? &worker->result() : nullptr;
    if (result && result->allWritten) {
        if (m_run->sums)
            writeChecksums(result->destinationFolder, result->pieceNames, worker->job().removable);
        const platform::Answer answer = platform::messageBox(texts::SplitDoneAskBatch, texts::CaptionConfirm,
                                                             platform::Buttons::YesNo, platform::Icon::Information);
        if (answer == platform::Answer::Yes)
            writeBatchFile(result->destinationFolder, result->pieceNames);
        m_sourceFile.clear();
        ui->lstCut->clear();
        Q_EMIT statusChanged();
    } else {
        // The source and the plan stay, so the same split can be started again at once. After
        // disks were changed the user must also learn that the pieces are not all in one place.
        const QString where = result && result->piecesOnEarlierDisks > 0 ? QStringLiteral("\r\n")
                + piecesLeftText(result->destinationFolder, result->pieceNames, result->piecesOnEarlierDisks)
                                                                         : QString();
        platform::messageBox(texts::SplitNotDone + where, texts::CaptionWarning, platform::Buttons::Ok,
                             platform::Icon::Warning);
    }

    m_run.reset();
    updateCommands();
    Q_EMIT finished();
}

void SplitPage::writeBatchFile(const QString &folder, const QStringList &pieceNames)
{
    platform::Failure refusal = checkBatchNamesUsable(pieceNames, m_sourceFile);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return;
    }
    const QString fileName = chooseBatchFile(folder, pieceNames);
    if (fileName.isEmpty())
        return;
    refusal = writeBatchFor(fileName, m_sourceFile, pieceNames);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }
    platform::messageBox(texts::BatchDone, texts::CaptionConfirm, platform::Buttons::Ok, platform::Icon::Information);
}

// The batch file's name, asked for until it is one that may be used; empty when cancelled.
QString SplitPage::chooseBatchFile(const QString &folder, const QStringList &pieceNames)
{
    m_batchRequest.fileName = defaultBatchName(m_sourceFile);
    m_batchRequest.initialDir = folder;
    // A name that cannot be used brings the dialog back after the box, so the user still gets a
    // batch file under another name.
    for (;;) {
        const QString fileName = platform::getSaveFileName(m_window, m_batchRequest);
        if (fileName.isEmpty())
            return QString();
        QString shown;
        if (platform::hasLookAlike(fileName, &shown)) {
            showFailureBox(
                platform::Failure{
                    texts::BatchCannotMake, {}, 0, texts::NameLine.arg(shown) + platform::undecodableNameReason()},
                BoxLayout::FixedText);
        } else {
            // The dialog's overwrite question does not say that the file chosen is the source,
            // a piece just written or a name the batch file's own commands overwrite.
            platform::Failure refusal = checkBatchTarget(fileName, m_sourceFile, folder, pieceNames);
            if (!refusal.failed() && !m_run->checksumFile.isEmpty() && isSameOutput(fileName, m_run->checksumFile))
                refusal = platform::Failure{texts::BatchCannotMake, fileName, 0, texts::ChecksumNameTaken};
            if (!refusal.failed())
                return fileName;
            showFailureBox(refusal, BoxLayout::FixedText);
        }
        m_batchRequest.fileName = extractFileName(fileName);
        m_batchRequest.initialDir = platform::absoluteFolderOf(fileName);
    }
}

// The same checksum file the terminal writes, asked for in the split page's menu: an existing
// one is replaced after the question the pieces get.
void SplitPage::writeChecksums(const QString &folder, const QStringList &pieceNames, bool removable)
{
    const QString path = checksumPathIn(folder, m_sourceFile);
    if (platform::exists(path) && !isSplitOwnFile(path, m_sourceFile, folder, pieceNames)
        && platform::messageBox(texts::Overwrite, texts::CaptionConfirm, platform::Buttons::YesNo,
                                platform::Icon::Question)
            != platform::Answer::Yes)
        return;
    const platform::Failure refusal = writeSplitChecksums(*m_run->sums, m_sourceFile, folder, pieceNames, removable);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }
    m_run->checksumFile = path;
}
