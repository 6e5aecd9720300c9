// zorvik-cli joining the pieces of a split from several removable disks, asked and answered on a
// pseudo-terminal as a person would. The disks are tmpfs mounts in a mount namespace of this test
// (and of the zorvik-cli it starts); a private sysfs view gives them the "removable" flag, so the
// program's own drive queries run unchanged.

#include "platform/MountTable.h"
#include "TerminalRun.h"
#include "TestDisks.h"
#include "TestFiles.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>

namespace {

const QString DiskChange = QStringLiteral("ディスク容量が足りません。ディスクを入れ替て[OK]を押してください。");
const QString AllThere = QStringLiteral("分割ファイルは %1 までで全部ですか。");
const QString Insert = QStringLiteral("[ディスクの入れ替え] %1 の入ったディスクを入れて[OK]を押してください。");
const QString NotDone = QStringLiteral("ファイルの結合を行いませんでした。");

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

QByteArray sample(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(i * 13 % 253));
    return bytes;
}

} // namespace

class TestCliJoinDisks : public QObject {
    Q_OBJECT

    QString m_blockDir = QStringLiteral("/sys/dev/block");
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TmpfsDisks> m_disks;
    QList<QHash<QString, QByteArray>> m_saved; // each disk's folder "backup", kept while it is out

    QString disk(int n) const { return m_dir->filePath(QStringLiteral("media/DISK%1").arg(n)); }
    QString folder(int n) const { return disk(n) + QStringLiteral("/backup"); }

    bool markRemovable(const QString &mountPoint)
    {
        const QString dir = m_blockDir + QLatin1Char('/') + deviceOf(mountPoint);
        QFile flag(dir + QStringLiteral("/removable"));
        return QDir().mkpath(dir) && flag.open(QIODevice::WriteOnly) && flag.write("1\n") == 2;
    }

    // Puts disk n in at its own mount point, with what it held when it was taken out.
    bool putIn(int n)
    {
        if (!m_disks->insert(disk(n), DiskBytes) || !markRemovable(disk(n)) || !QDir().mkpath(folder(n)))
            return false;
        const QHash<QString, QByteArray> files = m_saved.value(n);
        for (auto it = files.begin(); it != files.end(); ++it)
            if (!writeFile(folder(n) + QLatin1Char('/') + it.key(), it.value()))
                return false;
        return true;
    }

    bool takeOut(int n)
    {
        while (m_saved.size() <= n)
            m_saved.append(QHash<QString, QByteArray>());
        m_saved[n].clear();
        for (const QString &name : QDir(folder(n)).entryList(QDir::Files))
            m_saved[n].insert(name, readFile(folder(n) + QLatin1Char('/') + name));
        return m_disks->eject(disk(n));
    }

    // The pieces of a 55000-byte source over three disks, one piece each, without a list.
    void lay(const QByteArray &content)
    {
        m_saved = {{}, {}, {}};
        for (int n = 0; n < 3; ++n)
            m_saved[n].insert(QStringLiteral("src.00%1").arg(n), content.mid(n * 20000, 20000));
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

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_disks = std::make_unique<TmpfsDisks>();
        m_saved.clear();
    }

    void cleanup()
    {
        m_disks.reset();
        m_dir.reset();
    }

    // A split with -c over three disks mounted one after another at new places leaves its list
    // on the last disk only; the join from the first disk asks for the others by piece, says which
    // disk it was given when the old one is still in, and ends at the list's last piece, checked.
    // --yes answers no question about the pieces.
    void splitOntoDisksJoinsBack()
    {
        const QByteArray content = sample(55000);
        const QString source = m_dir->filePath("src.dat");
        QVERIFY(writeFile(source, content));
        QVERIFY(putIn(0));
        TerminalRun split;
        QVERIFY(split.start({"split", "-c", "--size", "20000", source, folder(0)}));
        for (int n = 1; n <= 2; ++n) {
            QVERIFY2(split.waitFor(DiskChange, n), qPrintable(split.messages()));
            QVERIFY(takeOut(n - 1));
            QVERIFY(putIn(n));
            split.type("\n");
        }
        QCOMPARE(split.finish(), 0);
        QVERIFY(takeOut(2));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(m_saved.at(n).contains("src.sha256"), n == 2);

        QVERIFY(putIn(0));
        const QString target = m_dir->filePath("joined.dat");
        TerminalRun join;
        QVERIFY(join.start({"join", "-y", target, folder(0) + QStringLiteral("/src.000")}));
        QVERIFY2(join.waitFor(AllThere.arg("src.000")), qPrintable(join.messages()));
        join.type("n\n");
        QVERIFY2(join.waitFor(Insert.arg("src.001")), qPrintable(join.messages()));
        join.type("\n"); // the first disk is still in
        QVERIFY2(join.waitFor(QStringLiteral("[ディスクの入れ替え] このディスクの src.000 は結合済みです。: ")
                              + Insert.mid(Insert.indexOf(QLatin1Char(']')) + 2).arg("src.001")),
                 qPrintable(join.messages()));
        QVERIFY(takeOut(0));
        QVERIFY(putIn(1));
        join.type("\n");
        QVERIFY2(join.waitFor(AllThere.arg("src.001")), qPrintable(join.messages()));
        join.type("n\n");
        QVERIFY2(join.waitFor(Insert.arg("src.002")), qPrintable(join.messages()));
        QVERIFY(takeOut(1));
        QVERIFY(putIn(2));
        join.type("y\n");

        QCOMPARE(join.finish(), 0);
        QCOMPARE(readFile(target), content);
        QVERIFY2(join.messages().contains(QStringLiteral("3 個のファイルをチェックサムで確認しました。")),
                 qPrintable(join.messages()));
    }

