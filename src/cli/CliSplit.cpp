#include "CliSplit.h"

#include "Cli.h"

#include "Progress.h"
#include "TerminalMessageBox.h"
#include "common/BatchFile.h"
#include "common/FailureText.h"
#include "common/StreamChecksums.h"
#include "common/JoinRules.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/OutputTarget.h"
#include "common/RunExclusion.h"
#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "workers/SplitWorker.h"

#include <optional>

namespace cli {

namespace {

// What the checks before the first piece found out.
struct SplitPlan {
    qint64 sourceSize = 0;
    qint64 pieces = 0;
    bool removable = false; // the worker may ask for the next disk
};

// --size or --parts into *command; the exit code of a mistake.
std::optional<int> readPieceSize(const Options &options, SplitCommand *command, const QString &usage)
{
    const bool bySize = options.values.contains(QStringLiteral("--size"));
    const bool byParts = options.values.contains(QStringLiteral("--parts"));
    if (bySize && byParts)
        return usageError(QStringLiteral("--size と --parts は同時に指定できません。"), usage);
    if (bySize && !parseSplitSize(options.values.value(QStringLiteral("--size")), &command->splitSize))
        return usageError(QStringLiteral("--size の値 %1 が正しくありません (1 から 4294967295 バイト。b = 512、"
                                         "K、M、G (KiB、MiB、GiB) = 1024 の累乗、KB、MB、GB = 1000 の累乗、"
                                         "フロッピーは 2HD、1.25MB、2DD、FAT32 は 4294967295)。")
                              .arg(quoted(options.values.value(QStringLiteral("--size")))),
                          usage);
    if (byParts) {
        bool ok = false;
        command->parts = options.values.value(QStringLiteral("--parts")).toLongLong(&ok);
        if (!ok || command->parts < 1 || command->parts > MaxPieces)
            return usageError(QStringLiteral("--parts の値 %1 が正しくありません (1 から 32767)。")
                                  .arg(quoted(options.values.value(QStringLiteral("--parts")))),
                              usage);
    }
    return std::nullopt;
}

// SOURCE and --name into *command; the exit code of a mistake. In the standard tools "-" is
// standard input or output: as SOURCE it is standard input here, whose bytes have no name of
// their own, so --name gives the one the pieces are named after. A folder or batch file is
// never standard output; a file or folder named "-" is written "./-".
std::optional<int> readSource(const Options &options, SplitCommand *command, const QString &usage)
{
    const QString source = options.positional.at(0);
    const bool named = options.values.contains(QStringLiteral("--name"));
    command->fromStream = source == QLatin1String("-");
    if (command->destFolder == QLatin1String("-") || command->batchFile == QLatin1String("-"))
        return usageError(QStringLiteral("FOLDER と --batch に - (標準出力) は指定できません。"
                                         "- という名前のファイルやフォルダは ./- と指定してください。"),
                          usage);
    if (!command->fromStream) {
        command->sourceFile = source;
        if (named)
            return usageError(QStringLiteral("--name は SOURCE が - (標準入力) のときだけ指定できます。"), usage);
        return std::nullopt;
    }
    if (!named)
        return usageError(QStringLiteral("SOURCE が - (標準入力) のときは、分割ファイルの名前の元になるファイル名を "
                                         "--name で指定してください (例: --name backup.tar)。"),
                          usage);
    // The length of standard input is known only at its end.
    if (command->parts > 0)
        return usageError(QStringLiteral("SOURCE が - (標準入力) のときは --parts を指定できません (長さが前もって"
                                         "分からないため)。--size を指定してください。"),
                          usage);
    const QString name = options.values.value(QStringLiteral("--name"));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return usageError(QStringLiteral("--name の値 %1 はファイル名として使えません (フォルダを含まない名前を"
                                         "指定してください)。")
                              .arg(quoted(name)),
                          usage);
    command->sourceFile = name;
    return std::nullopt;
}

// Reads the command line into *command. The exit code when the run ends here (help, version, a
// mistake), nothing when the split goes on.
std::optional<int> readSplitCommand(const QStringList &args, SplitCommand *command)
{
    const QString usage = QString::fromUtf8(kSplitUsage);
    Options options;
    QString problem;
    const QList<OptionSpec> specs = {
        {QStringLiteral("--size"), QLatin1Char('s'), true},      {QStringLiteral("--parts"), QLatin1Char('n'), true},
        {QStringLiteral("--yes"), QLatin1Char('y'), false},      {QStringLiteral("--batch"), QLatin1Char('b'), true},
        {QStringLiteral("--checksum"), QLatin1Char('c'), false}, {QStringLiteral("--progress"), QChar(), false},
        {QStringLiteral("--quiet"), QLatin1Char('q'), false},    {QStringLiteral("--name"), QChar(), true},
    };
    if (!parseOptions(args, specs, &options, &problem))
        return usageError(problem, usage);
    if (options.help) {
        return printOut(QString::fromUtf8(kSplitHelp).arg(QString::fromUtf8(kSplitOptionsHelp)));
    }
    if (options.version) {
        return printOut(versionText());
    }
    if (options.positional.size() != 2)
        return usageError(QStringLiteral("split には SOURCE と FOLDER の 2 つを指定してください。"), usage);
    if (const std::optional<int> end = readPieceSize(options, command, usage))
        return end;
    command->batchFile = options.values.value(QStringLiteral("--batch"));
    if (options.values.contains(QStringLiteral("--batch")) && command->batchFile.isEmpty())
        return usageError(QStringLiteral("--batch にはファイル名を指定してください。"), usage);

    setQuiet(options.flags.contains(QStringLiteral("--quiet")));
    command->destFolder = options.positional.at(1);
    if (const std::optional<int> end = readSource(options, command, usage))
        return end;
    command->checksum = options.flags.contains(QStringLiteral("--checksum"));
    command->assumeYes = options.flags.contains(QStringLiteral("--yes"));
    command->progress = options.flags.contains(QStringLiteral("--progress"));
    return std::nullopt;
}

// The window's checks, in its order and words, from the one place both take them from, and then
// the terminal's own: every output that follows the pieces and the folder's leftovers. The exit
// code when the split is refused before its first piece.
std::optional<int> planSplit(SplitCommand *command, SplitPlan *plan, platform::FolderLock *folder)
{
    const QString usage = QString::fromUtf8(kSplitUsage);
    const QString &sourceFile = command->sourceFile;
    const QString &destFolder = command->destFolder;
    platform::Failure refusal = checkSourceExists(sourceFile);
    if (!refusal.failed())
        refusal = checkSourceNotEmpty(sourceFile);
    if (!refusal.failed())
        refusal = checkSourceNameIsNoPiece(sourceFile);
    if (refusal.failed())
        return refuse(refusal);
    plan->sourceSize = fileSize(sourceFile);
    if (command->parts > 0) {
        if (command->parts > plan->sourceSize)
            return usageError(QStringLiteral("%1 バイトのファイルは %2 個に分割できません。")
                                  .arg(plan->sourceSize)
                                  .arg(command->parts),
                              usage);
        // Equal pieces, the last one shorter: the size is rounded up, never down, so no piece
        // beyond the N asked for is made.
        command->splitSize = qMin((plan->sourceSize + command->parts - 1) / command->parts, MaxSplitSize);
    }
    refusal = checkPieceCount(plan->sourceSize, command->splitSize);
    if (!refusal.failed())
        refusal = checkSplitDestination(destFolder, plan->sourceSize, &plan->removable);
    if (refusal.failed())
        return refuse(refusal);
    // From before the folder is looked at for leftovers until the last output is written: a join
    // reading these pieces meanwhile, or another split writing them, would mix two splits.
    if (!folder->lock({destFolder}, platform::FolderLock::Mode::Exclusive, [](const QString &busy) {
            printInfo(texts::WaitingForFolder.arg(platform::shownName(busy)));
        })) {
        printError(texts::SplitNotDone);
        return ExitNotDone;
    }

    plan->pieces = pieceCount(plan->sourceSize, command->splitSize);
    const QString checksumFile = checksumPathIn(destFolder, sourceFile);
    // The batch file is written last and would take the place of the list just written.
    if (command->checksum && !command->batchFile.isEmpty() && isSameOutput(command->batchFile, checksumFile))
        return usageError(texts::ChecksumNameTaken + QStringLiteral(": ") + command->batchFile, usage);
    // The outputs that follow the pieces are looked at before the first piece: a run that could
    // only end in refusing them should not first fill a folder (or a pile of disks) with pieces.
    QStringList plannedNames;
    for (qint64 i = 0; i < plan->pieces; ++i)
        plannedNames << pieceNameFor(sourceFile, int(i));
    if (!command->batchFile.isEmpty())
        refusal = checkBatchOutput(command->batchFile, sourceFile, destFolder, plannedNames);
    if (command->checksum && !refusal.failed())
        refusal = checkChecksumOutput(checksumFile, sourceFile, destFolder, plannedNames);
    if (refusal.failed())
        return refuse(refusal);
    // Pieces of an earlier, larger split would follow this one's in a join from NAME.000.
    refusal = checkNoLeftoverPieces(destFolder, sourceFile, plan->pieces, command->checksum);
    if (refusal.failed())
        return refuse(refusal);
    return std::nullopt;
}

// Without a terminal and without --yes, nobody can allow an old file to be replaced: the split
// would stop at the first one, after the pieces before it, or (the checksum and batch files)
// after every piece. Each is named, as the question would name it, before the first piece.
bool keepsNoOldFile(const SplitCommand &command, const SplitPlan &plan, TerminalMessageBox &boxes)
{
    if (command.assumeYes || stdinIsTerminal())
        return true;
    QStringList outputs;
    for (qint64 i = 0; i < plan.pieces; ++i)
        outputs << platform::joinPath(command.destFolder, pieceNameFor(command.sourceFile, int(i)));
    if (command.checksum)
        outputs << checksumPathIn(command.destFolder, command.sourceFile);
    if (!command.batchFile.isEmpty())
        outputs << command.batchFile;
    for (const QString &path : outputs)
        if (!mayWrite(boxes, path))
            return false;
    return true;
}

// Runs the split worker with the progress line and the checksums following its copy, then
// writes what follows the pieces.
int splitFile(const SplitCommand &command, const SplitPlan &plan, TerminalMessageBox &boxes,
              platform::FolderLock *folder)
{
    const QString &sourceFile = command.sourceFile;
    QList<qint64> pieceSizes;
    for (qint64 i = 0; i < plan.pieces; ++i)
        pieceSizes << qMin<qint64>(command.splitSize, plan.sourceSize - i * command.splitSize);
    const bool showProgress = !quiet() && (command.progress || platform::isTerminal(platform::StandardStream::Error));
    Progress progress(QStringLiteral("分割"), pieceSizes);
    StreamChecksums sums{qint64(command.splitSize)};
    ObserverPair observers(showProgress ? &progress : nullptr, command.checksum ? &sums : nullptr);

    SplitJob job;
    job.sourceFile = sourceFile;
    job.pieceSize = command.splitSize;
    job.destinationFolder = command.destFolder;
    job.removable = plan.removable;
    job.folderLock = folder;
    if (showProgress || command.checksum)
        job.copyObserver = &observers;
    SplitWorker worker(job);
    worker.setDeleteWhenDone(false);
    const SplitResult &result = worker.result();
    // The worker asks about the piece it is about to write: the next one after those done.
    boxes.setSubject([&result, &sourceFile] {
        return platform::joinPath(result.destinationFolder, pieceNameFor(sourceFile, int(result.pieceNames.size())));
    });
    if (showProgress)
        progress.start();
    runWorker(&worker);
    progress.stop();

    return finishSplit(command, result, sums, plan.removable, boxes);
}

} // namespace

int runSplit(const QStringList &args)
{
    SplitCommand command;
    if (const std::optional<int> end = readSplitCommand(args, &command))
        return *end;
    TerminalMessageBox boxes(command.assumeYes);
    if (command.fromStream)
        return runStreamSplit(command, boxes);
    SplitPlan plan;
    platform::FolderLock folder;
    if (const std::optional<int> end = planSplit(&command, &plan, &folder))
        return *end;
    if (!keepsNoOldFile(command, plan, boxes)) {
        printError(texts::SplitNotDone);
        return ExitNotDone;
    }
    return splitFile(command, plan, boxes, &folder);
}

} // namespace cli
