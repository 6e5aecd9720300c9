#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Copies count bytes from the current offset of inFd to the current offset of outFd, advancing
// both. Between regular files the kernel moves the bytes (copy_file_range); where it refuses,
// one fixed 256 KiB buffer does, so memory stays flat whatever the size. A short write is
// retried; a write that takes nothing counts as a full disk. On failure errno tells why.
enum class CopyResult {
    Ok,
    ReadFailed,   // errno tells why; a source that ended early gives ENODATA
    WriteFailed,  // errno tells why; a write that took nothing gives ENOSPC
};
CopyResult CopyBytes(int inFd, int outFd, qint64 count);

// Replaces target by the finished file at source so that target is never seen half written:
// rename when both are on one file system, otherwise a copy into a hidden file beside the target
// that is then renamed over it. The result gets ordinary permissions: those of the file it
// replaces, or 0666 less the umask for a new one. source is gone afterwards on success; on
// failure target is untouched and no hidden file is left. errorText names what failed.
bool ReplaceFileWith(const QString &source, const QString &target, QString *errorText = nullptr);

// The system's reason for errno, in the user's language where the system has it.
QString SystemErrorText(int errorNumber);

} // namespace platform
