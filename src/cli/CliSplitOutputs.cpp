#include "CliSplit.h"

#include "Cli.h"
#include "TerminalMessageBox.h"
#include "common/BatchFile.h"
#include "common/FailureText.h"
#include "common/FileQueries.h"
#include "common/JoinRules.h"
#include "common/OutputTarget.h"
#include "common/StreamChecksums.h"
#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "workers/SplitWorker.h"

namespace cli {

int refuse(const platform::Failure &refusal)
{
    printError(lineText(refusal));
    return ExitNotDone;
}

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


namespace {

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

} // namespace

int finishSplit(const SplitCommand &command, const SplitResult &result, StreamChecksums &sums, bool removable,
                TerminalMessageBox &boxes)
{
    const QString &sourceFile = command.sourceFile;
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
            checkNoLeftoverPieces(result.destinationFolder, sourceFile, result.pieceNames.size(), command.checksum);
        if (refusal.failed())
            printError(lineText(refusal));
    }
    if (command.checksum
        && writeChecksums(boxes, sums, sourceFile, result.destinationFolder, result.pieceNames, removable)
            != ExitDone)
        return ExitNotDone;
    return command.batchFile.isEmpty()
        ? ExitDone
        : writeBatch(boxes, command.batchFile, sourceFile, result.destinationFolder, result.pieceNames);
}

} // namespace cli
