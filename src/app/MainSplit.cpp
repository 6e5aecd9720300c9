#include "Main.h"
#include "ui_Main.h"

#include "SplitProgressDialog.h"
#include "common/BatchFile.h"
#include "common/FailureText.h"
#include "common/StreamChecksums.h"
#include "common/JoinRules.h"
#include "common/RunExclusion.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "components/DragList.h"
#include "components/SHBFFEX.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"
#include "workers/CutThread.h"

#include <QMenu>
#include <QTimer>

#include <memory>

void TfrmMain::btnCutClick()
{
    if (FSourceFile.isEmpty())
        return;
    platform::Failure refusal = checkSourceExists(FSourceFile);
    // After the plan said it cannot be done the list is empty; splitting anyway would write a
    // flood of pieces the user was just told would not come. The size is taken anew, since the
    // file may have changed since the plan was made.
    if (!refusal.failed())
        refusal = checkPieceCount(FileSizeOf(FSourceFile), FSplitSize);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return;
    }
    refusal = checkSourceNameIsNoPiece(FSourceFile);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }

    const QString folder = dlgFolder && dlgFolder->Execute() ? dlgFolder->FolderPath() : QString();
    if (folder.isEmpty() || refuseLookAlike({folder}))
        return;
    bool removable = false;
    const qint64 sourceSize = FileSizeOf(FSourceFile);
    refusal = checkSplitDestination(folder, sourceSize, &removable);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return;
    }
    // Another run in the folder (a join reading pieces there, a split writing them) would mix
    // its pieces with ours; the window cannot wait for it without freezing, so it says so.
    auto lock = std::make_unique<platform::FolderLock>();
    if (lock->tryLock({folder}, platform::FolderLock::Mode::Exclusive) == platform::FolderLock::Result::Busy) {
        showFailureBox(folderInUse(lock->busyFolder()), BoxLayout::OwnLines);
        return;
    }
    // Pieces of an earlier, larger split would follow this one's in a join from NAME.000.
    refusal =
        checkNoLeftoverPieces(folder, FSourceFile, pieceCount(sourceSize, FSplitSize), ui->mnuChecksum->isChecked());
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }
    m_cutFolder = std::move(lock);

    setCutCommandsEnabled(false);

    auto cutThread = std::make_unique<TCutThread>();
    cutThread->FreeOnTerminate = true;
    cutThread->OnTerminate = [this](platform::TThread *sender) { CutThreadTerminate(sender); };
    cutThread->FSourceFile = FSourceFile;
    cutThread->FSplitSize = FSplitSize;
    cutThread->FDestFolder = folder;
    cutThread->FRemovable = removable;
    cutThread->setFolderLock(m_cutFolder.get());
    m_cutSums.reset();
    if (ui->mnuChecksum->isChecked()) {
        m_cutSums = std::make_unique<StreamChecksums>(qint64(FSplitSize));
        cutThread->setCopyObserver(m_cutSums.get());
    }
    dlgNowCut = std::make_unique<SplitProgressDialog>(cutThread.get(), this);
    cutThread->FProgressForm = dlgNowCut.get();

    dlgNowCut->Show();
    // From here the worker owns itself: it is freed on the main thread once its completion
    // handler has run.
    cutThread.release()->Resume();
}

// The split page's commands, buttons and menu items alike; none of them may change the source,
// the size or the checksum choice under a running split. Nor may a drop, which would also change
// the batch file's target.
void TfrmMain::setCutCommandsEnabled(bool enabled)
{
    for (QAction *item : {ui->mnuCutOpen, ui->mnuCut, ui->mnuChecksum})
        item->setEnabled(enabled);
    mnuCutSize->setEnabled(enabled);
    for (QPushButton *button : {ui->btnCutOpen, ui->btnCut, ui->btnCutSize})
        button->setEnabled(enabled);
    ui->lstCut->setAcceptingDrops(enabled);
}

