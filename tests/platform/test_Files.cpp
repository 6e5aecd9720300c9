#include "platform/Files.h"
#include "platform/Folders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOpenNumber(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One owner at a time: a move hands the descriptor on without closing it, the last owner
    // closes it, and a descriptor given away with release stays open.
    void descriptorHasOneOwner()
    {
        int first = -1;
        {
            platform::FileDescriptor a(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            first = a.fd();
            QVERIFY(a.isOpen());
            platform::FileDescriptor b(std::move(a));
            QVERIFY(!a.isOpen());
            QCOMPARE(b.fd(), first);
            QVERIFY(isOpenNumber(first));

            platform::FileDescriptor c(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            const int second = c.fd();
            c = std::move(b); // c's own descriptor goes, b's is now c's
            QVERIFY(!isOpenNumber(second));
            QCOMPARE(c.fd(), first);
        }
        QVERIFY(!isOpenNumber(first));

        platform::FileDescriptor d(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        const int kept = d.release();
        QVERIFY(!d.isOpen());
        QVERIFY(d.close());
        QVERIFY(isOpenNumber(kept));
        ::close(kept);
    }

    // What the layers above ask of a name: file or folder, its size, links followed or not,
    // and whether two names are one file.
    void statusOfNames()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("data");
        QVERIFY(writeFile(file, "12345"));
        QVERIFY(QFile::link(file, dir.filePath("link")));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("hard")).constData()), 0);
        QVERIFY(writeFile(dir.filePath("copy"), "12345"));

        platform::FileStatus st;
        QVERIFY(platform::statusOf(dir.filePath("link"), &st));
        QVERIFY(st.isRegular && !st.isFolder);
        QCOMPARE(st.size, qint64(5));
        QVERIFY(platform::linkStatusOf(dir.filePath("link"), &st));
        QVERIFY(!st.isRegular && !st.isFolder);
        QVERIFY(platform::statusOf(dir.path(), &st));
        QVERIFY(st.isFolder && !st.isRegular);
        errno = 0;
        QVERIFY(!platform::statusOf(dir.filePath("gone"), &st));
        QCOMPARE(errno, ENOENT);

        QVERIFY(platform::isSameFile(file, dir.filePath("link")));
        QVERIFY(platform::isSameFile(file, dir.filePath("hard")));
        QVERIFY(!platform::isSameFile(file, dir.filePath("copy")));
        QVERIFY(!platform::isSameFile(dir.filePath("gone"), dir.filePath("gone")));
    }

    // A FIFO among the names must not hold the program: opened for reading it answers at once,
    // and for writing, with nobody reading, it is refused.
    void fifoNeverWaits()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        const platform::FileDescriptor in = platform::openForReadingNoWait(fifo);
        QVERIFY(in.isOpen());
        platform::FileStatus st;
        QVERIFY(platform::statusOf(in, &st));
        QVERIFY(!st.isRegular);
        QVERIFY(platform::makeBlocking(in));
        QVERIFY(!(::fcntl(in.fd(), F_GETFL) & O_NONBLOCK));

        const QString lonely = dir.filePath("no reader");
        QCOMPARE(::mkfifo(QFile::encodeName(lonely).constData(), 0600), 0);
        errno = 0;
        QVERIFY(!platform::openForWritingNoWait(lonely).isOpen());
        QCOMPARE(errno, ENXIO);
    }

    // The folder a split moves on to after a disk change is made with its parents; when it cannot
    // be, the reason is the step's own, not whatever errno held before.
    void makePathTellsWhy_data()
    {
        QTest::addColumn<QString>("path"); // below the test folder, which holds a file "file"
        QTest::addColumn<int>("expected");
        QTest::newRow("new, with new parents") << "a/b/c" << 0;
        QTest::newRow("trailing and doubled slashes") << "d//e/" << 0;
        QTest::newRow("already there") << "." << 0;
        QTest::newRow("a file of that name") << "file" << int(ENOTDIR);
        QTest::newRow("a file on the way") << "file/below" << int(ENOTDIR);
    }
    void makePathTellsWhy()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("file"), "x"));
        errno = EPERM;
        QCOMPARE(platform::makePath(dir.filePath(path)), expected);
        QCOMPARE(QFileInfo(dir.filePath(path)).isDir(), expected == 0);
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_Files.moc"
