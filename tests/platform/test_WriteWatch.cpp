#include "platform/Files.h"
#include "platform/WriteWatch.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestWriteWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The watch follows the file that was opened: reading it is no write, a write through any of
    // its names is, and a write to another file that took its name since is not.
    void seesWritesToTheOpenFileOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.bin"));
        QVERIFY(writeFile(path, "0123456789"));
        const platform::FileDescriptor file = platform::openForReading(path);
        QVERIFY(file.isOpen());
        platform::WriteWatch watch(file);
        QVERIFY(watch.watching());

        QCOMPARE(readFile(path), QByteArray("0123456789"));
        QVERIFY(!watch.written());

        // A second name for it, then another file under its first name: the open one is untouched.
        const QString hardLink = dir.filePath(QStringLiteral("hard"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(hardLink).constData()), 0);
        QVERIFY(QFile::remove(path));
        QVERIFY(writeFile(path, "another file"));
        QVERIFY(!watch.written());

        // The same size, through its other name.
        QFile hard(hardLink);
        QVERIFY(hard.open(QIODevice::ReadWrite));
        QCOMPARE(hard.write("9876543210"), qint64(10));
        hard.close();
        QVERIFY(watch.written());
        QVERIFY(watch.written());
    }
};

QTEST_GUILESS_MAIN(TestWriteWatch)
#include "test_WriteWatch.moc"
