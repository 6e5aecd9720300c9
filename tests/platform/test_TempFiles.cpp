#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestTempFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Where there are no unnamed files, a killed run leaves its hidden file behind; the next
    // hidden file made in that folder clears such leftovers, and only them: a file another run
    // still holds, and any name the program never gives, stay.
    void hiddenLeftoversOfKilledRunsAreRemoved()
    {
        QTemporaryDir dir;
        const QStringList kept = {QStringLiteral(".zv0abcde"), // held: a run still writing it
                                  QStringLiteral(".zvnotes1"),  QStringLiteral(".zv12345"),
                                  QStringLiteral(".zv1234567"), QStringLiteral(".zvABCDEF"),
                                  QStringLiteral("zv123456"),   QStringLiteral("report.000")};
        for (const QString &name : kept)
            QVERIFY(writeFile(dir.filePath(name), "data"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral(".zv123456")), "left by a killed run"));
        const int running = ::open(QFile::encodeName(dir.filePath(kept.first())).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(running >= 0);
        QCOMPARE(::flock(running, LOCK_EX | LOCK_NB), 0);

        platform::PendingFile file;
        QVERIFY(file.openHidden(dir.path()));
        ::close(running);

        QStringList expected = kept;
        expected << QFileInfo(file.path()).fileName();
        expected.sort();
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        found.sort();
        QCOMPARE(found, expected);
        // The new file is held in turn, so that another run's sweep leaves it alone.
        platform::PendingFile other;
        QVERIFY(other.openHidden(dir.path()));
        QVERIFY(QFile::exists(file.path()));
    }

    // A run that makes many hidden files in one folder (a split onto FAT makes one per piece)
    // clears the folder once: clearing it before every file lists it once per piece. The next run
    // clears it again, and passes by the files the first still holds.
    void aRunClearsAFolderOnce()
    {
        QTemporaryDir dir;
        const QString leftover = dir.filePath(QStringLiteral(".zv123456"));
        QVERIFY(writeFile(leftover, "left by a killed run"));
        platform::SweptFolders run;
        platform::PendingFile first;
        QVERIFY(first.openHidden(dir.path(), &run));
        QVERIFY(!QFile::exists(leftover));

        QVERIFY(writeFile(leftover, "left by a run killed since"));
        platform::PendingFile second;
        QVERIFY(second.openHidden(dir.path(), &run));
        QVERIFY(QFile::exists(leftover));

        platform::SweptFolders nextRun;
        platform::PendingFile third;
        QVERIFY(third.openHidden(dir.path(), &nextRun));
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(first.path()));
        QVERIFY(QFile::exists(second.path()));
    }

    void tempPathOrder()
    {
        const QByteArray saved[3] = {qgetenv("TMP"), qgetenv("TEMP"), qgetenv("TMPDIR")};
        qputenv("TMP", "/t1");
        qputenv("TEMP", "/t2");
        qputenv("TMPDIR", "/t3");
        QCOMPARE(platform::tempFolder(), QStringLiteral("/t1"));
        qunsetenv("TMP");
        QCOMPARE(platform::tempFolder(), QStringLiteral("/t2"));
        qunsetenv("TEMP");
        QCOMPARE(platform::tempFolder(), QStringLiteral("/t3"));
        qunsetenv("TMPDIR");
        QCOMPARE(platform::tempFolder(), QStringLiteral("/tmp"));
        const char *names[3] = {"TMP", "TEMP", "TMPDIR"};
        for (int i = 0; i < 3; ++i)
            if (!saved[i].isNull())
                qputenv(names[i], saved[i]);
    }
};

QTEST_GUILESS_MAIN(TestTempFiles)
#include "test_TempFiles.moc"
