#pragma once

#include "platform/Failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a split must pass before any piece is written, for the window and the terminal alike.
// Each check answers with a Failure (platform/Failure.h): empty when the request may go on,
// otherwise what is refused, on which file and why, for each front end to word.

// The three floppy presets: every free byte of an empty formatted disk of that kind.
struct SplitPreset {
    qint32 size;
    QString label; // as the status bar and the size menus show it, without the access key
};
const QList<SplitPreset> &splitPresets();
constexpr qint32 DefaultSplitSize = 1457664;

// The plan holds at most this many names; neither front end splits into more.
constexpr qint64 MaxPieces = 32767;

// The window's pieces are at most 2 GiB - 1 bytes, as its size dialog and presets have always
// allowed. The terminal goes up to the largest file a FAT32 disk holds, 4 GiB - 1, so that a
// USB stick as it comes from the shop takes pieces that fill it.
constexpr qint64 MaxWindowSplitSize = 2147483647;
constexpr qint64 MaxSplitSize = 4294967295;
constexpr qint64 Fat32SplitSize = MaxSplitSize;

// Pieces a source of size bytes gives: size / splitSize, rounded up. 0 for a splitSize below 1.
qint64 pieceCount(qint64 size, qint64 splitSize);

// A piece size as GNU split's -b reads it: digits, then b (512), K, M, G, T, … (powers of
// 1024, also written KiB, MiB, …) or KB, MB, GB, … (powers of 1000), case as GNU has it ("k" and
// "m" too), nothing else around it; or a floppy preset under a name of the menu that GNU does
// not read ("2HD(1.44MB)", "2HD", "1.44MB", "2HD(1.25MB)", "1.25MB", "2DD(720KB)", "2DD"), in
// any case; or "FAT32", the largest file that disk holds (4294967295). False unless
// 1..MaxSplitSize bytes.
bool parseSplitSize(const QString &text, qint64 *size);

// The source must be a regular file: gone is "not found" with the system's reason, anything
// else there (a folder, a FIFO, a device) "not a regular file". *size, when given, gets its size.
platform::Failure checkSourceExists(const QString &path, qint64 *size = nullptr);
// ... and hold something to split.
platform::Failure checkSourceNotEmpty(const QString &path);
// The plan's limit: more than MaxPieces pieces are refused.
platform::Failure checkPieceCount(qint64 sourceSize, qint64 splitSize);
// The destination must be a folder, and on a disk that cannot be swapped the whole source must
// fit at once. *removable tells whether the worker may ask for the next disk.
platform::Failure checkSplitDestination(const QString &folder, qint64 sourceSize, bool *removable);

// The batch-file step: the names must be usable by cmd.exe, and the file chosen must not be the
// source or a piece just written (the split would no longer join), nor a name that its own
// commands write (the joined file, a piece, a work file, as Windows compares names).
platform::Failure checkBatchNamesUsable(const QStringList &pieceNames, const QString &sourceFile);
platform::Failure checkBatchTarget(const QString &batchFile, const QString &sourceFile, const QString &destFolder,
                                   const QStringList &pieceNames);
// Writes the batch text for the pieces to batchFile; a failure says why it could not.
platform::Failure writeBatchFor(const QString &batchFile, const QString &sourceFile, const QStringList &pieceNames);

// What is left after a split that did not complete: the pieces written and where, or empty
// when there are none. After a split over several disks, the first onEarlierDisks pieces are on
// the disks taken out, and only the rest in destFolder on the disk in the drive.
QString piecesLeftText(const QString &destFolder, const QStringList &pieceNames, int onEarlierDisks = 0);

// names one to a line, at most most of them, then a line that says how many more there are: a
// box with thousands of names would reach far below the screen, its button with it.
QString namesForBox(const QStringList &names, int most);
