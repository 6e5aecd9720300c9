#include "FileCopy.h"
#include "Files.h"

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

// An observer that reads the bytes lends the blocks they pass through, so it can go on reading
// one while the next is read and written; without a lender one buffer of our own does.
CopyResult bufferedCopy(int inFd, int outFd, qint64 count, CopyObserver *observer = nullptr)
{
    std::unique_ptr<char[]> own;
    while (count > 0) {
        qint64 room = 0;
        char *buffer = observer ? observer->lendBlock(&room) : nullptr;
        if (!buffer) {
            if (!own)
                own.reset(new char[kBufferSize]);
            buffer = own.get();
            room = qint64(kBufferSize);
        }
        const ssize_t got = ::read(inFd, buffer, size_t(qMin(count, room)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return CopyResult::ReadFailed;
        }
        if (got == 0) {
            errno = ENODATA;
            return CopyResult::ReadFailed;
        }
        if (!writeAll(outFd, buffer, got))
            return CopyResult::WriteFailed;
        if (observer)
            observer->copied(buffer, got);
        count -= got;
    }
    return CopyResult::Ok;
}

// Errors by which the kernel declines to move the bytes itself (no such call, across file
// systems, a file type or file system it cannot do it for), as opposed to a failing disk. The
// buffered copy then does the work, and its own read and write calls tell which side failed.
bool kernelRefused(int err)
{
    return err == ENOSYS || err == EXDEV || err == EINVAL || err == EOPNOTSUPP || err == EBADF || err == ETXTBSY
        || err == EPERM;
}

// Moves count bytes, all of which are expected to be data (or the source is not a regular file).
CopyResult denseCopy(int inFd, int outFd, qint64 count)
{
    while (count > 0) {
        const ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, size_t(qMin(count, kKernelChunk)), 0);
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

// A sparse source (a disk image, a preallocated download) is mostly holes. Reading them back as
// zeros and writing them out costs as much as real data, so holes become holes in the copy too:
// the bytes read back the same, and a 4 GiB image with little in it splits in no time. This works
// only while the copy is being appended to the end of the output, where skipped bytes read as zeros.
bool worthSkippingHoles(int inFd, int outFd, const FileStatus *source, qint64 *inOffset, qint64 *outOffset)
{
    // A join has just looked at each piece; asking again for every one of thousands of small pieces
    // would cost more than copying them.
    struct stat in {};
    if (source) {
        if (!source->isRegular || source->allocated >= source->size)
            return false;
    } else if (::fstat(inFd, &in) != 0 || !S_ISREG(in.st_mode) || qint64(in.st_blocks) * 512 >= qint64(in.st_size)) {
        return false; // no room for a hole: the plain path is faster
    }
    struct stat out {};
    if (::fstat(outFd, &out) != 0 || !S_ISREG(out.st_mode))
        return false;
    // Appending (standard output sent to a file with >>) writes at the end whatever the offset:
    // the data after a skipped hole would land where the hole was.
    const int flags = ::fcntl(outFd, F_GETFL);
    if (flags < 0 || (flags & O_APPEND))
        return false;
    *inOffset = ::lseek(inFd, 0, SEEK_CUR);
    *outOffset = ::lseek(outFd, 0, SEEK_CUR);
    return *inOffset >= 0 && *outOffset >= 0 && *outOffset == qint64(out.st_size);
}

// Moves count bytes of data: through the observer's blocks when it reads them, else by the kernel.
CopyResult dataCopy(int inFd, int outFd, qint64 count, CopyObserver *observer)
{
    return observer ? bufferedCopy(inFd, outFd, count, observer) : denseCopy(inFd, outFd, count);
}

// observer: null, or one that reads the bytes; it is told of each hole as so many zeros, which it
// takes without anything being read or written for them.
CopyResult sparseCopy(int inFd, int outFd, qint64 inOffset, qint64 outOffset, qint64 count, CopyObserver *observer)
{
    const qint64 end = inOffset + count;
    qint64 at = inOffset;
    while (at < end) {
        qint64 data = ::lseek(inFd, at, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) // no hole support after all: copy the rest as it is
                break;
            data = end; // nothing but a hole up to the end of the file
        }
        if (data > at) {
            // A hole: the output only moves on. Its length must really be there in the source.
            const qint64 holeEnd = qMin(data, end);
            if (observer)
                observer->copiedZeros(holeEnd - at);
            at = holeEnd;
            continue;
        }
        qint64 hole = ::lseek(inFd, at, SEEK_HOLE);
        if (hole <= at)
            hole = end;
        const qint64 length = qMin(hole, end) - at;
        if (::lseek(inFd, at, SEEK_SET) < 0 || ::lseek(outFd, outOffset + (at - inOffset), SEEK_SET) < 0)
            return CopyResult::ReadFailed;
        const CopyResult result = dataCopy(inFd, outFd, length, observer);
        if (result != CopyResult::Ok)
            return result;
        at += length;
    }
    if (::lseek(inFd, at, SEEK_SET) < 0 || ::lseek(outFd, outOffset + (at - inOffset), SEEK_SET) < 0)
        return CopyResult::ReadFailed;
    if (at < end)
        return dataCopy(inFd, outFd, end - at, observer);

    // The copy may end in a hole: the source must really have had those bytes, and the output
    // gets its length without writing them.
    struct stat in {};
    if (::fstat(inFd, &in) != 0)
        return CopyResult::ReadFailed;
    if (qint64(in.st_size) < end) {
        errno = ENODATA;
        return CopyResult::ReadFailed;
    }
    struct stat out {};
    const qint64 outEnd = outOffset + count;
    if (::fstat(outFd, &out) != 0)
        return CopyResult::WriteFailed;
    if (qint64(out.st_size) < outEnd) {
        while (::ftruncate(outFd, outEnd) != 0) {
            if (errno != EINTR)
                return CopyResult::WriteFailed;
        }
    }
    return CopyResult::Ok;
}

// observer: null, or one that reads the bytes.
CopyResult copyWhole(int inFd, int outFd, qint64 count, const FileStatus *source, CopyObserver *observer = nullptr)
{
    qint64 inOffset = 0;
    qint64 outOffset = 0;
    if (worthSkippingHoles(inFd, outFd, source, &inOffset, &outOffset))
        return sparseCopy(inFd, outFd, inOffset, outOffset, count, observer);
    return dataCopy(inFd, outFd, count, observer);
}

} // namespace

