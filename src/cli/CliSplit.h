#pragma once

// What zorvik-cli split shares between its two sources, a file and standard input: the command
// line as read, and the outputs that follow the pieces.

#include "common/SplitRequest.h"
#include "platform/Failure.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class StreamChecksums;
struct SplitResult;

namespace cli {

class TerminalMessageBox;

// What the command line asks for.
struct SplitCommand {
    // The file to split; with fromStream the name given by --name, which names the pieces, the
    // checksum list's last line and the batch file's target as a file of that name would.
    QString sourceFile;
    QString destFolder;
    QString batchFile;                   // --batch's file; empty without it
    qint64 splitSize = DefaultSplitSize; // --size, or the default
    qint64 parts = 0;                    // --parts; 0 without it
    bool fromStream = false;             // SOURCE is "-": the bytes come from standard input
    bool checksum = false;
    bool assumeYes = false;
    bool progress = false; // --progress: a progress line where stderr is no terminal
};

// Prints the refusal and gives ExitNotDone.
int refuse(const platform::Failure &refusal);
// Asks before an existing file is replaced, naming it; true when it may be written.
bool mayWrite(TerminalMessageBox &boxes, const QString &path);

// Everything that refuses the batch file or the checksum file without writing it. Looked at
// before the split with the pieces it is going to write, so that an output that can only be
// refused costs no piece, and again afterwards with the pieces it wrote (a new disk may have
// moved them).
platform::Failure checkBatchOutput(const QString &batchFile, const QString &sourceFile, const QString &destFolder,
                                   const QStringList &pieceNames);
platform::Failure checkChecksumOutput(const QString &path, const QString &sourceFile, const QString &destFolder,
                                      const QStringList &pieceNames);

// After the worker: says how the split ended and writes the checksum and batch files of one that
// completed. The exit code.
int finishSplit(const SplitCommand &command, const SplitResult &result, StreamChecksums &sums, bool removable,
                TerminalMessageBox &boxes);

// The split of standard input (CliSplitStream.cpp), once the command line has been read.
int runStreamSplit(const SplitCommand &command, TerminalMessageBox &boxes);

} // namespace cli
