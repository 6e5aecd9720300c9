/*
 * Checks the text of a batch file that joins split pieces again with "copy /b", the rules for the
 * names in it, and the way it is written to disk. A slot with an X_data() partner is table-driven:
 * the partner declares columns and rows, and Qt Test runs X() once per row, which fetches its
 * columns by name. Expected command lines are put together from the small helpers at the top, not
 * by the code under test. The tests that write use a temporary folder of their own, and the class
 * has no data members, so a test can be run alone. FIFOs, /dev/full and a size-limited disk tie
 * the writing tests to a Unix-like system.
 */
#include "common/BatchFile.h"
#include "common/FileNames.h"
#include "SmallDisk.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// name.000 ... in piece order, the way a split names them.
QStringList Pieces(const QString &stem, int first, int count)
{
    // Pieces(s, 15, 15) gives s.015 to s.029, so a test can list just the names of one command
    // line. A count of 0 gives an empty list.
    QStringList names;
    for (int i = first; i < first + count; ++i)
        names << stem + QString::asprintf(".%.3d", i);
    // The .3 is a minimum number of digits, not a fixed width: piece 7 is ".007", piece 1000 is
    // ".1000". The full-disk test, with its 2000 pieces, goes into four digits.
    return names;
}

// "a"+"b"+"c": the quoted names of one command line.
QString Plus(const QStringList &names)
{
    // The separator carries the closing quote of one name and the opening quote of the next, so
    // just the two outer quotes are added here. An empty list would still give a pair of quotes,
    // and a '%' is not doubled; pass at least one name and none with '%'.
    return QLatin1Char('"') + names.join(QStringLiteral("\"+\"")) + QLatin1Char('"');
}

// Ends a command line that has grown too long: its pieces go into _zvwork1, which is then copied
// to _zvwork2. The next line starts from _zvwork2 (Resume) and may write _zvwork1 again, so no
// command reads the file it is writing. The leading blank separates the last piece from the work
// file.
const QString Step1 = QStringLiteral(" \"_zvwork1\"\r\ncopy \"_zvwork1\" \"_zvwork2\"\r\n");
const QString Resume = QStringLiteral("copy /b \"_zvwork2\"+");
// Starts with a line break and ends without one: the text that buildBatchText returns has no final
// CR LF, and writeBatchFile adds it.
const QString Dels = QStringLiteral("\r\nDel \"_zvwork1\"\r\nDel \"_zvwork2\"");

