#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "common/Version.h"
#include "TestFiles.h"

#include <csignal>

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

        const CliRun joined = run(QStringList{QStringLiteral("join"), QStringLiteral("T")} + files,
                               dir.path());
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
        QCOMPARE(QDir(dir.filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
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

        QTest::newRow("new target written")
            << QStringList{"T", "a", "b"} << 0 << "ファイルの結合か完了しました。" << "T" << QByteArray("alpha\nbeta\n");
        QTest::newRow("existing target refused without a terminal or --yes")
            << QStringList{"old", "a"} << 1 << "--yes" << "old" << QByteArray("old target");
        QTest::newRow("--yes replaces it, even when it is also a source")
            << QStringList{"--yes", "old", "a", "old"} << 0 << "ファイルの結合か完了しました。" << "old"
            << QByteArray("alpha\nold target");
        QTest::newRow("a missing file stops it before anything is written")
            << QStringList{"T", "a", "missing", "b"} << 1 << "結合しようとしているファイルで、存在しないファイルがあります。"
            << "T" << QByteArray();
        QTest::newRow("a folder is not a file")
            << QStringList{"T", "sub"} << 1 << "結合しようとしているファイルで、存在しないファイルがあります。" << "T"
            << QByteArray();
        QTest::newRow("a target that cannot be written")
            << QStringList{"nowhere/T", "a"} << 1 << "ファイルの結合を行いませんでした。" << "nowhere/T" << QByteArray();
        QTest::newRow("no file to join is a usage error")
            << QStringList{"T"} << 2 << "使い方: zorvik-cli join" << "T" << QByteArray();
        QTest::newRow("an unknown option is a usage error")
            << QStringList{"--force", "T", "a"} << 2 << "zorvik-cli: --force というオプションはありません。" << "T" << QByteArray();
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
        QCOMPARE(QDir(d.filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A kill during the join ends it as Ctrl+C does: no target, and no temporary file left in
    // the temporary folder.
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
        QTRY_VERIFY_WITH_TIMEOUT(!temp.entryList(QDir::Files).isEmpty(), 60000);
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        QVERIFY(process.waitForFinished(120000));

        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGTERM));
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("ファイルの結合を行いませんでした。")));
        QCOMPARE(readFile(d.filePath(QStringLiteral("old"))), QByteArray("old target"));
        QCOMPARE(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void help()
    {
        QTemporaryDir dir;
        const CliRun result = run({QStringLiteral("join"), QStringLiteral("--help")}, dir.path());
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.startsWith(QStringLiteral("使い方: zorvik-cli join [オプション] TARGET FILE...")), qPrintable(result.out));
        QVERIFY(result.out.contains(QStringLiteral("--yes")));
        QVERIFY(result.out.contains(QStringLiteral("終了ステータス")));
    }

    // The version printed is the one the build was configured with, the same the About dialog shows.
    void version()
    {
        QTemporaryDir dir;
        const CliRun result = run({QStringLiteral("--version")}, dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QStringLiteral("zorvik-cli " ZORVIK_VERSION "\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliJoin)
#include "test_CliJoin.moc"
