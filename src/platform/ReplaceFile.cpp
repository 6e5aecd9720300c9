#include "ReplaceFile.h"
#include "FileCopy.h"
#include "Paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char kCannotCreate[] = "ファイルを作成できませんでした。";
const char kCannotWrite[] = "ファイルを書き込めませんでした。";
const char kCannotRead[] = "ファイルを読み込めませんでした。";

// The process umask without changing it: umask(0) and back would let a file that another thread
// creates in between come out world-writable (a split may run beside the join).
mode_t currentUmask()
{
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

QString describe(const char *what, const QString &path, const QString &reason)
{
    return QString::fromUtf8(what) + QStringLiteral(" : ") + path + QStringLiteral("\r\n") + reason;
}

bool fail(QString *errorText, const char *what, const QString &path, int err)
{
    if (errorText)
        *errorText = describe(what, path, SystemErrorText(err));
    return false;
}

// Keeps the replaced file's owner and group where we may set them (root, or our own groups);
// where we may not, the file is simply ours, as any new file would be.
void keepOwner(int fd, const struct stat &old)
{
    if (fd < 0)
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), old.st_gid);
}

// Makes the rename itself survive a crash; a folder that refuses fsync only loses that.
void syncFolder(const QByteArray &file)
{
    // Cut as bytes: the name may hold bytes that a QString would not give back.
    const int slash = file.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? file.left(slash) : QByteArray("/");
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ReplaceFileWith(const QString &source, const QString &target, QString *errorText)
{
    // Writing to a link writes where it points; replacing the link itself would leave its old
    // target with the old content and surprise whoever made the link.
    int linkError = 0;
    const QByteArray dst = ResolveLinks(target, &linkError);
    if (dst.isEmpty())
        return fail(errorText, kCannotCreate, target, linkError);

    const QByteArray src = QFile::encodeName(source);

    struct stat targetStat {};
    const bool targetExists = ::stat(dst.constData(), &targetStat) == 0;
    if (targetExists) {
        // A rename would happily swap a folder's name, a device node or a file the user may not
        // write; a copy over it would not, so neither do we.
        if (S_ISDIR(targetStat.st_mode))
            return fail(errorText, kCannotWrite, target, EISDIR);
        if (!S_ISREG(targetStat.st_mode)) {
            if (errorText)
                *errorText = describe(kCannotWrite, target, QStringLiteral("通常のファイルではありません。"));
            return false;
        }
        if (::access(dst.constData(), W_OK) != 0)
            return fail(errorText, kCannotWrite, target, errno);
    }
    // Set-id bits stay with the file they were given to, not with whatever replaces it.
    const mode_t mode = targetExists ? (targetStat.st_mode & 0777) : (0666 & ~currentUmask());

    {
        const int fd = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errorText, kCannotRead, source, errno);
        if (targetExists)
            keepOwner(fd, targetStat);
        // No fsync here: a rename over an existing file is ordered after its data by the file
        // systems we run on, and forcing the whole joined file to disk would make every join
        // wait for the disk where cat and cp do not. The sources stay, so nothing is lost.
        const bool ready = ::fchmod(fd, mode) == 0;
        const int err = errno;
        ::close(fd);
        if (!ready)
            return fail(errorText, kCannotWrite, source, err);
    }
    if (::rename(src.constData(), dst.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(errorText, kCannotCreate, target, errno);

    // Another file system: copy into a hidden neighbour of the target, then rename that over it.
    const int slash = dst.lastIndexOf('/');
    QByteArray hidden;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        hidden = dst.left(slash + 1) + '.' + dst.mid(slash + 1) + ".zv" + QByteArray::number(::getpid()) + '-'
            + QByteArray::number(attempt);
        out = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0)
        return fail(errorText, kCannotCreate, target, errno);

    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    struct stat srcStat {};
    bool ok = in >= 0 && ::fstat(in, &srcStat) == 0;
    int err = ok ? 0 : errno;
    const char *what = kCannotRead;
    QString where = source;
    if (ok) {
        const CopyResult r = CopyBytes(in, out, srcStat.st_size);
        if (r != CopyResult::Ok) {
            ok = false;
            err = errno;
            if (r == CopyResult::WriteFailed) {
                what = kCannotWrite;
                where = target;
            }
        }
    }
    if (ok) {
        if (targetExists)
            keepOwner(out, targetStat);
        if (::fchmod(out, mode) != 0 || ::fsync(out) != 0) {
            ok = false;
            err = errno;
            what = kCannotWrite;
            where = target;
        }
    }
    if (in >= 0)
        ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
        what = kCannotWrite;
        where = target;
    }
    if (ok && ::rename(hidden.constData(), dst.constData()) != 0) {
        ok = false;
        err = errno;
        what = kCannotCreate;
        where = target;
    }
    if (!ok) {
        ::unlink(hidden.constData());
        return fail(errorText, what, where, err);
    }
    syncFolder(dst);
    ::unlink(src.constData());
    return true;
}

} // namespace platform
