#!/bin/sh
# Only src/platform talks to the file system itself; the layers above it go through the
# functions of platform/Files.h and its neighbours, so that flags, error handling and the test
# seams are decided in one place. Fails, naming each line, when a file outside src/platform
# includes one of the system's file headers or calls a file function by its global name
# (::open, ::stat, ...). A bare call without "::" needs one of those headers, so it is caught
# by the include rule.
set -eu

src=${1:?usage: check-file-calls.sh SOURCE_DIR}/src

headers='#[[:space:]]*include[[:space:]]*<(fcntl|unistd|dirent|sys/stat|sys/statfs|sys/statvfs|sys/vfs)\.h>'
# Preceded by nothing that makes it a member (QFile::open is Qt's, not the system's).
calls='(^|[^[:alnum:]_>])::(open|openat|creat|read|write|pread|pwrite|close|stat|lstat|fstat|fstatat|lseek|unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|mkdir|rmdir|statfs|fstatfs|statvfs|fstatvfs|access|realpath|readlink|opendir|readdir|closedir|fcntl|fsync|fdatasync|ftruncate|isatty|pipe|pipe2|dup|dup2)[[:space:]]*\('

found=$(find "$src" -path "$src/platform" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print \
    | sort | xargs grep -nE "$headers|$calls" /dev/null || true)
if [ -n "$found" ]; then
    echo "File calls outside src/platform; use the platform's file functions (platform/Files.h):"
    echo "$found"
    exit 1
fi
echo "No file calls outside src/platform."