CopyResult copyBytes(int inFd, int outFd, qint64 count, CopyObserver *observer, const FileStatus *source)
{
    if (count <= 0)
        return CopyResult::Ok;
    if (!observer)
        return copyWhole(inFd, outFd, count, source);
    if (observer->needsBytes())
        return copyWhole(inFd, outFd, count, source, observer);
    // Only the count is wanted: the kernel still moves the bytes, in steps small enough for a
    // display that is redrawn a few times a second.
    constexpr qint64 step = 16 * 1024 * 1024;
    while (count > 0) {
        const qint64 now = qMin(count, step);
        const CopyResult result = copyWhole(inFd, outFd, now, source);
        if (result != CopyResult::Ok)
            return result;
        observer->copied(nullptr, now);
        count -= now;
    }
    return CopyResult::Ok;
}

// Observers that read the bytes get the zeros from here, a block at a time.
void CopyObserver::copiedZeros(qint64 count)
{
    if (!needsBytes()) {
        copied(nullptr, count);
        return;
    }
    static const char zeros[64 * 1024] = {};
    while (count > 0) {
        const qint64 take = qMin(count, qint64(sizeof zeros));
        copied(zeros, take);
        count -= take;
    }
}

namespace {
DiskEventHook &diskEventHook()
{
    static DiskEventHook hook;
    return hook;
}
} // namespace

void setDiskEventHook(DiskEventHook hook)
{
    diskEventHook() = std::move(hook);
}

void noteDiskEvent(DiskEvent event, const QString &path)
{
    if (const DiskEventHook &hook = diskEventHook())
        hook(event, path);
}

} // namespace platform
