#pragma once

#include <QString>
#include <QStringList>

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

// Renames from to to, never replacing what is already at to: 0, or the errno (EEXIST then).
int renameNoReplace(const QString &from, const QString &to);

} // namespace platform
