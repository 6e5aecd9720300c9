/*
 * Runs the mount-table functions on a written mountinfo text and a made-up sysfs tree, so the
 * results depend on neither the disks nor the mounts of the machine. initTestCase builds the tree
 * and parses the text once; the tests after it only read the two. The text and the tree meet in
 * the device number: a path leads to a mount, the mount to a number such as 8:17, and lookup()
 * follows dev/block/8:17 in the tree to the removable flag. A disk added to one side therefore
 * needs its match in the other.
 */
#include "platform/Drives.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// A machine with a fixed disk, removable ones (partitioned, named with a blank, whole-disk), an
// optical disc, network shares, a loop device, bind mounts and mounts nested in mounts.
const QByteArray Table = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                         "22 21 0:20 / /tmp rw,nosuid shared:2 - tmpfs tmpfs rw,size=100m\n"
                         "23 21 8:17 / /media/u/STICK rw,nosuid,nodev shared:3 - vfat /dev/sdb1 rw,uid=1000\n"
                         "24 23 0:30 / /media/u/STICK/inner rw shared:4 - tmpfs tmpfs rw\n"
                         "25 21 8:33 / /media/u/MY\\040DISK rw shared:5 - vfat /dev/sdc1 rw\n"
                         "26 21 0:40 / /mnt/nfs rw shared:6 - nfs4 server:/export rw,vers=4.2\n"
                         "27 21 0:41 / /mnt/share rw shared:7 - cifs //server/share rw\n"
                         "28 21 7:0 / /mnt/loop rw shared:8 - ext4 /dev/loop0 rw\n"
                         "29 21 8:17 /photos /srv/photos rw shared:3 - vfat /dev/sdb1 rw\n"
                         "30 21 8:1 /home/u/data /srv/data rw shared:1 - ext4 /dev/sda1 rw\n"
                         "31 21 11:0 / /media/u/CDROM ro shared:9 - iso9660 /dev/sr0 ro\n"
                         "32 21 8:48 / /mnt/floppy rw shared:10 - vfat /dev/sdd rw\n"
                         "33 32 8:1 /home /mnt/floppy rw shared:1 - ext4 /dev/sda1 rw\n"
                         "34 21 8:64 / /mnt/zip rw shared:11 - vfat /dev/sde rw\n"
                         "not a mount line\n";

// Makes the parent folder first, because QFile::link does not. mkpath also succeeds on a folder
// that is already there, so all the links can share one dev/block.
bool makeLink(const QString &target, const QString &link)
{
    return QDir().mkpath(QFileInfo(link).path()) && QFile::link(target, link);
}

// Writes the flag as the bare digit. An empty value counts as failure, since write must report
// more than zero bytes.
bool makeFlag(const QString &dir, const char *value)
{
    QFile f(dir + QStringLiteral("/removable"));
    return QDir().mkpath(dir) && f.open(QIODevice::WriteOnly) && f.write(value) > 0;
}

} // namespace

class TestMountTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_sys;
    // Filled once by initTestCase and only read afterwards, so the tests may run in any order.
    QList<MountEntry> m_mounts;

    // A sysfs with the disks of Table: sdb, sdc, sdd, sde and sr0 say removable, a partition has
    // no flag of its own, a loop device says fixed; tmpfs and network shares have no disk.
    bool makeSysfs()
    {
        const QString root = m_sys.path();
        const QString devices = root + QStringLiteral("/devices/pci0000:00");
        struct Disk {
            const char *dev, *disk, *partition, *flag;
        };
        // For 8:17 the flag goes to usb1/block/sdb/removable, while dev/block/8:17 links to
        // usb1/block/sdb/sdb1, which has none. An answer for a partition therefore has to come
        // from the folder above it; for a whole disk such as 8:48 the linked folder holds the flag
        // itself.
        const Disk disks[] = {
            {"8:1", "ata1/block/sda", "sda1", "0"},       {"8:17", "usb1/block/sdb", "sdb1", "1"},
            {"8:33", "usb2/block/sdc", "sdc1", "1"},      {"8:48", "usb3/block/sdd", nullptr, "1"},
            {"8:64", "usb4/block/sde", nullptr, "1"},     {"11:0", "ata2/block/sr0", nullptr, "1"},
            {"7:0", "virtual/block/loop0", nullptr, "0"},
        };
        for (const Disk &d : disks) {
            const QString disk = devices + QLatin1Char('/') + QLatin1String(d.disk);
            const QString node = d.partition ? disk + QLatin1Char('/') + QLatin1String(d.partition) : disk;
            if (!makeFlag(disk, d.flag) || !QDir().mkpath(node)
                || !makeLink(node, root + QStringLiteral("/dev/block/") + QLatin1String(d.dev)))
                return false;
        }
        return true;
    }

    // The lambda holds its own copy of the path and nothing of the test object, so it can be
    // handed on freely.
    RemovableLookup lookup() const
    {
        const QString sys = m_sys.path();
        return [sys](const QString &device) { return sysfsRemovable(device, sys); };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sys.isValid());
        QVERIFY(makeSysfs());
        m_mounts = parseMountTable(Table);
        // Table has fifteen lines; the last is not in mountinfo form and must be dropped without
        // spoiling the fourteen before it.
        QCOMPARE(m_mounts.size(), 14);
    }

    void driveKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<DriveKind>("kind");

        QTest::newRow("fixed disk") << "/home/u/file" << DriveKind::Fixed;
        QTest::newRow("root itself") << "/" << DriveKind::Fixed;
        QTest::newRow("tmpfs is a RAM drive") << "/tmp/x" << DriveKind::RamDisk;
        QTest::newRow("partition of a removable disk") << "/media/u/STICK/dir/sub" << DriveKind::Removable;
        QTest::newRow("removable mount point itself") << "/media/u/STICK" << DriveKind::Removable;
        // Both STICK and STICK/inner contain this path; the deeper mount decides.
        QTest::newRow("mount nested in a removable one") << "/media/u/STICK/inner/a" << DriveKind::RamDisk;
        // A plain text prefix would match STICK here. The match has to end at a slash, so the path
        // falls through to the root mount on sda1.
        QTest::newRow("sibling sharing a prefix is not inside") << "/media/u/STICKER" << DriveKind::Fixed;
        QTest::newRow("escaped blank in the mount point") << "/media/u/MY DISK/a" << DriveKind::Removable;
        // The path holds a real backslash and digits, while the parsed mount point holds a blank.
        // They differ, so again only the root mount is left.
        QTest::newRow("escape sequence taken literally only unescaped") << "/media/u/MY\\040DISK/a" << DriveKind::Fixed;
        QTest::newRow("nfs is remote") << "/mnt/nfs/a" << DriveKind::Remote;
        QTest::newRow("cifs is remote") << "/mnt/share" << DriveKind::Remote;
        QTest::newRow("loop device is fixed") << "/mnt/loop/a" << DriveKind::Fixed;
        // The device number 8:17 decides, not the folder that was bound: /srv/photos is part of
        // sdb1.
        QTest::newRow("bind mount of a removable disk's folder") << "/srv/photos/2026" << DriveKind::Removable;
        QTest::newRow("bind mount of a fixed disk's folder") << "/srv/data" << DriveKind::Fixed;
        // sr0 has the removable flag set in the tree, yet the disc's own kind comes before it.
        QTest::newRow("optical disc, removable or not") << "/media/u/CDROM/a" << DriveKind::CdRom;
        QTest::newRow("whole removable disk without partitions") << "/mnt/zip/a" << DriveKind::Removable;
        // Mounts 32 and 33 share one mount point. Mount 33 has 32 as its parent and so lies on
        // top, which makes sda1 the disk that is seen.
        QTest::newRow("removable disk mounted over by a fixed one") << "/mnt/floppy/a" << DriveKind::Fixed;
    }
    void driveKind()
    {
        QFETCH(QString, path);
        QFETCH(DriveKind, kind);
        QCOMPARE(driveKindOf(m_mounts, path, lookup()), kind);
    }

    // No kind can be given when no mount covers the path, be it that the table is empty or that
    // the path is.
    void noMountNoRoot()
    {
        QCOMPARE(driveKindOf({}, QStringLiteral("/home"), lookup()), DriveKind::NoRootFolder);
        QCOMPARE(driveKindOf(m_mounts, QString(), lookup()), DriveKind::NoRootFolder);
    }

    // Each reachable removable medium once, by its own mount point: not the bind mount of a
    // folder of it, not the optical disc, not the disk hidden under another mount.
    void removableMedia()
    {
        QStringList points;
        for (const MountEntry &m : removableMounts(m_mounts, lookup()))
            points << m.mountPoint;
        // The order is that of the table. STICK stays in although another mount lies inside it,
        // since only a mount on the very same point hides a medium.
        QCOMPARE(points, QStringList({"/media/u/STICK", "/media/u/MY DISK", "/mnt/zip"}));
    }
};

QTEST_GUILESS_MAIN(TestMountTable)
#include "test_MountTable.moc"
