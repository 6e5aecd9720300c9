/*
 * Checks the command line from two sides: option parsing, answers and progress text are called
 * directly in cli, while split, join and version run the real program and are judged by exit code,
 * output and the files left behind. Those tests prepare a folder, start the program there through
 * run(), and compare the result with bytes known beforehand; only the terminal test starts its own
 * process. pattern() supplies content that can be built again for the comparison. Each of these
 * runs has its own QTemporaryDir, so no row sees the files of another.
 */
#include "Cli.h"
#include "Progress.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// How zorvik-cli keeps pieces whole across a split and a join: the piece limit, equal parts,
// the true order of the pieces, checksums, and the terminal conventions around them.

Q_DECLARE_METATYPE(std::optional<cli::Answer>)

namespace {

// The same index gives the same byte whatever the size, so a shorter pattern is a prefix of a
// longer one and pattern(5000).mid(4000) is what the fifth 1000-byte piece must hold.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // i * 31 alone would repeat every 256 bytes; adding i / 257 shifts the sequence as it goes.
    // Pieces cut at round sizes then differ: byte 0 is 0, byte 1000 is (31000 + 3) & 0xff = 27, so
    // swapped pieces show up in a comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 257) & 0xff);
    return bytes;
}

// The program works inside the folder, so the tests pass relative names such as out/s.002 and
// expect the same names back in its messages.
CliRun run(const QStringList &args, const QString &folder)
{
    // Starts from the caller's environment and replaces two entries: temporary files go into the
    // test's own folder, and the locale is fixed to UTF-8 so that the Japanese messages do not
    // depend on the machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMP"), folder);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return runCli(args, folder, env);
}

