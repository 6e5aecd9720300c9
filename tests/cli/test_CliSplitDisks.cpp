// zorvik-cli splitting onto removable disks that come and go at different mount points, asked
// and answered on a pseudo-terminal as a person would. The disks are tmpfs mounts in a mount
// namespace of this test (and of the zorvik-cli it starts); a private sysfs view gives them the
// "removable" flag a real floppy or card has, so the program's own drive queries run unchanged.

#include "platform/MountTable.h"
#include "TerminalRun.h"
#include "TestDisks.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

const QString DiskChange = QStringLiteral("ディスク容量が足りません。ディスクを入れ替て[OK]を押してください。");
const QString NotMounted =
    QStringLiteral("分割先のディスクがマウントされていません。ディスクを入れて[OK]を押してください。");
const QString NewFolder = QStringLiteral("新しいディスクに分割ファイルを書き込みます。");
const QString Choose = QStringLiteral("次のディスクの保存先を番号で選んでください。");

constexpr qint64 DiskBytes = 6 * 4096; // holds one 20000-byte piece

QString deviceOf(const QString &mountPoint)
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    platform::MountEntry mount;
    if (!file.open(QIODevice::ReadOnly)
        || !platform::findMount(platform::parseMountTable(file.readAll()), mountPoint, &mount))
        return QString();
    return mount.device;
}

} // namespace

class TestCliSplitDisks : public QObject {
    Q_OBJECT

    QString m_blockDir = QStringLiteral("/sys/dev/block");
    QHash<QString, QByteArray> m_pieces;

    bool markRemovable(const QString &mountPoint)
    {
        const QString dir = m_blockDir + QLatin1Char('/') + deviceOf(mountPoint);
        QFile flag(dir + QStringLiteral("/removable"));
        return QDir().mkpath(dir) && flag.open(QIODevice::WriteOnly) && flag.write("1\n") == 2;
    }

