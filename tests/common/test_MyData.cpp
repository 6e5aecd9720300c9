/*
 * Checks small helpers for number grouping, piece names, free space, file sizes, folders, and
 * temporary names and paths. Grouping, naming and the floppy cases of free space run over tables
 * of rows, and the rest go step by step inside one function. Free space is read from a FakeDrive
 * that the test fills in, while sizes and folders are tried on real entries in a QTemporaryDir.
 * The temporary path test changes the process environment and puts the saved values back at its
 * end.
 */
#include "common/MyData.h"
#include "platform/TempFiles.h"
#include "Scripted.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// Qt Test calls the private slots in turn. A slot ending in _data is no test itself: it fills the
// table for the slot it is named after, which then runs once per row.
class TestMyData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void intToStrComma_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("three digits stay whole") << qint64(999) << "999";
        QTest::newRow("first comma") << qint64(1000) << "1,000";
        QTest::newRow("1.44 MB preset") << qint64(1457664) << "1,457,664";
        QTest::newRow("largest piece size") << qint64(2147483647) << "2,147,483,647";
        QTest::newRow("64-bit join total") << qint64(8589934592LL) << "8,589,934,592";
    }
    void intToStrComma()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(IntToStrComma(value), text);
    }

    void pieceName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("piece");
        QTest::newRow("extension cut") << "/home/u/report.doc" << 0 << "report.000";
        QTest::newRow("only the last extension") << "/d/data.tar.gz" << 1 << "data.tar.001";
        QTest::newRow("no extension") << "/d/README" << 2 << "README.002";
        // The leading dot counts as the start of the extension, so the whole name is cut away and
        // only the number remains.
        QTest::newRow("dot file keeps nothing") << "/d/.profile" << 0 << ".000";
        QTest::newRow("japanese name") << "/d/報告書.ソ.txt" << 12 << "報告書.ソ.012";
        QTest::newRow("index past 999") << "/d/a.bin" << 1000 << "a.1000";
        // The search for the extension must stop at the last slash, or "/d.x/plain" would be cut
        // inside the folder name.
        QTest::newRow("dot in folder only") << "/d.x/plain" << 3 << "plain.003";
    }
    void pieceName()
    {
        QFETCH(QString, source);
        QFETCH(int, index);
        QFETCH(QString, piece);
        QCOMPARE(pieceNameFor(source, index), piece);
    }

    void hasDiskSpace_data()
    {
        QTest::addColumn<quint64>("sectorsPerCluster");
        QTest::addColumn<quint64>("freeBytes");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("fits");
        QTest::newRow("1.44 MB exactly full") << quint64(1) << quint64(1457664) << qint64(1457664) << true;
        QTest::newRow("1.44 MB one byte over") << quint64(1) << quint64(1457664) << qint64(1457665) << false;
        QTest::newRow("720 KB two-sector clusters full") << quint64(2) << quint64(730112) << qint64(730112) << true;
        // With 512-byte sectors a cluster is 1024 bytes. 729089 is 712 * 1024 + 1, so it takes 713
        // clusters, or 730112 bytes: exactly what is free.
        QTest::newRow("720 KB partial cluster rounds up") << quint64(2) << quint64(730112) << qint64(729089) << true;
        QTest::newRow("720 KB one byte over") << quint64(2) << quint64(730112) << qint64(730113) << false;
    }
    void hasDiskSpace()
    {
        QFETCH(quint64, sectorsPerCluster);
        QFETCH(quint64, freeBytes);
        QFETCH(qint64, count);
        QFETCH(bool, fits);
        // HasDiskSpace is not handed the drive, so the fake has to stay alive until the call below
        // has returned.
        FakeDrive drive;
        drive.sectorsPerCluster = sectorsPerCluster;
        drive.setFreeBytes(freeBytes);
        QCOMPARE(HasDiskSpace(QStringLiteral("/media/floppy"), count), fits);
    }

    void hasDiskSpaceBeyond32Bits()
    {
        FakeDrive drive;
        drive.sectorsPerCluster = 8;
        drive.freeClusters = quint64(3) << 30; // 12 TiB free
        // With 512-byte sectors the free space is 3 * 2^42 bytes, whose low 32 bits are all zero.
        // Arithmetic cut to 32 bits would find no room at all for these 5 GiB.
        QVERIFY(HasDiskSpace(QStringLiteral("/"), qint64(5) << 30));
        drive.available = false; // no medium: the callers read false as "no room"
        QVERIFY(!HasDiskSpace(QStringLiteral("/"), 1));
    }

    void fileSizeAndFolders()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("two"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ab");
        f.close();
        QCOMPARE(FileSizeOf(file), qint64(2));
        // A missing file and a folder both give 0, so a size of 0 alone does not tell a caller
        // that an empty file exists.
        QCOMPARE(FileSizeOf(dir.filePath(QStringLiteral("missing"))), qint64(0));
        QCOMPARE(FileSizeOf(dir.path()), qint64(0));
        QVERIFY(FolderExists(dir.path()));
        QVERIFY(FolderExists(QStringLiteral("/")));
        QVERIFY(!FolderExists(file));
        QVERIFY(!FolderExists(dir.filePath(QStringLiteral("missing"))));
    }

    // Sizes come from the 64-bit stat: a 5 GiB sparse file is 5 GiB, not its low 32 bits.
    void fileSizeOfFiveGiB()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big"));
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // ftruncate sets the length without writing data. The low 32 bits of 5 GiB are 1073741824,
        // the value a narrowed size would show.
        QCOMPARE(::ftruncate(fd, qint64(5) << 30), 0);
        ::close(fd);
        QCOMPARE(FileSizeOf(file), qint64(5) << 30);
    }

    void tempFiles()
    {
        QTemporaryDir dir;
        const QString a = MakeTempFileName(dir.path());
        const QString b = MakeTempFileName(dir.path());
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        QVERIFY(QFileInfo(a).fileName().startsWith(QLatin1String("tmp")));
        QVERIFY(a.endsWith(QLatin1String(".tmp")));
        QCOMPARE(QFileInfo(a).size(), qint64(0));
        QCOMPARE(QFileInfo(b).size(), qint64(0));
        QVERIFY(MakeTempFileName(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void tempPathOrder()
    {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing; the restoring loop relies on that difference.
        const QByteArray saved[3] = {qgetenv("TMP"), qgetenv("TEMP"), qgetenv("TMPDIR")};
        qputenv("TMP", "/t1");
        qputenv("TEMP", "/t2");
        qputenv("TMPDIR", "/t3");
        QCOMPARE(platform::GetTempPath(), QStringLiteral("/t1"));
        qunsetenv("TMP");
        QCOMPARE(platform::GetTempPath(), QStringLiteral("/t2"));
        qunsetenv("TEMP");
        QCOMPARE(platform::GetTempPath(), QStringLiteral("/t3"));
        qunsetenv("TMPDIR");
        QCOMPARE(platform::GetTempPath(), QStringLiteral("/tmp"));
        const char *names[3] = {"TMP", "TEMP", "TMPDIR"};
        // All three variables are unset by now, so those that were null at the start need no step.
        // The names must stand in the same order as the saved values.
        for (int i = 0; i < 3; ++i)
            if (!saved[i].isNull())
                qputenv(names[i], saved[i]);
    }
};

QTEST_GUILESS_MAIN(TestMyData)
#include "test_MyData.moc"
