#pragma once

#include <QString>
#include <QtGlobal>

// The file and disk questions the windows, the terminal and the workers ask. None keeps state,
// shows a message or throws; callers decide what a result means. Sizes are 64-bit throughout.

// Size of the file at path; 0 when nothing is there, and 0 for a folder.
qint64 fileSize(const QString &path);

// True when path names an existing folder (a file, or nothing, gives false).
bool folderExists(const QString &path);

// True when count bytes fit into the free clusters of the disk behind root: the clusters that
// count occupies (rounded up) are at most the free ones. False when the system cannot tell.
bool hasDiskSpace(const QString &root, qint64 count);
// Why the system cannot tell the free space behind root (errno: a path too long to ask about,
// a disk gone), 0 when it can. hasDiskSpace's false is "full" only when this is 0.
int diskSpaceUnknownReason(const QString &root);

// A new, empty file with an unused name "tmpXXXX.tmp" in folder; empty when none could be made.
QString makeTempFileName(const QString &folder);
