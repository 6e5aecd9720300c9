#include "Main.h"
#include "ui_Main.h"

#include "NowCut.h"
#include "common/BatchFile.h"
#include "common/MyData.h"
#include "components/DragList.h"
#include "components/SHBFFEX.h"
#include "platform/Drives.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"
#include "workers/CutThread.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {

const QString CaptionError = QStringLiteral("エラー");

// The plan refuses more pieces than this; the command must not split what the plan refused.
const qint64 MaxPieces = 32767;

void ShowError(const QString &text)
{
    platform::AppMessageBox(text, CaptionError, platform::MB_ICONERROR | platform::MB_OK);
}

} // namespace

void TfrmMain::btnCutClick()
{
    if (FSourceFile.isEmpty())
        return;
    if (!QFileInfo(FSourceFile).isFile()) {
        ShowError(QStringLiteral("指定したファイルが見つかりません。"));
        return;
    }
    // After the plan said it cannot be done the list is empty; splitting anyway would write a
    // flood of pieces the user was just told would not come. The size is taken anew, since the
    // file may have changed since the plan was made.
    const qint64 sourceSize = FileSizeOf(FSourceFile);
    if (FSplitSize <= 0 || (sourceSize + FSplitSize - 1) / FSplitSize > MaxPieces) {
        ShowError(QStringLiteral("32768以上には分割できません。"));
        return;
    }

    const QString folder = dlgFolder && dlgFolder->Execute() ? dlgFolder->FolderPath() : QString();
    if (folder.isEmpty() || refuseLookAlike({folder}))
        return;
    if (!FolderExists(folder)) {
        ShowError(QStringLiteral("指定したフォルダの準備ができていません。"));
        return;
    }
    const QString root = platform::DriveRoot(folder);
    const bool removable = platform::GetDriveType(root) == platform::DRIVE_REMOVABLE;
    // A removable disk is not tested here: the worker asks for the next disk as each one fills.
    if (!removable && !HasDiskSpace(root, FileSizeOf(FSourceFile))) {
        ShowError(QStringLiteral("ディスク容量が足りません。"));
        return;
    }

    ui->mnuCutOpen->setEnabled(false);
    ui->mnuCut->setEnabled(false);
    mnuCutSize->setEnabled(false);
    ui->btnCutOpen->setEnabled(false);
    ui->btnCut->setEnabled(false);
    ui->btnCutSize->setEnabled(false);
    // A drop now would change the source under the running split and the batch file's target.
    SetPageDropsAccepted(ui->lstCut, false);

    dlgNowCut = new TdlgNowCut(this);

    auto *cutThread = new TCutThread;
    cutThread->FreeOnTerminate = true;
    cutThread->OnTerminate = [this](platform::TThread *sender) { CutThreadTerminate(sender); };
    cutThread->FSourceFile = FSourceFile;
    cutThread->FSplitSize = FSplitSize;
    cutThread->FDestFolder = folder;
    cutThread->FRemovable = removable;
    cutThread->FProgressForm = dlgNowCut;
    dlgNowCut->FThread = cutThread;

    dlgNowCut->Show();
    cutThread->Resume();
}

void TfrmMain::CutThreadTerminate(platform::TThread *sender)
{
    // The dialog goes first: nothing may press its abort button once the worker is done.
    delete dlgNowCut;
    dlgNowCut = nullptr;

    auto *cutThread = dynamic_cast<TCutThread *>(sender);
    if (cutThread && cutThread->FAllWritten) {
        const int answer = platform::AppMessageBox(
            QStringLiteral("ファイルの分割か完了しました。\r\n分割したファイルを結合するためにバッチファイルを作成しますか。"),
            QStringLiteral("確認"), platform::MB_YESNO | platform::MB_ICONINFORMATION);
        if (answer == platform::IDYES)
            MakeBatchFile(cutThread->FDestFolder, cutThread->FPieceNames);
        FSourceFile.clear();
        ui->lstCut->clear();
        UpdateStatusBar();
    } else {
        // The source and the plan stay, so the same split can be started again at once.
        platform::AppMessageBox(QStringLiteral("ファイルの分割を行いませんでした。"), QStringLiteral("注意"),
                                platform::MB_ICONWARNING | platform::MB_OK);
    }

    ui->mnuCutOpen->setEnabled(true);
    ui->mnuCut->setEnabled(true);
    mnuCutSize->setEnabled(true);
    ui->btnCutOpen->setEnabled(true);
    ui->btnCut->setEnabled(true);
    ui->btnCutSize->setEnabled(true);
    SetPageDropsAccepted(ui->lstCut, true);
    // Queued, so the worker has let go of this handler before the window may close.
    if (FQuitWhenIdle)
        QTimer::singleShot(0, this, &TfrmMain::EndSession);
}

void TfrmMain::MakeBatchFile(const QString &destFolder, const QStringList &pieceNames)
{
    const QString target = ExtractFileName(FSourceFile);
    // A name cmd.exe would read as something else must not end up in a file that joins and
    // deletes files on the receiver's machine; say why instead of writing a wrong batch file.
    QString reason;
    if (!CheckBatchNames(pieceNames, target, &reason)) {
        ShowError(QStringLiteral("バッチファイルを作成できません。\r\n") + reason);
        return;
    }
    const QString text = BuildBatchText(pieceNames, target);

    dlgSaveBat.fileName = DefaultBatchName(FSourceFile);
    dlgSaveBat.initialDir = destFolder;
    QString fileName;
    // A name that cannot be used brings the dialog back after the box, so the user still gets a
    // batch file under another name.
    for (;;) {
        fileName = platform::GetSaveFileName(this, dlgSaveBat);
        if (fileName.isEmpty())
            return;
        QString shown;
        if (platform::HasLookAlike(fileName, &shown)) {
            ShowError(QStringLiteral("バッチファイルを作成できません。\r\n「%1」\r\n").arg(shown)
                      + platform::UndecodableNameReason());
        } else if (!CheckBatchFileName(fileName, pieceNames, target, &reason)) {
            ShowError(QStringLiteral("バッチファイルを作成できません。\r\n") + reason);
        } else if (IsSplitOwnFile(fileName, FSourceFile, destFolder, pieceNames)) {
            // The dialog's overwrite question does not say that the file chosen is the source or
            // a piece just written; replacing either would leave a split that no longer joins.
            ShowError(QStringLiteral("バッチファイルを作成できません。\r\n「%1」は分割したファイルか分割でできたファイルです。")
                          .arg(fileName));
        } else {
            break;
        }
        dlgSaveBat.fileName = ExtractFileName(fileName);
        dlgSaveBat.initialDir = QFileInfo(fileName).absolutePath();
    }

    QString errorText;
    if (!WriteBatchFile(fileName, text, &errorText)) {
        ShowError(QStringLiteral("バッチファイルを作成できませんでした。\r\n") + fileName + QStringLiteral("\r\n")
                  + errorText);
        return;
    }
    platform::AppMessageBox(QStringLiteral("バッチファイルを作成しました。\r\n作成したバッチファイルと分割したファイルを"
                                           "同じフォルダに置いて実行すればファイルを結合できます。"),
                            QStringLiteral("確認"), platform::MB_ICONINFORMATION | platform::MB_OK);
}
