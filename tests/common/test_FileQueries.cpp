/*
 * Checks the answers about free space, file sizes, folders and temporary names. The space tests
 * set up a FakeDrive before they call hasDiskSpace, so the result depends on its cluster figures
 * and not on the machine's disk. The other tests ask about real files and folders made in a
 * temporary folder.
 */
#include "common/FileQueries.h"
#include "Scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestFileQueries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diskSpaceCountsWholeClusters_data()
    {
        QTest::addColumn<quint64>("sectorsPerCluster");
        QTest::addColumn<quint64>("freeBytes");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("fits");
        QTest::newRow("1.44 MB exactly full") << quint64(1) << quint64(1457664) << qint64(1457664) << true;
        QTest::newRow("1.44 MB one byte over") << quint64(1) << quint64(1457664) << qint64(1457665) << false;
        QTest::newRow("720 KB two-sector clusters full") << quint64(2) << quint64(730112) << qint64(730112) << true;
        // With 1024-byte clusters, 712 of them hold 729088 bytes. One byte more needs a 713th, and
        // 713 clusters are exactly the 730112 bytes free, so it still fits.
        QTest::newRow("720 KB partial cluster rounds up") << quint64(2) << quint64(730112) << qint64(729089) << true;
        QTest::newRow("720 KB one byte over") << quint64(2) << quint64(730112) << qint64(730113) << false;
    }
    void diskSpaceCountsWholeClusters()
    {
        QFETCH(quint64, sectorsPerCluster);
        QFETCH(quint64, freeBytes);
        QFETCH(qint64, count);
        QFETCH(bool, fits);
        FakeDrive drive;
        drive.sectorsPerCluster = sectorsPerCluster;
        drive.setFreeBytes(freeBytes);
        QCOMPARE(hasDiskSpace(QStringLiteral("/media/floppy"), count), fits);
    }

    void hasDiskSpaceBeyond32Bits()
    {
        FakeDrive drive;
        drive.sectorsPerCluster = 8;
        // The cluster count itself fits in 32 unsigned bits, but multiplied by 4096 bytes a
        // cluster it does not, so the arithmetic has to be 64-bit.
        drive.freeClusters = quint64(3) << 30; // 12 TiB free
        QVERIFY(hasDiskSpace(QStringLiteral("/"), qint64(5) << 30));
        drive.available = false; // no medium: the callers read false as "no room"
        QVERIFY(!hasDiskSpace(QStringLiteral("/"), 1));
    }

    void fileSizeAndFolders()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("two"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ab");
        // QFile buffers what is written; closing it puts the two bytes in the file before its size
        // is asked.
        f.close();
        QCOMPARE(fileSize(file), qint64(2));
        // A missing file and a folder both give 0, so a caller cannot tell them from an empty file
        // by size alone.
        QCOMPARE(fileSize(dir.filePath(QStringLiteral("missing"))), qint64(0));
        QCOMPARE(fileSize(dir.path()), qint64(0));
        QVERIFY(folderExists(dir.path()));
        QVERIFY(folderExists(QStringLiteral("/")));
        QVERIFY(!folderExists(file));
        QVERIFY(!folderExists(dir.filePath(QStringLiteral("missing"))));
    }

    // Sizes come from the 64-bit stat: a 5 GiB sparse file is 5 GiB, not its low 32 bits.
    void fileSizeOfFiveGiB()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big"));
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // ftruncate sets the length without writing data, so the file takes hardly any room. Cut
        // to 32 bits, its size would read as 1 GiB.
        QCOMPARE(::ftruncate(fd, qint64(5) << 30), 0);
        ::close(fd);
        QCOMPARE(fileSize(file), qint64(5) << 30);
    }

    void tempFiles()
    {
        QTemporaryDir dir;
        const QString a = makeTempFileName(dir.path());
        const QString b = makeTempFileName(dir.path());
        QVERIFY(!a.isEmpty());
        // Nothing is removed between the two calls, so the second must avoid the name the first
        // one took.
        QVERIFY(a != b);
        QVERIFY(QFileInfo(a).fileName().startsWith(QLatin1String("tmp")));
        QVERIFY(a.endsWith(QLatin1String(".tmp")));
        QCOMPARE(QFileInfo(a).size(), qint64(0));
        QCOMPARE(QFileInfo(b).size(), qint64(0));
        // Failure is reported as an empty name, here because the folder does not exist.
        QVERIFY(makeTempFileName(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileQueries)
#include "test_FileQueries.moc"
