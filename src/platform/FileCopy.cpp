#include "FileCopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
// copy_file_range moves at most this much per call without trouble on every kernel we care for.
constexpr qint64 kKernelChunk = qint64(1) << 30;

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

CopyResult bufferedCopy(int inFd, int outFd, qint64 count)
{
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    while (count > 0) {
        const size_t want = size_t(qMin<qint64>(count, kBufferSize));
        const ssize_t got = ::read(inFd, buffer.get(), want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return CopyResult::ReadFailed;
        }
        if (got == 0) {
            errno = ENODATA;
            return CopyResult::ReadFailed;
        }
        if (!writeAll(outFd, buffer.get(), size_t(got)))
            return CopyResult::WriteFailed;
        count -= got;
    }
    return CopyResult::Ok;
}

// Which side of a failed copy_file_range was at fault: a read error shows on a plain read of
// one byte at the same place, anything else is the writer's.
bool kernelRefused(int err)
{
    return err == ENOSYS || err == EXDEV || err == EINVAL || err == EOPNOTSUPP || err == EBADF
        || err == ETXTBSY || err == EPERM;
}

} // namespace

CopyResult CopyBytes(int inFd, int outFd, qint64 count)
{
    while (count > 0) {
        const ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr,
                                            size_t(qMin(count, kKernelChunk)), 0);
        if (n > 0) {
            count -= n;
            continue;
        }
        if (n == 0) {
            // Either the source ended early or the kernel could not move anything here (some
            // file systems answer 0 instead of refusing); the buffered path tells which.
            return bufferedCopy(inFd, outFd, count);
        }
        if (errno == EINTR)
            continue;
        if (kernelRefused(errno))
            return bufferedCopy(inFd, outFd, count);
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EROFS)
            return CopyResult::WriteFailed;
        // EIO and the like: let the buffered copy find out which side it was.
        return bufferedCopy(inFd, outFd, count);
    }
    return CopyResult::Ok;
}

QString SystemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace platform
