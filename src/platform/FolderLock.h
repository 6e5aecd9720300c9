#pragma once

#include "Files.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

// Keeps two runs of this program (windows and terminals alike, any user) from reading a split's
// pieces while another writes them, or writing them together: a run that writes pieces, their
// checksum file or their batch file holds its folder exclusively, a run that reads pieces holds
// their folders shared. The lock is the kernel's advisory lock (flock) on the folder itself:
//
// - nothing is created, so a folder we may only read is locked as well as our own, and no lock
//   file is left on a floppy or in a folder of the user's;
// - it goes with the process however that ends (a kill included), and never outlives it;
// - it works on every local file system (ext4, tmpfs, FAT, FUSE), and on NFS between the runs
//   of one machine (the kernel keeps a folder's flock locally there);
// - it is per folder, not per split: two runs in one folder wait for each other even when their
//   pieces are named differently.
//
// A folder that cannot be opened or locked at all (no read permission, an exotic file system)
// is not locked: the runs then go on unlocked, as before there was a lock.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Result {
        Held, // every folder is locked now, or could not be locked at all
        Busy, // another run holds one of them (busyFolder()); nothing is held
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Tries to lock every folder at once, without waiting. Either all are held, or none: a run
    // that waits holds nothing another run could be waiting for. A folder named twice, under
    // two names or through a link, is locked once.
    Result tryLock(const QStringList &folders, Mode mode);
    // The same, waiting for as long as another run holds one of them. waiting is called once,
    // with the folder, before the first wait. True once every folder is held; false, holding
    // none, when a signal that the program catches ended the wait (one left to its default
    // action ends the program, which lets go of everything).
    bool lock(const QStringList &folders, Mode mode, const std::function<void(const QString &)> &waiting);
    // Lets go of every folder (also when the object goes).
    void release();
    // The folder another run held at the last Busy.
    QString busyFolder() const { return m_busyFolder; }

private:
    // Opens each folder once and locks it; at the first that another run holds, lets go of all
    // and keeps that one open in m_busy, to wait on.
    Result lockAll(const QStringList &folders, Mode mode);

    std::vector<FileDescriptor> m_held;
    FileDescriptor m_busy;
    QString m_busyFolder;
};

} // namespace platform
