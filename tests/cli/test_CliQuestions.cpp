// The questions zorvik-cli asks before it replaces a file: the answers it reads, in English and
// Japanese, --yes answering them beforehand, and a person answering on a terminal.
#include "Cli.h"
#include "CliFolder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<cli::Reply>)

class TestCliQuestions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        using cli::Reply;
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<Reply>>("answer");
        QTest::newRow("y") << "y" << std::optional(Reply::Yes);
        QTest::newRow("Yes") << "Yes" << std::optional(Reply::Yes);
        QTest::newRow("Japanese yes") << "はい" << std::optional(Reply::Yes);
        QTest::newRow("full-width y") << "ｙ" << std::optional(Reply::Yes);
        QTest::newRow("n") << "n" << std::optional(Reply::No);
        QTest::newRow("Japanese no") << "いいえ" << std::optional(Reply::No);
        QTest::newRow("a for all") << "a" << std::optional(Reply::All);
        QTest::newRow("empty") << "" << std::optional<Reply>();
        QTest::newRow("anything else") << "maybe" << std::optional<Reply>();
    }
    void answers()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<cli::Reply>, answer);
        QVERIFY(cli::readAnswer(line) == answer);
    }

    // --yes is the answer given before the question: no question line for any replaced file,
    // on a terminal or not; without it and without a terminal, the refusal names the file.
    void yesPrintsNoQuestions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("questionLines");
        QTest::newRow("--yes") << QStringList{"--yes"} << 0 << 0;
        QTest::newRow("-y among other flags") << QStringList{"-yc"} << 0 << 0;
        QTest::newRow("no --yes, no terminal") << QStringList{} << 1 << 1;
    }
    void yesPrintsNoQuestions()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(int, questionLines);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), pattern(3000)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeFile(dir.filePath(QString::asprintf("out/s.%.3d", i)), "old"));
        const CliRun result = run(QStringList{QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("1000")}
                                      + options + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(int(result.err.count(QStringLiteral("上書きしてもよろしいですか。"))), questionLines);
    }

    // On a terminal the overwrite question names the file and reads the answers a person
    // gives: anything unclear is asked again, "はい" is yes, "a" is yes to the rest.
    void overwriteQuestionOnATerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("questions"); // prompts shown; after "a" there are none
        QTest::newRow("unclear, はい, then all") << QByteArray("maybe\nはい\na\n") << 0 << 3;
        QTest::newRow("y each time") << QByteArray("y\ny\ny\ny\ny\n") << 0 << 5;
        QTest::newRow("no keeps the piece") << QByteArray("n\n") << 1 << 1;
        QTest::newRow("いいえ") << QByteArray("いいえ\n") << 1 << 1;
    }
    void overwriteQuestionOnATerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(int, exitCode);
        QFETCH(int, questions);
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (script.isEmpty())
            QSKIP("script (util-linux) is needed for a terminal on stdin");
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), pattern(5000)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        for (int i = 0; i < 5; ++i)
            QVERIFY(writeFile(dir.filePath(QString::asprintf("out/s.%.3d", i)), "old"));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(script,
                      {QStringLiteral("-qec"),
                       QStringLiteral(ZORVIK_CLI_PATH) + QStringLiteral(" split -q -s 1000 s.bin out"),
                       QStringLiteral("/dev/null")});
        QVERIFY(process.waitForStarted());
        process.write(typed);
        QVERIFY(process.waitForFinished(60000));
        const QString seen = QString::fromUtf8(process.readAll());
        QCOMPARE(process.exitCode(), exitCode);
        QCOMPARE(int(seen.count(QStringLiteral("上書きしてもよろしいですか。: out/s."))), questions);
        QVERIFY2(seen.contains(QStringLiteral("上書きしてもよろしいですか。: out/s.000 [y/n/a]")), qPrintable(seen));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("out/s.004"))) == pattern(5000).mid(4000), exitCode == 0);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("out/s.000"))) == "old", exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TestCliQuestions)
#include "test_CliQuestions.moc"
