#pragma once

#include "platform/Failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The join batch file: a cmd.exe script of "copy /b" commands that rebuilds a split file on a
// machine without Zorvik. The text lives as a QString; only the file on disk is in code page 932,
// the code page the receiving cmd.exe reads it in.
//
// Use: checkBatchNames first (a name cmd.exe cannot use gives no batch file at all), then
// buildBatchText, then writeBatchFile.

// The commands that join pieceNames, in order, into targetName: bare names in double quotes, one
// "copy /b" per line with lines closed into the work files "_zvwork1"/"_zvwork2" once they pass
// 200 bytes, and the two "Del" lines when work files were used. Commands are separated by CR LF;
// no CR LF follows the last one (writeBatchFile adds it). A '%' in a name is written "%%", since
// cmd.exe would otherwise expand it in a batch file; the 200-byte rule counts the bytes as they are
// written to the file, so "%%" counts 2. An empty list gives an empty text.
QString buildBatchText(const QStringList &pieceNames, const QString &targetName);

// The lines that stop the batch file before its first "copy" when a piece is not beside it:
// one per piece, in order, each "@if not exist" on the piece's quoted name (quoted and with '%'
// doubled as in the commands), showing which piece is missing (texts::BatchPieceMissing), waiting
// for a key (a batch file started from Explorer closes its window at once) and leaving the batch
// with "exit /b 1" before anything is written or deleted. Each line ends with CR LF; an empty list
// gives an empty text.
QString buildPieceChecks(const QStringList &pieceNames);

// What a split's batch file holds: buildPieceChecks, then buildBatchText.
QString buildBatchFileText(const QStringList &pieceNames, const QString &targetName);

// True when every piece name and the target name can be written into the batch file and mean
// the same file to cmd.exe. Otherwise false, with *reason (Japanese, for an error box) naming the
// first offending name and why: empty, a double quote, a control character, a character Windows
// forbids in file names (< > : " / \ | ? *), a character outside code page 932 (or one that
// code page 932 would turn into another character), a device name such as CON or NUL, a name
// taken by the work files, or a target named like one of the pieces (the join would overwrite
// a piece before reading it), or a name that ends in a dot or a blank (Windows drops them, so
// the batch file would make or look for another name).
bool checkBatchNames(const QStringList &pieceNames, const QString &targetName, QString *reason);

// Whether Windows takes a and b for the same file name in one folder: letter case does not count,
// nor do dots and blanks at the end of a name (Windows drops them when it opens a file), and the
// names are compared as code page 932 gives them back.
bool windowsNamesEqual(const QString &a, const QString &b);

// True when a batch file named batchName (its file name part counts: the batch runs in the
// pieces' folder) would not be written over by its own commands: it must not be the joined file,
// a piece or a work file, as Windows compares names. A batch file that its own "copy" overwrites
// goes on running lines of the joined data as commands. Otherwise false with *reason.
bool checkBatchFileName(const QString &batchName, const QStringList &pieceNames, const QString &targetName,
                        QString *reason);

// The default file name of the batch file for a split of sourceFile: the source's file name with
// its extension replaced by ".bat" (archive.tar.gz -> archive.tar.bat, README -> README.bat).
QString defaultBatchName(const QString &sourceFile);

// text in code page 932. False (and *out untouched) when a character has no code in it or would
// come back as another character.
bool encodeCp932(const QString &text, QByteArray *out);

// Number of bytes text takes in code page 932: one for ASCII and half-width katakana, two for a
// double-byte character. A character without a code counts two.
int cp932Length(const QString &text);

// Writes text followed by one CR LF to path, in code page 932, replacing what was there. On
// failure returns false with *failure saying why (a full or read-only disk, a name the file
// system refuses, a text code page 932 cannot hold, ...) and leaves no partly written file
// behind. Only a regular file is written: a FIFO, a device or a folder under the name is refused
// without waiting on it.
bool writeBatchFile(const QString &path, const QString &text, platform::Failure *failure);

// True when path is the split's source or one of the pieces it wrote (the same file, whatever
// the name it is reached by). The batch file must never be written over them: the split would
// no longer join.
bool isSplitOwnFile(const QString &path, const QString &sourceFile, const QString &destFolder,
                    const QStringList &pieceNames);
