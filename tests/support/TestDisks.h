#pragma once

#include "platform/Drives.h"
#include "platform/MediaChooser.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Small real file systems standing in for floppy disks: tmpfs mounts that the test makes and
// takes away, each at a mount point of its own, in a mount namespace private to the test process
// so that nothing leaks onto the machine. The drive service answers for them as the real one
// would for removable disks (the kernel's mount table, read by the program's own parser); only
// the "removable" flag, which a tmpfs cannot have, comes from the test. It also counts the
// forced writes the program asks for, and can make them fail like a bad disk.
class TmpfsDisks : public platform::DriveService {
public:
    TmpfsDisks(); // installs itself as the drive service
    ~TmpfsDisks() override;

    // Empty when the test may mount here, else why not (for QSKIP). Enters the private mount
    // namespace on its first call.
    static QString unavailableReason();

    // Mounts a disk of the given size at path (made when missing); false on failure. A removable
    // disk is one whose flag says so; the others are RAM drives to the program.
    bool insert(const QString &path, qint64 bytes, bool removable = true);
    // A plain unmount, no lazy detach: it fails while anything keeps the disk busy.
    bool eject(const QString &path);

    int fileSyncs = 0;
    int folderSyncs = 0;
    int failSyncsWith = 0; // errno that syncFile reports instead of syncing; 0: sync for real

    QString driveRoot(const QString &folder) override { return folder; }
    bool diskFreeSpace(const QString &root, platform::DiskFreeSpace *out) override;
    platform::DriveKind driveKind(const QString &root) override;
    QString mediumRoot(const QString &folder) override;
    QList<platform::MountEntry> removableMedia() override;
    int syncFile(int fd) override;
    int syncFolder(const QByteArray &folder) override;

private:
    QSet<QString> m_removableDevices;
    QStringList m_mounted;
};

// Answers the "where do the pieces go now" question from a script.
class ScriptedMediaChooser : public platform::MediaChooserService {
public:
    ScriptedMediaChooser();
    ~ScriptedMediaChooser() override;

    // Given the candidates and the place, returns the folder to use (empty: none).
    std::function<QString(const QStringList &media, const QString &place)> answer;
    QList<QStringList> offered; // the candidates of every call, in order
    QStringList places;

    QString chooseFolder(const QStringList &media, const QString &place) override;
};
