#pragma once

#include <QString>

// An empty 1.44 MB FAT12 floppy (mkfs.fat, 2880 sectors of 512 bytes, 224 root entries: 1457664
// bytes of clusters), mounted at a folder: by the kernel's own FAT driver where it has one and
// the test may mount, else through FUSE by fusefat (the Debian package of that name), a FAT
// driver of its own with FAT's limits (no unnamed files, no hard links, no modes, a fixed root
// folder), which are what the program must cope with. kernelDriver() tells which. fusefat
// reports no free space (its statfs is empty), so tests take that figure from a drive double.
class FatFloppy {
public:
    explicit FatFloppy(const QString &folder); // the image and the mount point go into folder
    ~FatFloppy();
    FatFloppy(const FatFloppy &) = delete;
    FatFloppy &operator=(const FatFloppy &) = delete;

    static constexpr qint64 Capacity = 1457664;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; } // for QSKIP
    QString path() const { return m_mountPoint; }
    bool kernelDriver() const { return m_kernelDriver; }

private:
    QString m_mountPoint;
    QString m_why;
    bool m_mounted = false;
    bool m_kernelDriver = false;
};
