#include "ReplaceFile.h"
#include "FileCopy.h"
#include "Files.h"
#include "Drives.h"
#include "Paths.h"
#include "TempFiles.h"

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

// The join's boxes name the file beside what failed on it.
QString describe(const char *what, const QString &path, const QString &reason)
{
    return describeFailure(QString::fromUtf8(what), path, reason, FailureLayout::FileBesideWhat);
}

bool fail(QString *errorText, const char *what, const QString &path, int err)
{
    if (errorText)
        *errorText = describe(what, path, systemErrorText(err));
    return false;
}

// A rename keeps the owner and group only where we may set them (root, or a group of ours).
// False when the result would come out owned by someone else than the file it replaces.
bool keepOwner(int fd, const struct stat &old, const struct stat &now)
{
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// Copies the whole of the finished file into path as a copy program would: truncating an
// existing file (flags without O_CREAT) or creating a new one.
bool copyInto(int resultFd, const QByteArray &path, int flags, mode_t mode, bool durable, int *err)
{
    struct stat st {};
    if (::fstat(resultFd, &st) != 0 || ::lseek(resultFd, 0, SEEK_SET) < 0) {
        *err = errno;
        return false;
    }
    FileDescriptor out(::open(path.constData(), O_WRONLY | O_CLOEXEC | flags, mode));
    if (!out.isOpen()) {
        *err = errno;
        return false;
    }
    bool ok = copyBytes(resultFd, out.fd(), qint64(st.st_size)) == CopyResult::Ok;
    if (ok && durable)
        ok = SyncFile(out.fd(), QFile::decodeName(path)) == 0;
    *err = errno;
    if (!out.close() && ok) {
        ok = false;
        *err = errno;
    }
    if (!ok && (flags & O_CREAT))
        ::unlink(path.constData());
    return ok;
}

bool syncFolderOf(const QByteArray &folder)
{
    return SyncFolder(folder) == 0;
}

} // namespace

bool replaceFileWith(PendingFile &result, const QString &target, bool durable, QString *errorText)
{
    // Writing to a link writes where it points; replacing the link itself would leave its old
    // target with the old content and surprise whoever made the link.
    int linkError = 0;
    const QByteArray dst = resolveLinks(target, &linkError);
    if (dst.isEmpty())
        return fail(errorText, kCannotCreate, target, linkError);
    // Only for the hook and for messages; every call on the file takes dst's bytes.
    const QString realTarget = QFile::decodeName(dst);
    const int fd = result.fd();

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
    const QByteArray folder = folderOf(dst);
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0)
        return fail(errorText, kCannotCreate, target, errno);
    struct stat resultStat {};
    if (fd < 0 || ::fstat(fd, &resultStat) != 0)
        return fail(errorText, kCannotRead, target, fd < 0 ? EBADF : errno);
    const bool sameFileSystem = resultStat.st_dev == folderStat.st_dev;

    // Set-id bits stay with the file they were given to, not with whatever replaces it.
    const mode_t mode = targetExists ? (targetStat.st_mode & 0777) : (0666 & ~currentUmask());
    bool inPlace =
        targetExists && (!sameFileSystem || targetStat.st_nlink > 1 || !keepOwner(fd, targetStat, resultStat));

    if (!inPlace && !sameFileSystem) {
        // Only when the target's folder could not hold our file: whatever is written there now
        // is a copy under its final name, removed again if it fails.
        int err = 0;
        noteDiskEvent(DiskEvent::WrittenInPlace, realTarget);
        if (!copyInto(fd, dst, O_CREAT | O_EXCL | O_NOFOLLOW, mode, durable, &err))
            return fail(errorText, kCannotWrite, target, err);
        return !durable || syncFolderOf(folder) || fail(errorText, kCannotWrite, target, errno);
    }

    if (!inPlace) {
        if (::fchmod(fd, mode) != 0)
            return fail(errorText, kCannotWrite, target, errno);
        // Ordinary joins are not forced to disk: their sources are still there, and cat does not
        // wait for the disk either. Here the old target is the only copy of some of the data.
        if (durable && SyncFile(fd, realTarget) != 0)
            return fail(errorText, kCannotWrite, target, errno);
        if (!targetExists) {
            if (result.commitAs(dst))
                return !durable || syncFolderOf(folder) || fail(errorText, kCannotWrite, target, errno);
            if (errno != EEXIST)
                return fail(errorText, kCannotCreate, target, errno);
            // Someone made the target meanwhile; it is replaced as if it had been there.
        }
        // Beside the target: the rename then touches one folder, and that is the one to sync.
        if (result.nameHidden(folder)) {
            // The new file's name must be on the disk before the rename drops the old file.
            if (durable && !syncFolderOf(result.nativeFolder()))
                return fail(errorText, kCannotWrite, target, errno);
            if (result.commitOver(dst))
                return !durable || syncFolderOf(folder) || fail(errorText, kCannotWrite, target, errno);
        }
        const int err = errno;
        // A folder that takes no new name (not ours to write, or sticky) still lets a copy write
        // over a file the user may write, and so do we.
        if (!targetExists || (err != EACCES && err != EPERM))
            return fail(errorText, kCannotCreate, target, err);
        inPlace = true;
    }

    int err = 0;
    noteDiskEvent(DiskEvent::WrittenInPlace, realTarget);
    if (!copyInto(fd, dst, O_TRUNC, 0, durable, &err))
        return fail(errorText, kCannotWrite, target, err);
    return true;
}

} // namespace platform
