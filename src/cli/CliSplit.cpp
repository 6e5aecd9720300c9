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
    "使い方: zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "詳しくは 'zorvik-cli split --help' を実行してください。";

const char kSplitHelp[] =
    "使い方: zorvik-cli split [--size SIZE] [--yes] [--batch FILE] SOURCE FOLDER\n"
    "\n"
    "SOURCE を SIZE バイトずつに分割し、FOLDER に書き出します。分割ファイルの名前は、\n"
    "SOURCE から最後の拡張子を除いた名前に連番を付けたものです\n"
    "(report.doc -> report.000, report.001, ...)。最後の 1 つを除き、どの\n"
    "分割ファイルもちょうど SIZE バイトです。\n"
    "\n"
    "  --size SIZE   分割ファイル 1 つあたりのバイト数。末尾に K を付けると 1024 倍、\n"
    "                M を付けると 1048576 倍になります (小文字でも可)。1 から\n"
    "                2147483647 バイトまで指定できます。既定値は 1457664\n"
    "                (1.44MB フロッピー 1 枚分) です。\n"
    "  --yes         既存の分割ファイルを確認せずに上書きします。\n"
    "  --batch FILE  分割の完了後、分割ファイルを copy /b で結合するバッチファイル\n"
    "                (コードページ 932、改行は CR LF) を FILE に作成します。\n"
    "                分割ファイルと同じフォルダで実行してください。既存の FILE は、\n"
    "                分割ファイルと同じく --yes を指定するか端末で y と答えたとき\n"
    "                だけ上書きします。\n"
    "\n"
    "SOURCE は存在して空でないこと、FOLDER は存在することが必要です。\n"
    "リムーバブルでないディスクには、SOURCE 全体が入る空き容量が必要です。\n"
    "\n"
    "既存の分割ファイルがあると、上書きしてよいか端末で尋ねます (y/n)。\n"
    "リムーバブルディスクがいっぱいになると、別のディスクに入れ替えるよう端末で\n"
    "求めます (Enter で続行、q で中止)。標準入力が端末でないときは、--yes が\n"
    "なければ既存の分割ファイルを上書きせずに中止し、ディスクの入れ替えが必要に\n"
    "なったときも中止します。Ctrl+C を押すか SIGTERM、SIGHUP を受け取ると、\n"
    "書き込み中の分割ファイルを書き終えたところで中止します。\n"
    "\n"
    "終了ステータス:\n"
    "  0  SOURCE 全体を分割した (--batch 指定時はバッチファイルの作成まで完了した)\n"
    "  1  完了しなかった (理由は標準エラー出力に表示)\n"
    "  2  コマンドラインの誤り\n";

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
    // A batch file that its own commands overwrite runs on into the joined data.
    if (!CheckBatchFileName(batchFile, pieceNames, target, &reason))
        return refuse(QStringLiteral("バッチファイルを作成できません。\r\n") + reason, error, platform::MB_ICONERROR);
    // --yes allows replacing old files, not what this very run is about: writing the batch text
    // over the source or a piece just written would leave a split that no longer joins.
    if (IsSplitOwnFile(batchFile, sourceFile, destFolder, pieceNames))
        return refuse(QStringLiteral("バッチファイルを作成できません。\r\n「%1」は分割したファイルか分割でできたファイルです。")
                          .arg(batchFile),
                      error, platform::MB_ICONERROR);
    // Asked before the question, so that nobody is asked to replace what will not be written.
    struct stat st {};
    if (::stat(QFile::encodeName(batchFile).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("バッチファイルを作成できませんでした。\r\n") + batchFile
                          + QStringLiteral("\r\n通常のファイルではありません。"),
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
    const QString usage = QString::fromUtf8(kSplitUsage);
    Options options;
    QString problem;
    if (!parseOptions(args, {QStringLiteral("--yes")}, {QStringLiteral("--size"), QStringLiteral("--batch")},
                      &options, &problem))
        return usageError(problem, usage);
    if (options.help) {
        printOut(QString::fromUtf8(kSplitHelp));
        return ExitDone;
    }
    if (options.positional.size() != 2)
        return usageError(QStringLiteral("split には SOURCE と FOLDER の 2 つを指定してください。"), usage);

    qint32 splitSize = kDefaultSplitSize;
    if (options.values.contains(QStringLiteral("--size"))
        && !parseSize(options.values.value(QStringLiteral("--size")), &splitSize))
        return usageError(QStringLiteral("--size の値 '%1' が正しくありません (1 から 2147483647 バイト、"
                                             "K = 1024、M = 1048576)。")
                              .arg(options.values.value(QStringLiteral("--size"))),
                          usage);
    const QString batchFile = options.values.value(QStringLiteral("--batch"));
    if (options.values.contains(QStringLiteral("--batch")) && batchFile.isEmpty())
        return usageError(QStringLiteral("--batch にはファイル名を指定してください。"), usage);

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

    if (!worker.errorFile().isEmpty())
        printError(QStringLiteral("zorvik-cli: %1: %2").arg(worker.errorFile(), worker.errorReason()));
    if (!worker.FAllWritten)
        return refuse(QStringLiteral("ファイルの分割を行いませんでした。"), QStringLiteral("注意"),
                      platform::MB_ICONWARNING);
    platform::AppMessageBox(QStringLiteral("ファイルの分割か完了しました。"), QStringLiteral("確認"),
                            platform::MB_ICONINFORMATION);
    return batchFile.isEmpty() ? ExitDone : writeBatch(batchFile, sourceFile, worker.FDestFolder, worker.FPieceNames);
}

} // namespace cli