void TfrmMain::CutThreadTerminate(platform::TThread *sender)
{
    // The dialog goes first: nothing may press its abort button once the worker is done.
    dlgNowCut.reset();

    auto *cutThread = dynamic_cast<TCutThread *>(sender);
    if (cutThread && cutThread->FAllWritten) {
        if (m_cutSums)
            writeCutChecksums(cutThread->FDestFolder, cutThread->FPieceNames, cutThread->FRemovable);
        const int answer = platform::messageBox(texts::SplitDoneAskBatch, texts::CaptionConfirm,
                                                platform::MB_YESNO | platform::MB_ICONINFORMATION);
        if (answer == platform::IDYES)
            MakeBatchFile(cutThread->FDestFolder, cutThread->FPieceNames);
        m_cutChecksumFile.clear();
        FSourceFile.clear();
        ui->lstCut->clear();
        UpdateStatusBar();
    } else {
        // The source and the plan stay, so the same split can be started again at once. After
        // disks were changed the user must also learn that the pieces are not all in one place.
        const QString where = cutThread && cutThread->piecesOnEarlierDisks() > 0 ? QStringLiteral("\r\n")
                + piecesLeftText(cutThread->FDestFolder, cutThread->FPieceNames, cutThread->piecesOnEarlierDisks())
                                                                                 : QString();
        platform::messageBox(texts::SplitNotDone + where, texts::CaptionWarning,
                             platform::MB_ICONWARNING | platform::MB_OK);
    }

    m_cutSums.reset();
    m_cutFolder.reset();

    setCutCommandsEnabled(true);
    // Queued, so the worker has let go of this handler before the window may close.
    if (m_quitWhenIdle)
        QTimer::singleShot(0, this, &TfrmMain::endSession);
}

void TfrmMain::MakeBatchFile(const QString &destFolder, const QStringList &pieceNames)
{
    platform::Failure refusal = checkBatchNamesUsable(pieceNames, FSourceFile);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return;
    }

    dlgSaveBat.fileName = defaultBatchName(FSourceFile);
    dlgSaveBat.initialDir = destFolder;
    QString fileName;
    // A name that cannot be used brings the dialog back after the box, so the user still gets a
    // batch file under another name.
    for (;;) {
        fileName = platform::getSaveFileName(this, dlgSaveBat);
        if (fileName.isEmpty())
            return;
        QString shown;
        if (platform::hasLookAlike(fileName, &shown)) {
            showFailureBox(
                platform::Failure{
                    texts::BatchCannotMake, {}, 0, texts::NameLine.arg(shown) + platform::undecodableNameReason()},
                BoxLayout::FixedText);
        } else {
            // The dialog's overwrite question does not say that the file chosen is the source,
            // a piece just written or a name the batch file's own commands overwrite.
            refusal = checkBatchTarget(fileName, FSourceFile, destFolder, pieceNames);
            if (!refusal.failed() && !m_cutChecksumFile.isEmpty() && isSameOutput(fileName, m_cutChecksumFile))
                refusal = platform::Failure{texts::BatchCannotMake, fileName, 0, texts::ChecksumNameTaken};
            if (!refusal.failed())
                break;
            showFailureBox(refusal, BoxLayout::FixedText);
        }
        dlgSaveBat.fileName = extractFileName(fileName);
        dlgSaveBat.initialDir = platform::absoluteFolderOf(fileName);
    }
    refusal = writeBatchFor(fileName, FSourceFile, pieceNames);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }
    platform::messageBox(texts::BatchDone, texts::CaptionConfirm, platform::MB_ICONINFORMATION | platform::MB_OK);
}

// The same checksum file the terminal writes, asked for in the split page's menu: an existing
// one is replaced after the question the pieces get.
void TfrmMain::writeCutChecksums(const QString &destFolder, const QStringList &pieceNames, bool removable)
{
    const QString path = checksumPathIn(destFolder, FSourceFile);
    if (platform::exists(path) && !isSplitOwnFile(path, FSourceFile, destFolder, pieceNames)
        && platform::messageBox(texts::Overwrite, texts::CaptionConfirm, platform::MB_ICONQUESTION | platform::MB_YESNO)
            != platform::IDYES)
        return;
    const platform::Failure refusal = writeSplitChecksums(*m_cutSums, FSourceFile, destFolder, pieceNames, removable);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::OwnLines);
        return;
    }
    m_cutChecksumFile = path;
}
