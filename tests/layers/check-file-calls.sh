#!/bin/sh
# Only src/platform talks to the file system itself; the layers above it go through the
# functions of platform/Files.h and its neighbours, so that flags, error handling and the test
# seams are decided in one place. Fails, naming each line, when a file outside src/platform
# includes one of the system's file headers, calls a file function by its global name
# (::open, ::stat, ...) or names one of Qt's file classes (QFile, QFileInfo, QDir, ...): those
# open, stat and list files as much as the system's calls do. A bare call without "::" needs one
# of those headers, so it is caught by the include rule. Pure work on a path's text goes through
# platform/Paths.h too, so that one place decides what a path means.
set -eu

src=${1:?usage: check-file-calls.sh SOURCE_DIR}/src

headers='fcntl unistd dirent sys/stat sys/statfs sys/statvfs sys/vfs'
calls='open openat creat read write pread pwrite close dup dup2 pipe pipe2 fcntl isatty lseek
       stat lstat fstat fstatat statfs fstatfs statvfs fstatvfs access realpath readlink
       opendir readdir closedir mkdir rmdir unlink unlinkat rename renameat renameat2
       link linkat symlink fsync fdatasync ftruncate'
qtclasses='QFile QFileInfo QFileInfoList QDir QDirIterator QSaveFile QTemporaryFile QTemporaryDir QStorageInfo
           QLockFile QFileDevice QFileSystemModel QFileSystemWatcher QFileIconProvider QAbstractFileIconProvider QFileDialog
           QStandardPaths'
# Unquoted on purpose: the line breaks and indents between the words fold into single spaces.
alternatives() { echo $1 | tr ' ' '|'; }

include="#[[:space:]]*include[[:space:]]*<($(alternatives "$headers"))\.h>"
# Preceded by nothing that makes it a member: QFile::open is Qt's, not the system's.
call="(^|[^[:alnum:]_>])::($(alternatives "$calls"))[[:space:]]*\("
# Each class's name as a whole word, in code or in an #include; QFileInfoList says QFileInfo.
qtclass="(^|[^[:alnum:]_])($(alternatives "$qtclasses"))([^[:alnum:]_]|$)"

found=$(find "$src" -path "$src/platform" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print \
    | sort | xargs grep -nE "$include|$call|$qtclass" /dev/null || true)
if [ -n "$found" ]; then
    echo "File calls outside src/platform; use the platform's file functions (platform/Files.h):"
    echo "$found"
    exit 1
fi
echo "No file calls outside src/platform."
