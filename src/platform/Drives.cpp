#include "Drives.h"
#include "WinConsts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

DriveService *g_service = nullptr;

struct MountEntry {
    QString mountPoint;
    QString fsType;
    QString majorMinor;
};

// mountinfo escapes blanks and backslashes in paths as octal sequences.
QString unescapeMountPath(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size()) {
            bool ok = false;
            const int v = raw.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

// The mount that holds path: the longest mount point that is a prefix of its canonical form.
bool findMount(const QString &path, MountEntry *found)
{
    QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    int bestLength = -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 10)
            continue;
        const int dash = f.indexOf("-");
        if (dash < 0 || dash + 1 >= f.size())
            continue;
        const QString mountPoint = unescapeMountPath(f.at(4));
        const bool contains = mountPoint == QLatin1String("/")
            || canonical == mountPoint
            || canonical.startsWith(mountPoint + QLatin1Char('/'));
        // Later lines override earlier ones of equal length: they are mounted on top.
        if (contains && mountPoint.size() >= bestLength) {
            bestLength = mountPoint.size();
            found->mountPoint = mountPoint;
            found->majorMinor = QString::fromLatin1(f.at(2));
            found->fsType = QString::fromLatin1(f.at(dash + 1));
        }
    }
    return bestLength >= 0;
}

// The "removable" flag sits on the whole disk; a partition's sysfs folder is a child of it.
bool sysfsRemovable(const QString &majorMinor)
{
    const QString devDir = QFileInfo(QStringLiteral("/sys/dev/block/") + majorMinor).canonicalFilePath();
    if (devDir.isEmpty())
        return false;
    for (const QString &dir : {devDir, QFileInfo(devDir).path()}) {
        QFile flag(dir + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

} // namespace

QString SystemDrives::driveRoot(const QString &folder) { return folder; }

bool SystemDrives::diskFreeSpace(const QString &root, DiskFreeSpace *out)
{
    struct statvfs st {};
    if (root.isEmpty() || ::statvfs(QFile::encodeName(root).constData(), &st) != 0)
        return false;
    const quint64 unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    out->sectorsPerCluster = 1;
    out->bytesPerSector = unit;
    out->freeClusters = st.f_bavail;
    out->totalClusters = st.f_blocks;
    return true;
}

unsigned SystemDrives::driveType(const QString &root)
{
    MountEntry mount;
    if (!QFileInfo(root).isDir() || !findMount(root, &mount))
        return DRIVE_NO_ROOT_DIR;
    static const QStringList remote = {QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
                                       QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("sshfs"),
                                       QStringLiteral("fuse.sshfs"), QStringLiteral("9p")};
    if (remote.contains(mount.fsType))
        return DRIVE_REMOTE;
    if (mount.fsType == QLatin1String("iso9660") || mount.fsType == QLatin1String("udf"))
        return DRIVE_CDROM;
    if (mount.fsType == QLatin1String("tmpfs") || mount.fsType == QLatin1String("ramfs"))
        return DRIVE_RAMDISK;
    if (sysfsRemovable(mount.majorMinor))
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

void setDriveService(DriveService *service) { g_service = service; }

DriveService &drives()
{
    static SystemDrives system;
    return g_service ? *g_service : system;
}

QString DriveRoot(const QString &folder) { return drives().driveRoot(folder); }
bool GetDiskFreeSpace(const QString &root, DiskFreeSpace *out) { return drives().diskFreeSpace(root, out); }
unsigned GetDriveType(const QString &root) { return drives().driveType(root); }

} // namespace platform
