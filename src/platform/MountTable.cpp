#include "MountTable.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

// mountinfo writes a blank, tab, newline or backslash in a path as a backslash and three octal
// digits; anything else is taken as it stands.
QString unescapeMountPath(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size()) {
            bool ok = false;
            const int v = raw.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && v < 256) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

bool isRemote(const QString &fsType)
{
    static const QStringList remote = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("sshfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),
        QStringLiteral("afs"),   QStringLiteral("ceph"),  QStringLiteral("glusterfs")};
    return remote.contains(fsType);
}

bool isOptical(const QString &fsType)
{
    return fsType == QLatin1String("iso9660") || fsType == QLatin1String("udf");
}

bool isRemovableMedium(const MountEntry &mount, const RemovableLookup &isRemovable)
{
    // An optical drive says "removable" too, but it is a CD-ROM drive to the program: no pieces
    // are written to it disk by disk.
    return !isRemote(mount.fsType) && !isOptical(mount.fsType) && isRemovable && isRemovable(mount.device);
}

} // namespace

QList<MountEntry> parseMountTable(const QByteArray &mountInfo)
{
    QList<MountEntry> mounts;
    const QList<QByteArray> lines = mountInfo.split('\n');
    for (const QByteArray &line : lines) {
        // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
        const QList<QByteArray> f = line.split(' ');
        const int dash = f.indexOf("-");
        if (dash < 6 || dash + 2 >= f.size())
            continue;
        MountEntry entry;
        entry.device = QString::fromLatin1(f.at(2));
        entry.root = unescapeMountPath(f.at(3));
        entry.mountPoint = unescapeMountPath(f.at(4));
        entry.fsType = QString::fromLatin1(f.at(dash + 1));
        entry.source = unescapeMountPath(f.at(dash + 2));
        if (!entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        mounts.append(entry);
    }
    return mounts;
}

QList<MountEntry> currentMounts()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountTable(file.readAll());
}

bool findMount(const QList<MountEntry> &mounts, const QString &path, MountEntry *found)
{
    int bestLength = -1;
    for (const MountEntry &mount : mounts) {
        const QString &point = mount.mountPoint;
        const bool holds = point == QLatin1String("/") || path == point || path.startsWith(point + QLatin1Char('/'));
        if (holds && point.size() >= bestLength) {
            bestLength = point.size();
            *found = mount;
        }
    }
    return bestLength >= 0;
}

DriveKind driveKindOf(const QList<MountEntry> &mounts, const QString &path, const RemovableLookup &isRemovable)
{
    MountEntry mount;
    if (path.isEmpty() || !findMount(mounts, path, &mount))
        return DriveKind::NoRootFolder;
    if (isRemote(mount.fsType))
        return DriveKind::Remote;
    if (isOptical(mount.fsType))
        return DriveKind::CdRom;
    if (isRemovableMedium(mount, isRemovable))
        return DriveKind::Removable;
    if (mount.fsType == QLatin1String("tmpfs") || mount.fsType == QLatin1String("ramfs"))
        return DriveKind::RamDisk;
    return DriveKind::Fixed;
}

QList<MountEntry> removableMounts(const QList<MountEntry> &mounts, const RemovableLookup &isRemovable)
{
    QList<MountEntry> media;
    for (const MountEntry &mount : mounts) {
        if (!isRemovableMedium(mount, isRemovable))
            continue;
        // A medium that is mounted over by something else is not where its files can be reached.
        MountEntry top;
        if (!findMount(mounts, mount.mountPoint, &top) || top.device != mount.device)
            continue;
        auto same =
            std::find_if(media.begin(), media.end(), [&](const MountEntry &m) { return m.device == mount.device; });
        if (same == media.end())
            media.append(mount);
        else if (same->root != QLatin1String("/") && mount.root == QLatin1String("/"))
            *same = mount; // the whole medium rather than a folder of it bound elsewhere
    }
    return media;
}

} // namespace platform
