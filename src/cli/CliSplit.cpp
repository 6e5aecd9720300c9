#include "Cli.h"

#include "common/MyData.h"
#include "platform/Drives.h"
#include "platform/MessageBox.h"
#include "platform/WinConsts.h"
#include "workers/CutThread.h"

#include <QFileInfo>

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
    "  --batch FILE  after a completed split, write FILE: a batch file that joins\n"
    "                the pieces again with copy /b.\n"
    "\n"
    "The source must exist and not be empty, the folder must exist, and on a disk\n"
    "that is not removable the whole source must fit. On a removable disk that fills\n"
    "up you are asked on the terminal to put in another disk (Enter goes on, q\n"
    "stops); without a terminal the split stops there. Without a terminal an\n"
    "existing piece is not replaced unless --yes is given. Ctrl+C stops after the\n"
    "piece in progress.\n"
    "\n"
    "Exit status: 0 when the whole source was split, 1 when not, 2 for a wrong\n"
    "command line.\n";

constexpr qint32 kDefaultSplitSize = 1457664;

int refuse(const QString &text, const QString &caption, unsigned flags)
{
    platform::AppMessageBox(text, caption, flags);
    return ExitNotDone;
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
    if (!batchFile.isEmpty()) {
        // TODO batch file
        printError(QStringLiteral("--batch: not yet"));
        return ExitNotDone;
    }
    return ExitDone;
}

} // namespace cli
