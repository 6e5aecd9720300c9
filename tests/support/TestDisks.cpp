/*
 * Mounts tmpfs disks for a test and answers drive queries about them from the kernel's mount
 * table. A test calls unavailableReason() before the first insert(), since that call moves the
 * process into its private mount namespace. insert() notes the mount for the destructor and, for a
 * removable disk, its device, which driveKind() and removableMedia() look up later. The media
 * chooser double records each question and passes it to the test's function.
 */
#include "TestDisks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QList<platform::MountEntry> mountTable()
{
    // Read afresh on every call, because insert() and eject() change the table. An unreadable file
    // gives an empty table.
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    return file.open(QIODevice::ReadOnly) ? platform::parseMountTable(file.readAll()) : QList<platform::MountEntry>();
}

} // namespace

TmpfsDisks::TmpfsDisks()
{
    platform::setDriveService(this);
}

TmpfsDisks::~TmpfsDisks()
{
    platform::setDriveService(nullptr);
    // What eject() has not taken away is detached lazily, even while files on it are open.
    for (const QString &path : m_mounted)
        ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
}

QString TmpfsDisks::unavailableReason()
{
    // A static initialiser runs once, so the process changes namespace a single time and later
    // calls return the same answer.
    static const QString reason = [] {
        if (::geteuid() != 0)
            return QStringLiteral("mounting test disks needs root");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("cannot enter a private mount namespace: ")
                + QString::fromLocal8Bit(std::strerror(errno));
        // A new namespace starts with copies of the mounts that may still be shared with the
        // original ones. Without making them private, recursively from the root, test disks could
        // appear on the machine.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("cannot make the mounts private: ") + QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return reason;
}

bool TmpfsDisks::insert(const QString &path, qint64 bytes, bool removable)
{
    if (!QDir().mkpath(path))
        return false;
    // tmpfs rounds the size up to whole pages: with 4096-byte pages, 1457664 bytes become 356
    // pages, or 1458176 bytes.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("zorvik-test-disk", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    m_mounted << path;
    platform::MountEntry mount;
    // The lookup must follow the mount, which creates the table entry, and needs the path with
    // symbolic links resolved, as the kernel lists it.
    if (removable && platform::findMount(mountTable(), QFileInfo(path).canonicalFilePath(), &mount))
        m_removableDevices.insert(mount.device);
    return true;
}

bool TmpfsDisks::eject(const QString &path)
{
    // On failure the path stays in m_mounted, so the destructor still detaches the disk.
    if (::umount2(QFile::encodeName(path).constData(), 0) != 0)
        return false;
    m_mounted.removeAll(path);
    return true;
}

bool TmpfsDisks::diskFreeSpace(const QString &root, platform::DiskFreeSpace *out)
{
    return platform::SystemDrives().diskFreeSpace(root, out);
}

platform::DriveKind TmpfsDisks::driveKind(const QString &root)
{
    const QFileInfo info(root);
    if (!info.isDir())
        return platform::DriveKind::NoRootFolder;
    return platform::driveKindOf(mountTable(), info.canonicalFilePath(),
                                 [this](const QString &device) { return m_removableDevices.contains(device); });
}

QString TmpfsDisks::mediumRoot(const QString &folder)
{
    platform::MountEntry mount;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist has an empty canonical path and so gives an empty root.
    return !canonical.isEmpty() && platform::findMount(mountTable(), canonical, &mount) ? mount.mountPoint : QString();
}

QList<platform::MountEntry> TmpfsDisks::removableMedia()
{
    return platform::removableMounts(mountTable(),
                                     [this](const QString &device) { return m_removableDevices.contains(device); });
}

int TmpfsDisks::syncFile(int fd)
{
    // Counted even when the sync is made to fail. Folder syncs have their own counter and ignore
    // failSyncsWith.
    ++fileSyncs;
    return failSyncsWith != 0 ? failSyncsWith : DriveService::syncFile(fd);
}

int TmpfsDisks::syncFolder(const QByteArray &folder)
{
    ++folderSyncs;
    return DriveService::syncFolder(folder);
}

ScriptedMediaChooser::ScriptedMediaChooser()
{
    platform::setMediaChooserService(this);
}
ScriptedMediaChooser::~ScriptedMediaChooser()
{
    platform::setMediaChooserService(nullptr);
}

QString ScriptedMediaChooser::chooseFolder(const QStringList &media, const QString &place)
{
    offered << media;
    places << place;
    // Calling an empty std::function would throw, so without a script the reply is an empty
    // string, meaning no folder.
    return answer ? answer(media, place) : QString();
}