    void keepPieces(const QString &folder)
    {
        const QStringList names = QDir(folder).entryList(QDir::Files);
        for (const QString &name : names)
            m_pieces.insert(name, readFile(folder + QLatin1Char('/') + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString reason = TmpfsDisks::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        // Only this test's namespace sees the private sysfs view.
        if (::mount("zorvik-test-sysfs", QFile::encodeName(m_blockDir).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot lay a test view over /sys/dev/block: ")
                             + QString::fromLocal8Bit(std::strerror(errno))));
    }

    // The three failures of a split over several disks on Linux, one after another: the next disk
    // comes at another path and is followed there; OK before any disk is in writes nothing and
    // says so; two disks at once are offered by number. Every piece ends on the disk it was
    // written to, and the pieces join to the source.
    void followsDisksMountedAnywhere()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray content;
        for (int i = 0; i < 55000; ++i)
            content.append(char(i * 13 % 253));
        const QString source = dir.filePath("src.dat");
        QVERIFY(writeFile(source, content));
        const QString media = dir.filePath("media");
        auto disk = [&](int n) { return media + QStringLiteral("/DISK%1").arg(n); };

        TmpfsDisks disks;
        QVERIFY(disks.insert(disk(1), DiskBytes));
        QVERIFY(markRemovable(disk(1)));
        QVERIFY(QDir().mkpath(disk(1) + QStringLiteral("/backup")));

        TerminalRun cli;
        QVERIFY(cli.start({"split", "--size", "20000", source, disk(1) + QStringLiteral("/backup")}));

        QVERIFY2(cli.waitFor(DiskChange, 1), qPrintable(cli.messages()));
        keepPieces(disk(1) + QStringLiteral("/backup"));
        QVERIFY2(disks.eject(disk(1)), "zorvik-cli keeps the disk busy");
        QVERIFY(disks.insert(disk(2), DiskBytes));
        QVERIFY(markRemovable(disk(2)));
        cli.type("\n");

        QVERIFY2(cli.waitFor(NewFolder + QStringLiteral(": ") + disk(2) + QStringLiteral("/backup/")),
                 qPrintable(cli.messages()));
        QVERIFY2(cli.waitFor(DiskChange, 2), qPrintable(cli.messages()));
        keepPieces(disk(2) + QStringLiteral("/backup"));
        QVERIFY(disks.eject(disk(2)));
        cli.type("\n");

        QVERIFY2(cli.waitFor(NotMounted), qPrintable(cli.messages()));
        QCOMPARE(QDir(disk(2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        for (int n : {3, 4}) {
            QVERIFY(disks.insert(disk(n), DiskBytes));
            QVERIFY(markRemovable(disk(n)));
        }
        cli.type("\n");

        QVERIFY2(cli.waitFor(Choose), qPrintable(cli.messages()));
        QVERIFY2(cli.messages().contains(QStringLiteral("  1) %1/backup\n  2) %2/backup").arg(disk(3), disk(4))),
                 qPrintable(cli.messages()));
        cli.type("2\n");

        QCOMPARE(cli.finish(), 0);
        keepPieces(disk(4) + QStringLiteral("/backup"));
        QCOMPARE(QDir(disk(3)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QStringList(m_pieces.keys()).size(), 3);
        QCOMPARE(m_pieces.value("src.000") + m_pieces.value("src.001") + m_pieces.value("src.002"), content);
    }

    // Stopped on the second disk: the message tells the pieces on the disk in the drive from
    // those on the disk already taken out, instead of placing them all in the last folder.
    void stoppedSplitSaysWhichDiskHoldsWhichPieces()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath("src.dat");
        QVERIFY(writeFile(source, QByteArray(55000, 's')));
        const QString media = dir.filePath("media");
        auto disk = [&](int n) { return media + QStringLiteral("/DISK%1").arg(n); };
        TmpfsDisks disks;
        QVERIFY(disks.insert(disk(1), DiskBytes));
        QVERIFY(markRemovable(disk(1)));

        TerminalRun cli;
        QVERIFY(cli.start({"split", "--size", "20000", source, disk(1)}));
        QVERIFY2(cli.waitFor(DiskChange, 1), qPrintable(cli.messages()));
        QVERIFY(disks.eject(disk(1)));
        QVERIFY(disks.insert(disk(2), DiskBytes));
        QVERIFY(markRemovable(disk(2)));
        cli.type("\n");
        QVERIFY2(cli.waitFor(DiskChange, 2), qPrintable(cli.messages()));
        cli.type("\x03"); // Ctrl+C
        cli.finish();
        const QString expected =
            QStringLiteral("完全な分割ファイル 2 個のうち、src.001 から src.001 までが最後に書き込んだディスクの "
                           "%1/ に、それより前の src.000 から src.000 までは取り出したディスクに残っています。")
                .arg(disk(2));
        QVERIFY2(cli.messages().contains(expected), qPrintable(cli.messages()));
    }

    // The disk in the drive was pulled at the question before Cancel: its pieces are no longer
    // in the drive, and the message says every piece is on a disk taken out.
    void pulledDiskIsNotSaidToBeInTheDrive()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath("src.dat");
        QVERIFY(writeFile(source, QByteArray(55000, 's')));
        const QString media = dir.filePath("media");
        auto disk = [&](int n) { return media + QStringLiteral("/DISK%1").arg(n); };
        TmpfsDisks disks;
        QVERIFY(disks.insert(disk(1), DiskBytes));
        QVERIFY(markRemovable(disk(1)));

        TerminalRun cli;
        QVERIFY(cli.start({"split", "--size", "20000", source, disk(1)}));
        QVERIFY2(cli.waitFor(DiskChange, 1), qPrintable(cli.messages()));
        QVERIFY(disks.eject(disk(1)));
        QVERIFY(disks.insert(disk(2), DiskBytes));
        QVERIFY(markRemovable(disk(2)));
        cli.type("\n");
        QVERIFY2(cli.waitFor(DiskChange, 2), qPrintable(cli.messages()));
        QVERIFY(disks.eject(disk(2)));
        cli.type("q\n");
        QCOMPARE(cli.finish(), 1);
        const QString expected =
            QStringLiteral("完全な分割ファイル 2 個 (src.000 から src.001 まで) は取り出したディスクに残っています。");
        QVERIFY2(cli.messages().contains(expected), qPrintable(cli.messages()));
    }

    // The next disk came at the same device and mount point (a fixed /mnt/floppy entry) without
    // the folder the split was writing to: the one medium there is the one meant, so the split
    // goes on there, in a new folder of that name, without a choice among one.
    void oneMediumAtTheSamePlaceIsTaken()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray content;
        for (int i = 0; i < 55000; ++i)
            content.append(char(i * 11 % 251));
        const QString source = dir.filePath("src.dat");
        QVERIFY(writeFile(source, content));
        const QString floppy = dir.filePath("floppy");
        const QString folder = floppy + QStringLiteral("/backup");
        TmpfsDisks disks;
        QVERIFY(disks.insert(floppy, DiskBytes));
        QVERIFY(markRemovable(floppy));
        QVERIFY(QDir().mkpath(folder));

        TerminalRun cli;
        QVERIFY(cli.start({"split", "--size", "20000", source, folder}));
        for (int change = 1; change <= 2; ++change) {
            QVERIFY2(cli.waitFor(DiskChange, change), qPrintable(cli.messages()));
            // Another disk, as the program sees it: the same device, without the folder.
            keepPieces(folder);
            QVERIFY(QDir(folder).removeRecursively());
            cli.type("\n");
            QVERIFY2(cli.waitFor(NewFolder + QStringLiteral(": ") + folder + QLatin1Char('/'), change),
                     qPrintable(cli.messages()));
        }
        QCOMPARE(cli.finish(), 0);
        keepPieces(folder);
        QVERIFY2(!cli.messages().contains(Choose), qPrintable(cli.messages()));
        QCOMPARE(m_pieces.value("src.000") + m_pieces.value("src.001") + m_pieces.value("src.002"), content);
    }

    // Standard input carries the data: the questions are asked and answered on the terminal,
    // and the disks change as for a file. A disk without room for a whole piece is not written
    // to while more may follow; the last piece, whose length is known, needs only its own room.
    // The answer is taken while the pipe brings nothing: the split goes on with what it has.
    void streamFollowsTheDisksAnsweredOnTheTerminal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray content;
        for (int i = 0; i < 43000; ++i)
            content.append(char(i * 7 % 249));
        const QString floppy = dir.filePath("floppy");
        TmpfsDisks disks;
        QVERIFY(disks.insert(floppy, DiskBytes));
        QVERIFY(markRemovable(floppy));

        TerminalRun cli;
        m_pieces.clear();
        QVERIFY(cli.startFed({"split", "--size", "20000", "--name", "src.dat", "-", floppy}));
        cli.feed(content.left(40000));
        QVERIFY2(cli.waitFor(DiskChange, 1), qPrintable(cli.messages()));
        keepPieces(floppy);
        QCOMPARE(QStringList(m_pieces.keys()), QStringList{QStringLiteral("src.000")});
        for (const QString &name : QDir(floppy).entryList(QDir::Files))
            QVERIFY(QFile::remove(floppy + QLatin1Char('/') + name));
        cli.type("\n");
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(floppy + QStringLiteral("/src.001")); }, 20000),
                 qPrintable(cli.messages()));
        cli.feed(content.mid(40000));
        cli.endInput();
        // After src.001 the second disk has room for the last 3000 bytes, but not for a whole piece.
        QCOMPARE(cli.finish(), 0);
        keepPieces(floppy);
        QCOMPARE(int(cli.messages().count(DiskChange)), 1);
        QCOMPARE(m_pieces.value("src.000") + m_pieces.value("src.001") + m_pieces.value("src.002"), content);
    }

    // The disk-change question takes the overwrite question's answers as well as Enter and q;
    // anything else is asked again. At the end of input the prompt's line is ended, so the
    // message after it does not run into it (or, on a terminal, write over it).
    void diskChangeAnswers_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<int>("prompts");
        QTest::newRow("y") << QByteArray("y\n") << true << 1;
        QTest::newRow("はい") << QByteArray("はい\n") << true << 1;
        QTest::newRow("Enter") << QByteArray("\n") << true << 1;
        QTest::newRow("unclear, then yes") << QByteArray("maybe\nyes\n") << true << 2;
        QTest::newRow("n") << QByteArray("n\n") << false << 1;
        QTest::newRow("いいえ") << QByteArray("いいえ\n") << false << 1;
        QTest::newRow("q") << QByteArray("q\n") << false << 1;
        QTest::newRow("end of input") << QByteArray("\x04") << false << 1;
    }
    void diskChangeAnswers()
    {
        QFETCH(QByteArray, typed);
        QFETCH(bool, goesOn);
        QFETCH(int, prompts);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray content(30000, 'z');
        const QString source = dir.filePath("src.dat");
        QVERIFY(writeFile(source, content));
        const QString first = dir.filePath("media/A");
        const QString second = dir.filePath("media/B");
        TmpfsDisks disks;
        QVERIFY(disks.insert(first, DiskBytes));
        QVERIFY(markRemovable(first));

        TerminalRun cli;
        QVERIFY(cli.start({"split", "--size", "20000", source, first}));
        QVERIFY2(cli.waitFor(DiskChange), qPrintable(cli.messages()));
        QVERIFY(disks.eject(first));
        QVERIFY(disks.insert(second, DiskBytes));
        QVERIFY(markRemovable(second));
        cli.type(typed);

        QCOMPARE(cli.finish(), goesOn ? 0 : 1);
        const QString prompt = QStringLiteral("[Enter/y = OK、n/q = キャンセル] ");
        QCOMPARE(int(cli.messages().count(prompt)), prompts);
        QCOMPARE(QFileInfo::exists(second + QStringLiteral("/src.001")), goesOn);
        if (typed == "\x04")
            QVERIFY2(cli.messages().contains(prompt + QLatin1Char('\n')), qPrintable(cli.messages()));
    }
};

QTEST_GUILESS_MAIN(TestCliSplitDisks)
#include "test_CliSplitDisks.moc"
