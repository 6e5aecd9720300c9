#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <sys/xattr.h>

// Extended attributes and POSIX ACLs through the system's own calls, so that the tests need
// neither setfacl nor setfattr.

// A POSIX ACL as the kernel keeps it in system.posix_acl_access or _default: a version, then
// each entry's tag, permissions and id, little-endian, in the kernel's order.
enum AclTag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };
struct AclEntry {
    AclTag tag;
    quint16 permissions;
    quint32 id = 0xffffffffu;
};
inline QByteArray acl(const QList<AclEntry> &entries)
{
    QByteArray bytes;
    const auto put = [&bytes](auto value) {
        value = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    put(quint32(2));
    for (const AclEntry &entry : entries) {
        put(quint16(entry.tag));
        put(entry.permissions);
        put(entry.id);
    }
    return bytes;
}
// What setfacl -m u:daemon:rw makes of a file of mode 0640: user::rw-, user:daemon:rw-,
// group::r--, mask::rw-, other::---. The mode then shows the mask as the group's bits: 0660.
inline const QByteArray DaemonMayWrite = acl({{UserObj, 6}, {User, 6, 1}, {GroupObj, 4}, {Mask, 6}, {Other, 0}});
// A folder's default ACL that gives daemon every right on new files.
inline const QByteArray DaemonByDefault = acl({{UserObj, 7}, {User, 7, 1}, {GroupObj, 5}, {Mask, 7}, {Other, 5}});
inline constexpr char AccessAcl[] = "system.posix_acl_access";
inline constexpr char DefaultAcl[] = "system.posix_acl_default";

// The attribute's value (the link's own for a link), or a null array when there is none.
inline QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(65536, '\0');
    const ssize_t size = ::lgetxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray() : value.left(qsizetype(size));
}

inline bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}
