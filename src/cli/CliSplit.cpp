#include "Cli.h"

#include "common/BatchFile.h"
#include "common/MyData.h"
#include "platform/Drives.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"
#include "workers/CutThread.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace cli {

namespace {

const char kSplitUsage[] =
    "Usage: zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "Try 'zorvik-cli split --help' for more.";

const char kSplitHelp[] =
    "Usage: zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "\n"
    "Writes SOURCE into FOLDER as pieces named after SOURCE without its last\n"
    "extension: report.doc -> report.000, report.001, ... Every piece but the last\n"
    "holds exactly SIZE bytes.\n"
    "\n"
    "  --size SIZE   bytes per piece; K multiplies by 1024, M by 1048576; 1 to\n"
    "                2147483647 bytes. Default 1457664 (a 1.44 MB floppy).\n"
    "  --yes         replace existing pieces without asking.\n"
    "  --batch FILE  after a completed split, write FILE: a batch file (code page\n"
    "                932, CR LF) that joins the pieces again with copy /b when it\n"
    "                is run in their folder. An existing FILE is replaced only\n"
    "                like a piece: with --yes or a yes at the terminal.\n"
    "\n"
    "The source must exist and not be empty, the folder must exist, and on a disk\n"
    "that is not removable the whole source must fit. On a removable disk that fills\n"
    "up you are asked on the terminal to put in another disk (Enter goes on, q\n"
    "stops); without a terminal the split stops there. Without a terminal an\n"
    "existing piece is not replaced unless --yes is given. Ctrl+C stops after the\n"
    "piece in progress.\n"
    "\n"
    "Exit status: 0 when the whole source was split (and the batch file written, if\n"
    "asked for), 1 when not, 2 for a wrong command line.\n";

constexpr qint32 kDefaultSplitSize = 1457664;

int refuse(const QString &text, const QString &caption, unsigned flags)
{
    platform::AppMessageBox(text, caption, flags);
    return ExitNotDone;
}

// The window's batch-file step, with the file named on the command line instead of a save dialog;
// an existing file is replaced only after the same question as an existing piece.
int writeBatch(const QString &batchFile, const QString &sourceFile, const QString &destFolder,
               const QStringList &pieceNames)
{
    const QString error = QStringLiteral("エラー");
    const QString target = ExtractFileName(sourceFile);
    QString reason;
    if (!CheckBatchNames(pieceNames, target, &reason))
        return refuse(QStringLiteral("バッチファイルを作成できません。\r\n") + reason, error, platform::MB_ICONERROR);
    // --yes allows replacing old files, not what this very run is about: writing the batch text
    // over the source or a piece just written would leave a split that no longer joins.
    if (IsSplitOwnFile(batchFile, sourceFile, destFolder, pieceNames))
        return refuse(QStringLiteral("バッチファイルを作成できません。\r\n「%1」は分割したファイルか分割でできたファイルです。")
                          .arg(batchFile),
                      error, platform::MB_ICONERROR);
    const QFileInfo existing(batchFile);
    if ((existing.exists() || existing.isSymLink()) && !existing.isDir()
        && platform::AppMessageBox(QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。"),
                                   QStringLiteral("確認"), platform::MB_ICONQUESTION | platform::MB_YESNO)
            != platform::IDYES)
        return ExitNotDone;
    QString errorText;
    if (!WriteBatchFile(batchFile, BuildBatchText(pieceNames, target), &errorText))
        return refuse(QStringLiteral("バッチファイルを作成できませんでした。\r\n") + batchFile + QStringLiteral("\r\n")
                          + errorText,
                      error, platform::MB_ICONERROR);
    platform::AppMessageBox(QStringLiteral("バッチファイルを作成しました。\r\n作成したバッチファイルと分割したファイルを"
                                           "同じフォルダに置いて実行すればファイルを結合できます。"),
                            QStringLiteral("確認"), platform::MB_ICONINFORMATION);
    return ExitDone;
}

} // namespace

int runSplit(const QStringList &args)
{
    const QString usage = QString::fromLatin1(kSplitUsage);
    Options options;
    QString problem;
    if (!parseOptions(args, {QStringLiteral("--yes")}, {QStringLiteral("--size"), QStringLiteral("--batch")},
                      &options, &problem))
        return usageError(problem, usage);
    if (options.help) {
        printOut(QString::fromLatin1(kSplitHelp));
        return ExitDone;
    }
    if (options.positional.size() != 2)
        return usageError(QStringLiteral("split needs a SOURCE and a FOLDER"), usage);

    qint32 splitSize = kDefaultSplitSize;
    if (options.values.contains(QStringLiteral("--size"))
        && !parseSize(options.values.value(QStringLiteral("--size")), &splitSize))
        return usageError(QStringLiteral("--size must be 1 to 2147483647 bytes (K = 1024, M = 1048576), not '%1'")
                              .arg(options.values.value(QStringLiteral("--size"))),
                          usage);
    const QString batchFile = options.values.value(QStringLiteral("--batch"));
    if (options.values.contains(QStringLiteral("--batch")) && batchFile.isEmpty())
        return usageError(QStringLiteral("--batch needs a file name"), usage);

    TerminalMessageBox boxes(options.flags.contains(QStringLiteral("--yes")));
    const QString sourceFile = options.positional.at(0);
    const QString destFolder = options.positional.at(1);
    const QString error = QStringLiteral("エラー");

    // The same checks, in the same order and words, as the window's open and split commands.
    if (!QFileInfo(sourceFile).isFile())
        return refuse(QStringLiteral("指定したファイルが見つかりません。"), error, platform::MB_ICONERROR);
    const qint64 sourceSize = FileSizeOf(sourceFile);
    if (sourceSize == 0)
        return refuse(QStringLiteral("ファイルサイズが0バイトなので分割することができません。"),
                      QStringLiteral("注意"), platform::MB_ICONWARNING);
    if (!FolderExists(destFolder))
        return refuse(QStringLiteral("指定したフォルダの準備ができていません。"), error, platform::MB_ICONERROR);
    const QString root = platform::DriveRoot(destFolder);
    const bool removable = platform::GetDriveType(root) == platform::DRIVE_REMOVABLE;
    if (!removable && !HasDiskSpace(root, sourceSize))
        return refuse(QStringLiteral("ディスク容量が足りません。"), error, platform::MB_ICONERROR);

    TCutThread worker;
    worker.FreeOnTerminate = false;
    worker.FSourceFile = sourceFile;
    worker.FSplitSize = splitSize;
    worker.FDestFolder = destFolder;
    worker.FRemovable = removable;
    runWorker(&worker);

    if (!worker.FAllWritten)
        return refuse(QStringLiteral("ファイルの分割を行いませんでした。"), QStringLiteral("注意"),
                      platform::MB_ICONWARNING);
    platform::AppMessageBox(QStringLiteral("ファイルの分割か完了しました。"), QStringLiteral("確認"),
                            platform::MB_ICONINFORMATION);
    return batchFile.isEmpty() ? ExitDone : writeBatch(batchFile, sourceFile, worker.FDestFolder, worker.FPieceNames);
}

} // namespace cli
