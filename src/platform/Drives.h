#pragma once

#include "MountTable.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace platform {

// What the program needs to know about the disk behind a folder. On Linux the "root" of a
// folder is the folder itself: statvfs answers for the file system that holds it.
struct DiskFreeSpace {
    quint64 sectorsPerCluster = 0;
    quint64 bytesPerSector = 0;
    quint64 freeClusters = 0;
    quint64 totalClusters = 0;
};

class DriveService {
public:
    virtual ~DriveService() = default;
    virtual QString driveRoot(const QString &folder) = 0;
    // false when the system cannot tell (no such path, no medium)
    virtual bool diskFreeSpace(const QString &root, DiskFreeSpace *out) = 0;
    virtual DriveKind driveKind(const QString &root) = 0;

    // Where the medium that holds folder is mounted; empty when that cannot be told. A split that
    // moves to the next disk keeps the folder's place below this.
    virtual QString mediumRoot(const QString &folder);
    // The removable media mounted now. Nothing when the service cannot tell.
    virtual QList<MountEntry> removableMedia();

    // Force a written file, or a folder's entries, out to the device: 0, or the errno of the
    // failure (a write-back error of a bad or write-protected disk shows up only here).
    virtual int syncFile(int fd);
    virtual int syncFolder(const QByteArray &folder);
};

// The real disks: statvfs for the space, /proc/self/mountinfo and sysfs for the kind of drive.
class SystemDrives : public DriveService {
public:
    QString driveRoot(const QString &folder) override;
    bool diskFreeSpace(const QString &root, DiskFreeSpace *out) override;
    DriveKind driveKind(const QString &root) override;
    QString mediumRoot(const QString &folder) override;
    QList<MountEntry> removableMedia() override;
};

// The "removable" flag of the whole disk behind a device ("major:minor"), read from sysfs (a
// partition has none of its own: its disk's counts).
bool sysfsRemovable(const QString &device, const QString &sysfs = QStringLiteral("/sys"));

// Tests swap in a fake (not owned); nullptr goes back to the real disks.
void setDriveService(DriveService *service);
DriveService &drives();

QString driveRoot(const QString &folder);
bool diskFreeSpace(const QString &root, DiskFreeSpace *out);
DriveKind driveKind(const QString &root);
QString mediumRoot(const QString &folder);
QList<MountEntry> removableMedia();
// The one way the program forces data to a disk, through the service above: 0, or the errno of
// the failure (also left in errno). A sync that happened is noted for the disk-event hook
// (FileCopy.h); path only names the file there.
int syncFile(int fd, const QString &path);
int syncFolder(const QString &folder);
int syncFolder(const QByteArray &folder);

} // namespace platform
