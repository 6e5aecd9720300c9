// zorvik-cli against hostile and unlucky names: bytes that are not UTF-8, links, batch files that
// would overwrite themselves, special files and closed standard descriptors. The names are made
// and checked by bash, which handles them as the bytes they are.
#include "platform/Files.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

struct ShellRun {
    int exitCode = -1; // -1: did not end within the time
    QString err;
};

// Runs script with bash in folder; $Z is zorvik-cli. stdin is closed, so nobody answers questions.
ShellRun runShell(const QString &script, const QString &folder, int timeoutMs = 60000)
{
    QProcess process;
    process.setProgram(QStringLiteral("bash"));
    process.setArguments({QStringLiteral("-c"), script});
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("Z"), QStringLiteral(ZORVIK_CLI_PATH));
    process.setProcessEnvironment(env);
    process.start();
    process.closeWriteChannel();
    ShellRun result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

class TestCliNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: setup (bash), the command, its exit code, a text stderr must hold, and a check
    // (bash, exit 0 when the files are as they must be).
    void names_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("check");

        const QString undecodable = QStringLiteral("引数に UTF-8 として正しくないバイト");
        // The file every look-alike below would hit: the bytes Qt makes of \xe9.
        const QString lookAlike = QStringLiteral("printf other > $'caf\\xef\\xbf\\xbd.bin'; printf src > src.bin; "
                                                 "mkdir out; ");
        const QString untouched = QStringLiteral("[ \"$(cat $'caf\\xef\\xbf\\xbd.bin')\" = other ] && "
                                                 "[ -z \"$(ls out)\" ] && ");

        QTest::newRow("join target not UTF-8: refused, nothing written")
            << lookAlike << "$Z join $'tgt\\xe9.bin' src.bin" << 1 << "tgt\\xe9.bin: " + undecodable
            << untouched + "[ $(ls | wc -l) = 3 ]";
        QTest::newRow("second join target differing in one byte: refused too")
            << lookAlike + "$Z join $'r\\xe9' src.bin; printf keep > r.txt"
            << "$Z join --yes $'r\\xe8' src.bin" << 1 << "r\\xe8: " + undecodable
            << untouched + "[ $(ls | wc -l) = 4 ]";
        QTest::newRow("join source not UTF-8 beside a look-alike: refused")
            << lookAlike + "printf real > $'caf\\xe9.bin'"
            << "$Z join out.bin $'caf\\xe9.bin'" << 1 << "caf\\xe9.bin: " + undecodable
            << untouched + "[ ! -e out.bin ]";
        QTest::newRow("split source not UTF-8 beside a look-alike: refused")
            << lookAlike + "printf real > $'caf\\xe9.bin'"
            << "$Z split $'caf\\xe9.bin' out" << 1 << "caf\\xe9.bin: " + undecodable << untouched + "true";
        QTest::newRow("split folder not UTF-8: refused")
            << lookAlike + "mkdir $'d\\xe9'"
            << "$Z split src.bin $'d\\xe9'" << 1 << "d\\xe9: " + undecodable
            << untouched + "[ -z \"$(ls $'d\\xe9')\" ]";
        QTest::newRow("batch name not UTF-8: refused before the split")
            << lookAlike << "$Z split --batch $'b\\xe9.bat' src.bin out" << 1 << "b\\xe9.bat: " + undecodable
            << untouched + "true";
        // The user named the link; its target's bytes are taken as they are.
        QTest::newRow("join target a link to a name not UTF-8: that very file replaced")
            << lookAlike + "printf old > $'doc\\xe9.txt'; ln -s $'doc\\xe9.txt' link.txt"
            << "$Z join --yes link.txt src.bin" << 0 << QString()
            << untouched + "[ \"$(cat $'doc\\xe9.txt')\" = src ] && [ -L link.txt ] && [ $(ls | wc -l) = 5 ]";

        // home/proj is a link to ../data/proj, whose out.bin links to ../shared/out.bin: the
        // kernel finds data/shared/out.bin; home/shared/out.bin is another file of the user.
        const QString linkedFolders =
            QStringLiteral("mkdir -p home data/proj data/shared home/shared; ln -s ../data/proj home/proj; "
                           "ln -s ../shared/out.bin data/proj/out.bin; printf target > data/shared/out.bin; "
                           "printf mine > home/shared/out.bin; printf piece > piece; ");
        QTest::newRow("join target through a linked folder and a link holding ..")
            << linkedFolders << "$Z join --yes home/proj/out.bin piece" << 0 << QString()
            << "[ \"$(cat data/shared/out.bin)\" = piece ] && [ \"$(cat home/shared/out.bin)\" = mine ] "
               "&& [ -L data/proj/out.bin ]";
        QTest::newRow("dangling link through a linked folder: created where the kernel would")
            << linkedFolders + "rm data/shared/out.bin"
            << "$Z join home/proj/out.bin piece" << 0 << QString()
            << "[ \"$(cat data/shared/out.bin)\" = piece ] && [ \"$(cat home/shared/out.bin)\" = mine ]";

        // The batch's own copy /b would overwrite it while cmd.exe runs it. Known before the
        // split, so no piece is written for it.
        const QString reasonSame = QStringLiteral("バッチファイルの名前");
        QTest::newRow("batch named like the source it rebuilds")
            << "mkdir out; printf 0123456789 > setup.bat"
            << "$Z split --size 4 --batch out/setup.bat setup.bat out" << 1 << reasonSame
            << "[ ! -e out/setup.bat ] && [ $(ls out | wc -l) = 0 ]";
        QTest::newRow("batch Setup.bat beside a source Setup.BAT")
            << "mkdir out; printf 0123456789 > Setup.BAT"
            << "$Z split --size 4 --batch out/Setup.bat Setup.BAT out" << 1 << reasonSame
            << "[ $(ls out | wc -l) = 0 ]";
        QTest::newRow("source 'x.001 ' would have the batch overwrite the piece x.001")
            << "mkdir out; printf 0123456789 > 'x.001 '"
            << "$Z split --size 4 --batch out/x.bat 'x.001 ' out" << 1 << "分割したファイルの名前と同じ"
            << "[ ! -e out/x.bat ]";
        QTest::newRow("batch name unlike every name in it: a check per piece, then the copy")
            << "mkdir out; printf 0123456789 > setup.bat"
            << "$Z split --size 4 --batch out/join.bat setup.bat out" << 0 << QString()
            << "[ \"$(tail -n 1 out/join.bat)\" = \"$(printf 'copy /b \"setup.000\"+\"setup.001\"+\"setup.002\" "
               "\"setup.bat\"\\r')\" ] && [ $(grep -c '^@if not exist \"setup.00[0-2]\" ' out/join.bat) = 3 ] "
               "&& [ $(wc -l < out/join.bat) = 4 ]";
        // Windows drops a trailing dot or blank: the batch file would rebuild "x", "y.bin", "z.bin".
        const QString trailing = QStringLiteral("はピリオドか空白で終わっています");
        QTest::newRow("source 'x.': no batch file, no piece")
            << "mkdir out; printf 0123456789 > x."
            << "$Z split --size 4 --batch out/x.bat x. out" << 1 << trailing << "[ $(ls -A out | wc -l) = 0 ]";
        QTest::newRow("source 'y.bin.': no batch file, no piece")
            << "mkdir out; printf 0123456789 > y.bin."
            << "$Z split --size 4 --batch out/y.bat y.bin. out" << 1 << trailing << "[ $(ls -A out | wc -l) = 0 ]";
        QTest::newRow("source 'z.bin ': no batch file, no piece")
            << "mkdir out; printf 0123456789 > 'z.bin '"
            << "$Z split --size 4 --batch out/z.bat 'z.bin ' out" << 1 << trailing << "[ $(ls -A out | wc -l) = 0 ]";

        // Special files: refused without waiting on them.
        QTest::newRow("--batch naming a FIFO")
            << "mkdir out; printf 0123456789 > data.bin; mkfifo pipe.bat"
            << "$Z split --yes --size 4 --batch pipe.bat data.bin out" << 1
            << "zorvik-cli: バッチファイルを作成できませんでした。: pipe.bat: 通常のファイルではありません。"
            << "[ -p pipe.bat ]";
        QTest::newRow("--batch naming a device")
            << "mkdir out; printf 0123456789 > data.bin"
            << "$Z split --yes --size 4 --batch /dev/null data.bin out" << 1 << "通常のファイルではありません。"
            << "[ -c /dev/null ]";
        QTest::newRow("join target a FIFO") << "printf a > a.bin; mkfifo target"
                                            << "$Z join --yes target a.bin" << 1 << "通常のファイルではありません。"
                                            << "[ -p target ]";
    }
    void names()
    {
        QFETCH(QString, setup);
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // QTemporaryDir cannot remove names that are not UTF-8; rm can.
        auto removeAll = qScopeGuard([&] { runShell(QStringLiteral("rm -rf -- * .[!.]*"), dir.path()); });
        QCOMPARE(runShell(setup, dir.path()).exitCode, 0);
        const ShellRun run = runShell(command, dir.path(), 20000);
        QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        const ShellRun checked = runShell(check, dir.path());
        QVERIFY2(checked.exitCode == 0, qPrintable(run.err + checked.err));
    }

    // A name in a message is quoted as GNU tools quote it when it holds blanks or control
    // characters: an escape sequence must not colour the terminal, a newline must not split the
    // line, an empty name must still show. Each line is one message with one "zorvik-cli: ".
    void messagesQuoteNames_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("escape sequence") << "$Z split $'a\\e[31m' out" << 1 << ": 'a'$'\\033''[31m': ";
        QTest::newRow("newline") << "$Z split $'a\\nb' out" << 1 << ": 'a'$'\\n''b': ";
        QTest::newRow("blank") << "$Z split 'my file' out" << 1 << ": 'my file': ";
        QTest::newRow("empty operand") << "$Z split '' out" << 1 << ": '': ";
        QTest::newRow("folder with an escape sequence")
            << "printf data > s.bin; $Z split s.bin $'d\\e]0;x\\a'" << 1 << ": 'd'$'\\033'']0;x'$'\\a': ";
        QTest::newRow("size value with a blank") << "$Z split -s ' 1K' s.bin out" << 2 << "--size の値 ' 1K' が";
        QTest::newRow("size value with an escape")
            << "$Z split -s $'1\\e' s.bin out" << 2 << "--size の値 '1'$'\\033' が";
        QTest::newRow("command with an escape") << "$Z $'x\\e'" << 2 << "zorvik-cli: 'x'$'\\033' というコマンド";
        QTest::newRow("option value not UTF-8: one prefix, no file name")
            << "$Z split -s $'\\xff' s.bin out" << 1 << "zorvik-cli: \\xff: 引数に UTF-8 として正しくないバイト";
    }
    void messagesQuoteNames()
    {
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(runShell(QStringLiteral("mkdir out"), dir.path()).exitCode, 0);
        const ShellRun run = runShell(command, dir.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1Char('\033')) && !run.err.contains(QLatin1Char('\a')), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("zorvik-cli: zorvik-cli:")), qPrintable(run.err));
        // Every line is a message of ours or a line of the usage text.
        for (const QString &line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QLatin1String("zorvik-cli: ")) || line.startsWith(QStringLiteral("使い方: "))
                         || line.startsWith(QLatin1String("        zorvik-cli "))
                         || line.startsWith(QStringLiteral("詳しくは")),
                     qPrintable(line));
    }

    // A piece name over 255 bytes: the terminal names the piece and gives the system's reason, on
    // the line that says what failed.
    void pieceNameTooLong()
    {
        QTemporaryDir dir;
        const QString stem(253, QLatin1Char('a'));
        QCOMPARE(runShell(QStringLiteral("mkdir out; printf data > %1").arg(stem), dir.path()).exitCode, 0);
        const ShellRun run = runShell(QStringLiteral("$Z split %1 out").arg(stem), dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("zorvik-cli: ファイルを作成できませんでした。: "
                                                 "分割先のフォルダの属性や容量を確認してください。: out/%1.000: %2\n")
                                      .arg(stem, platform::systemErrorText(ENAMETOOLONG))),
                 qPrintable(run.err));
    }

    // Started with stdin, stdout and stderr closed, the program must not hand those numbers to
    // its own files: its messages would go into them (into the stop-signal pipe, as a Ctrl+C).
    // The --yes answer to the existing piece is such a message, written while the worker runs.
    void closedStandardDescriptors()
    {
        QTemporaryDir dir;
        QCOMPARE(runShell("mkdir out; printf 0123456789 > data.bin; printf old > out/data.000", dir.path()).exitCode,
                 0);
        const ShellRun run =
            runShell("\"$Z\" split --yes --size 4 data.bin out 0<&- 1>&- 2>&-; echo \"exit $?\" >&2", dir.path());
        QVERIFY2(run.err.trimmed() == QStringLiteral("exit 0"), qPrintable(run.err));
        const ShellRun checked =
            runShell("[ \"$(cat out/data.000 out/data.001 out/data.002)\" = 0123456789 ] && [ $(ls out | wc -l) = 3 ]",
                     dir.path());
        QCOMPARE(checked.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestCliNames)
#include "test_CliNames.moc"
