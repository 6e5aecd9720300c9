// What both programs print for --help and --version: on standard output, with status 0, with no
// display at all, and --version in the layout of GNU programs with the version the build was
// configured with (the one the About dialog shows).
#include "common/Version.h"
#include "platform/Files.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>

namespace {

// A pattern for output that begins with text.
QString beginsWith(const QString &text)
{
    // Escaping keeps the "[FILE]..." of a usage line literal instead of a character class and
    // wildcards. The caret pins the match to the very start of the output, since the pattern is
    // later used without the multiline option.
    return QLatin1Char('^') + QRegularExpression::escape(text);
}

// The whole of what --version prints.
QString versionOf(const QString &program)
{
    // The dot does not match a newline under the default options, so each ".*" stays on its own
    // line and the five lines must follow one another in this order.
    return QLatin1Char('^') + QRegularExpression::escape(program)
        + QStringLiteral(" \\(Zorvik\\) " ZORVIK_VERSION "\n"
                         "Copyright \\(C\\) 20[0-9]{2} .*\n"
                         "License MIT: <https://[^>]+>\\.\n"
                         "This is free software: .*\n"
                         "There is NO WARRANTY, to the extent permitted by law\\.\n$");
}

} // namespace

// Runs the two built programs as child processes and checks exit status, standard output and
// standard error. Qt Test calls each slot once per row of the slot with the same name plus
// "_data". One pair covers answers that can be written, the other covers answers whose standard
// output is full or closed.
class TestHelpAndVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void informationOptions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");        // a pattern standard output matches
        QTest::addColumn<QStringList>("outHas"); // and texts it holds
        QTest::addColumn<QString>("err");        // empty: nothing on standard error
        const QString app = QStringLiteral(ZORVIK_APP_PATH);
        const QString cli = QStringLiteral(ZORVIK_CLI_PATH);
        const QString appUsage = beginsWith(QStringLiteral("使い方: zorvik [FILE]..."));
        const QStringList splitHelp{"--size", "--yes", "--batch", "1457664", "1.44MB フロッピー", "終了ステータス"};

        QTest::newRow("zorvik --help") << app << QStringList{"--help"} << 0 << appUsage << QStringList{} << "";
        // The test creates no a.bin, so help has to win over a file argument that comes before it.
        QTest::newRow("zorvik -h after a file")
            << app << QStringList{"a.bin", "-h"} << 0 << appUsage << QStringList{} << "";
        QTest::newRow("zorvik --version")
            << app << QStringList{"--version"} << 0 << versionOf("zorvik") << QStringList{} << "";
        QTest::newRow("zorvik -V") << app << QStringList{"-V"} << 0 << versionOf("zorvik") << QStringList{} << "";
        // For usage errors "^$" rejects text on standard output; an empty pattern would accept
        // anything.
        QTest::newRow("zorvik, an option it does not know")
            << app << QStringList{"--frobnicate"} << 2 << "^$" << QStringList{}
            << "zorvik: '--frobnicate' というオプションはありません。";
        QTest::newRow("zorvik --split, two files")
            << app << QStringList{"--split", "a.bin", "b.bin"} << 2 << "^$" << QStringList{}
            << "zorvik: --split には分割するファイルを 1 つだけ指定してください。";
        QTest::newRow("zorvik --split, no file") << app << QStringList{"--split"} << 2 << "^$" << QStringList{}
                                                 << "zorvik: --split には分割するファイルを 1 つだけ指定してください。";
        // The options come in the opposite order to the message, which names --split first either
        // way.
        QTest::newRow("zorvik --split and --join")
            << app << QStringList{"--join", "a.bin", "--split"} << 2 << "^$" << QStringList{}
            << "zorvik: --split と --join は一緒に指定できません。";

        // An empty pattern matches any output, so the texts in splitHelp do the checking. This row
        // and the next share them: the general help must hold the details of split too.
        QTest::newRow("zorvik-cli --help") << cli << QStringList{"--help"} << 0 << "" << splitHelp << "";
        QTest::newRow("zorvik-cli split --help") << cli << QStringList{"split", "--help"} << 0 << "" << splitHelp << "";
        QTest::newRow("zorvik-cli join --help")
            << cli << QStringList{"join", "--help"} << 0
            << beginsWith(QStringLiteral("使い方: zorvik-cli join [オプション] TARGET FILE..."))
            << QStringList{"--yes", "終了ステータス"} << "";
        QTest::newRow("zorvik-cli --version")
            << cli << QStringList{"--version"} << 0 << versionOf("zorvik-cli") << QStringList{} << "";
        QTest::newRow("zorvik-cli -V") << cli << QStringList{"-V"} << 0 << versionOf("zorvik-cli") << QStringList{}
                                       << "";
        QTest::newRow("zorvik-cli -V after a command")
            << cli << QStringList{"split", "-V"} << 0 << versionOf("zorvik-cli") << QStringList{} << "";
    }
    void informationOptions()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QStringList, outHas);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only this copy of the environment changes; the test's own stays as it was.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The unknown option needs Qt to take its own options out first; offscreen stands in for
        // a display there.
        if (status == 0)
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        // Ends the child's standard input, so a program that reads it sees end of file instead of
        // waiting until the timeout.
        process.closeWriteChannel();
        // Also false when the program could not be started at all.
        QVERIFY(process.waitForFinished(20000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QString gotOut = QString::fromUtf8(process.readAllStandardOutput());
        const QString gotErr = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(QRegularExpression(out).match(gotOut).hasMatch(), qPrintable(gotOut));
        for (const QString &text : std::as_const(outHas))
            QVERIFY2(gotOut.contains(text), qPrintable(text));
        // Every string contains the empty one, so "nothing expected" needs its own test. Otherwise
        // a substring is enough, which leaves room for further messages.
        QVERIFY2(err.isEmpty() ? gotErr.isEmpty() : gotErr.contains(err), qPrintable(gotErr));
    }

    // What the user asked to read and could not get is a failure, as in every GNU tool: a full
    // or closed standard output gives status 1 and the reason on stderr, never a silent 0.
    void answersThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("arguments"); // for bash, with the redirection
        QTest::addColumn<int>("errorNumber");
        const QString app = QStringLiteral(ZORVIK_APP_PATH);
        const QString cli = QStringLiteral(ZORVIK_CLI_PATH);
        // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the program itself
        // has to notice the error.
        QTest::newRow("zorvik --help into /dev/full") << app << "--help >/dev/full" << ENOSPC;
        // The shell closes descriptor 1 before the program starts, so a write to it fails with
        // EBADF.
        QTest::newRow("zorvik --version, stdout closed") << app << "--version >&-" << EBADF;
        QTest::newRow("zorvik-cli --help into /dev/full") << cli << "--help >/dev/full" << ENOSPC;
        QTest::newRow("zorvik-cli --version into /dev/full") << cli << "--version >/dev/full" << ENOSPC;
        QTest::newRow("zorvik-cli join --help, stdout closed") << cli << "join --help >&-" << EBADF;
    }
    void answersThatCannotBeWritten()
    {
        QFETCH(QString, program);
        QFETCH(QString, arguments);
        QFETCH(int, errorNumber);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passing the path in a variable that the script expands inside quotes keeps it one word,
        // even with spaces in it.
        env.insert(QStringLiteral("P"), program);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        // QProcess hands arguments over without a shell, so bash does the redirection, as in: "$P"
        // --help >/dev/full; echo "status $?" >&2. The redirection covers the program alone. Bash
        // itself exits with the status of echo, so the program's status travels as text on
        // standard error.
        process.start(QStringLiteral("bash"),
                      {QStringLiteral("-c"), QStringLiteral("\"$P\" %1; echo \"status $?\" >&2").arg(arguments)});
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(20000));
        const QString name = program == QLatin1String(ZORVIK_APP_PATH) ? QStringLiteral("zorvik")
                                                                      : QStringLiteral("zorvik-cli");
        // An exact comparison: the reason must appear once, with nothing around it, followed by
        // the line echo adds. For "--version >&-" the name is zorvik and the reason is the
        // system's text for EBADF.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("%1: 標準出力に書き込めませんでした。: %2\nstatus 1\n")
                     .arg(name, platform::systemErrorText(errorNumber)));
    }
};

// Creates a QCoreApplication, so the test program needs no display either.
QTEST_GUILESS_MAIN(TestHelpAndVersion)
#include "test_HelpAndVersion.moc"