// The marker keeps a file that cannot be opened apart from an empty one; a comparison with the
// expected bytes then fails and shows why.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Qt Test finds the private slots through the meta-object that Q_OBJECT asks for. A new test must
// therefore be a private slot, and its table must bear the same name with _data added.
class TestBatchFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rule behind the rows: after a name is added, the line is closed if it is longer than 200
    // bytes in code page 932 and more pieces follow. The target is not counted, so a finished last
    // line may be longer than 200 bytes.
    void buildBatchText_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");

        const QString doc = QStringLiteral("report.doc");
        QTest::newRow("one piece") << Pieces("report", 0, 1) << doc << "copy /b \"report.000\" \"report.doc\"";
        QTest::newRow("three pieces") << Pieces("report", 0, 3) << doc
                                      << "copy /b \"report.000\"+\"report.001\"+\"report.002\" \"report.doc\"";
        // A quoted name takes 12 bytes, so the line holds 8 + 15 * 12 + 14 = 202 bytes after
        // report.014. That is past the limit, but no piece is left to carry over; a blank and the
        // quoted target make it 215.
        QTest::newRow("fifteen pieces: the last name never closes a line (215 bytes)")
            << Pieces("report", 0, 15) << doc << "copy /b " + Plus(Pieces("report", 0, 15)) + " \"report.doc\"";
        // The same 202 bytes after report.014, now with one piece still to come, so the line is
        // closed and report.015 is joined to the work file.
        QTest::newRow("sixteen pieces: one work-file step after report.014")
            << Pieces("report", 0, 16) << doc
            << "copy /b " + Plus(Pieces("report", 0, 15)) + Step1 + Resume + "\"report.015\" \"report.doc\"" + Dels;
        // Written out in full, without Plus, Step1, Resume and Dels, so that a mistake in those
        // helpers cannot hide in both the expected text and the other rows.
        QTest::newRow("twenty pieces")
            << Pieces("report", 0, 20) << doc
            << QStringLiteral(
                   "copy /b \"report.000\"+\"report.001\"+\"report.002\"+\"report.003\"+\"report.004\"+\"report.005\"+"
                   "\"report.006\"+\"report.007\"+\"report.008\"+\"report.009\"+\"report.010\"+\"report.011\"+\"report."
                   "012\"+"
                   "\"report.013\"+\"report.014\" \"_zvwork1\"\r\n"
                   "copy \"_zvwork1\" \"_zvwork2\"\r\n"
                   "copy /b \"_zvwork2\"+\"report.015\"+\"report.016\"+\"report.017\"+\"report.018\"+\"report.019\" "
                   "\"report.doc\"\r\n"
                   "Del \"_zvwork1\"\r\n"
                   "Del \"_zvwork2\"");
        // A resumed line starts with 19 bytes, copy /b "_zvwork2"+, and reaches 19 + 14 * 12 + 13
        // = 200 after fourteen names. That is not over the limit, so a fifteenth is added (213)
        // and the line closes there too. Pieces 030 to 034 are left for the last line.
        QTest::newRow("thirty-five pieces: two steps, the Del lines once")
            << Pieces("report", 0, 35) << doc
            << "copy /b " + Plus(Pieces("report", 0, 15)) + Step1 + Resume + Plus(Pieces("report", 15, 15)) + Step1
                + Resume + Plus(Pieces("report", 30, 5)) + " \"report.doc\"" + Dels;

        // "copy /b " (8) + quote + 190 + quote = 200 bytes: still open.
        const QString a190(190, QLatin1Char('a'));
        // One character more than a190: 8 + 193 = 201 bytes, the shortest line that is closed.
        const QString a191(191, QLatin1Char('a'));
        QTest::newRow("a line of exactly 200 bytes gets '+' and goes on") << QStringList{a190, "b"} << "t"
                                                                          << "copy /b \"" + a190 + "\"+\"b\" \"t\"";
        QTest::newRow("a line of 201 bytes is closed")
            << QStringList{a191, "b"} << "t"
            << "copy /b \"" + a191 + "\"" + Step1 + Resume + "\"b\" \"t\"" + Dels;

        // Twelve bytes in eight characters: the line passes 200 bytes at the 13th name, ASCII
        // names of eight characters only at the 18th.
        const QStringList kana = Pieces(QStringLiteral("ファイル"), 0, 14);
        // A quoted name is 14 bytes here. Twelve names make 8 + 12 * 14 + 11 = 187 bytes, thirteen
        // make 202, so the fourteenth goes to the next line. Counting characters instead of bytes
        // would leave everything on one line.
        QTest::newRow("double-byte names reach the limit sooner")
            << kana << "ファイル.bin"
            << "copy /b " + Plus(kana.mid(0, 13)) + Step1 + Resume + "\"ファイル.013\" \"ファイル.bin\"" + Dels;
        QTest::newRow("ASCII names of the same length still fit")
            << Pieces("abcd", 0, 14) << "abcd.bin"
            << "copy /b " + Plus(Pieces("abcd", 0, 14)) + " \"abcd.bin\"";
        // These names have eight bytes each, like abcd.000, so fourteen of them make 8 + 14 * 10 +
        // 13 = 161 bytes and stay on one line. Counting two bytes for every non-ASCII character
        // would close the line too early.
        QTest::newRow("half-width katakana count one byte each")
            << Pieces(QStringLiteral("ｱｲｳｴ"), 0, 14) << "ｱｲｳｴ.bin"
            << "copy /b " + Plus(Pieces(QStringLiteral("ｱｲｳｴ"), 0, 14)) + " \"ｱｲｳｴ.bin\"";

        QTest::newRow("percent signs are doubled") << Pieces("100%", 0, 2) << "100%.doc"
                                                   << "copy /b \"100%%.000\"+\"100%%.001\" \"100%%.doc\"";
        // 190 characters with one '%' are written as 191: 200 bytes if '%' counted once, 201 as written.
        const QString percent = "%" + QString(189, QLatin1Char('a'));
        // The expected name is "%" + percent because percent already starts with one '%'; together
        // they are the doubled sign.
        QTest::newRow("a doubled percent counts the two bytes it is written with")
            << QStringList{percent, "b"} << "t"
            << "copy /b \"%" + percent + "\"" + Step1 + Resume + "\"b\" \"t\"" + Dels;

        // Not even a "copy" with a lone target: the text is empty.
        QTest::newRow("no pieces give no commands") << QStringList{} << doc << "";
    }
    void buildBatchText()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QCOMPARE(::buildBatchText(pieces, target), text);
    }

    // Before the first "copy", one line per piece: a missing piece is named and the batch ends
    // with exit code 1, having made and deleted nothing. The name is quoted as in the commands.
    void pieceChecks_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("checks");
        // Takes the name as it stands in the batch file, quotes included and '%' already doubled,
        // since the same form is used for the existence test and for the message.
        const auto line = [](const QString &quoted) {
            return "@if not exist " + quoted + " (echo " + quoted
                + " がありません。ファイルを結合しませんでした。分割したファイルをすべてこのバッチファイルと同じフォルダに"
                  "置いてください。& pause& exit /b 1)\r\n";
        };
        QTest::newRow("two pieces") << Pieces("report", 0, 2) << line("\"report.000\"") + line("\"report.001\"");
        // Just '%' is changed: cmd.exe expands it even between quotes, and "%%" in a batch file
        // stands for one '%'. The other signs have no special meaning inside the quotes.
        QTest::newRow("percent doubled, & ^ ( ) ! left inside the quotes")
            << QStringList{"100% & ^(x)!.000"} << line("\"100%% & ^(x)!.000\"");
        QTest::newRow("Japanese") << QStringList{"表.000"} << line("\"表.000\"");
        QTest::newRow("no pieces, no lines") << QStringList{} << QString();
    }
    void pieceChecks()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, checks);
        QCOMPARE(buildPieceChecks(pieces), checks);
    }

    // The checks go before everything else; the commands, work files included, stay as they are.
    void batchFileTextIsChecksThenCommands()
    {
        // One, sixteen and thirty-five pieces give commands with no, one and two work-file steps,
        // so the checks are seen in front of each form.
        for (const int count : {1, 16, 35}) {
            const QStringList pieces = Pieces("report", 0, count);
            const QString text = buildBatchFileText(pieces, "report.doc");
            QCOMPARE(text, buildPieceChecks(pieces) + ::buildBatchText(pieces, "report.doc"));
            QCOMPARE(text.count(QStringLiteral("@if not exist ")), count);
            // Looks for the check of the last piece, report.015 for a count of 16. If even that
            // one stands before the first "copy ", no command can have run when a missing piece is
            // found.
            QVERIFY(text.indexOf(QStringLiteral("@if not exist \"report.%1\"").arg(count - 1, 3, 10, QLatin1Char('0')))
                    < text.indexOf(QStringLiteral("copy ")));
        }
    }

    // A receiver whose cmd.exe reads another code page still gets a batch file that stops: the
    // second byte of a double-byte character must never be '^' or '|' there.
    void missingPieceTextHasNoSpecialBytes()
    {
        QByteArray bytes;
        // The search must be made on the encoded bytes; in the QString a double-byte character is
        // one unit and its second byte does not show.
        QVERIFY(encodeCp932(buildPieceChecks({"a.000"}), &bytes));
        // Starts at the echo part, so the counts below concern the bracketed block alone.
        const QByteArray line = bytes.mid(bytes.indexOf("(echo "));
        for (const char special : {'^', '|', '<', '>', '%', '!'})
            QVERIFY2(!line.contains(special), qPrintable(QString(QLatin1Char(special))));
        // The two '&' are those before pause and exit, and the brackets are the pair around the
        // block. One more ')' in the message would end the block early, and the rest of the line
        // would run even when the piece is there.
        QCOMPARE(line.count('&'), 2);
        QCOMPARE(line.count('('), 1);
        QCOMPARE(line.count(')'), 1);
    }

    void namesFromTheSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("batchName");
        QTest::addColumn<QString>("text");
        // Only the last extension is taken off: the stem is archive.tar for the pieces and for the
        // batch file, while the target keeps the full name.
        QTest::newRow("archive.tar.gz") << "/home/u/archive.tar.gz"
                                        << "archive.tar.bat"
                                        << "copy /b \"archive.tar.000\"+\"archive.tar.001\" \"archive.tar.gz\"";
        // The dot in the folder u.d must not be taken for the start of an extension.
        QTest::newRow("no extension") << "/home/u.d/README"
                                      << "README.bat"
                                      << "copy /b \"README.000\"+\"README.001\" \"README\"";
    }
    void namesFromTheSource()
    {
        QFETCH(QString, source);
        QFETCH(QString, batchName);
        QFETCH(QString, text);
        QCOMPARE(defaultBatchName(source), batchName);
        // Goes the way from source path to piece names to command text, so a change in the naming
        // that no longer fits the commands shows up here.
        const QStringList pieces{pieceNameFor(source, 0), pieceNameFor(source, 1)};
        QCOMPARE(::buildBatchText(pieces, extractFileName(source)), text);
    }

    void checkBatchNames_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal"); // empty: accepted; else a part of the reason

        QTest::newRow("ASCII") << Pieces("report", 0, 3) << "report.doc"
                               << "";
        // 表 is 0x95 0x5C in code page 932, and 0x5C alone is a backslash. The name must be judged
        // by characters, not by bytes, or it would be refused like the backslash row below.
        QTest::newRow("Japanese, trail byte 0x5C") << Pieces("表", 0, 2) << "表.txt"
                                                   << "";
        QTest::newRow("percent, ampersand, caret, blank") << Pieces("50% & ^up", 0, 2) << "50% & ^up.x"
                                                          << "";
        QTest::newRow("half-width katakana and NEC specials") << Pieces("ｶﾀｶﾅ①", 0, 2) << "ｶﾀｶﾅ①.x"
                                                              << "";

        // From here on mostly refusals. The column holds a fragment of the Japanese reason,
        // usually the offending character in its brackets, so the test also proves that the right
        // character is blamed.
        QTest::newRow("double quote") << Pieces("a\"b", 0, 2) << "a\"b.x"
                                      << "ダブルクォーテーション";
        // A control character would be invisible in the message, so it is named by its code point.
        QTest::newRow("tab") << Pieces("a\tb", 0, 2) << "a\tb.x"
                             << "制御文字 (U+0009)";
        QTest::newRow("backslash") << Pieces("a\\b", 0, 2) << "a\\b.x"
                                   << "「\\」";
        QTest::newRow("colon") << Pieces("a:b", 0, 2) << "a:b.x"
                               << "「:」";
        QTest::newRow("pipe") << Pieces("a|b", 0, 2) << "a|b.x"
                              << "「|」";
        QTest::newRow("question mark") << Pieces("a?b", 0, 2) << "a?b.x"
                                       << "「?」";
        QTest::newRow("star") << Pieces("a*b", 0, 2) << "a*b.x"
                              << "「*」";
        QTest::newRow("angle bracket") << Pieces("a<b", 0, 2) << "a<b.x"
                                       << "「<」";
        QTest::newRow("accented letter") << Pieces("café", 0, 2) << "café.x"
                                         << "「é」";
        // The emoji takes two QChars in a QString. The reason must show the whole character, not
        // one half of the pair.
        QTest::newRow("emoji") << Pieces("a😀", 0, 2) << "a😀.x"
                               << "「😀」";
        // For this row and the next two it is not enough that a character can be turned into some
        // byte of the code page: the name must also read back as the same name.
        QTest::newRow("yen sign would become a backslash") << Pieces("a¥b", 0, 2) << "a¥b.x"
                                                           << "「¥」";
        QTest::newRow("minus sign would come back changed") << Pieces("a−b", 0, 2) << "a−b.x"
                                                            << "「−」";
        QTest::newRow("wave dash would come back changed") << Pieces("a〜b", 0, 2) << "a〜b.x"
                                                           << "「〜」";
        // Neither the letter case nor an extension makes a device name acceptable: nul, NUL.doc
        // and com1.000 are refused alike.
        QTest::newRow("device name as target") << Pieces("nul", 0, 2) << "NUL.doc"
                                               << "デバイス名";
        QTest::newRow("device name as piece") << Pieces("com1", 0, 2) << "com1.x"
                                              << "デバイス名";
        QTest::newRow("work file as target") << Pieces("_zvwork1", 0, 2) << "_ZVWORK1"
                                             << "作業ファイル";
        // A.001 against a.001: the comparison ignores case, because on Windows both are the same
        // file.
        QTest::newRow("target named like a piece") << Pieces("a", 0, 3) << "A.001"
                                                   << "分割したファイルの名前と同じ";
        QTest::newRow("empty target") << Pieces("a", 0, 2) << ""
                                      << "空";
        // Windows drops the trailing blank: the join would overwrite the piece x.001 first.
        QTest::newRow("target x.001 with a trailing blank") << Pieces("x", 0, 3) << "x.001 "
                                                            << "分割したファイルの名前と同じ";
        QTest::newRow("work file with trailing dots") << Pieces("a", 0, 2) << "_zvwork2.."
                                                      << "作業ファイル";
        // Windows would make "x", "y.bin", "z.bin": the batch file would rebuild another name.
        QTest::newRow("target with a trailing dot") << Pieces("x", 0, 2) << "x."
                                                    << "「x.」はピリオドか空白で終わっています";
        QTest::newRow("target with an extension and a trailing dot")
            << Pieces("y.bin", 0, 2) << "y.bin."
            << "「y.bin.」はピリオドか空白で終わっています";
        QTest::newRow("target with a trailing blank") << Pieces("z", 0, 2) << "z.bin "
                                                      << "「z.bin 」はピリオドか空白で終わっています";
        // Blanks and dots matter at the end of a name; at the start or inside they are kept and
        // accepted.
        QTest::newRow("target with a leading blank and an inner dot") << Pieces(" a.b", 0, 2) << " a.b.c"
                                                                      << "";
    }
    void checkBatchNames()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        // A value that contains none of the expected fragments: a refusal that forgets to set the
        // reason fails the test.
        QString reason = QStringLiteral("untouched");
        const bool ok = ::checkBatchNames(pieces, target, &reason);
        if (refusal.isEmpty()) {
            QVERIFY2(ok, qPrintable(reason));
        } else {
            QVERIFY(!ok);
            QVERIFY2(reason.contains(refusal), qPrintable(reason));
        }
    }

    void windowsNamesEqual_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << "setup.bat"
                              << "setup.bat" << true;
        QTest::newRow("letter case") << "Setup.bat"
                                     << "SETUP.BAT" << true;
        QTest::newRow("trailing blank") << "x.001 "
                                        << "x.001" << true;
        // Dots and blanks are stripped in whatever order they come: "x.001. .." ends up as x.001.
        QTest::newRow("trailing dots and blanks mixed") << "x.001. .."
                                                        << "X.001" << true;
        QTest::newRow("full-width letters fold too") << "ＲＥＰＯＲＴ.bat"
                                                     << "ｒｅｐｏｒｔ.BAT" << true;
        QTest::newRow("Greek letters fold too") << "Α.bat"
                                                << "α.bat" << true;
        QTest::newRow("leading blank counts") << " x.001"
                                              << "x.001" << false;
        QTest::newRow("inner dot counts") << "x.0.01"
                                          << "x.001" << false;
        QTest::newRow("full-width and half-width differ") << "Ａ.bat"
                                                          << "A.bat" << false;
        QTest::newRow("kana are not letters with case") << "ア.bat"
                                                        << "あ.bat" << false;
        // U+3000 looks like a blank but is not dropped from the end as an ASCII blank is.
        QTest::newRow("ideographic space at the end counts") << "x.001\u3000"
                                                             << "x.001" << false;
    }
    void windowsNamesEqual()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        // The leading :: is needed because the slot has the same name as the function under test
        // and would hide it; the same holds for the other calls written this way. Both orders are
        // tried because the result must not depend on which name comes first.
        QCOMPARE(::windowsNamesEqual(a, b), equal);
        QCOMPARE(::windowsNamesEqual(b, a), equal);
    }

    void checkBatchFileName_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("default name of report.doc")
            << "/out/report.bat" << Pieces("report", 0, 3) << "report.doc" << true;
        // Splitting a file that is itself setup.bat: the default batch name would be the target's
        // name, so the join would overwrite the batch file while it runs.
        QTest::newRow("the target itself") << "/out/setup.bat" << Pieces("setup", 0, 3) << "setup.bat" << false;
        QTest::newRow("the target in another case")
            << "/out/Setup.bat" << Pieces("Setup", 0, 3) << "Setup.BAT" << false;
        QTest::newRow("a piece") << "/out/report.001" << Pieces("report", 0, 3) << "report.doc" << false;
        QTest::newRow("a piece with a trailing blank")
            << "/out/report.002 " << Pieces("report", 0, 3) << "report.doc" << false;
        QTest::newRow("a work file") << "/out/_ZVWORK1." << Pieces("report", 0, 3) << "report.doc" << false;
        // The folder is left out of the comparison, since the batch file is run next to the pieces
        // and its name would clash there.
        QTest::newRow("in another folder, still its own name")
            << "/elsewhere/setup.bat" << Pieces("setup", 0, 3) << "setup.bat" << false;
        // The pieces are 000 to 002, so .003 is free. What counts is the list handed in, not the
        // pattern of the name.
        QTest::newRow("a later piece than those written is no collision")
            << "/out/report.003" << Pieces("report", 0, 3) << "report.doc" << true;
    }
    void checkBatchFileName()
    {
        QFETCH(QString, batch);
        QFETCH(QStringList, pieces);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        QString reason;
        QCOMPARE(::checkBatchFileName(batch, pieces, target, &reason), allowed);
        // The reason stays empty when the name is allowed and must be filled when it is not.
        QCOMPARE(reason.isEmpty(), allowed);
    }

    void writesCodePage932WithCrLf()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("表.bat");

        // Something longer in the way: the new text must replace it, not overlay it.
        QFile old(path);
        // The command written next has 36 bytes, so leftovers of these 4096 would show in the
        // comparison.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
        old.close();

        platform::Failure error;
        QVERIFY2(writeBatchFile(path, ::buildBatchText(Pieces("表", 0, 2), "表.txt"), &error),
                 qPrintable(error.reasons(": ")));
        // Each 表 is the byte pair 95 5C, with no byte order mark before the text and one CR LF
        // after it. The dot following \x5c also ends the hex escape in this literal.
        QCOMPARE(ReadAll(path), QByteArray("copy /b \"\x95\x5c.000\"+\"\x95\x5c.001\" \"\x95\x5c.txt\"\r\n"));

        // Empty text still gets its line end, so the file holds two bytes. It also replaces the
        // longer file just written.
        QVERIFY2(writeBatchFile(path, ::buildBatchText({}, "x"), &error), qPrintable(error.reasons(": ")));
        QCOMPARE(ReadAll(path), QByteArray("\r\n"));
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // The system's own message is compared through strerror(), so the test does not depend on
        // the language of the locale.
        QTest::newRow("no such folder") << "missing/x.bat"
                                        << "copy" << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("a folder in the way") << "sub"
                                             << "copy" << QString::fromLocal8Bit(std::strerror(EISDIR));
        QTest::newRow("text outside code page 932") << "x.bat"
                                                    << "copy /b \"é\""
                                                    << "コード ページ 932";
    }
    void writeFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        platform::Failure error;
        QVERIFY(!writeBatchFile(dir.filePath(path), text, &error));
        QVERIFY2(error.reasons(": ").contains(reason), qPrintable(error.reasons(": ")));
        // Whatever the cause, no regular file may be left under the name; in the row "sub" the
        // folder itself may stay.
        QVERIFY(!QFileInfo(dir.filePath(path)).isFile());
    }

    // A FIFO would block the open for good, a device would take the text; neither is a batch
    // file, and both are left as they were.
    void writeRefusesSpecialFiles()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("x.bat");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        QStringList names{fifo};
        if (QFileInfo::exists("/dev/full"))
            names << "/dev/full";
        for (const QString &name : names) {
            platform::Failure error;
            QVERIFY2(!writeBatchFile(name, "copy", &error), qPrintable(name));
            QCOMPARE(error.reasons(": "), QStringLiteral("通常のファイルではありません。"));
        }
        // Still there and still not a regular file: the FIFO was neither removed nor replaced.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        QVERIFY2(QFileInfo::exists("/dev/full"), "a device must never be removed as a half-written batch file");
    }

    // A link under the batch file's name is replaced, as a piece replaces one: whatever it points
    // at (a file the user keeps, a FIFO) is neither written nor waited on.
    void writeReplacesALinkNamedLikeIt_data()
    {
        QTest::addColumn<bool>("toFifo");
        QTest::newRow("link to a file") << false;
        QTest::newRow("link to a FIFO") << true;
    }
    void writeReplacesALinkNamedLikeIt()
    {
        QFETCH(bool, toFifo);
        QTemporaryDir dir;
        const QString other = dir.filePath("other");
        if (toFifo)
            QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0666), 0);
        else
            QVERIFY(writeFile(other, "the user's own file"));
        const QString link = dir.filePath("report.bat");
        // QFile::link() takes the existing file first and the name of the new link second.
        QVERIFY(QFile::link(other, link));

        platform::Failure error;
        QVERIFY2(writeBatchFile(link, "copy", &error), qPrintable(error.reasons(": ")));
        // Writing through the link would give the right content too, so the test first makes sure
        // that the name is no longer a link.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(ReadAll(link), QByteArray("copy\r\n"));
        // Reading the FIFO would block without a writer, so for it just the kind of file is
        // checked.
        if (toFifo)
            QVERIFY(!QFileInfo(other).isFile() && QFileInfo(other).exists());
        else
            QCOMPARE(ReadAll(other), QByteArray("the user's own file"));
    }

    // The batch file is named only when whole: a full disk leaves no file, and an old batch
    // file of that name as it was.
    void writeOnFullDiskKeepsWhatWasThere_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::newRow("no old batch file") << QByteArray();
        QTest::newRow("old batch file") << QByteArray("copy /b \"old.000\" \"old\"\r\n");
    }
    void writeOnFullDiskKeepsWhatWasThere()
    {
        QFETCH(QByteArray, old);
        QTemporaryDir dir;
        // Declared after dir and therefore destroyed before it, ahead of the removal of the
        // temporary folder.
        SmallDisk disk(dir.path(), "size=4k");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = dir.filePath("report.bat");
        // Must come after the small disk is set up, so that the old batch file lies on that disk
        // and not in the folder beneath it.
        if (!old.isEmpty())
            QVERIFY(writeFile(path, old));

        // Far more than the one page the disk holds.
        const QString text = ::buildBatchText(Pieces("report", 0, 2000), "report.doc");
        platform::Failure error;
        QVERIFY(!writeBatchFile(path, text, &error));
        QCOMPARE(error.reasons(": "), QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QStringList expected;
        if (!old.isEmpty())
            expected << "report.bat";
        // Hidden entries are listed as well, so a temporary file left behind by the failed write
        // would be found whatever its name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
        if (!old.isEmpty())
            QCOMPARE(ReadAll(path), old);
    }
};

SMALL_DISK_TEST_MAIN(TestBatchFile)
#include "test_BatchFile.moc"
