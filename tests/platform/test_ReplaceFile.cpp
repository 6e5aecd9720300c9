#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"
#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "Attributes.h"
#include "TestFiles.h"

#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DiskEvent;

namespace {

// What a failure holds, in one string that a failed comparison shows whole.
QString told(const platform::Failure &failure)
{
    return QStringList{failure.what, failure.path, failure.reasons(QStringLiteral(" / "))}.join(QStringLiteral(" | "));
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A finished result as the join leaves it: written, still open, not yet named.
bool finished(platform::PendingFile *file, const QString &folder, const QByteArray &content)
{
    return file->openIn(folder) && ::write(file->fd(), content.constData(), size_t(content.size())) == content.size();
}

struct EventLog {
    QStringList events;
    EventLog()
    {
        platform::setDiskEventHook([this](DiskEvent event, const QString &path) {
            static const char *const names[] = {"file synced", "folder synced", "linked", "renamed",
                                                "written in place"};
            events << QString::fromLatin1(names[int(event)]) + QLatin1Char(' ') + QFileInfo(path).fileName();
        });
    }
    ~EventLog() { platform::setDiskEventHook({}); }
};

} // namespace

class TestReplaceFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Writing to a link writes where it points; the link itself stays a link.
    void replacesWhereALinkPoints()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real")), link = dir.filePath(QStringLiteral("link"));
        QVERIFY(writeFile(real, "old"));
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        QVERIFY(QFile::link(QStringLiteral("real"), link));
        platform::PendingFile result;
        QVERIFY(finished(&result, dir.path(), "new content"));

