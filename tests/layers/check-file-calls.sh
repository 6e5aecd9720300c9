#!/bin/sh
# Only src/platform talks to the file system itself; the layers above it go through the
# functions of platform/Files.h and its neighbours, so that flags, error handling and the test
# seams are decided in one place. Fails, naming each line, when a file outside src/platform
# includes one of the system's file headers or calls a file function by its global name
# (::open, ::stat, ...). A bare call without "::" needs one of those headers, so it is caught
# by the include rule.
set -eu

src=${1:?usage: check-file-calls.sh SOURCE_DIR}/src

headers='fcntl unistd dirent sys/stat sys/statfs sys/statvfs sys/vfs'
calls='open openat creat read write pread pwrite close dup dup2 pipe pipe2 fcntl isatty lseek
       stat lstat fstat fstatat statfs fstatfs statvfs fstatvfs access realpath readlink
       opendir readdir closedir mkdir rmdir unlink unlinkat rename renameat renameat2
       link linkat symlink fsync fdatasync ftruncate'
# Unquoted on purpose: the line breaks and indents between the words fold into single spaces.
alternatives() { echo $1 | tr ' ' '|'; }

include="#[[:space:]]*include[[:space:]]*<($(alternatives "$headers"))\.h>"
# Preceded by nothing that makes it a member: QFile::open is Qt's, not the system's.
call="(^|[^[:alnum:]_>])::($(alternatives "$calls"))[[:space:]]*\("

found=$(find "$src" -path "$src/platform" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print \
    | sort | xargs grep -nE "$include|$call" /dev/null || true)
if [ -n "$found" ]; then
    echo "File calls outside src/platform; use the platform's file functions (platform/Files.h):"
    echo "$found"
    exit 1
fi
echo "No file calls outside src/platform."
