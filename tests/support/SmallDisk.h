#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTest>

// A small file system of our own (a tmpfs of a few pages), so that "disk full" is a real ENOSPC
// and not a pretence. Mounting needs root; an ordinary user gets it in a user and mount
// namespace of the test's own (unshare -rm), where the kernel allows one. The mount is gone when
// the object goes, and with the namespace in any case when the test process ends.
class SmallDisk {
public:
    SmallDisk(const QString &path, const char *options);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Why there is no disk, for QSKIP.
    QString why() const;

    // First thing in main, while the process has a single thread: an ordinary user's test runs
    // again under "unshare -rm", as root of a namespace of its own, when the kernel allows it.
    static void enterOwnMountSpace(char **argv);
    // The test's exit status: 77, which CTest reports as skipped, when every case that ran
    // passed but one could not get its disk; otherwise QtTest's own.
    static int exitStatus(int testResult);

private:
    QByteArray m_path;
    bool m_mounted = false;
    int m_error = 0;
};

// QTEST_GUILESS_MAIN for tests with cases on a small disk.
#define SMALL_DISK_TEST_MAIN(TestObject)                                                                               \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        SmallDisk::enterOwnMountSpace(argv);                                                                           \
        QCoreApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return SmallDisk::exitStatus(QTest::qExec(&tc, argc, argv));                                                   \
    }
