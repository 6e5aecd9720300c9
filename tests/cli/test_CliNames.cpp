// zorvik-cli against hostile and unlucky names: bytes that are not UTF-8, links, batch files that
// would overwrite themselves, special files and closed standard descriptors. The names are made
// and checked by bash, which handles them as the bytes they are.
#include "platform/Files.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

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

        // A command line that cannot be taken as written is a usage error (2), as the help says.
        const QString undecodable = QStringLiteral("引数に UTF-8 として正しくないバイト");
        // The file every look-alike below would hit: the bytes Qt makes of \xe9.
        const QString lookAlike = QStringLiteral("printf other > $'caf\\xef\\xbf\\xbd.bin'; printf src > src.bin; "
                                                 "mkdir out; ");
        const QString untouched = QStringLiteral("[ \"$(cat $'caf\\xef\\xbf\\xbd.bin')\" = other ] && "
                                                 "[ -z \"$(ls out)\" ] && ");

        QTest::newRow("join target not UTF-8: refused, nothing written")
            << lookAlike << "$Z join $'tgt\\xe9.bin' src.bin" << 2 << "tgt\\xe9.bin: " + undecodable
            << untouched + "[ $(ls | wc -l) = 3 ]";
        QTest::newRow("second join target differing in one byte: refused too")
            << lookAlike + "$Z join $'r\\xe9' src.bin; printf keep > r.txt"
            << "$Z join --yes $'r\\xe8' src.bin" << 2 << "r\\xe8: " + undecodable
            << untouched + "[ $(ls | wc -l) = 4 ]";
        QTest::newRow("join source not UTF-8 beside a look-alike: refused")
            << lookAlike + "printf real > $'caf\\xe9.bin'"
            << "$Z join out.bin $'caf\\xe9.bin'" << 2 << "caf\\xe9.bin: " + undecodable
            << untouched + "[ ! -e out.bin ]";
        QTest::newRow("split source not UTF-8 beside a look-alike: refused")
            << lookAlike + "printf real > $'caf\\xe9.bin'"
            << "$Z split $'caf\\xe9.bin' out" << 2 << "caf\\xe9.bin: " + undecodable << untouched + "true";
        QTest::newRow("split folder not UTF-8: refused")
            << lookAlike + "mkdir $'d\\xe9'"
            << "$Z split src.bin $'d\\xe9'" << 2 << "d\\xe9: " + undecodable
            << untouched + "[ -z \"$(ls $'d\\xe9')\" ]";
        QTest::newRow("batch name not UTF-8: refused before the split")
            << lookAlike << "$Z split --batch $'b\\xe9.bat' src.bin out" << 2 << "b\\xe9.bat: " + undecodable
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
        // Writing through it would create a file wherever it points; refused, as cp does.
        QTest::newRow("dangling link through a linked folder: refused, nothing created")
            << linkedFolders + "rm data/shared/out.bin"
            << "$Z join home/proj/out.bin piece" << 1
            << QStringLiteral("存在しないファイルを指すシンボリックリンクには書き込みません。")
            << "[ ! -e data/shared/out.bin ] && [ -L data/proj/out.bin ] && [ \"$(cat home/shared/out.bin)\" = mine ]";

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
        // Something is there, so "not found" with the system's "Invalid argument" would send the
        // user looking for a file that is in plain sight.
        const QString notAFile = QStringLiteral("ファイルを開けませんでした。: %1: 通常のファイルではありません。");
        QTest::newRow("split source a FIFO") << "mkdir out; mkfifo pipe" << "$Z split pipe out" << 1
                                             << notAFile.arg("pipe") << "[ -p pipe ] && [ -z \"$(ls out)\" ]";
        QTest::newRow("split source a device") << "mkdir out" << "$Z split /dev/zero out" << 1
                                               << notAFile.arg("/dev/zero") << "[ -z \"$(ls out)\" ]";
        QTest::newRow("split source a folder")
            << "mkdir out src" << "$Z split src out" << 1
            << notAFile.arg("src").replace(QStringLiteral(": 通常"),
                                           QStringLiteral(": ") + platform::systemErrorText(EISDIR)
                                               + QStringLiteral(": 通常"))
            << "[ -z \"$(ls out)\" ]";
        QTest::newRow("join file a FIFO") << "printf a > a.bin; mkfifo pipe" << "$Z join t.bin a.bin pipe" << 1
                                          << notAFile.arg("pipe") << "[ ! -e t.bin ]";
        QTest::newRow("join file /dev/null") << "printf a > a.bin" << "$Z join t.bin a.bin /dev/null" << 1
                                             << notAFile.arg("/dev/null") << "[ ! -e t.bin ]";
        QTest::newRow("join file through a link to a FIFO")
            << "printf a > a.bin; mkfifo pipe; ln -s pipe link" << "$Z join t.bin a.bin link" << 1
            << notAFile.arg("link") << "[ ! -e t.bin ]";

        // Outputs that can only end in a refusal are found out before the first piece, as the
        // help promises: the list's name too long for the file system (the pieces' are not),
        // and, with nobody to ask and no --yes, an old list, batch file or piece in the way.
        const QString stem(250, QLatin1Char('n'));
        QTest::newRow("checksum file name too long: no piece written")
            << QStringLiteral("mkdir out; printf 0123456789 > %1.bin").arg(stem)
            << QStringLiteral("$Z split -c --size 4 %1.bin out").arg(stem) << 1
            << QStringLiteral("out/%1.sha256: %2").arg(stem, platform::systemErrorText(ENAMETOOLONG))
            << "[ -z \"$(ls out)\" ]";
        // A folder whose path is one byte short of PATH_MAX: it can be looked at, but not with a
        // name after it, which asking for its free space needs. Not "no room" on a disk with room.
        QTest::newRow("folder path at PATH_MAX: the system's reason, not no room")
            << "printf 0123456789 > s.bin; p=.; for i in $(seq 20); do p=$p/$(printf 'd%.0s' {1..200}); done; "
               "p=$p/$(printf 'e%.0s' {1..73}); mkdir -p $p; printf %s $p > path; [ ${#p} = 4095 ]"
            << "$Z split -s 4 s.bin \"$(cat path)\"" << 1 << platform::systemErrorText(ENAMETOOLONG) << "true";
        QTest::newRow("old checksum file, no terminal, no --yes: no piece written")
            << "mkdir out; printf 0123456789 > data.bin; printf old > out/data.sha256"
            << "$Z split -c --size 4 data.bin out" << 1 << "out/data.sha256 [y/n/a] n"
            << "[ \"$(ls out)\" = data.sha256 ] && [ \"$(cat out/data.sha256)\" = old ]";
        QTest::newRow("old batch file, no terminal, no --yes: no piece written")
            << "mkdir out; printf 0123456789 > data.bin; printf old > j.bat"
            << "$Z split -b j.bat --size 4 data.bin out" << 1 << "j.bat [y/n/a] n"
            << "[ -z \"$(ls out)\" ] && [ \"$(cat j.bat)\" = old ]";
        QTest::newRow("old last piece, no terminal, no --yes: no piece written")
            << "mkdir out; printf 0123456789 > data.bin; printf old > out/data.002"
            << "$Z split --size 4 data.bin out" << 1 << "out/data.002 [y/n/a] n"
            << "[ \"$(ls out)\" = data.002 ] && [ \"$(cat out/data.002)\" = old ]";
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
            << "$Z split -s $'\\xff' s.bin out" << 2 << "zorvik-cli: \\xff: 引数に UTF-8 として正しくないバイト";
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

    // The output the user asked for (the joined bytes, --help, --version) is held to what GNU
    // tools hold it to: a closed or full standard output is a failure with its reason, and a
    // reader that went away ends the program quietly by SIGPIPE, as it ends cat. Messages are
    // not output: a join whose stderr is full or closed still joins and says so by its status.
    // Each script echoes its status as the last line of stderr.
    void standardStreams_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // on stderr before the status; empty: nothing
        QTest::addColumn<QString>("check");   // bash, exit 0 when the files are as they must be
        const QString cannotWrite = QStringLiteral("zorvik-cli: 標準出力に書き込めませんでした。: %1\n");
        const QString closed = cannotWrite.arg(platform::systemErrorText(EBADF));
        const QString full = cannotWrite.arg(platform::systemErrorText(ENOSPC));
        const QString status = QStringLiteral("; echo \"status $?\" >&2");
        const QString pipeStatus = QStringLiteral("; echo \"status ${PIPESTATUS[0]}\" >&2");

        QTest::newRow("join to a closed stdout") << "\"$Z\" join - s.bin >&-" + status << 1
                                                 << closed + "zorvik-cli: ファイルの結合を行いませんでした。\n"
                                                 << "true";
        QTest::newRow("join to a full stdout") << "\"$Z\" join - s.bin >/dev/full" + status << 1
                                               << full + "zorvik-cli: ファイルの結合を行いませんでした。\n"
                                               << "true";
        QTest::newRow("join into head -c 1: SIGPIPE, no message")
            << "\"$Z\" join - s.bin s.bin s.bin | head -c 1 >/dev/null" + pipeStatus << 128 + SIGPIPE << ""
            << "true";
        QTest::newRow("--help to a full stdout") << "\"$Z\" --help >/dev/full" + status << 1 << full << "true";
        QTest::newRow("--version to a full stdout") << "\"$Z\" --version >/dev/full" + status << 1 << full << "true";
        QTest::newRow("join --help to a closed stdout") << "\"$Z\" join --help >&-" + status << 1 << closed << "true";
        QTest::newRow("split -V to a closed stdout") << "\"$Z\" split -V >&-" + status << 1 << closed << "true";
        QTest::newRow("join with a full stderr: joined, status 0")
            << "\"$Z\" join t.bin s.bin 2>/dev/full" + status << 0 << "" << "cmp -s s.bin t.bin";
        QTest::newRow("join with a closed stderr: joined, status 0")
            << "\"$Z\" join t.bin s.bin 2>&-" + status << 0 << "" << "cmp -s s.bin t.bin";
        QTest::newRow("split, messages into head -c 1: split whole, status 0")
            << "\"$Z\" split -s 100000 --progress s.bin out 2>&1 | head -c 1 >/dev/null" + pipeStatus << 0 << ""
            << "cat out/s.000 out/s.001 out/s.002 out/s.003 out/s.004 | cmp -s s.bin -";
        // Scripts and cron run under LANG=C: not a line of Qt's about the locale, and the
        // output in UTF-8 all the same.
        QTest::newRow("LANG=C: only our own lines")
            << "LC_ALL= LANG=C \"$Z\" join - s.bin missing.bin" + status << 1
            << "zorvik-cli: 結合しようとしているファイルで、存在しないファイルがあります。: missing.bin: "
                   + platform::systemErrorText(ENOENT) + "\n"
            << "true";
    }
    void standardStreams()
    {
        QFETCH(QString, command);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Larger than a pipe holds, so the reader's end is met while writing.
        QCOMPARE(runShell(QStringLiteral("mkdir out; head -c 456789 /dev/urandom > s.bin"), dir.path()).exitCode, 0);
        const ShellRun run = runShell(command, dir.path());
        QCOMPARE(run.err, message + QStringLiteral("status %1\n").arg(status));
        const ShellRun checked = runShell(check, dir.path());
        QVERIFY2(checked.exitCode == 0, qPrintable(run.err + checked.err));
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
