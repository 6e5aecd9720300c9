// zorvik-cli split - FOLDER: standard input split as a file of the --name given would be, and
// what a stream cannot offer a file's split: a length known in advance, a terminal to answer on
// at stdin, a last piece that is certainly the last.
#include "CliFolder.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[int(i)] = char(generator.bounded(256));
    return bytes;
}

// zorvik-cli in folder with input on its standard input, which is then closed.
CliRun runWithInput(const QStringList &args, const QString &folder, const QByteArray &input)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZORVIK_CLI_PATH), args);
    process.write(input);
    process.closeWriteChannel();
    CliRun result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestCliSplitStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same bytes from a pipe and from a file named as --name says give the same folder: the
    // pieces, byte for byte as GNU split cuts them, the checksum list and the batch file.
    void streamSplitsAsItsFileWould_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<qint64>("bytesPerPiece");
        QTest::addColumn<int>("length");
        QTest::newRow("ends in the middle of a piece") << "1000" << qint64(1000) << 4321;
        QTest::newRow("ends where a piece does") << "1000" << qint64(1000) << 3000;
        QTest::newRow("shorter than one piece") << "1M" << qint64(1048576) << 10;
        // Pieces larger than what is read ahead of each.
        QTest::newRow("floppy pieces, more than read ahead") << "2HD" << qint64(1457664) << 5000000;
        QTest::newRow("pieces of 3 MiB") << "3M" << qint64(3 << 20) << (7 << 20) + 5;
    }
    void streamSplitsAsItsFileWould()
    {
        QFETCH(QString, size);
        QFETCH(qint64, bytesPerPiece);
        QFETCH(int, length);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray content = randomBytes(length, quint32(length));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("backup.tar")), content));
        for (const char *folder : {"file", "stream", "gnu"})
            QVERIFY(QDir(dir.path()).mkdir(QString::fromLatin1(folder)));
        const QStringList options = {QStringLiteral("-c"), QStringLiteral("-s"), size};
        const CliRun file = run(QStringList{QStringLiteral("split")} + options
                                    + QStringList{QStringLiteral("-b"), QStringLiteral("file/backup.bat"),
                                                  QStringLiteral("backup.tar"), QStringLiteral("file")},
                                dir.path());
        QVERIFY2(file.exitCode == 0, qPrintable(file.err));
        const CliRun stream = runWithInput(
            QStringList{QStringLiteral("split")} + options
                + QStringList{QStringLiteral("-b"), QStringLiteral("stream/backup.bat"), QStringLiteral("--name"),
                              QStringLiteral("backup.tar"), QStringLiteral("-"), QStringLiteral("stream")},
            dir.path(), content);
        QVERIFY2(stream.exitCode == 0, qPrintable(stream.err));
        QCOMPARE(stream.err, file.err);

        const QStringList names = everythingIn(dir.filePath(QStringLiteral("file")));
        QCOMPARE(everythingIn(dir.filePath(QStringLiteral("stream"))), names);
        for (const QString &name : names)
            QVERIFY2(readFile(dir.filePath(QStringLiteral("stream/") + name))
                         == readFile(dir.filePath(QStringLiteral("file/") + name)),
                     qPrintable(name));

        QProcess gnu;
        gnu.setWorkingDirectory(dir.path());
        gnu.start(QStringLiteral("split"), {QStringLiteral("-d"), QStringLiteral("-a"), QStringLiteral("3"),
                                            QStringLiteral("-b"), QString::number(bytesPerPiece), QStringLiteral("-"),
                                            QStringLiteral("gnu/backup.")});
        gnu.write(content);
        gnu.closeWriteChannel();
        QVERIFY(gnu.waitForFinished() && gnu.exitCode() == 0);
        const QStringList pieces = filesIn(dir.filePath(QStringLiteral("gnu")));
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("\\.\\d+$"))), pieces);
        for (const QString &piece : pieces)
            QVERIFY2(readFile(dir.filePath(QStringLiteral("stream/") + piece))
                         == readFile(dir.filePath(QStringLiteral("gnu/") + piece)),
                     qPrintable(piece));

        // The list checks the pieces and, beside them, a file rebuilt under the name given.
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("backup.tar")), dir.filePath(QStringLiteral("stream/backup.tar"))));
        QProcess check;
        check.setWorkingDirectory(dir.filePath(QStringLiteral("stream")));
        check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("backup.sha256")});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }

    void wrongCommandLinesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("problem");
        const QString needsName = QStringLiteral("SOURCE が - (標準入力) のときは、分割ファイルの名前の元になるファイル名を");
        QTest::newRow("- without --name") << QStringList{"-", "out"} << needsName;
        QTest::newRow("--name without -") << QStringList{"--name", "a.tar", "a.tar", "out"}
                                          << "--name は SOURCE が - (標準入力) のときだけ指定できます。";
        QTest::newRow("--parts needs a length")
            << QStringList{"-n", "3", "--name", "a.tar", "-", "out"}
            << "SOURCE が - (標準入力) のときは --parts を指定できません";
        QTest::newRow("--name with a folder") << QStringList{"--name", "x/a.tar", "-", "out"}
                                              << "--name の値 'x/a.tar' はファイル名として使えません";
        QTest::newRow("--name empty") << QStringList{"--name=", "-", "out"} << "--name の値 '' はファイル名として使えません";
        QTest::newRow("--name ..") << QStringList{"--name", "..", "-", "out"} << "--name の値 '..' はファイル名として使えません";
        const QString noStdout = QStringLiteral("FOLDER と --batch に - (標準出力) は指定できません。");
        QTest::newRow("folder -") << QStringList{"--name", "a.tar", "-", "-"} << noStdout;
        QTest::newRow("batch file -") << QStringList{"-b", "-", "--name", "a.tar", "-", "out"} << noStdout;
    }
    void wrongCommandLinesAreUsageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const CliRun result = runWithInput(QStringList{QStringLiteral("split")} + args, dir.path(), "data");
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.startsWith(QStringLiteral("zorvik-cli: ") + problem), qPrintable(result.err));
        QCOMPARE(everythingIn(dir.filePath(QStringLiteral("out"))), QStringList());
    }

    // Refused with exit status 1 and nothing written: standard input that is empty (as an empty
    // file is), closed, a folder or a terminal; a name of its own next piece; a folder that holds
    // a piece of the name, which might be left to follow the new ones since nobody knows how many
    // there will be; an input longer than the pieces may hold leaves only whole pieces.
    void refusals_data()
    {
        QTest::addColumn<QString>("input"); // a shell redirection, "pty" or bytes to pipe in
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("before"); // in out/ before the split
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "< /dev/null" << "b.tar" << QStringList{}
                               << "ファイルサイズが0バイトなので分割することができません。: -";
        QTest::newRow("closed") << "<&-" << "b.tar" << QStringList{}
                                << "標準入力が閉じられているため、分割するデータを読み込めません。";
        QTest::newRow("a folder") << "< ." << "b.tar" << QStringList{}
                                  << "分割するファイルを読み込めませんでした。: -: Is a directory";
        QTest::newRow("a terminal") << "pty" << "b.tar" << QStringList{} << "標準入力が端末です。";
        QTest::newRow("named like its own piece") << "data" << "b.003" << QStringList{}
                                                  << "分割ファイルと同じ形の名前のファイルは分割できません。: b.003";
        QTest::newRow("a piece of the name in the folder")
            << "data" << "b.tar" << QStringList{"b.007"} << "以前の分割で残った分割ファイルがあります。: out/b.007";
    }
    void refusals()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QFETCH(QStringList, before);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        for (const QString &file : std::as_const(before))
            QVERIFY(writeFile(dir.filePath(QStringLiteral("out/") + file), "old"));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        const QStringList split = {QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("2"),
                                   QStringLiteral("--name"), name, QStringLiteral("-"), QStringLiteral("out")};
        int terminal = -1;
        const auto closeTerminal = qScopeGuard([&terminal] {
            if (terminal >= 0)
                ::close(terminal);
        });
        if (input.startsWith(QLatin1Char('<'))) {
            process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" ") + input,
                                                                 QStringLiteral(ZORVIK_CLI_PATH)} + split);
        } else if (input == QLatin1String("pty")) {
            terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(terminal >= 0 && ::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
            process.setStandardInputFile(QString::fromLocal8Bit(::ptsname(terminal)));
            process.start(QStringLiteral(ZORVIK_CLI_PATH), split);
        } else {
            process.start(QStringLiteral(ZORVIK_CLI_PATH), split);
            process.write(input.toLatin1());
            process.closeWriteChannel();
        }
        QVERIFY(process.waitForFinished());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.startsWith(QStringLiteral("zorvik-cli: ") + message), qPrintable(err));
        QCOMPARE(everythingIn(dir.filePath(QStringLiteral("out"))), before);
    }

    // More than 32767 pieces' worth: the 32767 stay, whole, and the error says why the rest
    // was not split; no list claims the split complete.
    void pieceLimitStopsWithWholePieces()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const QByteArray content = randomBytes(2 * 32767 + 1, 7);
        const CliRun result =
            runWithInput({QStringLiteral("split"), QStringLiteral("-c"), QStringLiteral("-s"), QStringLiteral("2"),
                          QStringLiteral("--name"), QStringLiteral("b.tar"), QStringLiteral("-"), QStringLiteral("out")},
                         dir.path(), content);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("zorvik-cli: 32768以上には分割できません。\n")), qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral("完全な分割ファイル 32767 個 (b.000 から b.32766 まで)")),
                 qPrintable(result.err));
        const QStringList left = everythingIn(dir.filePath(QStringLiteral("out")));
        QCOMPARE(left.size(), 32767);
        for (const int index : {0, 999, 1000, 32766}) {
            const QString piece = QStringLiteral("out/b.%1").arg(index, 3, 10, QLatin1Char('0'));
            QCOMPARE(readFile(dir.filePath(piece)), content.mid(2 * index, 2));
        }
    }

    // A writer that has gone quiet in the middle of a piece: SIGKILL leaves the whole pieces and
    // nothing of the one being written, under any name; SIGTERM ends the wait, says how far the
    // split got and dies by the signal.
    void stopInTheMiddleOfAPieceLeavesWholePieces_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void stopInTheMiddleOfAPieceLeavesWholePieces()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const QString out = dir.filePath(QStringLiteral("out"));
        // Pieces larger than what is read ahead, so that the third is being written.
        const int pieceSize = 3 << 20;
        const QByteArray content = randomBytes(2 * pieceSize + (5 << 19), 3);
        QProcess process;
        process.start(QStringLiteral(ZORVIK_CLI_PATH),
                      {QStringLiteral("split"), QStringLiteral("-s"), QString::number(pieceSize),
                       QStringLiteral("--name"), QStringLiteral("b.tar"), QStringLiteral("-"), out});
        QVERIFY(process.waitForStarted());
        process.write(content);
        // Two pieces named and the third open, all the input in: the split waits for more.
        QElapsedTimer timer;
        timer.start();
        while (!(process.bytesToWrite() == 0 && filesIn(out).size() == 2 && hasFileOpenIn(process.processId(), out))
               && timer.elapsed() < 60000 && process.state() == QProcess::Running)
            process.waitForBytesWritten(50);
        QVERIFY2(process.bytesToWrite() == 0 && hasFileOpenIn(process.processId(), out),
                 "the split did not come to wait in its third piece");
        ::kill(pid_t(process.processId()), signalNumber);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(everythingIn(out), (QStringList{QStringLiteral("b.000"), QStringLiteral("b.001")}));
        for (int i = 0; i < 2; ++i)
            QVERIFY(readFile(out + QStringLiteral("/b.00%1").arg(i)) == content.mid(i * pieceSize, pieceSize));
        if (signalNumber == SIGTERM) {
            const QString err = QString::fromUtf8(process.readAllStandardError());
            QVERIFY2(err.startsWith(QStringLiteral("zorvik-cli: ファイルの分割を中止しました。完全な分割ファイル 2 個")),
                     qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSplitStream)
#include "test_CliSplitStream.moc"
