#include "TempFiles.h"
#include "FileCopy.h"
#include "Folders.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString tempFolder()
{
    for (const char *name : {"TMP", "TEMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("/tmp");
}

QString createTempFile(const QString &folder, const QString &prefix)
{
    if (folder.isEmpty())
        return QString();
    const QString dir = QDir(folder).absolutePath();
    // A random start keeps two programs from walking the same names in step; the hexadecimal
    // counter of the classic scheme still decides the name.
    quint32 unique = QRandomGenerator::global()->bounded(1u, 0xFFFFu);
    for (int attempt = 0; attempt < 0xFFFF; ++attempt, unique = unique % 0xFFFFu + 1) {
        const QString path =
            dir + QLatin1Char('/') + prefix + QString::number(unique, 16).toUpper() + QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The prefixes of hidden names: a file being written, which the sweep of killed runs' leftovers
// takes, and an old file stepping aside for ours, which it leaves alone.
constexpr char WritingPrefix[] = ".zv";
constexpr char AsidePrefix[] = ".zo";

// Short on purpose: a target name may already be as long as the system allows, and its hidden
// neighbour must still fit. Random, so that two runs never meet.
QByteArray hiddenName(const QByteArray &folder, const char *prefix)
{
    return folder + '/' + prefix + QByteArray::number(QRandomGenerator::global()->bounded(0x100000u, 0x1000000u), 16);
}

// Gives the unnamed file behind fd the name path. Through /proc, which every user may do; where
// /proc is missing, the direct way that needs privileges.
bool linkUnnamed(int fd, const QByteArray &path)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return false;
    return ::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0;
}

// Some FAT drivers (FUSE's fusefat on Debian 13) refuse to rename over an existing name, with
// EEXIST. There the old file first steps aside under a hidden name that the sweep of killed
// runs' leftovers does not take, so that a crash in between leaves both contents on the disk;
// then ours takes the name and the old one goes. If ours cannot take it, the old one comes back.
bool renameOver(const QByteArray &from, const QByteArray &to)
{
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    const int err = errno;
    struct stat st {};
    if (err != EEXIST || ::lstat(to.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = err;
        return false;
    }
    const int slash = to.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : to.left(slash);
    QByteArray aside;
    for (int attempt = 0; attempt < 100 && aside.isEmpty(); ++attempt) {
        const QByteArray name = hiddenName(folder, AsidePrefix);
        if (renameNoReplace(to, name) == 0)
            aside = name;
        else if (errno != EEXIST)
            return false;
    }
    if (aside.isEmpty()) {
        errno = EEXIST;
        return false;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        const int failed = errno;
        ::rename(aside.constData(), to.constData());
        errno = failed;
        return false;
    }
    ::unlink(aside.constData());
    return true;
}

} // namespace

bool PendingFile::adopt(int fd, Kind kind, const QByteArray &folder, const QByteArray &path)
{
    discard();
    m_file = FileDescriptor(fd);
    m_kind = kind;
    m_folder = folder;
    m_path = path;
    m_owned = !path.isEmpty();
    return true;
}

namespace {

// Absolute, kept as bytes: a folder's name may hold bytes that a QString would not give back.
QByteArray absoluteNative(const QByteArray &path)
{
    QByteArray full = path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    return full;
}

} // namespace

namespace {

// A file we write under a hidden name is locked for as long as we hold it open, so that another
// run can tell it from one that a killed run left behind. The lock is the kernel's and goes with
// the process, however it ends.
bool hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Exactly the names hiddenName gives a file being written: the prefix and six lower-case
// hexadecimal digits.
bool isHiddenName(const char *name)
{
    const size_t prefix = sizeof WritingPrefix - 1;
    if (std::strncmp(name, WritingPrefix, prefix) != 0 || std::strlen(name) != prefix + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')))
            return false;
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A run killed while it wrote (SIGKILL, a power cut) leaves its hidden file behind wherever the
// file system has no unnamed files. The next run that writes into the folder removes such files:
// one that nobody holds belongs to no living run.
void sweepLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isHiddenName(entry->d_name))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        const FileDescriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {};
        struct stat named {};
        if (!file.isOpen() || ::fstat(file.fd(), &held) != 0 || !S_ISREG(held.st_mode) || !hold(file.fd()))
            continue;
        // Still the file we locked under that name, not a new one made since.
        if (::lstat(path.constData(), &named) == 0 && sameFile(held, named))
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

} // namespace

bool PendingFile::openUnnamed(const QByteArray &folder)
{
    const QByteArray dir = absoluteNative(folder);
    // 0666 less the umask, as any new file: the piece keeps it; a join result gets its own later.
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Held before it ever has a name, so a hidden name given to it later is never taken for a
    // leftover.
    hold(fd);
    return adopt(fd, Kind::Unnamed, dir, QByteArray());
}

bool SweptFolders::firstTime(const QByteArray &folder)
{
    if (m_swept.contains(folder))
        return false;
    m_swept.append(folder);
    return true;
}

bool PendingFile::openHidden(const QByteArray &folder, SweptFolders *swept)
{
    const QByteArray dir = absoluteNative(folder);
    // Before the new file is made: leftovers may fill a FAT root folder's few entries.
    if (!swept || swept->firstTime(dir))
        sweepLeftovers(dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = hiddenName(dir, WritingPrefix);
        FileDescriptor file(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.isOpen()) {
            if (errno != EEXIST)
                return false;
            continue;
        }
        // Between the open and the lock another run's sweep may have taken the new file for a
        // leftover; then it is gone, or going, and another name is tried. Where the file system
        // has no locks at all, no sweep can take a file there either.
        const bool ours = hold(file.fd()) || errno != EWOULDBLOCK;
        struct stat held {};
        struct stat named {};
        if (ours && ::fstat(file.fd(), &held) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named))
            return adopt(file.release(), Kind::Hidden, dir, path);
    }
    errno = EEXIST;
    return false;
}

bool PendingFile::openIn(const QByteArray &folder, SweptFolders *swept)
{
    if (openUnnamed(folder))
        return true;
    // Old kernels and file systems without unnamed files answer with one of these.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    return openHidden(folder, swept);
}

bool PendingFile::openNamed(const QString &path)
{
    const QByteArray file = absoluteNative(native(path));
    const int fd = ::open(file.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return adopt(fd, Kind::Named, folderOf(file), file);
}

bool PendingFile::commitAs(const QByteArray &finalPath)
{
    bool done = false;
    switch (m_kind) {
    case Kind::Closed:
        errno = EBADF;
        return false;
    case Kind::Unnamed:
        if (!m_file.isOpen()) {
            errno = EBADF;
            return false;
        }
        done = linkUnnamed(m_file.fd(), finalPath);
        break;
    case Kind::Hidden:
    case Kind::Named:
        done = renameNoReplace(m_path, finalPath) == 0;
        break;
    }
    if (!done)
        return false;
    noteDiskEvent(DiskEvent::Linked, QFile::decodeName(finalPath));
    m_kind = Kind::Named;
    m_path = finalPath;
    m_owned = false;
    return true;
}

bool PendingFile::nameHidden(const QByteArray &folder)
{
    if (m_kind != Kind::Unnamed)
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = hiddenName(folder, WritingPrefix);
        if (linkUnnamed(m_file.fd(), path)) {
            m_kind = Kind::Hidden;
            m_folder = folder;
            m_path = path;
            m_owned = true;
            noteDiskEvent(DiskEvent::Linked, QFile::decodeName(path));
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool PendingFile::commitOver(const QByteArray &finalPath)
{
    if (m_path.isEmpty()) {
        errno = EBADF;
        return false;
    }
    if (!renameOver(m_path, finalPath))
        return false;
    noteDiskEvent(DiskEvent::Renamed, QFile::decodeName(finalPath));
    m_kind = Kind::Named;
    m_path = finalPath;
    m_owned = false;
    return true;
}

bool PendingFile::close()
{
    return m_file.close();
}

void PendingFile::discard()
{
    const int err = errno;
    close();
    if (m_owned && !m_path.isEmpty())
        ::unlink(m_path.constData());
    m_kind = Kind::Closed;
    m_folder.clear();
    m_path.clear();
    m_owned = false;
    errno = err;
}

} // namespace platform
