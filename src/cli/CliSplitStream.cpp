// zorvik-cli split - FOLDER: the split of standard input, for tar c DIR | zorvik-cli split ...
// The pieces, their names, the checksum list and the batch file are those of a split of a file
// named as --name says with the same bytes. What only the stream's length would tell is not
// checked before the first byte: how many pieces there will be, and whether they fit.

#include "CliSplit.h"

#include "Cli.h"
#include "Progress.h"
#include "TerminalMessageBox.h"
#include "common/FailureText.h"
#include "common/FileNames.h"
#include "common/JoinRules.h"
#include "common/RunExclusion.h"
#include "common/StreamChecksums.h"
#include "common/Texts.h"
#include "platform/Descriptors.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "workers/SplitWorker.h"

#include <cerrno>
#include <optional>

namespace cli {

namespace {

// Standard input must be something to read from that nobody types into.
std::optional<int> checkStandardInput()
{
    if (platform::wasClosedAtStart(0)) {
        printError(QStringLiteral("標準入力が閉じられているため、分割するデータを読み込めません。"));
        return ExitNotDone;
    }
    if (platform::isTerminal(platform::StandardStream::Input)) {
        printError(QStringLiteral("標準入力が端末です。分割するデータはパイプかリダイレクトで渡してください "
                                  "(例: tar c DIR | zorvik-cli split --name DIR.tar - FOLDER)。"));
        return ExitNotDone;
    }
    platform::FileStatus status;
    if (!platform::statusOf(platform::StandardStream::Input, &status) || status.isFolder)
        return refuse(platform::Failure{texts::CannotReadSource, QStringLiteral("-"), status.isFolder ? EISDIR : errno});
    return std::nullopt;
}

// The checks of a file's split that a stream allows, before the first byte is read. Every name
// the split may come to write is looked at, since nobody knows which it will: the batch and
// checksum files against all 32767 piece names, and any piece of this name already in the folder
// is refused, since nothing tells whether it would be replaced or left to follow the new ones.
std::optional<int> planStreamSplit(const SplitCommand &command, bool *removable, platform::FolderLock *folder)
{
    const QString &name = command.sourceFile;
    if (const std::optional<int> end = checkStandardInput())
        return end;
    platform::Failure refusal = checkSourceNameIsNoPiece(name);
    if (!refusal.failed())
        refusal = checkSplitDestination(command.destFolder, 0, removable);
    if (refusal.failed())
        return refuse(refusal);
    if (!folder->lock({command.destFolder}, platform::FolderLock::Mode::Exclusive, [](const QString &busy) {
            printInfo(texts::WaitingForFolder.arg(platform::shownName(busy)));
        })) {
        printError(texts::SplitNotDone);
        return ExitNotDone;
    }
    const QString checksumFile = checksumPathIn(command.destFolder, name);
    if (command.checksum && !command.batchFile.isEmpty() && isSameOutput(command.batchFile, checksumFile))
        return usageError(texts::ChecksumNameTaken + QStringLiteral(": ") + command.batchFile,
                          QString::fromUtf8(kSplitUsage));
    QStringList possibleNames;
    for (qint64 i = 0; i < MaxPieces; ++i)
        possibleNames << pieceNameFor(name, int(i));
    if (!command.batchFile.isEmpty())
        refusal = checkBatchOutput(command.batchFile, name, command.destFolder, possibleNames);
    if (command.checksum && !refusal.failed())
        refusal = checkChecksumOutput(checksumFile, name, command.destFolder, possibleNames);
    if (!refusal.failed())
        refusal = checkNoLeftoverPieces(command.destFolder, name, 0, command.checksum);
    return refusal.failed() ? std::optional<int>(refuse(refusal)) : std::nullopt;
}

// The old files a stream's split may replace are its checksum and batch files only.
bool keepsNoOldOutput(const SplitCommand &command, TerminalMessageBox &boxes)
{
    if (command.assumeYes || stdinIsTerminal())
        return true;
    if (command.checksum && !mayWrite(boxes, checksumPathIn(command.destFolder, command.sourceFile)))
        return false;
    return command.batchFile.isEmpty() || mayWrite(boxes, command.batchFile);
}

} // namespace

int runStreamSplit(const SplitCommand &command, TerminalMessageBox &boxes)
{
    // Standard input carries the data: a person answers on the terminal, where there is one.
    platform::takeAnswersFromTerminal();
    bool removable = false;
    platform::FolderLock folder;
    if (const std::optional<int> end = planStreamSplit(command, &removable, &folder))
        return *end;
    if (!keepsNoOldOutput(command, boxes)) {
        printError(texts::SplitNotDone);
        return ExitNotDone;
    }

    const bool showProgress = !quiet() && (command.progress || platform::isTerminal(platform::StandardStream::Error));
    Progress progress(QStringLiteral("分割"), command.splitSize);
    StreamChecksums sums{command.splitSize};
    ObserverPair observers(showProgress ? &progress : nullptr, command.checksum ? &sums : nullptr);
    SplitJob job;
    job.sourceFile = command.sourceFile;
    job.pieceSize = command.splitSize;
    job.fromStandardInput = true;
    job.mostPieces = MaxPieces;
    job.destinationFolder = command.destFolder;
    job.removable = removable;
    job.folderLock = &folder;
    if (showProgress || command.checksum)
        job.copyObserver = &observers;
    SplitWorker worker(job);
    worker.setDeleteWhenDone(false);
    SplitResult result;
    boxes.setSubject([&worker, &command] {
        return platform::joinPath(worker.result().destinationFolder,
                                  pieceNameFor(command.sourceFile, int(worker.result().pieceNames.size())));
    });
    if (showProgress)
        progress.start();
    runWorker(&worker);
    progress.stop();
    result = worker.result();
    // Ctrl+C reaches every program of a pipeline: a stream that ended as the stop came may have
    // ended because its writer was stopped, so the split is not taken for a whole one.
    if (interrupted())
        result.allWritten = false;
    // An empty stream is refused as an empty file is; it is only known once it has ended.
    if (result.allWritten && result.pieceNames.isEmpty())
        return refuse(platform::Failure{texts::SourceEmpty, QStringLiteral("-"), 0, {}, true});
    return finishSplit(command, result, sums, removable, boxes);
}

} // namespace cli
