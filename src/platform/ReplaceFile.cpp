#include "ReplaceFile.h"
#include "FileCopy.h"
#include "FileTexts.h"
#include "Files.h"
#include "Drives.h"
#include "FileAttributes.h"
#include "Paths.h"
#include "TempFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

const char *const kCannotCreate = fileTexts::CannotCreateFile;
const char *const kCannotWrite = fileTexts::CannotWriteFile;
const char *const kCannotRead = fileTexts::CannotReadFile;
const char *const kNotRegular = fileTexts::NotARegularFile;
const char *const kDanglingLink = fileTexts::DanglingLink;
const char kDamaged[] = "元のファイルは途中まで書き換えられ、壊れています。";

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

// What failed, with the system's reason or the program's own; the file is filled in by the
// caller, which knows it by the name the user gave.
bool fail(Failure *failure, const char *what, int err)
{
    failure->what = QString::fromUtf8(what);
    failure->errorNumber = err;
    return false;
}

bool fail(Failure *failure, const char *what, const char *reason)
{
    failure->what = QString::fromUtf8(what);
    failure->detail = QString::fromUtf8(reason);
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

// Copies the whole of the finished file into a new file path (O_EXCL: never over anything).
bool copyIntoNew(int resultFd, const QByteArray &path, mode_t mode, bool durable, int *err)
{
    struct stat st {};
    if (::fstat(resultFd, &st) != 0 || ::lseek(resultFd, 0, SEEK_SET) < 0) {
        *err = errno;
        return false;
    }
    FileDescriptor out(::open(path.constData(), O_WRONLY | O_CLOEXEC | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
    if (!out.isOpen()) {
        *err = errno;
        return false;
    }
    bool ok = copyBytes(resultFd, out.fd(), qint64(st.st_size)) == CopyResult::Ok;
    if (ok && durable)
        ok = syncFile(out.fd(), QFile::decodeName(path)) == 0;
    *err = errno;
    if (!out.close() && ok) {
        ok = false;
        *err = errno;
    }
    if (!ok)
        ::unlink(path.constData());
    return ok;
}

// Room the file system still has for out to grow to size bytes, where it can tell: the blocks
// the old content holds are reused, so they count as room too.
bool roomFor(int outFd, const struct stat &old, qint64 size)
{
    struct statvfs fs {};
    if (::fstatvfs(outFd, &fs) != 0 || fs.f_frsize == 0 || fs.f_blocks == 0)
        return true; // not told (some FUSE file systems): the reservation below or the write decides
    const quint64 block = fs.f_frsize;
    const quint64 needed = (quint64(size) + block - 1) / block * block;
    // The blocks kept back for root are root's to fill, as any write of root's would.
    const quint64 freeBlocks = ::geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    const quint64 have = freeBlocks * block + quint64(old.st_blocks) * 512;
    return needed <= have;
}

enum class InPlace { Written, Untouched, Damaged };

// Writes the finished file over the existing file path, which keeps its inode, links, owner and
// mode. The old content is lost the moment the first byte goes over it, so everything that can
// be known to fail is found out before: the target must take the whole new size (free space
// plus what the old content holds), and where the file system can, those blocks are reserved
// first, so that a full disk cannot stop the write halfway. The old content is overwritten from
// the start and only then cut to the new length, never emptied first.
InPlace writeOver(int resultFd, const QByteArray &path, bool durable, int *err)
{
    struct stat st {};
    if (::fstat(resultFd, &st) != 0 || ::lseek(resultFd, 0, SEEK_SET) < 0) {
        *err = errno;
        return InPlace::Untouched;
    }
    const qint64 size = qint64(st.st_size);
    FileDescriptor out(::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat old {};
    if (!out.isOpen() || ::fstat(out.fd(), &old) != 0) {
        *err = errno;
        return InPlace::Untouched;
    }
    if (!roomFor(out.fd(), old, size)) {
        *err = ENOSPC;
        return InPlace::Untouched;
    }
    if (size > 0 && ::fallocate(out.fd(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS
        && errno != EINVAL) {
        *err = errno;
        return InPlace::Untouched;
    }
    noteDiskEvent(DiskEvent::WrittenInPlace, QFile::decodeName(path));
    bool ok = copyBytes(resultFd, out.fd(), size) == CopyResult::Ok;
    *err = errno;
    if (ok && old.st_size > size && ::ftruncate(out.fd(), size) != 0) {
        ok = false;
        *err = errno;
    }
    if (ok && durable && syncFile(out.fd(), QFile::decodeName(path)) != 0) {
        ok = false;
        *err = errno;
    }
    if (!out.close() && ok) {
        ok = false;
        *err = errno;
    }
    return ok ? InPlace::Written : InPlace::Damaged;
}

bool syncFolderOf(const QByteArray &folder)
{
    return syncFolder(folder) == 0;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the result was made in folder itself: then the system gave it, as it does every new
// file there, the mode that the umask or the folder's default ACL decides, and that ACL.
bool madeIn(const PendingFile &result, const struct stat &folder)
{
    struct stat made {};
    return ::stat(result.nativeFolder().constData(), &made) == 0 && sameInode(made, folder);
}

// The mode and the extended attributes (ACLs among them) that the renamed result must carry: the
// old file's, as a copy over it would keep them; for a new name, those any new file in the
// target's folder gets, found on an unnamed file made there for the purpose. *mode is left at -1
// when the result already has them. False when the old file's cannot all be carried (errno set):
// only writing over the old file keeps them then.
bool carriedOver(const PendingFile &result, const QByteArray &dst, const struct stat *old,
                 const QByteArray &folder, const struct stat &folderStat, mode_t *mode)
{
    *mode = mode_t(-1);
    // The exact bits, not those st_mode shows through an ACL's mask; set-id bits stay with the
    // file they were given to, not with whatever replaces it.
    if (old) {
        if (!copyAttributes(dst, result.fd()))
            return false;
        *mode = old->st_mode & 0777;
        return true;
    }
    // Unnamed or hidden files are made as any new file; the named temporary file of old is not.
    if (result.kind() != PendingFile::Kind::Named && madeIn(result, folderStat))
        return true;
    *mode = 0666 & ~currentUmask();
    const FileDescriptor model(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    struct stat modelStat {};
    // Best effort: a file system without unnamed files (FAT) has no ACLs either.
    if (model.isOpen() && ::fstat(model.fd(), &modelStat) == 0 && copyAttributes(model.fd(), result.fd()))
        *mode = modelStat.st_mode & 0777;
    return true;
}

// Whether target names a symbolic link that leads to nothing (dst, its end, is not there).
bool danglingLink(const QString &target, const QByteArray &dst)
{
    struct stat named {};
    struct stat end {};
    return ::lstat(QFile::encodeName(target).constData(), &named) == 0 && S_ISLNK(named.st_mode)
        && ::lstat(dst.constData(), &end) != 0 && errno == ENOENT;
}

// The renamed way: the result, given what the target must keep, takes the target's name. Done
// when the file is in place; false with *inPlace set when only writing over the target can keep
// what it has (a folder that takes no new name, attributes we cannot carry).
bool renameIn(PendingFile &result, const QByteArray &dst, const struct stat *old, bool durable, Failure *failure,
              bool *inPlace)
{
    const QByteArray folder = folderOf(dst);
    const QString realTarget = QFile::decodeName(dst);
    const int fd = result.fd();
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0)
        return fail(failure, kCannotCreate, errno);
    mode_t mode = 0;
    if (!carriedOver(result, dst, old, folder, folderStat, &mode)) {
        *inPlace = true;
        return false;
    }
    // FAT keeps no modes (its mount options decide them) and refuses the change, or through
    // FUSE does not know it; the file is ours, so nothing else makes fchmod fail so.
    if (mode != mode_t(-1) && ::fchmod(fd, mode) != 0 && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return fail(failure, kCannotWrite, errno);
    // Ordinary joins are not forced to disk: their sources are still there, and cat does not
    // wait for the disk either. Here the old target is the only copy of some of the data.
    if (durable && syncFile(fd, realTarget) != 0)
        return fail(failure, kCannotWrite, errno);
    if (!old) {
        if (result.commitAs(dst))
            return !durable || syncFolderOf(folder) || fail(failure, kCannotWrite, errno);
        if (errno != EEXIST)
            return fail(failure, kCannotCreate, errno);
        // Someone made the target meanwhile; it is replaced as if it had been there.
    }
    // Beside the target: the rename then touches one folder, and that is the one to sync.
    if (result.nameHidden(folder)) {
        // The new file's name must be on the disk before the rename drops the old file.
        if (durable && !syncFolderOf(result.nativeFolder()))
            return fail(failure, kCannotWrite, errno);
        if (result.commitOver(dst))
            return !durable || syncFolderOf(folder) || fail(failure, kCannotWrite, errno);
    }
    const int err = errno;
    // A folder that takes no new name (not ours to write, or sticky) still lets a copy write
    // over a file the user may write, and so do we; a link there cannot be replaced at all.
    if (!old || (err != EACCES && err != EPERM))
        return fail(failure, kCannotCreate, err);
    *inPlace = true;
    return false;
}

// A rename would swap a folder, a device or a file the user may not write; a copy would not.
bool mayWriteOver(const QByteArray &dst, const struct stat &targetStat, Failure *failure)
{
    if (S_ISDIR(targetStat.st_mode))
        return fail(failure, kCannotWrite, EISDIR);
    if (!S_ISREG(targetStat.st_mode))
        return fail(failure, kCannotWrite, kNotRegular);
    if (::access(dst.constData(), W_OK) != 0)
        return fail(failure, kCannotWrite, errno);
    return true;
}

bool writeInPlace(int fd, const QByteArray &dst, bool durable, Failure *failure)
{
    int err = 0;
    switch (writeOver(fd, dst, durable, &err)) {
    case InPlace::Written:
        return true;
    case InPlace::Untouched:
        return fail(failure, kCannotWrite, err);
    case InPlace::Damaged:
        // Said after the system's reason: the write failed, and the old content is gone with it.
        failure->detail = QString::fromUtf8(kDamaged);
        return fail(failure, kCannotWrite, err);
    }
    return false;
}

bool replace(PendingFile &result, const QString &target, bool durable, LinkHandling links, Failure *failure)
{
    // Writing to a link writes where it points; replacing the link itself would leave its old
    // target with the old content and surprise whoever made the link. Outputs the program names
    // itself replace the link instead, as the pieces do.
    int linkError = 0;
    const QByteArray dst =
        links == LinkHandling::WriteThrough ? resolveLinks(target, &linkError) : resolveFolders(target, &linkError);
    if (dst.isEmpty())
        return fail(failure, kCannotCreate, linkError);
    // A link to nothing would have us create a file wherever it points, maybe far from the
    // folder the user chose; refused, as cp refuses it.
    if (links == LinkHandling::WriteThrough && danglingLink(target, dst))
        return fail(failure, kCannotWrite, kDanglingLink);
    const int fd = result.fd();

    struct stat targetStat {};
    const bool targetExists = ::lstat(dst.constData(), &targetStat) == 0;
    const bool targetIsLink = targetExists && S_ISLNK(targetStat.st_mode);
    if (targetExists && !targetIsLink && !mayWriteOver(dst, targetStat, failure))
        return false;
    const QByteArray folder = folderOf(dst);
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0)
        return fail(failure, kCannotCreate, errno);
    struct stat resultStat {};
    if (fd < 0 || ::fstat(fd, &resultStat) != 0)
        return fail(failure, kCannotRead, fd < 0 ? EBADF : errno);
    const bool sameFileSystem = resultStat.st_dev == folderStat.st_dev;

    // A regular file is kept as a copy over it would keep it: its inode with its other names,
    // its owner, its mode and its extended attributes. A link named like the output is just a
    // name to replace.
    const bool existingFile = targetExists && !targetIsLink;
    bool inPlace =
        existingFile && (!sameFileSystem || targetStat.st_nlink > 1 || !keepOwner(fd, targetStat, resultStat));

    if (!inPlace && !sameFileSystem) {
        // Only when the target's folder could not hold our file: whatever is written there now
        // is a copy under its final name, removed again if it fails.
        if (targetExists)
            return fail(failure, kCannotCreate, EEXIST);
        int err = 0;
        noteDiskEvent(DiskEvent::WrittenInPlace, QFile::decodeName(dst));
        if (!copyIntoNew(fd, dst, 0666 & ~currentUmask(), durable, &err))
            return fail(failure, kCannotWrite, err);
        return !durable || syncFolderOf(folder) || fail(failure, kCannotWrite, errno);
    }
    if (!inPlace && renameIn(result, dst, existingFile ? &targetStat : nullptr, durable, failure, &inPlace))
        return true;
    if (!inPlace)
        return false;

    return writeInPlace(fd, dst, durable, failure);
}

} // namespace

bool replaceFileWith(PendingFile &result, const QString &target, bool durable, Failure *failure, LinkHandling links)
{
    Failure failed;
    if (replace(result, target, durable, links, &failed))
        return true;
    failed.path = target;
    if (failure)
        *failure = failed;
    return false;
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, bool durable, Failure *failure)
{
    Failure failed;
    failed.path = path;
    const auto failWith = [&](const char *what, int err, const char *reason = nullptr) {
        failed.what = QString::fromUtf8(what);
        failed.errorNumber = err;
        failed.detail = reason ? QString::fromUtf8(reason) : QString();
        if (failure)
            *failure = failed;
        return false;
    };
    // Looked at before anything is made: a FIFO or a device is no file to replace, and is never
    // opened (a FIFO would hold the program until someone reads it).
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return S_ISDIR(st.st_mode) ? failWith(kCannotWrite, EISDIR) : failWith(kCannotWrite, 0, kNotRegular);
    PendingFile file;
    if (!file.openIn(folderOf(name)))
        return failWith(kCannotCreate, errno ? errno : EIO);
    if (!writeAll(file.fd(), bytes.constData(), bytes.size()))
        return failWith(kCannotWrite, errno ? errno : EIO);
    if (!replace(file, path, durable, LinkHandling::ReplaceLink, &failed)) {
        if (failure)
            *failure = failed;
        return false;
    }
    // A delayed write error shows here; the file is then not whole after all.
    if (!file.close())
        return failWith(kCannotWrite, errno);
    return true;
}

} // namespace platform
