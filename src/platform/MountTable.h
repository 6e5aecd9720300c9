#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace platform {

// One line of the kernel's mount table (/proc/self/mountinfo).
struct MountEntry {
    QString device;     // "major:minor" of the file system's device
    QString root;       // the folder of that file system seen at the mount point ("/" unless a bind mount)
    QString mountPoint; // where it is mounted, blanks and backslashes unescaped
    QString fsType;     // "ext4", "vfat", "tmpfs", "nfs4", ...
    QString source;     // "/dev/sdb1", "server:/export", "tmpfs", ...
};

// Reads mountinfo text. Lines that do not have its shape are passed over.
QList<MountEntry> parseMountTable(const QByteArray &mountInfo);

// The running system's mounts, as the kernel lists them (/proc/self/mountinfo), without asking
// any file system about itself: a hung network mount must not freeze whoever asks. Empty where
// the system has no such list.
QList<MountEntry> currentMounts();

// The mount that holds path (absolute, links already resolved): the longest mount point that is
// the path or one of its parents; of equal ones the later line, since it was mounted on top.
// False when no line holds it.
bool findMount(const QList<MountEntry> &mounts, const QString &path, MountEntry *found);

// Whether the whole disk behind a device ("major:minor") says it can be taken out.
using RemovableLookup = std::function<bool(const QString &device)>;

// What kind of drive holds a folder. The split asks only whether it is Removable (a disk that is
// swapped when full); the other kinds tell the rest apart for whoever asks.
enum class DriveKind { Unknown, NoRootFolder, Removable, Fixed, Remote, CdRom, RamDisk };

// The kind of drive of the file system that holds path: network file systems are remote, optical
// ones CD-ROM, a medium whose disk says it is removable is removable, tmpfs and ramfs are RAM
// drives, everything else fixed; a path that no mount holds has no root folder.
DriveKind driveKindOf(const QList<MountEntry> &mounts, const QString &path, const RemovableLookup &isRemovable);

// The mounted removable media, one entry per device (its first mount point in the table, so a
// bind mount of the same medium does not count as a second one).
QList<MountEntry> removableMounts(const QList<MountEntry> &mounts, const RemovableLookup &isRemovable);

} // namespace platform
