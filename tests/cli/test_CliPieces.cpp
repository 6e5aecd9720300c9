#include "Cli.h"
#include "Progress.h"
#include "TestFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// How zorvik-cli keeps pieces whole across a split and a join: the piece limit, equal parts,
// the true order of the pieces, checksums, and the terminal conventions around them.

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 257) & 0xff);
    return bytes;
}

CliRun run(const QStringList &args, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMP"), folder);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return runCli(args, folder, env);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestCliPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QString>("values"); // name=value;... of the options with a value
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("short with a separate value")
            << QStringList{"-s", "4K", "a", "b"} << true << QStringList{"a", "b"} << "--size=4K" << QStringList{};
        QTest::newRow("short with an attached value")
            << QStringList{"a", "-s4K", "b"} << true << QStringList{"a", "b"} << "--size=4K" << QStringList{};
        QTest::newRow("grouped flags then a value") << QStringList{"-yqb", "x.bat", "a"} << true << QStringList{"a"}
                                                    << "--batch=x.bat" << QStringList{"--quiet", "--yes"};
        QTest::newRow("long with =") << QStringList{"--size=1M", "a"} << true << QStringList{"a"} << "--size=1M"
                                     << QStringList{};
        QTest::newRow("after -- all is positional")
            << QStringList{"--", "-y", "-"} << true << QStringList{"-y", "-"} << "" << QStringList{};
        QTest::newRow("unknown short") << QStringList{"-z"} << false << QStringList{} << "" << QStringList{};
        QTest::newRow("short without its value")
            << QStringList{"a", "-s"} << false << QStringList{} << "" << QStringList{};
        QTest::newRow("flag given a value") << QStringList{"--yes=1"} << false << QStringList{} << "" << QStringList{};
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QStringList, positional);
        QFETCH(QString, values);
        QFETCH(QStringList, flags);
        const QList<cli::OptionSpec> specs = {{QStringLiteral("--size"), QLatin1Char('s'), true},
                                              {QStringLiteral("--batch"), QLatin1Char('b'), true},
                                              {QStringLiteral("--yes"), QLatin1Char('y'), false},
                                              {QStringLiteral("--quiet"), QLatin1Char('q'), false}};
        cli::Options options;
        QString error;
        QCOMPARE(cli::parseOptions(args, specs, &options, &error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(options.positional, positional);
        QStringList gotValues;
        for (auto it = options.values.cbegin(); it != options.values.cend(); ++it)
            gotValues << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(gotValues.join(QLatin1Char(';')), values);
        QStringList gotFlags = options.flags.values();
        gotFlags.sort();
        QCOMPARE(gotFlags, flags);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("answer");
        QTest::newRow("y") << "y" << 1;
        QTest::newRow("Yes") << "Yes" << 1;
        QTest::newRow("Japanese yes") << "はい" << 1;
        QTest::newRow("full-width y") << "ｙ" << 1;
        QTest::newRow("n") << "n" << 0;
        QTest::newRow("Japanese no") << "いいえ" << 0;
        QTest::newRow("a for all") << "a" << 2;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("anything else") << "maybe" << -1;
    }
    void answers()
    {
        QFETCH(QString, line);
        QFETCH(int, answer);
        QCOMPARE(cli::readAnswer(line), answer);
    }

    void progressLine_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "分割 1/3  0 B / 25.0 MiB";
        QTest::newRow("inside the second piece")
            << 15 * mib << qint64(1000) << "分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s  残り 0:01";
        QTest::newRow("a piece just finished")
            << 10 * mib << qint64(2000) << "分割 2/3  10.0 MiB / 25.0 MiB  5.0 MiB/s  残り 0:03";
        QTest::newRow("all done") << 25 * mib << qint64(5000) << "分割 3/3  25.0 MiB / 25.0 MiB  5.0 MiB/s  残り 0:00";
    }
    void progressLine()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, line);
        const qint64 mib = 1024 * 1024;
        QCOMPARE(cli::Progress::lineFor(QStringLiteral("分割"), {10 * mib, 10 * mib, 5 * mib}, done, elapsedMs), line);
    }

    // --parts N: pieces of equal size, the last one shorter, never more than N.
    void equalParts_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QList<int>>("pieceSizes");
        QTest::newRow("even") << 9 << "3" << QList<int>{3, 3, 3};
        QTest::newRow("last one shorter") << 10 << "3" << QList<int>{4, 4, 2};
        QTest::newRow("one part") << 10 << "1" << QList<int>{10};
        QTest::newRow("as many parts as bytes") << 5 << "5" << QList<int>{1, 1, 1, 1, 1};
    }
    void equalParts()
    {
        QFETCH(int, size);
        QFETCH(QString, parts);
        QFETCH(QList<int>, pieceSizes);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), pattern(size)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const CliRun result =
            run({QStringLiteral("split"), QStringLiteral("-n"), parts, QStringLiteral("s.bin"), QStringLiteral("out")},
                dir.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        const QStringList pieces = filesIn(dir.filePath(QStringLiteral("out")));
        QCOMPARE(pieces.size(), pieceSizes.size());
        QByteArray joined;
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray piece = readFile(dir.filePath(QStringLiteral("out/") + pieces.at(i)));
            QCOMPARE(int(piece.size()), pieceSizes.at(i));
            joined += piece;
        }
        QVERIFY(joined == pattern(size));
    }

    // Refusals before anything is written: the window's limit, and parts that cannot be had.
    void refusedBeforeAnyPiece_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("32768 one-byte pieces")
            << 32768 << QStringList{"--size", "1"} << 1 << "zorvik-cli: 32768以上には分割できません。";
        QTest::newRow("more parts than bytes")
            << 3 << QStringList{"-n", "4"} << 2 << "zorvik-cli: 3 バイトのファイルは 4 個に分割できません。";
        QTest::newRow("parts past the limit")
            << 100000 << QStringList{"--parts", "32768"} << 2 << "zorvik-cli: --parts の値 '32768' が正しくありません";
        QTest::newRow("size and parts together")
            << 10 << QStringList{"-s", "1", "-n", "2"} << 2 << "zorvik-cli: --size と --parts は同時に指定できません。";
    }
    void refusedBeforeAnyPiece()
    {
        QFETCH(int, size);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), pattern(size)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const CliRun result = run(QStringList{QStringLiteral("split")} + options
                                      + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))), QStringList());
    }

    // A glob after .999 puts .1000 before .101: refused, unless the order is meant.
    void joinKeepsPiecesInOrder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("glob order refused")
            << QStringList{"T", "p.100", "p.1000", "p.101"} << 2
            << "zorvik-cli: 分割ファイルの順序が番号順ではありません: p.1000 の後に p.101 があります。";
        QTest::newRow("as given on purpose")
            << QStringList{"--as-given", "T", "p.100", "p.1000", "p.101"} << 0 << "ファイルの結合か完了しました。";
        QTest::newRow("first piece finds the rest")
            << QStringList{"T", "p.000"} << 0 << "分割ファイルを 1002 個見つけました (p.000 から p.1001 まで)。";
    }
    void joinKeepsPiecesInOrder()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QByteArray whole;
        for (int i = 0; i < 1002; ++i) {
            const QByteArray bytes = QByteArray::number(i) + ' ';
            QVERIFY(writeFile(dir.filePath(QString::asprintf("p.%.3d", i)), bytes));
            whole += bytes;
        }
        const CliRun result = run(QStringList{QStringLiteral("join")} + args, dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        if (args.contains(QStringLiteral("p.000")))
            QVERIFY(readFile(dir.filePath(QStringLiteral("T"))) == whole);
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("T"))), exitCode == 0);
    }

    // --checksum writes NAME.sha256; join checks the pieces against it before the target is
    // replaced, and names the piece that does not match.
    void checksumsCatchABadPiece_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("joinArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("all pieces good") << "" << QStringList{"T", "out/data.000"} << 0
                                         << "5 個のファイルをチェックサムで確認しました。";
        QTest::newRow("a byte changed in the middle piece")
            << "out/data.002" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: チェックサムが一致しません。: out/data.002 (out/data.sha256)";
        QTest::newRow("the last piece changed, given one by one")
            << "out/data.004"
            << QStringList{"T", "out/data.000", "out/data.001", "out/data.002", "out/data.003", "out/data.004"} << 1
            << "zorvik-cli: チェックサムが一致しません。: out/data.004 (out/data.sha256)";
        QTest::newRow("checksum file named, one piece damaged")
            << "elsewhere/data.001" << QStringList{"--verify", "out/data.sha256", "T", "elsewhere/data.001"} << 1
            << "zorvik-cli: チェックサムが一致しません。: elsewhere/data.001 (out/data.sha256)";
        QTest::newRow("checksum file lists none of them")
            << "" << QStringList{"--verify", "out/data.sha256", "T", "other"} << 1
            << "zorvik-cli: チェックサムファイルに、結合するファイルが 1 つも載っていません。";
    }
    void checksumsCatchABadPiece()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, joinArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QByteArray content = pattern(4500);
        QVERIFY(writeFile(d.filePath(QStringLiteral("data.bin")), content));
        QVERIFY(d.mkdir(QStringLiteral("out")) && d.mkdir(QStringLiteral("elsewhere")));
        const CliRun split = run({QStringLiteral("split"), QStringLiteral("--checksum"), QStringLiteral("-s"),
                                  QStringLiteral("1000"), QStringLiteral("data.bin"), QStringLiteral("out")},
                                 dir.path());
        QVERIFY2(split.exitCode == 0, qPrintable(split.err));
        // sha256sum -c reads it: the pieces, then the source under its own name.
        const QList<QByteArray> lines = readFile(d.filePath(QStringLiteral("out/data.sha256"))).split('\n');
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.at(0).endsWith("  data.000") && lines.at(5).endsWith("  data.bin"));
        QVERIFY(
            QFile::copy(d.filePath(QStringLiteral("out/data.001")), d.filePath(QStringLiteral("elsewhere/data.001"))));

        QVERIFY(writeFile(d.filePath(QStringLiteral("T")), "old target"));
        QVERIFY(writeFile(d.filePath(QStringLiteral("other")), "not a piece"));
        if (!damage.isEmpty()) {
            QByteArray piece = readFile(d.filePath(damage));
            piece[100] = char(piece.at(100) ^ 1);
            QVERIFY(writeFile(d.filePath(damage), piece));
        }
        const CliRun join = run(QStringList{QStringLiteral("join"), QStringLiteral("-y")} + joinArgs, dir.path());
        QCOMPARE(join.exitCode, exitCode);
        QVERIFY2(join.err.contains(message), qPrintable(join.err));
        QVERIFY(readFile(d.filePath(QStringLiteral("T"))) == (exitCode == 0 ? content : QByteArray("old target")));
    }

    // --quiet leaves only errors; --progress draws the line even without a terminal, and
    // without it a pipe gets no progress text at all.
    void outputLevels_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("completion");
        QTest::newRow("default on a pipe") << QStringList{} << false << true;
        QTest::newRow("--progress") << QStringList{"--progress"} << true << true;
        QTest::newRow("--quiet") << QStringList{"-q"} << false << false;
        QTest::newRow("--quiet wins over --progress") << QStringList{"-q", "--progress"} << false << false;
    }
    void outputLevels()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, progress);
        QFETCH(bool, completion);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), QByteArray(3 * 1024 * 1024, 'x')));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const CliRun result = run(QStringList{QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("1M")}
                                      + options + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err.contains(QStringLiteral("\r分割 ")), progress);
        QCOMPARE(result.err.contains(QStringLiteral("ファイルの分割か完了しました。")), completion);
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))).size(), 3);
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

    void version_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("-V") << QStringList{"-V"};
        QTest::newRow("--version") << QStringList{"--version"};
        QTest::newRow("after a command") << QStringList{"split", "-V"};
    }
    void version()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const CliRun result = run(args, dir.path());
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(QRegularExpression(QStringLiteral("^zorvik-cli [0-9]+\\.[0-9]+")).match(result.out).hasMatch(),
                 qPrintable(result.out));
    }
};

QTEST_GUILESS_MAIN(TestCliPieces)
#include "test_CliPieces.moc"