        platform::Failure error;
        QVERIFY2(platform::replaceFileWith(result, link, false, &error), qPrintable(told(error)));
        result.discard();
        QVERIFY(S_ISLNK(statOf(link).st_mode));
        QCOMPARE(readFile(real), QByteArray("new content"));
        QCOMPARE(statOf(real).st_mode & 0777, mode_t(0640));
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("link"), QStringLiteral("real")}));
    }

    // What a plain copy over the target could not do, the replace does not do either.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("detail");
        const QString cannotWrite = QStringLiteral("ファイルを書き込めませんでした。");
        QTest::newRow("a folder") << "folder" << cannotWrite << EISDIR << QString();
        QTest::newRow("a FIFO") << "fifo" << cannotWrite << 0 << QStringLiteral("通常のファイルではありません。");
        QTest::newRow("in a missing folder")
            << "missing" << QStringLiteral("ファイルを作成できませんでした。") << ENOENT << QString();
    }
    void refusedTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QFETCH(int, errorNumber);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        QString target = dir.filePath(QStringLiteral("target"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(target));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        else
            target = dir.filePath(QStringLiteral("nowhere/target"));
        const mode_t typeBefore = statOf(target).st_mode & S_IFMT;
        platform::PendingFile result;
        QVERIFY(finished(&result, dir.path(), "new content"));

        platform::Failure error;
        QVERIFY(!platform::replaceFileWith(result, target, false, &error));
        QCOMPARE(told(error), told({what, target, errorNumber, detail}));
        QCOMPARE(statOf(target).st_mode & S_IFMT, typeBefore);
        result.discard();
        QCOMPARE(entries(dir.path()),
                 kind == QLatin1String("missing") ? QStringList() : QStringList{QStringLiteral("target")});
    }

    // A renamed result keeps what a copy over the old file keeps: its ACL (which, not the group
    // bits that st_mode shows through the ACL's mask, says what the owning group may do), its
    // extended attributes and its exact mode. A new name gets what any new file in its folder
    // gets, wherever the result was built.
    void carriesAclAndAttributes_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("onTmpfs");
        QTest::newRow("target with an ACL and a user attribute") << "acl" << false;
        QTest::newRow("the same on tmpfs") << "acl" << true;
        QTest::newRow("target without an ACL, folder with a default one") << "inherited" << false;
        QTest::newRow("new target, result built in another folder") << "new elsewhere" << false;
        QTest::newRow("new target, result built in its folder") << "new beside" << false;
    }
    void carriesAclAndAttributes()
    {
        QFETCH(QString, situation);
        QFETCH(bool, onTmpfs);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        struct Unmount {
            QByteArray path;
            ~Unmount()
            {
                if (!path.isEmpty())
                    ::umount2(path.constData(), MNT_DETACH);
            }
        } unmount;
        if (onTmpfs) {
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
                QSKIP("cannot mount a tmpfs here (needs root)");
            unmount.path = QFile::encodeName(folder);
        }
        const QString target = folder + QStringLiteral("/t");
        const bool exists = !situation.startsWith(QLatin1String("new"));
        bool userAttribute = false;
        if (situation != QLatin1String("acl") && !setAttribute(folder, DefaultAcl, DaemonByDefault))
            QSKIP("this file system keeps no ACLs");
        if (exists) {
            QVERIFY(writeFile(target, "old"));
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
            if (situation == QLatin1String("acl")) {
                if (!setAttribute(target, AccessAcl, DaemonMayWrite))
                    QSKIP("this file system keeps no ACLs");
                // tmpfs has user attributes only since Linux 6.6.
                userAttribute = setAttribute(target, "user.x", "1");
            } else {
                // A file from before the folder had its default ACL.
                QCOMPARE(::lremovexattr(QFile::encodeName(target).constData(), AccessAcl), 0);
                QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
            }
        }
        const struct stat before = statOf(target);
        platform::PendingFile result;
        QVERIFY(finished(&result, situation == QLatin1String("new elsewhere") ? dir.path() : folder, "new content"));

        platform::Failure error;
        QVERIFY2(platform::replaceFileWith(result, target, false, &error), qPrintable(told(error)));
        result.discard();
        const struct stat after = statOf(target);
        QCOMPARE(readFile(target), QByteArray("new content"));
        if (exists) {
            QVERIFY2(after.st_ino != before.st_ino, "renamed in, not written over");
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(attribute(target, AccessAcl), situation == QLatin1String("acl") ? DaemonMayWrite : QByteArray());
            QCOMPARE(attribute(target, "user.x"), userAttribute ? QByteArray("1") : QByteArray());
        } else {
            // What the folder gives a file made there.
            const QString model = folder + QStringLiteral("/model");
            QVERIFY(writeFile(model, QByteArray()));
            QCOMPARE(after.st_mode, statOf(model).st_mode);
            QVERIFY(!attribute(model, AccessAcl).isNull());
            QCOMPARE(attribute(target, AccessAcl), attribute(model, AccessAcl));
        }
    }

    // A link to nothing is no file to write through: the join would create one wherever it
    // points, outside the folder the user chose. Refused as cp refuses it; the link stays.
    void refusesALinkToNothing()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
        const QString link = dir.filePath(QStringLiteral("out/T"));
        QVERIFY(QFile::link(QStringLiteral("../elsewhere"), link));
        platform::PendingFile result;
        QVERIFY(finished(&result, dir.path(), "new content"));

        platform::Failure error;
        QVERIFY(!platform::replaceFileWith(result, link, false, &error));
        result.discard();
        QCOMPARE(told(error), told({QStringLiteral("ファイルを書き込めませんでした。"), link, 0,
                                    QStringLiteral("存在しないファイルを指すシンボリックリンクには書き込みません。")}));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("out")});
        QCOMPARE(QFile::symLinkTarget(link), dir.filePath(QStringLiteral("elsewhere")));
    }

    void keepsOwnerAndGroup()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(writeFile(target, "old"));
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        platform::PendingFile result;
        QVERIFY(finished(&result, dir.path(), "new content"));

        platform::Failure error;
        QVERIFY2(platform::replaceFileWith(result, target, false, &error), qPrintable(told(error)));
        QCOMPARE(readFile(target), QByteArray("new content"));
        QCOMPARE(statOf(target).st_uid, uid_t(65534));
        QCOMPARE(statOf(target).st_gid, gid_t(65534));
    }

    // A new name is linked or renamed in; an existing one is replaced through a short hidden
    // neighbour, which also fits beside a name as long as the system allows. Only a target that
    // holds the sole copy of some data is forced to disk, before the rename.
    void renamesInWithTheRightOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("durable");
        QTest::addColumn<QStringList>("events"); // "hidden" stands for the hidden neighbour's name
        QTest::newRow("new target") << "t" << false << false << QStringList{"linked t"};
        QTest::newRow("existing target") << "t" << true << false << QStringList{"linked hidden", "renamed t"};
        QTest::newRow("name of 250 bytes") << QString(250, QLatin1Char('n')) << true << false
                                           << QStringList{"linked hidden", "renamed " + QString(250, QLatin1Char('n'))};
        QTest::newRow("target among the sources: forced to disk first")
            << "t" << true << true
            << QStringList{"file synced t", "linked hidden", "folder synced out", "renamed t", "folder synced out"};
    }
    void renamesInWithTheRightOrder()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(bool, durable);
        QFETCH(QStringList, events);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QLatin1Char('/') + name;
        if (exists)
            QVERIFY(writeFile(target, "old"));
        const ino_t oldInode = statOf(target).st_ino;
        platform::PendingFile result;
        QVERIFY(finished(&result, folder, "new content"));

        EventLog log;
        platform::Failure error;
        QVERIFY2(platform::replaceFileWith(result, target, durable, &error), qPrintable(told(error)));
        result.discard();
        for (QString &event : log.events) {
            if (event.startsWith(QLatin1String("linked .zv")))
                event = QStringLiteral("linked hidden");
        }
        QCOMPARE(log.events, events);
        QCOMPARE(readFile(target), QByteArray("new content"));
        if (exists)
            QVERIFY(statOf(target).st_ino != oldInode);
        QCOMPARE(entries(folder), QStringList{name});
    }

    // Where a rename would not give the user what a copy gives, the result is written over the
    // target itself: the same file, with its other names, owner and mode.
    void writesInPlaceWhereARenameCannotKeepThePromise_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("target has another hard link") << "hard link";
        QTest::newRow("folder takes no new name") << "immutable folder";
    }
    void writesInPlaceWhereARenameCannotKeepThePromise()
    {
        QFETCH(QString, situation);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/t");
        const QString other = dir.filePath(QStringLiteral("other name"));
        QVERIFY(writeFile(target, "old content, longer than the new"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0604), 0);
        if (situation == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
        const ino_t inode = statOf(target).st_ino;
        platform::PendingFile result;
        // Built elsewhere on the same file system, as the join does when the folder refuses files.
        QVERIFY(finished(&result, dir.path(), "new content"));
        std::unique_ptr<ImmutableFolder> lock;
        if (situation == QLatin1String("immutable folder"))
            lock.reset(new ImmutableFolder(folder));
        if (lock && !lock->locked())
            QSKIP("this file system cannot lock a folder against new names (needs root)");

        EventLog log;
        platform::Failure error;
        QVERIFY2(platform::replaceFileWith(result, target, false, &error), qPrintable(told(error)));
        result.discard();
        QCOMPARE(log.events, QStringList{QStringLiteral("written in place t")});
        QCOMPARE(readFile(target), QByteArray("new content"));
        QCOMPARE(statOf(target).st_ino, inode);
        QCOMPARE(statOf(target).st_mode & 0777, mode_t(0604));
        if (situation == QLatin1String("hard link"))
            QCOMPARE(readFile(other), QByteArray("new content"));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("t")});
    }

    // Written in place, the old content is gone with the first byte: a result that the target's
    // disk cannot take (free space plus the old content's room) is refused before that byte,
    // and the target stays as it was.
    void inPlaceWriteThatCannotFitLeavesTheTarget_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("result on another file system") << "other file system";
        QTest::newRow("target has another hard link") << "hard link";
    }
    void inPlaceWriteThatCannotFitLeavesTheTarget()
    {
        QFETCH(QString, situation);
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(small));
        if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("cannot mount a small tmpfs here, so no real full disk (needs root)");
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(small)};
        const QString target = small + QStringLiteral("/t");
        const QByteArray old(16 * 1024, 'o');
        QVERIFY(writeFile(target, old));
        platform::PendingFile result;
        if (situation == QLatin1String("hard link")) {
            QCOMPARE(::link(QFile::encodeName(target).constData(),
                            QFile::encodeName(small + QStringLiteral("/other name")).constData()),
                     0);
            // Beside the target: 16 KiB old + 40 KiB new leave 8 KiB, and the copy needs 24 more.
            QVERIFY(finished(&result, small, QByteArray(40 * 1024, 'x')));
        } else {
            QVERIFY(finished(&result, dir.path(), QByteArray(200 * 1024, 'x')));
        }

        platform::Failure error;
        QVERIFY(!platform::replaceFileWith(result, target, false, &error));
        QCOMPARE(told(error), told({QStringLiteral("ファイルを書き込めませんでした。"), target, ENOSPC}));
        QVERIFY(readFile(target) == old);
    }

    // A write in place that fails after it began (here at a file size limit, as a failing disk
    // would) has cut into the old content: the message says so plainly. Where the file system
    // holds the reservation to the limit too (tmpfs does, ext4 does not), the failure comes
    // before the first byte: then the target must be whole and the message must not call it
    // damaged. Either way the message tells the truth about what is on disk.
    void failedInPlaceWriteSaysTheTargetIsDamaged()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("t"));
        QVERIFY(writeFile(target, QByteArray(4096, 'o')));
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(dir.filePath("other")).constData()),
                 0);
        platform::PendingFile result;
        QVERIFY(finished(&result, dir.path(), QByteArray(64 * 1024, 'x')));

        struct FileSizeLimit {
            struct rlimit before {};
            sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
            FileSizeLimit(rlim_t bytes)
            {
                ::getrlimit(RLIMIT_FSIZE, &before);
                struct rlimit limit = before;
                limit.rlim_cur = bytes;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ~FileSizeLimit()
            {
                ::setrlimit(RLIMIT_FSIZE, &before);
                ::signal(SIGXFSZ, handler);
            }
        };
        platform::Failure error;
        {
            FileSizeLimit limit(16 * 1024);
            QVERIFY(!platform::replaceFileWith(result, target, false, &error));
        }
        const bool damaged = readFile(target) != QByteArray(4096, 'o');
        // The program's own reason comes after the system's, as everywhere else.
        QCOMPARE(told(error),
                 told({QStringLiteral("ファイルを書き込めませんでした。"), target, EFBIG,
                       damaged ? QStringLiteral("元のファイルは途中まで書き換えられ、壊れています。") : QString()}));
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "test_ReplaceFile.moc"
