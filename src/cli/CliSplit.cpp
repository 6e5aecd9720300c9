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

int refuse(const platform::Failure &refusal)
{
    printError(lineText(refusal));
    return ExitNotDone;
}

// Asks before an existing file is replaced, naming it; true when it may be written.
bool mayWrite(TerminalMessageBox &boxes, const QString &path)
{
    platform::FileStatus st;
    if (!platform::linkStatusOf(path, &st) || folderExists(path))
        return true;
    boxes.setSubject([path] { return path; });
    return platform::messageBox(texts::Overwrite, texts::CaptionConfirm, platform::Buttons::YesNo,
                                platform::Icon::Question)
        == platform::Answer::Yes;
}

// Everything that refuses the batch file without writing it. Looked at before the split with the
// pieces it is going to write, so that a batch file that can only be refused costs no piece, and
// again afterwards with the pieces it wrote (a new disk may have moved them).
platform::Failure checkBatchOutput(const QString &batchFile, const QString &sourceFile, const QString &destFolder,
                                   const QStringList &pieceNames)
{
    platform::Failure refusal = checkBatchNamesUsable(pieceNames, sourceFile);
    // --yes allows replacing old files, not what this very run is about: writing the batch text
    // over the source, a piece just written or a name its own commands write would leave a
    // split that no longer joins.
    if (!refusal.failed())
        refusal = checkBatchTarget(batchFile, sourceFile, destFolder, pieceNames);
    if (refusal.failed())
        return refusal;
    // Also before the question, so that nobody is asked to replace what will not be written.
    refusal = whyNotWritable(batchFile, platform::LinkHandling::ReplaceLink);
    if (refusal.failed())
        refusal.what = texts::BatchWriteFailed;
    return refusal;
}

// The checksum file's counterpart: never over the source, nor into a FIFO or a folder.
platform::Failure checkChecksumOutput(const QString &path, const QString &sourceFile, const QString &destFolder,
                                      const QStringList &pieceNames)
{
    platform::Failure refusal = isSplitOwnFile(path, sourceFile, destFolder, pieceNames)
        ? platform::Failure{texts::ChecksumWriteFailed, path, 0, texts::BatchIsSplitFile.arg(platform::shownName(path))}
        : whyNotWritable(path, platform::LinkHandling::ReplaceLink);
    if (refusal.failed())
        refusal.what = texts::ChecksumWriteFailed;
    return refusal;
}

// The window's batch-file step, with the file named on the command line instead of a save dialog;
// an existing file is replaced only after the same question as an existing piece.
int writeBatch(TerminalMessageBox &boxes, const QString &batchFile, const QString &sourceFile,
               const QString &destFolder, const QStringList &pieceNames)
{
    platform::Failure refusal = checkBatchOutput(batchFile, sourceFile, destFolder, pieceNames);
    if (refusal.failed())
        return refuse(refusal);
    if (!mayWrite(boxes, batchFile))
        return ExitNotDone;
    refusal = writeBatchFor(batchFile, sourceFile, pieceNames);
    if (refusal.failed())
        return refuse(refusal);
    printInfo(texts::BatchDone);
    return ExitDone;
}

// NAME.sha256 beside the pieces, after the same question as an existing piece.
int writeChecksums(TerminalMessageBox &boxes, StreamChecksums &sums, const QString &sourceFile,
                   const QString &destFolder, const QStringList &pieceNames, bool removable)
{
    const QString path = checksumPathIn(destFolder, sourceFile);
    platform::Failure refusal = checkChecksumOutput(path, sourceFile, destFolder, pieceNames);
    if (refusal.failed())
        return refuse(refusal);
    if (!mayWrite(boxes, path))
        return ExitNotDone;
    refusal = writeSplitChecksums(sums, sourceFile, destFolder, pieceNames, removable);
    return refusal.failed() ? refuse(refusal) : ExitDone;
}

// What the command line asks for.
struct SplitCommand {
    QString sourceFile;
    QString destFolder;
    QString batchFile;                   // --batch's file; empty without it
    qint64 splitSize = DefaultSplitSize; // --size, or the default
    qint64 parts = 0;                    // --parts; 0 without it
    bool checksum = false;
    bool assumeYes = false;
    bool progress = false; // --progress: a progress line where stderr is no terminal
};

// What the checks before the first piece found out.
struct SplitPlan {
    qint64 sourceSize = 0;
    qint64 pieces = 0;
    bool removable = false; // the worker may ask for the next disk
};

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
        {QStringLiteral("--quiet"), QLatin1Char('q'), false},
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
    command->batchFile = options.values.value(QStringLiteral("--batch"));
    if (options.values.contains(QStringLiteral("--batch")) && command->batchFile.isEmpty())
        return usageError(QStringLiteral("--batch にはファイル名を指定してください。"), usage);

    setQuiet(options.flags.contains(QStringLiteral("--quiet")));
    command->sourceFile = options.positional.at(0);
    command->destFolder = options.positional.at(1);
    // In the standard tools "-" is standard input or output. A split reads a file whose size it
    // plans by and checks at the end, and writes into a folder, so "-" is neither here; a file
    // or folder of that name is written "./-".
    if (command->sourceFile == QLatin1String("-") || command->destFolder == QLatin1String("-")
        || command->batchFile == QLatin1String("-"))
        return usageError(QStringLiteral("SOURCE、FOLDER、--batch に - (標準入力、標準出力) は指定できません。"
                                         "- という名前のファイルやフォルダは ./- と指定してください。"),
                          usage);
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

    if (!result.allWritten) {
        const QString left = piecesLeftText(result.destinationFolder, result.pieceNames, result.piecesOnEarlierDisks);
        printError((interrupted() ? texts::SplitAborted : texts::SplitNotDone) + left);
        return ExitNotDone;
    }
    // Nothing follows but the report: a stop from here on stops nothing. With a checksum or batch
    // file still to write, Ctrl+C keeps ending that part, and its question.
    if (!command.checksum && command.batchFile.isEmpty())
        platform::ignoreStopSignals();
    printInfo(texts::SplitDone);
    // The last disk's folder was only known once the split reached it.
    if (!platform::isSameFile(result.destinationFolder, command.destFolder)) {
        const platform::Failure refusal =
            checkNoLeftoverPieces(result.destinationFolder, sourceFile, plan.pieces, command.checksum);
        if (refusal.failed())
            printError(lineText(refusal));
    }
    if (command.checksum
        && writeChecksums(boxes, sums, sourceFile, result.destinationFolder, result.pieceNames, plan.removable)
            != ExitDone)
        return ExitNotDone;
    return command.batchFile.isEmpty()
        ? ExitDone
        : writeBatch(boxes, command.batchFile, sourceFile, result.destinationFolder, result.pieceNames);
}

} // namespace

int runSplit(const QStringList &args)
{
    SplitCommand command;
    if (const std::optional<int> end = readSplitCommand(args, &command))
        return *end;
    TerminalMessageBox boxes(command.assumeYes);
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
