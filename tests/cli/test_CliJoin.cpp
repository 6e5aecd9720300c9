#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "Attributes.h"
#include "ChangingFile.h"
#include "TestFiles.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs in folder with no terminal on stdin, as a script would.
CliRun run(const QStringList &args, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMP"), folder + QStringLiteral("/temp"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return runCli(args, folder, env);
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + i / 509) & 0xff);
    return bytes;
}

} // namespace

class TestCliJoin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesCat()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("temp")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a")), pattern(700 * 1024 + 5, 1)));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("b")), QByteArray()));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c")), pattern(333, 2)));
        const QStringList files{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};

        const CliRun joined = run(QStringList{QStringLiteral("join"), QStringLiteral("T")} + files, dir.path());
        QCOMPARE(joined.exitCode, 0);
        QVERIFY2(joined.err.contains(QStringLiteral("ファイルの結合か完了しました。")), qPrintable(joined.err));

        QProcess cat;
        cat.setWorkingDirectory(dir.path());
        cat.setStandardOutputFile(dir.filePath(QStringLiteral("cat.out")));
        cat.start(QStringLiteral("cat"), files);
        QVERIFY(cat.waitForFinished());
        QCOMPARE(cat.exitCode(), 0);
        const QByteArray expected = readFile(dir.filePath(QStringLiteral("cat.out")));
        QCOMPARE(expected.size(), 2 * (700 * 1024 + 5) + 333);
        QVERIFY(readFile(dir.filePath(QStringLiteral("T"))) == expected);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("temp")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // Every row starts from a = "alpha\n", b = "beta\n", old = "old target", a folder sub.
    void outcomes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrHas");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("content"); // null: the target must not exist

        QTest::newRow("new target written") << QStringList{"T", "a", "b"} << 0 << "ファイルの結合か完了しました。"
                                            << "T" << QByteArray("alpha\nbeta\n");
        QTest::newRow("existing target refused without a terminal or --yes") << QStringList{"old", "a"} << 1 << "--yes"
                                                                             << "old" << QByteArray("old target");
        QTest::newRow("--yes replaces it, even when it is also a source")
            << QStringList{"--yes", "old", "a", "old"} << 0 << "ファイルの結合か完了しました。"
            << "old" << QByteArray("alpha\nold target");
        QTest::newRow("a missing file stops it before anything is written")
            << QStringList{"T", "a", "missing", "b"} << 1
            << "結合しようとしているファイルで、存在しないファイルがあります。"
            << "T" << QByteArray();
        QTest::newRow("a folder is not a file, and is not said to be missing")
            << QStringList{"T", "sub"} << 1 << "ファイルを開けませんでした。: sub: Is a directory: 通常のファイルではありません。"
            << "T" << QByteArray();
        QTest::newRow("a target that cannot be written")
            << QStringList{"nowhere/T", "a"} << 1 << "ファイルの結合を行いませんでした。"
            << "nowhere/T" << QByteArray();
        QTest::newRow("no file to join is a usage error") << QStringList{"T"} << 2 << "使い方: zorvik-cli join"
                                                          << "T" << QByteArray();
        QTest::newRow("an unknown option is a usage error")
            << QStringList{"--force", "T", "a"} << 2 << "zorvik-cli: --force というオプションはありません。"
            << "T" << QByteArray();
    }
    void outcomes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrHas);
        QFETCH(QString, target);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")) && d.mkdir(QStringLiteral("sub")));
        QVERIFY(writeFile(d.filePath(QStringLiteral("a")), "alpha\n"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("b")), "beta\n"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("old")), "old target"));

        const CliRun result = run(QStringList{QStringLiteral("join")} + args, dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(stderrHas), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(QFile::exists(d.filePath(target)), !content.isNull());
        if (!content.isNull())
            QCOMPARE(readFile(d.filePath(target)), content);
        QCOMPARE(
            QDir(d.filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // Nobody is asked whether a target may be replaced that would then be refused, and nothing
    // is joined for it.
    void targetThatCanOnlyBeRefusedIsNotAskedAbout_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a FIFO") << "fifo"
                                << "zorvik-cli: ファイルを書き込めませんでした。: fifo: 通常のファイルではありません。";
        QTest::newRow("a folder") << "sub"
                                  << "zorvik-cli: ファイルを書き込めませんでした。: sub: "
                + platform::systemErrorText(EISDIR);
        QTest::newRow("in a folder that is not there")
            << "nowhere/T"
            << "zorvik-cli: ファイルを作成できませんでした。: nowhere/T: " + platform::systemErrorText(ENOENT);
    }
    void targetThatCanOnlyBeRefusedIsNotAskedAbout()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")) && d.mkdir(QStringLiteral("sub")));
        QCOMPARE(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("fifo"))).constData(), 0644), 0);
        QVERIFY(writeFile(d.filePath(QStringLiteral("a")), "alpha\n"));

        const CliRun result = run({QStringLiteral("join"), target, QStringLiteral("a")}, dir.path());
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(refusal), qPrintable(result.err));
        QVERIFY2(!result.err.contains(QStringLiteral("上書きしてもよろしいですか")), qPrintable(result.err));
        QVERIFY(result.err.contains(QStringLiteral("zorvik-cli: ファイルの結合を行いませんでした。")));
    }

    // A target that is a link to nothing would have the join create a file wherever the link
    // points, maybe in another folder, without a question. Refused as cp refuses it, before any
    // question, --yes or not; the link stays as it was and nothing is made anywhere.
    void linkToNothingIsRefused_data()
    {
        QTest::addColumn<QString>("link");   // where T points, from work/
        QTest::addColumn<QString>("second"); // where work/L points, when T points to L
        QTest::addColumn<QString>("refusal");
        const QString dangling = QStringLiteral("zorvik-cli: ファイルを書き込めませんでした。: T: "
                                                "存在しないファイルを指すシンボリックリンクには書き込みません。");
        QTest::newRow("to another folder") << "../other/new" << "" << dangling;
        QTest::newRow("in its own folder") << "new" << "" << dangling;
        QTest::newRow("by an absolute path") << "/" << "" << dangling; // made absolute below
        QTest::newRow("through a second link") << "L" << "../other/new" << dangling;
        QTest::newRow("a loop") << "L" << "T"
                                << "zorvik-cli: ファイルを作成できませんでした。: T: " + platform::systemErrorText(ELOOP);
    }
    void linkToNothingIsRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, second);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkpath(QStringLiteral("work/temp")) && d.mkdir(QStringLiteral("other")));
        const QString work = d.filePath(QStringLiteral("work"));
        QVERIFY(writeFile(work + QStringLiteral("/s.bin"), "source"));
        if (link == QLatin1String("/"))
            link = d.filePath(QStringLiteral("other/new"));
        QVERIFY(QFile::link(link, work + QStringLiteral("/T")));
        if (!second.isEmpty())
            QVERIFY(QFile::link(second, work + QStringLiteral("/L")));
        const auto everything = [&d] {
            QStringList found;
            QDirIterator it(d.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << d.relativeFilePath(it.next());
            found.sort();
            return found;
        };
        const QStringList before = everything();

        for (const QStringList &options : {QStringList(), QStringList{QStringLiteral("--yes")}}) {
            const CliRun result =
                run(QStringList{QStringLiteral("join")} + options + QStringList{"T", "s.bin"}, work);
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.err.contains(refusal), qPrintable(result.err));
            QVERIFY2(!result.err.contains(QStringLiteral("上書きしてもよろしいですか")), qPrintable(result.err));
            QCOMPARE(everything(), before);
            QCOMPARE(QDir::cleanPath(QFileInfo(work + QStringLiteral("/T")).symLinkTarget()),
                     QDir::cleanPath(QDir(work).absoluteFilePath(link)));
        }
    }

    // What setfacl -m u:daemon:rw and setfattr -n user.x gave a target stays with it when the
    // join renames its result over it: the ACL (so the owning group does not gain the mask's
    // write right), the attribute, the exact mode.
    void replacedTargetKeepsItsAclAndAttributes()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")));
        QVERIFY(writeFile(d.filePath(QStringLiteral("s.bin")), "new content"));
        const QString target = d.filePath(QStringLiteral("tA"));
        QVERIFY(writeFile(target, "old target"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        if (!setAttribute(target, AccessAcl, DaemonMayWrite) || !setAttribute(target, "user.x", "1"))
            QSKIP("this file system keeps no ACLs or user attributes");
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

        const CliRun result = run({QStringLiteral("join"), QStringLiteral("--yes"), QStringLiteral("tA"),
                                   QStringLiteral("s.bin")},
                                  dir.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
        QCOMPARE(readFile(target), QByteArray("new content"));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(attribute(target, AccessAcl), DaemonMayWrite);
        QCOMPARE(attribute(target, "user.x"), QByteArray("1"));
    }

    // A split that writes into the pieces' folder while a join reads them would hand the join
    // pieces of two splits, and the join would call the mix complete. The join waits, saying
    // so, until the split is done, and then joins what the split wrote.
    void joinWaitsForASplitWritingItsFolder()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")) && d.mkdir(QStringLiteral("p")));
        QVERIFY(writeFile(d.filePath(QStringLiteral("p/x.000")), "old 0,"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("p/x.001")), "old 1"));
        platform::FolderLock split;
        QCOMPARE(split.tryLock({d.filePath(QStringLiteral("p"))}, platform::FolderLock::Mode::Exclusive),
                 platform::FolderLock::Result::Held);

        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMP"), d.filePath(QStringLiteral("temp")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("join"), QStringLiteral("T"),
                                                        QStringLiteral("p/x.000")});
        process.closeWriteChannel();
        QString err;
        const QString waiting = QStringLiteral("別の分割か結合がフォルダ p を使い終わるのを待っています...");
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         err += QString::fromUtf8(process.readAllStandardError());
                         return err.contains(waiting) || process.state() == QProcess::NotRunning;
                     },
                     60000),
                 "the join neither waited nor ended");
        QVERIFY2(err.contains(waiting), qPrintable(err));
        QVERIFY(!QFile::exists(d.filePath(QStringLiteral("T"))));
        // The split writes its pieces, one more than before, and lets go.
        QVERIFY(writeFile(d.filePath(QStringLiteral("p/x.000")), "new 0,"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("p/x.001")), "new 1,"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("p/x.002")), "new 2"));
        split.release();

        QVERIFY(process.waitForFinished(60000));
        err += QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        QCOMPARE(readFile(d.filePath(QStringLiteral("T"))), QByteArray("new 0,new 1,new 2"));
    }

    // "-" is standard output, as in the standard tools (join - NAME.000 | tar x), never a file of
    // that name. The checksum file is still read: a piece that does not match ends the run with 1
    // after the bytes already written, and says which.
    void dashTargetIsStandardOutput_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("pieces as they were split") << false;
        QTest::newRow("second piece damaged") << true;
    }
    void dashTargetIsStandardOutput()
    {
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")) && d.mkdir(QStringLiteral("out")));
        QByteArray content(2500, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char('a' + (i * 7 + i / 26) % 26);
        QVERIFY(writeFile(d.filePath(QStringLiteral("data.bin")), content));
        const CliRun split = run({QStringLiteral("split"), QStringLiteral("--size"), QStringLiteral("1000"),
                                  QStringLiteral("--checksum"), QStringLiteral("data.bin"), QStringLiteral("out")},
                                 dir.path());
        QVERIFY2(split.exitCode == 0, qPrintable(split.err));
        QByteArray expected = content;
        if (damaged) {
            const QString piece = d.filePath(QStringLiteral("out/data.001"));
            QByteArray bytes = readFile(piece);
            bytes[10] = 'Z';
            QVERIFY(writeFile(piece, bytes));
            expected[1010] = 'Z';
        }

        const CliRun join =
            run({QStringLiteral("join"), QStringLiteral("-"), QStringLiteral("out/data.000")}, dir.path());
        QVERIFY(!QFile::exists(d.filePath(QStringLiteral("-"))));
        const QByteArray out = join.out.toUtf8();
        if (!damaged) {
            QVERIFY2(join.exitCode == 0, qPrintable(join.err));
            QVERIFY(out == content);
            return;
        }
        QCOMPARE(join.exitCode, 1);
        QVERIFY2(join.err.contains(QStringLiteral("チェックサムが一致しません。: out/data.001")), qPrintable(join.err));
        // Written up to the bad piece at least; what follows it may or may not have gone out.
        QVERIFY(out.size() >= 2000);
        QVERIFY(expected.startsWith(out));
    }

    // A file that grows while it is joined: the run names it and ends with 1. The join goes to a
    // pipe that nobody reads at first, so it waits in the middle of the file while it grows.
    void fileChangedWhileJoinedEndsWithOne()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        QVERIFY(writeFile(a, QByteArray(4 * 1024 * 1024, 'a')));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(ZORVIK_CLI_PATH),
                      {QStringLiteral("join"), QStringLiteral("-"), QStringLiteral("a")});
        process.closeWriteChannel();
        QVERIFY(waitForFileOpenIn(process, dir.path()));
        // The first bytes out mean the join has taken the file's size: growing it between its open
        // and that look would make the grown file the one the join set out to copy.
        QVERIFY(process.waitForReadyRead(60000));
        QVERIFY(changeFile(a, FileChange::Grow));
        QVERIFY(process.waitForFinished(120000));

        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("zorvik-cli: 読み込み中にファイルが変更されました。: a: 読み始めたときは "
                                             "4,194,304 バイト、読み終えたときは 4,194,404 バイトでした。")),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("zorvik-cli: ファイルの結合を行いませんでした。")), qPrintable(err));
    }

    // A stop that comes while the last file goes out to standard output stops nothing: every byte
    // goes out, the join says it is done and its status says the same. The pipe is not read at
    // first, so the join waits in the middle of its one file when the signal comes.
    void stopDuringTheLastFileToStandardOutputCompletes()
    {
        QTemporaryDir dir;
        const QByteArray content = pattern(4 * 1024 * 1024, 5);
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a")), content));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("join"), QStringLiteral("-"), QStringLiteral("a")});
        process.closeWriteChannel();
        QVERIFY(waitForFileOpenIn(process, dir.path()));
        QVERIFY(process.waitForReadyRead(60000));
        QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
        QByteArray out;
        QDeadlineTimer deadline(120000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            process.waitForReadyRead(1000);
            out += process.readAllStandardOutput();
        }
        out += process.readAllStandardOutput();
        QCOMPARE(process.state(), QProcess::NotRunning);

        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        QCOMPARE(err, QStringLiteral("ファイルの結合か完了しました。\n"));
        QVERIFY(out == content);
    }

    // A polite kill during the join ends it as Ctrl+C does: no target, and no temporary file
    // left in the temporary folder.
    void killLeavesNoTemporaryFile()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")));
        QVERIFY(writeFile(d.filePath(QStringLiteral("a")), "a"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("old")), "old target"));
        // One small file listed a hundred thousand times: a join that runs for a while.
        QStringList args{QStringLiteral("join"), QStringLiteral("--yes"), QStringLiteral("old")};
        for (int i = 0; i < 100000; ++i)
            args << QStringLiteral("a");
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMP"), d.filePath(QStringLiteral("temp")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZORVIK_CLI_PATH), args);
        process.closeWriteChannel();
        const QDir temp(d.filePath(QStringLiteral("temp")));
        QVERIFY(waitForFileOpenIn(process, temp.path()));
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(120000));

        // What the run said is shown with a wrong ending: a join that finished or failed instead
        // of stopping, or a sanitizer's report, tells its own reason.
        const QString said = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("exit code %1, said: %2").arg(process.exitCode()).arg(said)));
        QCOMPARE(process.exitCode(), int(SIGTERM));
        QVERIFY(said.contains(QStringLiteral("ファイルの結合を行いませんでした。")));
        QCOMPARE(readFile(d.filePath(QStringLiteral("old"))), QByteArray("old target"));
        QCOMPARE(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // SIGKILL cannot be caught: the old target must still be whole, and nothing of the run may
    // be left anywhere, neither beside the target nor in the temporary folder.
    void killLeavesTheOldTargetAndNoDebris_data()
    {
        QTest::addColumn<bool>("tempOnAnotherDisk");
        QTest::newRow("temporary folder on the target's disk") << false;
        QTest::newRow("temporary folder on another disk") << true;
    }
    void killLeavesTheOldTargetAndNoDebris()
    {
        QFETCH(bool, tempOnAnotherDisk);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")));
        QVERIFY(d.mkdir(QStringLiteral("out")));
        const QString temp = d.filePath(QStringLiteral("temp"));
        struct Unmount {
            QByteArray path;
            ~Unmount()
            {
                if (!path.isEmpty())
                    ::umount2(path.constData(), MNT_DETACH);
            }
        } unmount;
        if (tempOnAnotherDisk) {
            if (::mount("tmpfs", QFile::encodeName(temp).constData(), "tmpfs", 0, "size=1m,mode=1777") != 0)
                QSKIP("cannot mount a tmpfs here (needs root)");
            unmount.path = QFile::encodeName(temp);
        }
        const QByteArray a = pattern(32 * 1024 * 1024, 3);
        QVERIFY(writeFile(d.filePath(QStringLiteral("a")), a));
        const QString target = d.filePath(QStringLiteral("out/T"));
        QVERIFY(writeFile(target, "old target"));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMP"), temp);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZORVIK_CLI_PATH),
                      {QStringLiteral("join"), QStringLiteral("--yes"), target, d.filePath(QStringLiteral("a")),
                       d.filePath(QStringLiteral("a")), d.filePath(QStringLiteral("a")),
                       d.filePath(QStringLiteral("a"))});
        process.closeWriteChannel();
        QVERIFY(process.waitForStarted());
        // The result is built where it can become the target without another copy.
        const bool inTheJoin = waitForFileOpenIn(process, tempOnAnotherDisk ? d.filePath(QStringLiteral("out")) : temp);
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(inTheJoin, "the join ended before it could be killed in the middle");
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        // Killed after the rename at the very worst: then the target is the whole new file.
        const QByteArray now = readFile(target);
        QVERIFY(now == "old target" || now == a + a + a + a);
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(d.filePath(QStringLiteral("out"))).entryList(all), QStringList{QStringLiteral("T")});
        QCOMPARE(QDir(temp).entryList(all), QStringList());
    }

    // A target with another hard link is written over in place, where a cut-off write would
    // leave neither the old content nor the new: a polite kill that comes during that write lets
    // it finish. The join is then complete, says so, and its status says the same.
    void killDuringAWriteInPlaceLetsItFinish()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("temp")));
        QVERIFY(d.mkdir(QStringLiteral("out")));
        const QByteArray a = pattern(64 * 1024 * 1024, 5);
        QVERIFY(writeFile(d.filePath(QStringLiteral("a")), a));
        const QString target = d.filePath(QStringLiteral("out/T"));
        QVERIFY(writeFile(target, "old target"));
        const QString other = d.filePath(QStringLiteral("other name"));
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMP"), d.filePath(QStringLiteral("temp")));
        process.setProcessEnvironment(env);
        const QString source = d.filePath(QStringLiteral("a"));
        process.start(QStringLiteral(ZORVIK_CLI_PATH),
                      {QStringLiteral("join"), QStringLiteral("--yes"), target, source, source, source, source});
        process.closeWriteChannel();
        // The result is built in the temporary folder; the target's folder sees a file open only
        // once the target itself is being written.
        const bool writingInPlace = waitForFileOpenIn(process, d.filePath(QStringLiteral("out")));
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(writingInPlace, "the join ended before the target was written");

        QVERIFY(readFile(target) == a + a + a + a);
        QVERIFY(readFile(other) == a + a + a + a);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        QCOMPARE(err, QStringLiteral("ファイルの結合か完了しました。\n"));
    }

    // Where a rename would fail or break what a copy keeps, the join writes over the target as
    // cat would: same file, same owner. Run as an ordinary user, since root may do anything.
    void writesOverTheTargetLikeCat_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("targetIsTheUsers");
        QTest::addColumn<int>("targetMode");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("folder the user may not write") << 0755 << false << 0666 << true;
        QTest::newRow("sticky folder, target of another user") << 01777 << false << 0666 << true;
        QTest::newRow("owner could not be kept") << 0777 << false << 0666 << true;
        QTest::newRow("the user's own target is replaced by rename") << 0777 << true << 0666 << false;
        // Its user.x attribute cannot be read, so it could not be given to a new file.
        QTest::newRow("an attribute the user may not read") << 0777 << true << 0222 << true;
    }
    void writesOverTheTargetLikeCat()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, targetIsTheUsers);
        QFETCH(int, targetMode);
        QFETCH(bool, inPlace);
        if (::geteuid() != 0)
            QSKIP("needs root to run the join as another user");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
        {
            // The other user must be able to start the built program at all (a build inside a
            // folder only root may enter, for one), or there is nothing to learn here.
            QProcess probe;
            probe.start(setpriv,
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral(ZORVIK_CLI_PATH),
                         QStringLiteral("--version")});
            if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
                QSKIP(qPrintable(QStringLiteral("user 65534 cannot start zorvik-cli here: ")
                                 + QString::fromLocal8Bit(probe.readAllStandardError()).trimmed()));
        }
        QTemporaryDir dir;
        const QDir d(dir.path());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QVERIFY(d.mkdir(QStringLiteral("temp")));
        QCOMPARE(::chmod(QFile::encodeName(d.filePath(QStringLiteral("temp"))).constData(), 01777), 0);
        QVERIFY(d.mkdir(QStringLiteral("out")));
        QCOMPARE(::chmod(QFile::encodeName(d.filePath(QStringLiteral("out"))).constData(), mode_t(folderMode)), 0);
        QVERIFY(writeFile(d.filePath(QStringLiteral("a")), pattern(100000, 4)));
        const QString target = d.filePath(QStringLiteral("out/T"));
        QVERIFY(writeFile(target, "old target"));
        const QByteArray nativeTarget = QFile::encodeName(target);
        if (targetIsTheUsers)
            QCOMPARE(::chown(nativeTarget.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(nativeTarget.constData(), mode_t(targetMode)), 0);
        const bool attributeSet = targetMode == 0222;
        if (attributeSet && !setAttribute(target, "user.x", "1"))
            QSKIP("this file system keeps no user attributes");
        struct stat before {};
        QCOMPARE(::stat(nativeTarget.constData(), &before), 0);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMP"), d.filePath(QStringLiteral("temp")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(setpriv,
                      {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral(ZORVIK_CLI_PATH),
                       QStringLiteral("join"), QStringLiteral("--yes"), target, d.filePath(QStringLiteral("a")),
                       d.filePath(QStringLiteral("a"))});
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

        struct stat after {};
        QCOMPARE(::stat(nativeTarget.constData(), &after), 0);
        QVERIFY(readFile(target) == pattern(100000, 4) + pattern(100000, 4));
        QCOMPARE(after.st_ino == before.st_ino, inPlace);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode & 07777, mode_t(targetMode));
        if (attributeSet)
            QCOMPARE(attribute(target, "user.x"), QByteArray("1"));
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(d.filePath(QStringLiteral("out"))).entryList(all), QStringList{QStringLiteral("T")});
        QCOMPARE(QDir(d.filePath(QStringLiteral("temp"))).entryList(all), QStringList());
    }

    // A power cut right after a join whose target was one of its sources: the target is the only
    // copy of that source, so it must come back whole, old or new, never empty. XFS can cut the
    // power to itself (a shutdown without writing what is still in memory).
    void powerCutAfterJoiningOntoASource()
    {
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.xfs"), sbin);
        const QString xfsIo = QStandardPaths::findExecutable(QStringLiteral("xfs_io"), sbin);
        if (::geteuid() != 0 || mkfs.isEmpty() || xfsIo.isEmpty())
            QSKIP("needs root and xfsprogs to cut the power to an XFS file system");
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("xfs.img"));
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        {
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(320) << 20)); // sparse; the smallest XFS that mkfs makes
        }
        const auto tool = [](const QString &program, const QStringList &args) {
            QProcess process;
            process.start(program, args);
            return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
        };
        QVERIFY(tool(mkfs, {QStringLiteral("-q"), image}));
        const QStringList mountArgs{QStringLiteral("-o"), QStringLiteral("loop"), image, disk};
        if (!tool(QStringLiteral("mount"), mountArgs))
            QSKIP("an XFS image cannot be mounted here (needs a loop device and XFS in the kernel)");
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(disk)};

        const QByteArray a = pattern(3 * 1024 * 1024, 5), b = pattern(1000, 6);
        QVERIFY(writeFile(disk + QStringLiteral("/a"), a));
        QVERIFY(writeFile(disk + QStringLiteral("/b"), b));
        QVERIFY(QDir().mkpath(disk + QStringLiteral("/temp"))); // TMP on the same disk: a plain rename
        ::sync();
        const CliRun joined =
            run({QStringLiteral("join"), QStringLiteral("--yes"), disk + QStringLiteral("/a"),
                 disk + QStringLiteral("/a"), disk + QStringLiteral("/a"), disk + QStringLiteral("/b")},
                disk);
        QCOMPARE(joined.exitCode, 0);
        QVERIFY(tool(xfsIo, {QStringLiteral("-x"), QStringLiteral("-c"), QStringLiteral("shutdown -f"), disk}));
        QVERIFY(tool(QStringLiteral("umount"), {disk}));
        QVERIFY(tool(QStringLiteral("mount"), mountArgs));

        QVERIFY(readFile(disk + QStringLiteral("/a")) == a + a + b);
    }

    // Thousands of small pieces must cost little more than cat's own work on each (open, look, copy,
    // close): the join looks at a piece once before the first byte and, as it reads it, once before
    // and once after, and finds the pieces of a split with one listing of their folder. Counted, not
    // timed, so a busy machine gives the same answer; strace counts the calls of every thread.
    void systemCallsPerPiece_data()
    {
        QTest::addColumn<bool>("fromFirstPiece");
        QTest::addColumn<double>("most"); // calls per piece; cat makes 6
        // Open, look, copy, look again for a change, close; named pieces are also looked at
        // before the first byte, as found ones were in the folder's listing.
        QTest::newRow("pieces found from NAME.000") << true << 5.25;
        QTest::newRow("pieces named one by one") << false << 6.25;
    }

    void systemCallsPerPiece()
    {
        QFETCH(bool, fromFirstPiece);
        QFETCH(double, most);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The leak checker refuses to run under a tracer, and a sanitized build's calls are not the
        // program's own anyway (ThreadSanitizer's run on a thread of its own).
        QSKIP("the calls of a sanitized build are not the program's");
#endif
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        // Two joins that differ only in their number of pieces: the difference is what pieces cost.
        const int pieceCounts[2] = {40, 440};
        qint64 calls[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            QTemporaryDir dir;
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("temp")));
            QStringList args{QStringLiteral("-f"),
                             QStringLiteral("-c"),
                             QStringLiteral("-o"),
                             dir.filePath(QStringLiteral("calls")),
                             QStringLiteral(ZORVIK_CLI_PATH),
                             QStringLiteral("join"),
                             QStringLiteral("-q"),
                             QStringLiteral("T")};
            for (int i = 0; i < pieceCounts[run]; ++i) {
                const QString name = QString::asprintf("p.%.3d", i);
                QVERIFY(writeFile(dir.filePath(name), QByteArray(1, char(i))));
                if (i == 0 || !fromFirstPiece)
                    args << name;
            }
            QProcess process;
            process.setWorkingDirectory(dir.path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TMP"), dir.filePath(QStringLiteral("temp")));
            process.setProcessEnvironment(env);
            process.start(strace, args);
            process.closeWriteChannel();
            QVERIFY(process.waitForFinished(120000));
            QFile summary(dir.filePath(QStringLiteral("calls")));
            if (process.exitCode() != 0 && !summary.exists())
                QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ")
                                 + QString::fromLocal8Bit(process.readAllStandardError())));
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(readFile(dir.filePath(QStringLiteral("T"))).size(), qsizetype(pieceCounts[run]));
            QVERIFY(summary.open(QIODevice::ReadOnly));
            // The last line: "100.00  seconds  usecs/call  calls  [errors]  total".
            const QStringList total = QString::fromLatin1(summary.readAll())
                                          .trimmed()
                                          .split(QLatin1Char('\n'))
                                          .last()
                                          .simplified()
                                          .split(QLatin1Char(' '));
            QVERIFY2(total.size() >= 5 && total.last() == QStringLiteral("total"), qPrintable(total.join(' ')));
            calls[run] = total.at(3).toLongLong();
        }
        // The folder's listing grows by one call for many hundreds of pieces.
        const double perPiece = double(calls[1] - calls[0]) / (pieceCounts[1] - pieceCounts[0]);
        QVERIFY2(perPiece <= most, qPrintable(QStringLiteral("%1 system calls per piece").arg(perPiece)));
    }
};

QTEST_GUILESS_MAIN(TestCliJoin)
#include "test_CliJoin.moc"