// Sorted by name, which for three-digit numbers is also the order of the pieces. Subfolders and
// hidden files are not listed, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// A slot ending in _data only fills the table for the slot of the same name. A value must have
// exactly the type of its column, which is why the rows write qint64(0) and not a plain 0; string
// literals are turned into QString from UTF-8.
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
        // y and q are plain flags, b wants a value and ends the group, so x.bat is taken for it
        // and "a" remains. The flags are listed alphabetically because options() sorts what it
        // gets.
        QTest::newRow("grouped flags then a value") << QStringList{"-yqb", "x.bat", "a"} << true << QStringList{"a"}
                                                    << "--batch=x.bat" << QStringList{"--quiet", "--yes"};
        QTest::newRow("long with =") << QStringList{"--size=1M", "a"} << true << QStringList{"a"} << "--size=1M"
                                     << QStringList{};
        QTest::newRow("after -- all is positional")
            << QStringList{"--", "-y", "-"} << true << QStringList{"-y", "-"} << "" << QStringList{};
        // In the refused rows the columns after the false are only fillers; options() returns
        // before it looks at them.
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
        // After a refusal only the presence of a message is checked, and the contents of options
        // are not looked at.
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(options.positional, positional);
        // Rebuilt as name=value text so that one string column can hold the expectation. No row
        // sets more than one option with a value, so the order of the entries never matters.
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
        using cli::Answer;
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<Answer>>("answer");
        QTest::newRow("y") << "y" << std::optional(Answer::Yes);
        QTest::newRow("Yes") << "Yes" << std::optional(Answer::Yes);
        QTest::newRow("Japanese yes") << "はい" << std::optional(Answer::Yes);
        // The full-width letter is what a Japanese input method may produce for the y key; it has
        // to count as the plain one.
        QTest::newRow("full-width y") << "ｙ" << std::optional(Answer::Yes);
        QTest::newRow("n") << "n" << std::optional(Answer::No);
        QTest::newRow("Japanese no") << "いいえ" << std::optional(Answer::No);
        QTest::newRow("a for all") << "a" << std::optional(Answer::All);
        // An empty optional means "not understood", which is different from No: an empty line must
        // neither agree nor refuse.
        QTest::newRow("empty") << "" << std::optional<Answer>();
        QTest::newRow("anything else") << "maybe" << std::optional<Answer>();
    }
    void answers()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<cli::Answer>, answer);
        QVERIFY(cli::readAnswer(line) == answer);
    }

    void progressLine_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        const qint64 mib = 1024 * 1024;
        // With no time elapsed there is no rate to divide by, so both the rate and the time left
        // are missing from the line.
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "分割 1/3  0 B / 25.0 MiB";
        // 15 MiB is past the first 10 MiB piece, hence 2/3. 15 MiB in one second leaves 10 MiB at
        // 15 MiB/s, about 0.67 s, shown as 0:01.
        QTest::newRow("inside the second piece")
            << 15 * mib << qint64(1000) << "分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s  残り 0:01";
        // Exactly on a boundary the next piece counts as current: 10 MiB done is 2/3 and not 1/3.
        // 10 MiB in 2 s is 5 MiB/s, and the other 15 MiB need 3 s.
        QTest::newRow("a piece just finished")
            << 10 * mib << qint64(2000) << "分割 2/3  10.0 MiB / 25.0 MiB  5.0 MiB/s  残り 0:03";
        // At the very end there is no next piece, so the number must stop at 3/3.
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

    // On a narrow terminal the line loses its last parts whole, and never takes the last column
    // (some terminals wrap there, and a wrapped line is redrawn on a new line each time).
    void progressLineFitsTheTerminal_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("line");
        // This text is 52 columns wide, as each Japanese character takes two. The limits in the
        // rows are worked out from that width, so changing the text means changing them too.
        const QString all = QStringLiteral("分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s  残り 0:01");
        QTest::newRow("no limit") << 0 << all;
        QTest::newRow("wide") << 200 << all;
        // 52 columns of text and the free last column make 53; with one column less the time left
        // has to go.
        QTest::newRow("just wide enough") << 53 << all;
        QTest::newRow("one column short: no time left") << 52 << "分割 2/3  15.0 MiB / 25.0 MiB  15.0 MiB/s";
        // Only 39 columns may be used. The line up to the rate needs 41, so the rate is dropped as
        // well and 29 columns remain.
        QTest::newRow("40 columns: bytes only") << 40 << "分割 2/3  15.0 MiB / 25.0 MiB";
        QTest::newRow("20 columns: the piece only") << 20 << "分割 2/3";
        // Even "分割 2/3" needs 8 columns where 4 may be used, so here the text itself is cut,
        // between whole characters.
        QTest::newRow("5 columns: cut") << 5 << "分割";
    }
    void progressLineFitsTheTerminal()
    {
        QFETCH(int, columns);
        QFETCH(QString, line);
        const qint64 mib = 1024 * 1024;
        const QString shown =
            cli::Progress::lineFor(QStringLiteral("分割"), {10 * mib, 10 * mib, 5 * mib}, 15 * mib, 1000, columns);
        QCOMPARE(shown, line);
        // Zero columns means no limit, so there is no width to check.
        if (columns > 0)
            QVERIFY(cli::Progress::columnsOf(shown) <= columns - 1);
    }

    // The rate counts the time spent copying, not the time the user took to answer.
    void rateLeavesOutQuestionTime()
    {
        cli::Progress progress(QStringLiteral("分割"), {1000});
        QElapsedTimer clock;
        // Started before the progress, so its time covers everything that activeMs() could count.
        clock.start();
        progress.start();
        // The call is not given the Progress object, so the running one has to learn of the wait
        // through state inside cli. Each true needs its false, or the time would stay stopped.
        cli::waitForAnswer(true);
        QTest::qSleep(300);
        cli::waitForAnswer(false);
        const qint64 active = progress.activeMs();
        progress.stop();
        QVERIFY2(clock.elapsed() >= 300, "the wait did not happen");
        // The 300 ms of waiting must be missing from the active time; 250 is asked for to leave
        // some slack. If the wait were counted, active would be about equal to the clock and the
        // check would fail.
        QVERIFY2(active < clock.elapsed() - 250, qPrintable(QString::number(active)));
    }

    // --parts N: pieces of equal size, the last one shorter, never more than N.
    void equalParts_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QList<int>>("pieceSizes");
        QTest::newRow("even") << 9 << "3" << QList<int>{3, 3, 3};
        // 10 bytes in 3 parts: the size is rounded up to 4, which gives 4, 4 and the remaining 2.
        // Rounding down to 3 would need a fourth piece.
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
        // The sizes are checked in name order and the bytes are put together in the same order, so
        // a wrong cut and a wrong number both show.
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
        QTest::addColumn<QStringList>("left"); // in out/ before the split, and after it
        // 32768 bytes at one byte each make 32768 pieces, the first count that is refused; 32767
        // is the most a split may make.
        QTest::newRow("32768 one-byte pieces")
            << 32768 << QStringList{"--size", "1"} << 1 << "zorvik-cli: 32768以上には分割できません。" << QStringList{};
        QTest::newRow("more parts than bytes")
            << 3 << QStringList{"-n", "4"} << 2 << "zorvik-cli: 3 バイトのファイルは 4 個に分割できません。"
            << QStringList{};
        // The source has more than 32768 bytes, so it is the limit on the number that refuses here
        // and not a lack of bytes.
        QTest::newRow("parts past the limit") << 100000 << QStringList{"--parts", "32768"} << 2
                                              << "zorvik-cli: --parts の値 '32768' が正しくありません" << QStringList{};
        QTest::newRow("size and parts together")
            << 10 << QStringList{"-s", "1", "-n", "2"} << 2 << "zorvik-cli: --size と --parts は同時に指定できません。"
            << QStringList{};
        // Joined from s.000 they would follow this split's two pieces.
        QTest::newRow("pieces of an earlier, larger split")
            << 10 << QStringList{"-s", "5"} << 1 << "zorvik-cli: 以前の分割で残った分割ファイルがあります。: out/s.002"
            << QStringList{"s.000", "s.002", "s.003"};
        // With -c the list for s.bin is out/s.sha256. A batch file under the same name would leave
        // only one of the two, so the pair is refused before either is written.
        QTest::newRow("the batch file named as the checksum file")
            << 10 << QStringList{"-c", "-s", "5", "-b", "out/s.sha256"} << 2
            << "zorvik-cli: チェックサムファイルと同じ名前のファイルは作成できません。: out/s.sha256" << QStringList{};
    }
    void refusedBeforeAnyPiece()
    {
        QFETCH(int, size);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("s.bin")), pattern(size)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        for (const QString &name : std::as_const(left))
            QVERIFY(writeFile(dir.filePath(QStringLiteral("out/") + name), "old"));
        // The options go between the command and the file names, so each row can add its own
        // without repeating the rest.
        const CliRun result = run(QStringList{QStringLiteral("split")} + options
                                      + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, exitCode);
        // Only the start is compared, as some rows give just the beginning of a longer message.
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        // The same names as before means that no piece, list or batch file was made; the loop
        // below then makes sure that the old files kept their content, even s.000, which the split
        // would have replaced.
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))), left);
        for (const QString &name : std::as_const(left))
            QCOMPARE(readFile(dir.filePath(QStringLiteral("out/") + name)), QByteArray("old"));
    }

    // A glob after .999 puts .1000 before .101: refused, unless the order is meant.
    void joinKeepsPiecesInOrder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // By name p.1000 sorts before p.101, since "0" comes before "1" at the third digit. The
        // message names the pair where the numbers first go down.
        QTest::newRow("glob order refused")
            << QStringList{"T", "p.100", "p.1000", "p.101"} << 2
            << "zorvik-cli: 分割ファイルの順序が番号順ではありません: p.1000 の後に p.101 があります。";
        // The same list as above is accepted once --as-given says that the order is meant.
        QTest::newRow("as given on purpose")
            << QStringList{"--as-given", "T", "p.100", "p.1000", "p.101"} << 0 << "ファイルの結合か完了しました。";
        // Given only p.000, the join has to go on past p.999 to the four-digit names, up to
        // p.1001.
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
            // %.3d pads to at least three digits, so 7 becomes p.007 while 1000 becomes p.1000.
            // Each piece holds its own number and a space, so any change of order changes the
            // joined bytes.
            QVERIFY(writeFile(dir.filePath(QString::asprintf("p.%.3d", i)), bytes));
            whole += bytes;
        }
        const CliRun result = run(QStringList{QStringLiteral("join")} + args, dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        // Only the row that starts from p.000 joins all pieces; the others give three of them, so
        // the whole is not expected there.
        if (args.contains(QStringLiteral("p.000")))
            QVERIFY(readFile(dir.filePath(QStringLiteral("T"))) == whole);
        // A refused join must not leave even an empty target behind.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("T"))), exitCode == 0);
    }

    // --checksum writes NAME.sha256; a join with it in use takes exactly the files it lists, in
    // its order, checks each and the whole source before the target is replaced, and names the
    // first file that breaks the rule. Without it, a lone first piece stops only at a true end.
    void checksumsHoldTheJoin_data()
    {
        QTest::addColumn<QStringList>("prepare"); // rm:, mk:, fifo:, tag: on files under the folder
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("joinArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList all{"out/data.000", "out/data.001", "out/data.002", "out/data.003", "out/data.004"};
        const QString mismatch = QStringLiteral("zorvik-cli: チェックサムが一致しません。: ");
        QTest::newRow("all pieces good") << QStringList{} << "" << QStringList{"T", "out/data.000"} << 0
                                         << "5 個のファイルをチェックサムで確認しました。";
        QTest::newRow("a byte changed in the middle piece")
            << QStringList{} << "out/data.002" << QStringList{"T", "out/data.000"} << 1
            << mismatch + "out/data.002: チェックサムファイル out/data.sha256 の 3 行目";
        QTest::newRow("the last piece changed, given one by one")
            << QStringList{} << "out/data.004" << QStringList{"T"} + all << 1
            << mismatch + "out/data.004: チェックサムファイル out/data.sha256 の 5 行目";
        QTest::newRow("a piece of the same name from another folder")
            << QStringList{} << "" << QStringList{"--verify", "out/data.sha256", "T", "elsewhere/data.001"} << 1
            << "zorvik-cli: チェックサムファイルに載っている順序と違うファイルは結合できません。: elsewhere/data.001: "
               "チェックサムファイル out/data.sha256 の 1 行目は out/data.000 です。";
        // No --verify is given: the list beside the pieces is used by itself. The batch file comes
        // first among the extra arguments, so it is the one named.
        QTest::newRow("a glob with the batch file and the list")
            << QStringList{"mk:out/data.bat"} << ""
            << QStringList{"T"} + all + QStringList{"out/data.bat", "out/data.sha256"} << 1
            << "zorvik-cli: チェックサムファイルに載っていないファイルは結合できません。: out/data.bat";
        QTest::newRow("the last piece left out")
            << QStringList{} << "" << QStringList{"T"} + all.mid(0, 4) << 1
            << "zorvik-cli: チェックサムファイルに載っているファイルを結合しないことはできません。: out/data.004";
        // Without a list the join could not know that a fifth piece ever existed; the list is what
        // makes the missing end visible.
        QTest::newRow("the last piece gone, from the first piece")
            << QStringList{"rm:out/data.004"} << "" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: 結合しようとしているファイルで、存在しないファイルがあります。: out/data.004";
        // --as-given lifts the rule about rising numbers, but not the order of the list.
        QTest::newRow("reordered, as given")
            << QStringList{} << ""
            << QStringList{"--as-given",   "T",           "out/data.000", "out/data.002", "out/data.001",
                           "out/data.003", "out/data.004"}
            << 1 << "zorvik-cli: チェックサムファイルに載っている順序と違うファイルは結合できません。: out/data.002";
        // data.005 follows on by number, yet the list ends at data.004, so five pieces are joined
        // and the target still equals the source.
        QTest::newRow("leftovers of an earlier split beside the pieces")
            << QStringList{"mk:out/data.005"} << "" << QStringList{"T", "out/data.000"} << 0
            << "分割ファイルを 5 個見つけました";
        QTest::newRow("tag form, a bit flipped")
            << QStringList{"tag:out/tag.sha256"} << "out/data.003"
            << QStringList{"--verify", "out/tag.sha256", "T", "out/data.000"} << 1
            << mismatch + "out/data.003: チェックサムファイル out/tag.sha256 の 4 行目";
        QTest::newRow("tag form, good") << QStringList{"tag:out/tag.sha256"} << ""
                                        << QStringList{"--verify", "out/tag.sha256", "T", "out/data.000"} << 0
                                        << "5 個のファイルをチェックサムで確認しました。";
        QTest::newRow("a list of junk") << QStringList{"junk:out/data.sha256"} << "" << QStringList{"T", "out/data.000"}
                                        << 1
                                        << "zorvik-cli: チェックサムファイルの形式が正しくありません。: "
                                           "out/data.sha256: 1 行目が SHA-256 の行";
        // Opening a FIFO for reading waits until somebody writes to it, and nobody does here. It
        // has to be refused as not a regular file, or the join would hang.
        QTest::newRow("--verify a FIFO")
            << QStringList{"fifo:out/f.sha256"} << "" << QStringList{"--verify", "out/f.sha256", "T", "out/data.000"}
            << 1
            << "zorvik-cli: チェックサムファイルを読み込めませんでした。: out/f.sha256: 通常のファイルではありません。";
        // An empty name is a mistake in the command line, with exit code 2; it must not count as
        // if --verify had been left out.
        QTest::newRow("--verify nothing")
            << QStringList{} << "" << QStringList{"--verify", "", "T", "out/data.000"} << 2
            << "zorvik-cli: --verify にはチェックサムファイルの名前を指定してください。";
        // With no list the pieces are found by number. data.003 behind the hole shows that
        // data.002 is missing and not simply the end.
        QTest::newRow("no list, a gap with pieces behind it")
            << QStringList{"rm:out/data.sha256", "rm:out/data.002"} << "" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: 分割ファイルが欠けています。: out/data.002: この後に out/data.003 があるので";
    }
    void checksumsHoldTheJoin()
    {
        QFETCH(QStringList, prepare);
        QFETCH(QString, damage);
        QFETCH(QStringList, joinArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QDir d(dir.path());
        // At 1000 bytes each this gives four full pieces and a last one of 500.
        const QByteArray content = pattern(4500);
        QVERIFY(writeFile(d.filePath(QStringLiteral("data.bin")), content));
        QVERIFY(d.mkdir(QStringLiteral("out")) && d.mkdir(QStringLiteral("elsewhere")));
        const CliRun split = run({QStringLiteral("split"), QStringLiteral("--checksum"), QStringLiteral("-s"),
                                  QStringLiteral("1000"), QStringLiteral("data.bin"), QStringLiteral("out")},
                                 dir.path());
        QVERIFY2(split.exitCode == 0, qPrintable(split.err));
        // sha256sum -c reads it: the pieces, then the source under its own name.
        const QByteArray list = readFile(d.filePath(QStringLiteral("out/data.sha256")));
        // Five pieces and the source make six lines; the newline at the end adds an empty seventh
        // entry, which the tag step below must skip.
        const QList<QByteArray> lines = list.split('\n');
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.at(0).endsWith("  data.000") && lines.at(5).endsWith("  data.bin"));
        QVERIFY(
            QFile::copy(d.filePath(QStringLiteral("out/data.001")), d.filePath(QStringLiteral("elsewhere/data.001"))));
        // Only the first colon separates, so the rest of the step is the path. A word that matches
        // no branch is passed over, so a new kind of step needs a branch of its own.
        for (const QString &step : std::as_const(prepare)) {
            const QString how = step.section(QLatin1Char(':'), 0, 0);
            const QString path = d.filePath(step.section(QLatin1Char(':'), 1));
            if (how == QLatin1String("rm")) {
                QVERIFY(QFile::remove(path));
            } else if (how == QLatin1String("mk")) {
                QVERIFY(writeFile(path, "left over"));
            } else if (how == QLatin1String("junk")) {
                // The length is given because the bytes include zeros, at which a plain C string
                // would end. The literal is broken after \x7f because the E that follows would be
                // read as another hex digit.
                QVERIFY(writeFile(path,
                                  QByteArray("\x7f"
                                             "ELF\x02\x01\x01\0\0\0\0junk\n",
                                             16)));
            } else if (how == QLatin1String("fifo")) {
                QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            } else if (how == QLatin1String("tag")) {
                QByteArray tagged;
                // A list line is 64 hex digits, two spaces and the name, so the name starts at 66.
                // The sums are taken over from the list, not worked out again.
                for (const QByteArray &line : lines)
                    if (!line.isEmpty())
                        tagged += "SHA256 (" + line.mid(66) + ") = " + line.left(64) + '\n';
                QVERIFY(writeFile(path, tagged));
            }
        }

        // An old target shows whether a failed join left it alone; -y lets a good join replace it
        // without a question.
        QVERIFY(writeFile(d.filePath(QStringLiteral("T")), "old target"));
        if (!damage.isEmpty()) {
            QByteArray piece = readFile(d.filePath(damage));
            // Flipping one bit keeps the size, so only the checksum can tell. Byte 100 exists in
            // every piece, the shortest having 500. This comes after the steps above, so a tag
            // list still holds the sums of the undamaged pieces.
            piece[100] = char(piece.at(100) ^ 1);
            QVERIFY(writeFile(d.filePath(damage), piece));
        }
        const CliRun join = run(QStringList{QStringLiteral("join"), QStringLiteral("-y")} + joinArgs, dir.path());
        QCOMPARE(join.exitCode, exitCode);
        // Searched for anywhere in the output, since a successful join may print other lines
        // before this one.
        QVERIFY2(join.err.contains(message), qPrintable(join.err));
        QVERIFY(readFile(d.filePath(QStringLiteral("T"))) == (exitCode == 0 ? content : QByteArray("old target")));
    }

    // --quiet leaves only errors; --progress shows progress even without a terminal, as plain
    // lines a log can hold (no carriage return, no escape sequence), and without it a pipe gets
    // no progress text at all.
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
        // 3 MiB at 1 MiB a piece gives three pieces, which is where the 3/3 below comes from.
        const CliRun result = run(QStringList{QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("1M")}
                                      + options + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err.contains(QStringLiteral("分割 3/3  3.0 MiB / 3.0 MiB")), progress);
        // Holds for all rows, with --progress too: output that goes to a pipe is never redrawn in
        // place.
        QVERIFY2(!result.err.contains(QLatin1Char('\r')) && !result.err.contains(QLatin1Char('\033')),
                 qPrintable(result.err));
        QCOMPARE(result.err.contains(QStringLiteral("ファイルの分割か完了しました。")), completion);
        // The output level changes only what is told; even the quiet runs must write all three
        // pieces.
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))).size(), 3);
    }

    // --yes is the answer given before the question: no question line for any replaced file,
    // on a terminal or not; without it and without a terminal, the refusal names the file.
    void yesPrintsNoQuestions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("questionLines");
        QTest::newRow("--yes") << QStringList{"--yes"} << 0 << 0;
        // The c in the group asks for a checksum list as well; y must still be seen when it is not
        // alone.
        QTest::newRow("-y among other flags") << QStringList{"-yc"} << 0 << 0;
        // One and not three: the refusal contains the question's words once, for the first file,
        // and the run ends there.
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
        // 3000 bytes at 1000 each become s.000 to s.002, so every piece meets an old file and
        // could raise a question.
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
        // Three prompts: "maybe" makes s.000 be asked again, "はい" accepts it, and "a" at s.001
        // covers that piece and the three after it.
        QTest::newRow("unclear, はい, then all") << QByteArray("maybe\nはい\na\n") << 0 << 3;
        QTest::newRow("y each time") << QByteArray("y\ny\ny\ny\ny\n") << 0 << 5;
        // The first "no" ends the run with exit code 1, so there is no prompt for the other four
        // pieces.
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
        // script runs the command on a pseudo-terminal: -e hands on the exit code of the command,
        // -c takes the command as one shell string, and /dev/null discards the recording. The
        // split gets -q, yet its questions must still be shown.
        process.start(script,
                      {QStringLiteral("-qec"),
                       QStringLiteral(ZORVIK_CLI_PATH) + QStringLiteral(" split -q -s 1000 s.bin out"),
                       QStringLiteral("/dev/null")});
        QVERIFY(process.waitForStarted());
        // All answers are sent at once; the terminal keeps them until the program reads line by
        // line.
        process.write(typed);
        QVERIFY(process.waitForFinished(60000));
        // What the program writes to its terminal, errors and prompts included, comes out of
        // script's standard output, so one read has it all.
        const QString seen = QString::fromUtf8(process.readAll());
        QCOMPARE(process.exitCode(), exitCode);
        // The typed answers may be echoed into the same text; counting the question together with
        // the start of the file name keeps them out.
        QCOMPARE(int(seen.count(QStringLiteral("上書きしてもよろしいですか。: out/s."))), questions);
        QVERIFY2(seen.contains(QStringLiteral("上書きしてもよろしいですか。: out/s.000 [y/n/a]")), qPrintable(seen));
        // Both lines compare two truths: the last piece is new exactly when the run succeeded, and
        // the first one is still old exactly when it did not.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("out/s.004"))) == pattern(5000).mid(4000), exitCode == 0);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("out/s.000"))) == "old", exitCode != 0);
    }

    void version_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("-V") << QStringList{"-V"};
        QTest::newRow("--version") << QStringList{"--version"};
        // The version is printed even after a command, though split is given no files here.
        QTest::newRow("after a command") << QStringList{"split", "-V"};
    }
    void version()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const CliRun result = run(args, dir.path());
        QCOMPARE(result.exitCode, 0);
        // As GNU programs print it: name, package and version, copyright, licence, no warranty.
        QVERIFY2(QRegularExpression(QStringLiteral("^zorvik-cli \\(Zorvik\\) [0-9]+\\.[0-9]+\n"
                                                   "Copyright \\(C\\) 20[0-9]{2} .*\n"
                                                   "License MIT: <https://[^>]+>\\.\n"
                                                   "This is free software: .*\n"
                                                   "There is NO WARRANTY, to the extent permitted by law\\.\n$"))
                     .match(result.out)
                     .hasMatch(),
                 qPrintable(result.out));
    }
};

// No test here opens a window, so a main() without the GUI is enough and the tests also run where
// there is no display.
QTEST_GUILESS_MAIN(TestCliPieces)
#include "test_CliPieces.moc"
