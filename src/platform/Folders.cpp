/*
 * Lists, creates and renames folder entries through QDir and direct system calls. The functions
 * that change the disk return 0 or an errno value, while forEachEntry returns false and leaves the
 * reason in errno. No state is kept between calls.
 */
#include "Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QStringList subfolderNames(const QString &path)
{
    // QDir takes an empty path as the current folder and would list that instead.
    if (path.isEmpty())
        return {};
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

int makeFolder(const QString &path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0 ? 0 : errno;
}

namespace {

bool isFolder(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int makePath(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // Tries each prefix that ends before a slash or at the end: "/a/b" gives "/a", then "/a/b".
    // Starting at 1 skips the root.
    for (int end = 1; end <= bytes.size(); ++end) {
        if (end < bytes.size() && bytes.at(end) != '/')
            continue;
        const QByteArray folder = bytes.left(end);
        if (folder.endsWith('/') || isFolder(folder))
            continue;
        // Someone else may make it between the look and the mkdir; that is as good.
        if (::mkdir(folder.constData(), 0777) != 0 && (errno != EEXIST || !isFolder(folder)))
            return errno == EEXIST ? ENOTDIR : errno;
    }
    return 0;
}

int renameNoReplace(const QString &from, const QString &to)
{
    return renameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
}

int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These three can mean that the flag is not supported here; any other error, such as EEXIST,
    // is final.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // link() fails too when the new name is taken, so it replaces nothing.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    // A folder cannot be linked (EPERM), nor anything on FAT (EPERM, or EOPNOTSUPP).
    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    struct stat st {};
    // lstat, so that a dangling link also counts as a taken name.
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return EEXIST;
    }
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

bool forEachEntry(const QString &folder, const EntryVisitor &visit)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    // readdir returns null at the end and on failure alike; only errno tells them apart, so it is
    // cleared before every call, as visit may change it.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        EntryKind kind = EntryKind::Other;
        if (entry->d_type == DT_REG)
            kind = EntryKind::File;
        else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            kind = EntryKind::Unsure;
        visit(name, std::strlen(name), kind);
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    errno = err;
    return err == 0;
}

} // namespace platform
