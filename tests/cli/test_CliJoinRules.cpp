// The rules zorvik-cli join holds the pieces to: their numeric order, and with a checksum file
// exactly the files it lists, each checked, before the target is replaced.
#include "CliFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Drives the built command through whole joins in throwaway folders and judges each by exit code,
// stderr and what became of the target T. Both tests are data-driven: a _data slot fills a table
// and the slot of the same name runs once per row with a new folder, so no row sees another's
// files. One lays down 1002 tiny numbered pieces and varies only the arguments. The other lets the
// program's own split write pieces and checksum list, then spoils them in a fixed order, prepare
// steps first and the flipped byte last, before joining over an existing target.
class TestCliJoinRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A glob after .999 puts .1000 before .101: refused, unless the order is meant.
    void joinKeepsPiecesInOrder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit code 2 here, against 1 for the refusals in the checksum table: the order is judged
        // as a fault of the command line.
        QTest::newRow("glob order refused")
            << QStringList{"T", "p.100", "p.1000", "p.101"} << 2
            << "zorvik-cli: 分割ファイルの順序が番号順ではありません: p.1000 の後に p.101 があります。";
        // The same three names in the same order as the row above, so the option alone makes the
        // difference.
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
        // 1002 pieces take the numbering past .999, where sorting by name and sorting by number
        // part ways.
        for (int i = 0; i < 1002; ++i) {
            // Each piece holds its own number and a blank, so a piece missing, doubled or out of
            // place changes the joined bytes.
            const QByteArray bytes = QByteArray::number(i) + ' ';
            // The precision pads to at least three digits but does not cut: 7 gives p.007 and 1000
            // gives p.1000.
            QVERIFY(writeFile(dir.filePath(QString::asprintf("p.%.3d", i)), bytes));
            whole += bytes;
        }
        const CliRun result = run(QStringList{QStringLiteral("join")} + args, dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        // Only the row that starts from p.000 joins everything; the --as-given row joins three
        // pieces and must not be compared with the whole.
        if (args.contains(QStringLiteral("p.000")))
            QVERIFY(readFile(dir.filePath(QStringLiteral("T"))) == whole);
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("T"))), exitCode == 0);
    }

    // --checksum writes NAME.sha256; a join with it in use takes exactly the files it lists, in
    // its order, checks each and the whole source before the target is replaced, and names the
    // first file that breaks the rule. Without it, a lone first piece stops only at a true end.
    void checksumsHoldTheJoin_data()
    {
        // Steps run in the order given. Besides those named here there are cut:, which takes a
        // number as third field, and junk:.
        QTest::addColumn<QStringList>("prepare"); // rm:, mk:, fifo:, tag: on files under the folder
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("joinArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // 4500 bytes split at 1000 give four full pieces and a last one of 500; piece N stands on
        // line N + 1 of the list.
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
        // The copy in elsewhere has the same bytes as out/data.001, but the list expects
        // out/data.000 first, so the refusal is about order and not about a checksum.
        QTest::newRow("a piece of the same name from another folder")
            << QStringList{} << "" << QStringList{"--verify", "out/data.sha256", "T", "elsewhere/data.001"} << 1
            << "zorvik-cli: チェックサムファイルに載っている順序と違うファイルは結合できません。: elsewhere/data.001: "
               "チェックサムファイル out/data.sha256 の 1 行目は out/data.000 です。";
        // The five pieces match the list in order, so the first surplus name, the batch file, is
        // the one reported.
        QTest::newRow("a glob with the batch file and the list")
            << QStringList{"mk:out/data.bat"} << ""
            << QStringList{"T"} + all + QStringList{"out/data.bat", "out/data.sha256"} << 1
            << "zorvik-cli: チェックサムファイルに載っていないファイルは結合できません。: out/data.bat";
        QTest::newRow("the last piece left out")
            << QStringList{} << "" << QStringList{"T"} + all.mid(0, 4) << 1
            << "zorvik-cli: チェックサムファイルに載っているファイルを結合しないことはできません。: out/data.004";
        QTest::newRow("the last piece gone, from the first piece")
            << QStringList{"rm:out/data.004"} << "" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: 結合しようとしているファイルで、存在しないファイルがあります。: out/data.004";
        // --as-given lifts the numeric rule, not the list's: the second file should be data.001,
        // so data.002 is named.
        QTest::newRow("reordered, as given")
            << QStringList{} << ""
            << QStringList{"--as-given",   "T",           "out/data.000", "out/data.002", "out/data.001",
                           "out/data.003", "out/data.004"}
            << 1 << "zorvik-cli: チェックサムファイルに載っている順序と違うファイルは結合できません。: out/data.002";
        // The pieces are what the folder holds; the list then says which may be joined.
        QTest::newRow("leftovers of an earlier split beside the pieces")
            << QStringList{"mk:out/data.005"} << "" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: チェックサムファイルに載っていないファイルは結合できません。: out/data.005";
        QTest::newRow("a list cut after a piece line, the next piece beside it")
            << QStringList{"cut:out/data.sha256:4"} << "" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: チェックサムファイルに載っていないファイルは結合できません。: out/data.004";
        // The line of the whole is 64 digits, two blanks, data.bin and a newline, 75 bytes.
        // Dropping 80 also takes ".004" and its newline from the fifth line, which then names just
        // "data".
        QTest::newRow("a list cut in the middle of a line")
            << QStringList{"cut:out/data.sha256:-80"} << "" << QStringList{"T", "out/data.000"} << 1
            << "zorvik-cli: チェックサムファイルに載っていないファイルは結合できません。: out/data.004";
        // Every piece is there and matches; the list says nothing of the whole, and neither may
        // the message.
        QTest::newRow("a list that lost only its whole line")
            << QStringList{"cut:out/data.sha256:5"} << "" << QStringList{"T", "out/data.000"} << 0
            << "5 個のファイルをチェックサムで確認しました。\n"
               "チェックサムファイル out/data.sha256 には元のファイル全体の行がないので、結合した全体は"
               "確かめていません。";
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
        // Opening a FIFO to read normally blocks until a writer comes, so the refusal has to come
        // without waiting for one.
        QTest::newRow("--verify a FIFO")
            << QStringList{"fifo:out/f.sha256"} << "" << QStringList{"--verify", "out/f.sha256", "T", "out/data.000"}
            << 1
            << "zorvik-cli: チェックサムファイルを読み込めませんでした。: out/f.sha256: 通常のファイルではありません。";
        QTest::newRow("--verify nothing")
            << QStringList{} << "" << QStringList{"--verify", "", "T", "out/data.000"} << 2
            << "zorvik-cli: --verify にはチェックサムファイルの名前を指定してください。";
        // With no list to go by, data.003 behind the gap is what shows that data.001 is not the
        // end.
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
        const QByteArray content = pattern(4500);
        QVERIFY(writeFile(d.filePath(QStringLiteral("data.bin")), content));
        QVERIFY(d.mkdir(QStringLiteral("out")) && d.mkdir(QStringLiteral("elsewhere")));
        const CliRun split = run({QStringLiteral("split"), QStringLiteral("--checksum"), QStringLiteral("-s"),
                                  QStringLiteral("1000"), QStringLiteral("data.bin"), QStringLiteral("out")},
                                 dir.path());
        QVERIFY2(split.exitCode == 0, qPrintable(split.err));
        // sha256sum -c reads it: the pieces, then the source under its own name.
        const QByteArray list = readFile(d.filePath(QStringLiteral("out/data.sha256")));
        const QList<QByteArray> lines = list.split('\n');
        // Five pieces and the whole make six lines; the seventh element is the empty rest after
        // the final newline.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines.at(0).endsWith("  data.000") && lines.at(5).endsWith("  data.bin"));
        QVERIFY(
            QFile::copy(d.filePath(QStringLiteral("out/data.001")), d.filePath(QStringLiteral("elsewhere/data.001"))));
        for (const QString &step : std::as_const(prepare)) {
            const QString how = step.section(QLatin1Char(':'), 0, 0);
            const QString path = d.filePath(step.section(QLatin1Char(':'), 1, 1));
            if (how == QLatin1String("cut")) {
                // cut:FILE:N keeps the first N lines; cut:FILE:-N drops the last N bytes.
                const int n = step.section(QLatin1Char(':'), 2).toInt();
                // Both forms cut the list as split wrote it, not the file's present state. join()
                // puts newlines only between lines, hence the one added at the end.
                QVERIFY(writeFile(path, n < 0 ? list.chopped(-n) : lines.mid(0, n).join('\n') + '\n'));
            } else if (how == QLatin1String("rm")) {
                QVERIFY(QFile::remove(path));
            } else if (how == QLatin1String("mk")) {
                QVERIFY(writeFile(path, "left over"));
            } else if (how == QLatin1String("junk")) {
                // The length is given because the zero bytes would end a plain C string early. The
                // literal is broken after \x7f since the E that follows would be read as another
                // hex digit.
                QVERIFY(writeFile(path,
                                  QByteArray("\x7f"
                                             "ELF\x02\x01\x01\0\0\0\0junk\n",
                                             16)));
            } else if (how == QLatin1String("fifo")) {
                QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            } else if (how == QLatin1String("tag")) {
                QByteArray tagged;
                // Turns "digest, two blanks, name" into the tag form: the digest is the first 64
                // characters and the name starts at 66. Skipping the empty last element keeps the
                // line numbers equal to those of the original list.
                for (const QByteArray &line : lines)
                    if (!line.isEmpty())
                        tagged += "SHA256 (" + line.mid(66) + ") = " + line.left(64) + '\n';
                QVERIFY(writeFile(path, tagged));
            }
        }

        // An old target is in place for every row, so a refused join can be seen to have left it
        // alone; -y below is there because of it.
        QVERIFY(writeFile(d.filePath(QStringLiteral("T")), "old target"));
        if (!damage.isEmpty()) {
            QByteArray piece = readFile(d.filePath(damage));
            // One flipped bit keeps the piece's length, so only its content can give it away.
            // Index 100 exists even in the 500-byte last piece.
            piece[100] = char(piece.at(100) ^ 1);
            QVERIFY(writeFile(d.filePath(damage), piece));
        }
        const CliRun join = run(QStringList{QStringLiteral("join"), QStringLiteral("-y")} + joinArgs, dir.path());
        QCOMPARE(join.exitCode, exitCode);
        QVERIFY2(join.err.contains(message), qPrintable(join.err));
        // All or nothing: T holds the complete source after success and its old bytes after a
        // refusal, even when the bad piece is the last.
        QVERIFY(readFile(d.filePath(QStringLiteral("T"))) == (exitCode == 0 ? content : QByteArray("old target")));
    }
};

QTEST_GUILESS_MAIN(TestCliJoinRules)
#include "test_CliJoinRules.moc"
