#pragma once

#include <QString>
#include <QtGlobal>

// Small file and disk queries shared by the windows and the workers. None keeps state, shows a
// message or throws; callers decide what a result means. Sizes are 64-bit throughout.

// Size of the file at path; 0 when nothing is there, and 0 for a folder.
qint64 FileSizeOf(const QString &path);

// A new, empty file with an unused name "tmpXXXX.tmp" in folder; empty when none could be made.
QString MakeTempFileName(const QString &folder);

// True when count bytes fit into the free clusters of the disk behind root: the clusters that
// count occupies (rounded up) are at most the free ones. False when the system cannot tell.
bool HasDiskSpace(const QString &root, qint64 count);

// True when path names an existing folder (a file, or nothing, gives false).
bool FolderExists(const QString &path);

// Decimal text with the digits grouped in threes by ASCII commas, whatever the locale.
QString IntToStrComma(qint64 value);

// The part of a path after its last '/'.
QString ExtractFileName(const QString &path);

// name with everything from its last '.' replaced by ext ("report.doc", ".bat" -> "report.bat");
// a name without '.' gets ext appended.
QString ChangeFileExt(const QString &name, const QString &ext);

// Name of piece index of a split of sourceFile: the source's file name without its last
// extension, then ".%.3d" (report.doc -> report.000, data.tar.gz -> data.tar.000).
QString pieceNameFor(const QString &sourceFile, int index);
