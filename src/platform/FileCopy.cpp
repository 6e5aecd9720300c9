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

namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QString describe(const QString &what, const QString &path, int err)
{
    return what + QStringLiteral(" : ") + path + QStringLiteral("\r\n") + SystemErrorText(err);
}

} // namespace

bool ReplaceFileWith(const QString &source, const QString &target, QString *errorText)
{
    const QByteArray src = QFile::encodeName(source);
    const QByteArray dst = QFile::encodeName(target);

    struct stat targetStat {};
    const bool targetExists = ::stat(dst.constData(), &targetStat) == 0;
    const mode_t mode = targetExists ? (targetStat.st_mode & 07777) : (0666 & ~currentUmask());

    if (::chmod(src.constData(), mode) != 0 || ::rename(src.constData(), dst.constData()) != 0) {
        const int err = errno;
        if (err != EXDEV) {
            // The rename failed for a reason a copy would hit as well (read-only folder, ...).
            if (errorText)
                *errorText = describe(QStringLiteral("ファイルを作成できませんでした。"), target, err);
            return false;
        }
    } else {
        return true;
    }

    // Another file system: copy into a hidden neighbour of the target, then rename that over it.
    const QFileInfo info(target);
    QByteArray hidden;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        hidden = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                   + QStringLiteral(".zv") + QString::number(::getpid()) + QLatin1Char('-')
                                   + QString::number(attempt));
        out = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int err = errno;
        if (errorText)
            *errorText = describe(QStringLiteral("ファイルを作成できませんでした。"), target, err);
        return false;
    }
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    struct stat srcStat {};
    bool ok = in >= 0 && ::fstat(in, &srcStat) == 0;
    int err = ok ? 0 : errno;
    QString what = QStringLiteral("ファイルを読み込めませんでした。");
    QString where = source;
    if (ok) {
        const CopyResult r = CopyBytes(in, out, srcStat.st_size);
        if (r != CopyResult::Ok) {
            ok = false;
            err = errno;
            if (r == CopyResult::WriteFailed) {
                what = QStringLiteral("ファイルを書き込めませんでした。");
                where = target;
            }
        }
    }
    if (ok && (::fchmod(out, mode) != 0 || ::fsync(out) != 0)) {
        ok = false;
        err = errno;
        what = QStringLiteral("ファイルを書き込めませんでした。");
        where = target;
    }
    if (in >= 0)
        ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
        what = QStringLiteral("ファイルを書き込めませんでした。");
        where = target;
    }
    if (ok && ::rename(hidden.constData(), dst.constData()) != 0) {
        ok = false;
        err = errno;
        what = QStringLiteral("ファイルを作成できませんでした。");
        where = target;
    }
    if (!ok) {
        ::unlink(hidden.constData());
        if (errorText)
            *errorText = describe(what, where, err);
        return false;
    }
    ::unlink(src.constData());
    return true;
}

} // namespace platform
