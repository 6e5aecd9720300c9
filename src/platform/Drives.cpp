/*
 * Answers questions about the disk behind a folder and forces written data out to it. The free
 * functions at the end pass each call to the service that drives() returns: the one set through
 * setDriveService, or else a SystemDrives built on first use. DriveService supplies the default
 * syncing, and SystemDrives adds the queries through statvfs, the mount table and sysfs. The free
 * sync functions also set errno on failure and note a disk event on success.
 */
#include "Drives.h"
#include "FileCopy.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

DriveService *g_drives = nullptr;

} // namespace

// The flag sits on the whole disk; a partition's sysfs folder is a child of the disk's.
bool sysfsRemovable(const QString &device, const QString &sysfs)
{
    // The entry is a symbolic link into the device tree: 8:17 may lead to a folder ending in
    // sdb/sdb1. That one has no flag, so the loop goes on to its parent, sdb. The first flag that
    // opens decides.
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

QString DriveService::mediumRoot(const QString &)
{
    return QString();
}

QList<MountEntry> DriveService::removableMedia()
{
    return {};
}

int DriveService::syncFile(int fd)
{
    // A signal can interrupt fsync before the data is out, so EINTR means try again.
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int DriveService::syncFolder(const QByteArray &folder)
{
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen())
        return errno;
    int result = 0;
    while (result == 0 && ::fsync(dir.fd()) != 0) {
        if (errno != EINTR)
            result = errno;
    }
    // Some file systems cannot sync a folder on its own; their entries go out with the data, and
    // a read-only one has nothing to wait for.
    if (result == EINVAL || result == EROFS || result == EOPNOTSUPP)
        result = 0;
    return result;
}

QString SystemDrives::driveRoot(const QString &folder)
{
    return folder;
}

bool SystemDrives::diskFreeSpace(const QString &root, DiskFreeSpace *out)
{
    struct statvfs st {};
    if (root.isEmpty() || ::statvfs(QFile::encodeName(root).constData(), &st) != 0)
        return false;
    // f_blocks and f_bavail count in f_frsize units. With one sector per cluster the usual product
    // still gives bytes: 1000 free clusters of 4096 make 4096000. f_bavail leaves out blocks
    // reserved for root.
    const quint64 unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    out->sectorsPerCluster = 1;
    out->bytesPerSector = unit;
    out->freeClusters = st.f_bavail;
    out->totalClusters = st.f_blocks;
    return true;
}

DriveKind SystemDrives::driveKind(const QString &root)
{
    const QFileInfo info(root);
    if (!info.isDir())
        return DriveKind::NoRootFolder;
    // The lambda supplies the default sysfs argument, which a plain function pointer would lose.
    return driveKindOf(currentMounts(), info.canonicalFilePath(),
                       [](const QString &device) { return sysfsRemovable(device); });
}

QString SystemDrives::mediumRoot(const QString &folder)
{
    // Mount points are matched against the real path, so symbolic links are resolved first.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    MountEntry mount;
    if (canonical.isEmpty() || !findMount(currentMounts(), canonical, &mount))
        return QString();
    return mount.mountPoint;
}

QList<MountEntry> SystemDrives::removableMedia()
{
    return removableMounts(currentMounts(), [](const QString &device) { return sysfsRemovable(device); });
}

void setDriveService(DriveService *service)
{
    g_drives = service;
}

DriveService &drives()
{
    static SystemDrives system;
    return g_drives ? *g_drives : system;
}

QString driveRoot(const QString &folder)
{
    return drives().driveRoot(folder);
}
bool diskFreeSpace(const QString &root, DiskFreeSpace *out)
{
    return drives().diskFreeSpace(root, out);
}
DriveKind driveKind(const QString &root)
{
    return drives().driveKind(root);
}
QString mediumRoot(const QString &folder)
{
    return drives().mediumRoot(folder);
}
QList<MountEntry> removableMedia()
{
    return drives().removableMedia();
}
int syncFile(int fd, const QString &path)
{
    const int result = drives().syncFile(fd);
    if (result != 0) {
        // A service reports through its return value and need not leave errno set, so it is set
        // here for callers that read it.
        errno = result;
        return result;
    }
    noteDiskEvent(DiskEvent::FileSynced, path);
    return 0;
}

int syncFolder(const QString &folder)
{
    return syncFolder(QFile::encodeName(folder));
}

int syncFolder(const QByteArray &folder)
{
    const int result = drives().syncFolder(folder);
    if (result != 0) {
        errno = result;
        return result;
    }
    noteDiskEvent(DiskEvent::FolderSynced, QFile::decodeName(folder));
    return 0;
}

} // namespace platform