    // A stop at a question, answered or by a signal, leaves the old target as it was and nothing
    // beside it, and says which pieces were read. A signal at the question whether the pieces are
    // all must not leave the disk question after it waiting for an answer.
    void stopAtTheQuestion_data()
    {
        QTest::addColumn<bool>("atDiskQuestion");
        QTest::addColumn<QByteArray>("typed"); // empty: SIGTERM
        QTest::addColumn<int>("status");       // -1: ended by the signal
        QTest::newRow("q") << true << QByteArray("q\n") << 1;
        QTest::newRow("Ctrl+C") << true << QByteArray("\x03") << -1;
        QTest::newRow("SIGTERM") << true << QByteArray() << -1;
        QTest::newRow("Ctrl+C, asked whether that was all") << false << QByteArray("\x03") << -1;
        QTest::newRow("SIGTERM, asked whether that was all") << false << QByteArray() << -1;
    }
    void stopAtTheQuestion()
    {
        QFETCH(bool, atDiskQuestion);
        QFETCH(QByteArray, typed);
        QFETCH(int, status);
        lay(sample(55000));
        QVERIFY(putIn(0));
        const QString out = m_dir->filePath("out");
        const QString target = out + QStringLiteral("/joined.dat");
        QVERIFY(QDir().mkpath(out));
        QVERIFY(writeFile(target, "old"));

        TerminalRun join;
        QVERIFY(join.start({"join", "-y", target, folder(0) + QStringLiteral("/src.000")}));
        QVERIFY2(join.waitFor(AllThere.arg("src.000")), qPrintable(join.messages()));
        if (atDiskQuestion) {
            join.type("n\n");
            QVERIFY2(join.waitFor(Insert.arg("src.001")), qPrintable(join.messages()));
        }
        if (typed.isEmpty())
            ::kill(pid_t(join.pid()), SIGTERM);
        else
            join.type(typed);

        QCOMPARE(join.finish(), status);
        QVERIFY2(join.messages().contains(QStringLiteral("分割ファイル 1 個 (src.000 から src.000 まで) を読んだところで"
                                                         "中止しました。結合先は作成していません。")),
                 qPrintable(join.messages()));
        QVERIFY2(join.messages().contains(NotDone), qPrintable(join.messages()));
        QCOMPARE(readFile(target), QByteArray("old"));
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"joined.dat"}));
    }

    // A target on the disk that is about to be swapped would leave with it, and one on a disk
    // without room for the pieces already known could not be written: both are refused before a
    // byte is read and before any question.
    void targetRefusedBeforeTheFirstByte_data()
    {
        QTest::addColumn<bool>("onPiecesDisk");
        QTest::addColumn<QString>("reason");
        QTest::newRow("on the pieces' disk") << true << QStringLiteral("分割ファイルのディスクには結合できません。");
        QTest::newRow("on a disk too small") << false << QStringLiteral("ディスク容量が足りません。");
    }
    void targetRefusedBeforeTheFirstByte()
    {
        QFETCH(bool, onPiecesDisk);
        QFETCH(QString, reason);
        lay(sample(55000));
        m_saved[0].insert(QStringLiteral("src.001"), m_saved[1].value(QStringLiteral("src.001")));
        QVERIFY(m_disks->insert(disk(0), 1 << 20));
        QVERIFY(markRemovable(disk(0)));
        QVERIFY(QDir().mkpath(folder(0)));
        for (const QString &name : {QStringLiteral("src.000"), QStringLiteral("src.001")})
            QVERIFY(writeFile(folder(0) + QLatin1Char('/') + name, m_saved[0].value(name)));
        // A fixed disk of 16 KiB: the two pieces of the first disk are 40000 bytes.
        const QString small = m_dir->filePath("small");
        if (!onPiecesDisk)
            QVERIFY(m_disks->insert(small, 16384, false));
        const QString target = (onPiecesDisk ? disk(0) : small) + QStringLiteral("/joined.dat");

        const CliRun run = runCli({"join", target, folder(0) + QStringLiteral("/src.000")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("全部ですか")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(target));
    }
};

QTEST_GUILESS_MAIN(TestCliJoinDisks)
#include "test_CliJoinDisks.moc"
