#pragma once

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
    virtual unsigned driveType(const QString &root) = 0; // one of the DRIVE_ constants
};

// The real disks: statvfs for the space, /proc/self/mountinfo and sysfs for the drive type.
class SystemDrives : public DriveService {
public:
    QString driveRoot(const QString &folder) override;
    bool diskFreeSpace(const QString &root, DiskFreeSpace *out) override;
    unsigned driveType(const QString &root) override;
};

// Tests swap in a fake (not owned); nullptr goes back to the real disks.
void setDriveService(DriveService *service);
DriveService &drives();

QString DriveRoot(const QString &folder);
bool GetDiskFreeSpace(const QString &root, DiskFreeSpace *out);
unsigned GetDriveType(const QString &root);

} // namespace platform
