#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

// The folder operations of the folder chooser: listing a folder's subfolders, making a folder and
// renaming one. Failures come back as the errno, for the caller to tell the user.
namespace platform {

// The names of path's subfolders (links to folders count), in no particular order; nothing when
// it cannot be read.
QStringList subfolderNames(const QString &path);

// Makes the folder path with the permissions the umask leaves: 0, or the errno of the failure
// (EEXIST when something of that name is there already).
int makeFolder(const QString &path);

// Makes the folder path and every missing folder above it: 0 once it is a folder, or the errno
// of the step that failed (ENOTDIR where something other than a folder stands in the way).
int makePath(const QString &path);

// Renames from to to, never replacing what is already at to: 0, or the errno (EEXIST then), which
// is also left in errno. A file or a folder; the kernel's own promise where the file system has
// it, else a link and an unlink for a file (a moment with two names, never one with a lost
// file), else (FAT: no hard links, and no folder has any) a look and a rename, where only a file
// made in between is at risk. Paths are taken as the system's bytes too: a hidden file's folder
// may hold bytes that a QString would not give back.
int renameNoReplace(const QString &from, const QString &to);
int renameNoReplace(const QByteArray &from, const QByteArray &to);

// What a folder's listing tells of an entry without a look at the entry itself: a regular file,
// something else (a folder, a FIFO, a device...), or, for a link or on a file system whose
// listing does not say, unsure: only statusOf can tell then.
enum class EntryKind { File, Other, Unsure };

// Calls visit for every entry of folder but "." and "..", in the order the system lists them,
// with its name as the system's bytes (NUL-terminated, valid during the call only) and its kind.
// Nothing is allocated or looked at per entry: a folder of 32767 pieces is read in a few calls.
// False with errno set when the folder cannot be read.
using EntryVisitor = std::function<void(const char *name, std::size_t length, EntryKind kind)>;
bool forEachEntry(const QString &folder, const EntryVisitor &visit);

} // namespace platform
