#include "Drives.h"
#include "WinConsts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

DriveService *g_service = nullptr;

} // namespace

// The flag sits on the whole disk; a partition's sysfs folder is a child of the disk's.
bool SysfsRemovable(const QString &device, const QString &sysfs)
{
    const QString devDir = QFileInfo(sysfs + QStringLiteral("/dev/block/") + device).canonicalFilePath();
    if (devDir.isEmpty())
        return false;
    for (const QString &dir : {devDir, QFileInfo(devDir).path()}) {
        QFile flag(dir + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

QString DriveService::mediumRoot(const QString &) { return QString(); }

QList<MountEntry> DriveService::removableMedia() { return {}; }

int DriveService::syncFile(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int DriveService::syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems cannot sync a folder on its own; their entries go out with the data.
    if (result == EINVAL)
        result = 0;
    ::close(fd);
    return result;
}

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
    const QFileInfo info(root);
    if (!info.isDir())
        return DRIVE_NO_ROOT_DIR;
    return DriveTypeOf(currentMounts(), info.canonicalFilePath(),
                       [](const QString &device) { return SysfsRemovable(device); });
}

QString SystemDrives::mediumRoot(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    MountEntry mount;
    if (canonical.isEmpty() || !FindMount(currentMounts(), canonical, &mount))
        return QString();
    return mount.mountPoint;
}

QList<MountEntry> SystemDrives::removableMedia()
{
    return RemovableMounts(currentMounts(), [](const QString &device) { return SysfsRemovable(device); });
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
QString MediumRoot(const QString &folder) { return drives().mediumRoot(folder); }
QList<MountEntry> RemovableMedia() { return drives().removableMedia(); }
int SyncFile(int fd) { return drives().syncFile(fd); }
int SyncFolder(const QString &folder) { return drives().syncFolder(folder); }

} // namespace platform
