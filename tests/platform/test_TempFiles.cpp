#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestTempFiles)
#include "test_TempFiles.moc"
