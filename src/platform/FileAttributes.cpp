#include "FileAttributes.h"

#include <QList>

#include <cerrno>
#include <sys/types.h>
#include <sys/xattr.h>

namespace platform {

namespace {

// Either a file by its path (the link itself, never where it leads) or an open file.
struct Holder {
    int fd = -1;
    const char *path = nullptr;

    ssize_t list(char *names, size_t size) const
    {
        return path ? ::llistxattr(path, names, size) : ::flistxattr(fd, names, size);
    }
    ssize_t get(const char *name, void *value, size_t size) const
    {
        return path ? ::lgetxattr(path, name, value, size) : ::fgetxattr(fd, name, value, size);
    }
};

bool unsupported(int err)
{
    return err == ENOTSUP || err == ENOSYS;
}

// The names of holder's attributes that we may see. None where the file system has none.
bool namesOf(const Holder &holder, QList<QByteArray> *names)
{
    names->clear();
    // The list may grow between the two calls; then it is asked for again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = holder.list(nullptr, 0);
        if (size < 0)
            return unsupported(errno);
        if (size == 0)
            return true;
        QByteArray buffer(qsizetype(size), '\0');
        const ssize_t got = holder.list(buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        for (const QByteArray &name : buffer.left(got).split('\0')) {
            if (!name.isEmpty())
                names->append(name);
        }
        return true;
    }
    errno = ERANGE;
    return false;
}

// False with errno ENODATA when holder no longer has it.
bool valueOf(const Holder &holder, const QByteArray &name, QByteArray *value)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = holder.get(name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value->resize(qsizetype(size));
        const ssize_t got = holder.get(name.constData(), value->data(), size_t(value->size()));
        if (got >= 0) {
            value->truncate(qsizetype(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    errno = ERANGE;
    return false;
}

bool copyFrom(const Holder &from, int to)
{
    QList<QByteArray> wanted;
    QList<QByteArray> present;
    const Holder target{to, nullptr};
    if (!namesOf(from, &wanted) || !namesOf(target, &present))
        return false;
    for (const QByteArray &name : std::as_const(wanted)) {
        if (name == "security.capability")
            continue;
        if (name == "security.ima" || name == "security.evm") {
            errno = EPERM;
            return false;
        }
        QByteArray value;
        if (!valueOf(from, name, &value)) {
            if (errno == ENODATA)
                continue;
            return false;
        }
        QByteArray own;
        if (present.contains(name) && valueOf(target, name, &own) && own == value)
            continue;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    for (const QByteArray &name : std::as_const(present)) {
        // An ACL the new file took from its folder's default, a note some program left on the
        // temporary folder's files: not the old file's. The system's own labels stay.
        if (wanted.contains(name) || name.startsWith("security."))
            continue;
        if (::fremovexattr(to, name.constData()) != 0 && errno != ENODATA)
            return false;
    }
    return true;
}

} // namespace

bool copyAttributes(const QByteArray &fromPath, int to)
{
    return copyFrom(Holder{-1, fromPath.constData()}, to);
}

bool copyAttributes(int from, int to)
{
    return copyFrom(Holder{from, nullptr}, to);
}

} // namespace platform
