/*
 * Runs the zorvik-cli program as a child process on files in a temporary folder and judges it from
 * outside, by its exit status, its messages and the bytes left on disk. init() hands each data row
 * an empty output folder, an empty second folder and no source, and the _data functions supply the
 * rows. Most tests use runCli and look at the finished run; those that must act during a run start
 * a QProcess themselves, wait for a sign of progress, then release a lock or send a signal.
 * Expected pieces come from the system's split or are cut from the content held in memory. The
 * later tests also join the pieces, to show that checksums and holes survive the round trip.
 */
#include "common/BatchFile.h"
#include "platform/FileCopy.h"
#include "platform/FolderLock.h"
#include "TestFiles.h"
#include "SmallDisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

// The bytes depend on size and seed alone, so a failing test meets the same content on the next
// run. Size must fit an int, since QByteArray is built and indexed with one here.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    // Leaving the buffer uninitialized is fine because the loop below writes each index from 0 to
    // size - 1 before anything reads it.
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[int(i)] = char(generator.bounded(256));
    return bytes;
}

// Lists plain files only: folders and hidden entries do not show. Tests that must prove nothing at
// all was left behind therefore call entryList themselves with wider filters. The order is by
// name, which differs from piece order once numbers pass 999.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Bytes the file takes on its disk; -1 when it cannot be looked at.
qint64 allocatedBytes(const QString &path)
{
    // st_blocks counts units of 512 bytes whatever block size the file system uses. For a file
    // with holes the result is smaller than the file's length, and the hole test relies on that.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// Whether a takes no more room than b, give or take the file system's own records of where the
// data lie (ext4 may cut the same data into one extent more, which can cost a block of its own).
bool takesNoMoreRoom(const QString &a, const QString &b)
{
    // 65536 bytes of tolerance. It is small beside the 8 MiB pieces compared with it: a piece that
    // is one hole would take 8388608 bytes if its zeros were written out, far over the limit.
    const qint64 bookkeeping = 16 * 4096;
    // The first condition is needed because a file that cannot be looked at gives -1, which would
    // otherwise count as taking less room than b.
    return allocatedBytes(a) >= 0 && allocatedBytes(a) <= allocatedBytes(b) + bookkeeping;
}

} // namespace

class TestCliSplit : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests and deleted with the test object. init() clears only the two folders
    // and data.bin in it, so a file a test makes under another name stays for the tests after it
    // unless that test removes it.
    QTemporaryDir m_dir;
    // Always data.bin, which is why the pieces checked below are called data.000, data.001 and so
    // on: the number takes the place of the extension.
    QString m_source;
    QString m_out;
    // A second folder beside the output: it holds the pieces to compare with, a batch file kept
    // apart from the pieces, or stands in for a source that is a folder.
    QString m_ref;

private Q_SLOTS:
    // Qt Test calls this before each test function and, for those with data, before each row, so
    // no row sees the pieces of the one before.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Looping over pointers lets one body set both members. On the first call there is nothing
        // to remove yet, so only the result of mkpath is checked.
        for (QString *folder : {&m_out, &m_ref}) {
            *folder = m_dir.filePath(folder == &m_out ? QStringLiteral("out") : QStringLiteral("ref"));
            // Pieces left from an earlier row would make the next split ask about overwriting and,
            // without a terminal or --yes, end with status 1. This also clears the FIFOs and
            // folders some rows create.
            QDir(*folder).removeRecursively();
            QVERIFY(QDir().mkpath(*folder));
        }
        m_source = m_dir.filePath(QStringLiteral("data.bin"));
        // The result is ignored because the file is often not there. The row for a missing source
        // depends on this removal.
        QFile::remove(m_source);
    }

    void piecesMatchTheSystemSplit_data()
    {
        QTest::addColumn<QStringList>("sizeArgs");
        QTest::addColumn<QString>("bytesPerPiece");
        QTest::addColumn<qint64>("sourceSize");
        // 3500000 bytes make two full pieces of 1457664 and a last one of 584672, so the row also
        // covers a short final piece.
        QTest::newRow("default size is the 1.44 MB floppy") << QStringList{} << "1457664" << qint64(3500000);
        // 5000 / 1000 is exactly five pieces; an empty sixth one would show up as an extra name in
        // the folder comparison.
        QTest::newRow("size in bytes, exact multiple") << QStringList{"--size", "1000"} << "1000" << qint64(5000);
        // 1440 * 1024 = 1474560, so K counts 1024 bytes. Two pieces take 2949120 of the 3000001
        // bytes and leave 50881 for the third.
        QTest::newRow("K suffix") << QStringList{"--size", "1440K"} << "1474560" << qint64(3000001);
        QTest::newRow("M suffix, given with =") << QStringList{"--size=1m"} << "1048576" << qint64(2500000);
        QTest::newRow("source smaller than one piece") << QStringList{"--size", "1M"} << "1048576" << qint64(10);
    }
    void piecesMatchTheSystemSplit()
    {
        QFETCH(QStringList, sizeArgs);
        QFETCH(QString, bytesPerPiece);
        QFETCH(qint64, sourceSize);
        // The size doubles as the seed, giving rows of different length different content.
        QVERIFY(writeFile(m_source, randomBytes(sourceSize, quint32(sourceSize))));

        const CliRun result = runCli(QStringList{QStringLiteral("split")} + sizeArgs + QStringList{m_source, m_out});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(result.err.contains(QStringLiteral("ファイルの分割か完了しました。")));
        // With -d and -a 3 the system's split numbers from 000 in three digits, and the prefix
        // data. makes its names equal to the ones expected from zorvik-cli. Names and bytes can
        // then be compared directly.
        QCOMPARE(QProcess::execute(QStringLiteral("split"),
                                   {QStringLiteral("-d"), QStringLiteral("-a"), QStringLiteral("3"),
                                    QStringLiteral("-b"), bytesPerPiece, m_source, m_ref + QStringLiteral("/data.")}),
                 0);
        // Comparing the name lists first catches a missing or an extra piece; the loop after it
        // would only notice differences in the names it walks through.
        const QStringList expected = filesIn(m_ref);
        QCOMPARE(filesIn(m_out), expected);
        for (const QString &name : expected)
            QVERIFY2(readFile(m_out + QLatin1Char('/') + name) == readFile(m_ref + QLatin1Char('/') + name),
                     qPrintable(name));
    }

    void wrongCommandLinesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no command") << QStringList{} << "コマンドが指定されていません。";
        QTest::newRow("unknown command") << QStringList{"cut", "a", "b"} << "'cut' というコマンドはありません。";
        QTest::newRow("folder missing") << QStringList{"split", "a"}
                                        << "split には SOURCE と FOLDER の 2 つを指定してください。";
        QTest::newRow("one argument too many")
            << QStringList{"split", "a", "b", "c"} << "split には SOURCE と FOLDER の 2 つを指定してください。";
        QTest::newRow("unknown option") << QStringList{"split", "--force", "a", "b"}
                                        << "--force というオプションはありません。";
        QTest::newRow("size without value")
            << QStringList{"split", "a", "b", "--size"} << "オプション --size には値が必要です。";
        QTest::newRow("size zero") << QStringList{"split", "--size", "0", "a", "b"}
                                   << "--size の値 '0' が正しくありません";
        // 4096 * 1048576 = 4294967296, one above the largest accepted size, 4294967295.
        // largestSizeIsAccepted covers the other side of this limit.
        QTest::newRow("size 4 GiB is one too many")
            << QStringList{"split", "--size", "4096M", "a", "b"} << "--size の値 '4096M' が正しくありません";
        QTest::newRow("size negative") << QStringList{"split", "--size", "-5", "a", "b"}
                                       << "--size の値 '-5' が正しくありません";
        QTest::newRow("size with unknown unit")
            << QStringList{"split", "--size", "3X", "a", "b"} << "--size の値 '3X' が正しくありません";
        // Kept in 32 bits this number would become 1 and pass as a valid size, cutting the source
        // into one-byte pieces. The range has to be checked before any narrowing.
        QTest::newRow("size that wraps around")
            << QStringList{"split", "--size", "4294967297", "a", "b"} << "--size の値 '4294967297' が正しくありません";
        QTest::newRow("yes takes no value")
            << QStringList{"split", "--yes=no", "a", "b"} << "オプション --yes には値を指定できません。";
        QTest::newRow("batch with an empty name")
            << QStringList{"split", "--batch=", "a", "b"} << "--batch にはファイル名を指定してください。";
        // "-" is never a file of that name: standard output is no folder nor batch file.
        const QString noDash = QStringLiteral("FOLDER と --batch に - (標準出力) は指定できません。");
        QTest::newRow("folder -") << QStringList{"split", "a", "-"} << noDash;
        QTest::newRow("batch file -") << QStringList{"split", "-b", "-", "a", "b"} << noDash;
        const QString noStdin = QStringLiteral("標準入力 (-) からは結合できません。");
        QTest::newRow("join from -") << QStringList{"join", "T", "a", "-"} << noStdin;
        QTest::newRow("join checked against -") << QStringList{"join", "--verify", "-", "T", "a"} << noStdin;
    }
    // The names a and b in the rows are never created here. A bad command line ends with status 2,
    // while a command that is well formed but cannot be carried out ends with 1, as the tests
    // further down expect.
    void wrongCommandLinesAreUsageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        const CliRun result = runCli(args);
        QCOMPARE(result.exitCode, 2);
        // startsWith, not contains: the problem has to be the first thing printed, with the usage
        // text on a line after it. Standard output stays empty, so a pipe behind the program
        // receives nothing.
        QVERIFY2(result.err.startsWith(QStringLiteral("zorvik-cli: ") + problem), qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral("\n使い方: zorvik-cli ")), qPrintable(result.err));
        QVERIFY(result.out.isEmpty());
    }

    void largestSizeIsAccepted()
    {
        QVERIFY(writeFile(m_source, "abc"));
        // Both forms are tried on a three-byte source, which fits in one piece whatever the limit.
        // The -y is needed because the second pass finds the data.000 that the first one wrote.
        for (const QString &size : {QStringLiteral("4294967295"), QStringLiteral("fat32")}) {
            const CliRun result = runCli({QStringLiteral("split"), QStringLiteral("-y"), QStringLiteral("--size"), size,
                                          m_source, m_out});
            QVERIFY2(result.exitCode == 0, qPrintable(result.err));
            QCOMPARE(filesIn(m_out), QStringList{QStringLiteral("data.000")});
        }
    }

    void checksRefuseWithTheWindowsMessages_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("source missing") << "missing"
                                        << "zorvik-cli: 指定したファイルが見つかりません。";
        QTest::newRow("source is a folder, not said to be missing")
            << "folder" << "zorvik-cli: ファイルを開けませんでした。: ";
        QTest::newRow("zero-byte source") << "empty"
                                          << "zorvik-cli: ファイルサイズが0バイトなので分割することができません。";
        QTest::newRow("folder missing") << "no folder"
                                        << "zorvik-cli: 指定したフォルダの準備ができていません。";
    }
    void checksRefuseWithTheWindowsMessages()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        // Each row spoils one thing only. For "missing" the source is simply not written, for
        // "folder" it is the existing folder m_ref, and for "no folder" a good three-byte source
        // is still written, so that the target is all there is to complain about.
        QString source = m_source;
        QString folder = m_out;
        if (situation == QLatin1String("folder"))
            source = m_ref;
        else if (situation != QLatin1String("missing"))
            QVERIFY(writeFile(m_source, situation == QLatin1String("empty") ? QByteArray() : QByteArray("abc")));
        if (situation == QLatin1String("no folder"))
            folder = m_dir.filePath(QStringLiteral("nowhere"));

        const CliRun result = runCli({QStringLiteral("split"), source, folder});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(filesIn(m_out), QStringList{});
    }

    // x.003 in 1000-byte pieces gives x.000 to x.002, and its name falls among theirs: its line in
    // the checksum file, and the file the batch file rebuilds beside the pieces, would be read as
    // a fourth piece by every join from x.000. Refused before the first piece, list or not; a
    // name that only looks like a number is split.
    void sourceNamedLikeAPieceIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("refused");
        QTest::newRow("its own next piece, with its list") << "x.003" << QStringList{"-c"} << true;
        QTest::newRow("its own next piece, no list") << "x.003" << QStringList{"-b", "x.bat"} << true;
        QTest::newRow("one of its pieces") << "x.001" << QStringList{} << true;
        // Numbers past 999 grow a fourth digit, so x.1000 has the form of a real piece name. It is
        // refused although this 3000-byte source gives only x.000 to x.002.
        QTest::newRow("past .999") << "x.1000" << QStringList{"-c"} << true;
        // Piece 3 is written 003, never 0003, so no piece can carry this name. The same goes for
        // the two digits in the next row.
        QTest::newRow("four digits with a leading zero") << "x.0003" << QStringList{"-c"} << false;
        QTest::newRow("two digits") << "x.03" << QStringList{"-c"} << false;
    }
    void sourceNamedLikeAPieceIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(bool, refused);
        // The source lies outside the output folder, so no piece could overwrite it. A refusal is
        // thus owed to its name alone.
        const QString source = m_dir.filePath(name);
        QVERIFY(writeFile(source, randomBytes(3000, 3)));
        const CliRun result = runCli(QStringList{QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("1000")}
                                     + options + QStringList{source, m_out});
        if (!refused) {
            QVERIFY2(result.exitCode == 0, qPrintable(result.err));
            // Only the last piece is looked for, not the exact list, because with -c the folder
            // holds the checksum file as well.
            QVERIFY(filesIn(m_out).contains(QStringLiteral("x.002")));
            return;
        }
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("zorvik-cli: 分割ファイルと同じ形の名前のファイルは分割できません。: ")
                                       + source + QStringLiteral(": 分割ファイルは x.000 から始まる番号付きの名前になり、"
                                                                 "元のファイルの名前 ")
                                       + name),
                 qPrintable(result.err));
        QCOMPARE(filesIn(m_out), QStringList{});
    }

    void wholeSourceMustFitOnAFixedDisk()
    {
        const QString mountPoint = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        // 100 KiB do not fit on a 64 KiB disk, yet the first six pieces of 10 KiB would take only
        // 60 KiB. An empty folder afterwards shows that the whole size was weighed before the
        // first piece, not that writing failed halfway.
        SmallDisk disk(mountPoint, "size=64k");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));

        QVERIFY(writeFile(m_source, randomBytes(100 * 1024, 7)));
        const CliRun result =
            runCli({QStringLiteral("split"), QStringLiteral("--size"), QStringLiteral("10K"), m_source, mountPoint});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(QStringLiteral("zorvik-cli: ディスク容量が足りません。")), qPrintable(result.err));
        QCOMPARE(filesIn(mountPoint), QStringList{});
    }

    void batchFileAfterTheSplit_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("batch");
        QTest::addColumn<QString>("message");
        QByteArray joins;
        // The expected bytes are built with the same helpers from common/BatchFile.h, in CP932 and
        // with CRLF line ends. This test therefore checks which pieces are named and in what
        // order, not the wording of the piece checks.
        QVERIFY(encodeCp932(buildPieceChecks({"data.000", "data.001", "data.002"})
                                + "copy /b \"data.000\"+\"data.001\"+\"data.002\" \"data.bin\"\r\n",
                            &joins));
        QTest::newRow("checks the pieces, then joins them in order") << "data.bin" << 0 << joins
                                                                       << "バッチファイルを作成しました。";
        QTest::newRow("a name cmd.exe cannot use gets no batch file")
            << "da|ta.bin" << 1 << QByteArray() << "zorvik-cli: バッチファイルを作成できません。";
    }
    void batchFileAfterTheSplit()
    {
        QFETCH(QString, sourceName);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, batch);
        QFETCH(QString, message);
        const QString source = m_dir.filePath(sourceName);
        QVERIFY(writeFile(source, randomBytes(2500, 5)));
        // The batch file goes into m_ref so that the files counted in m_out are pieces alone: 2500
        // bytes in pieces of 1000 give three.
        const QString batchFile = m_ref + QStringLiteral("/join.bat");

        const CliRun result = runCli({QStringLiteral("split"), QStringLiteral("--size"), QStringLiteral("1000"),
                                      QStringLiteral("--batch"), batchFile, source, m_out});
        // Done before the checks because a failing QCOMPARE returns at once. The source may carry
        // a name that init() does not remove.
        QFile::remove(source);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // A batch file that can only be refused is refused before the first piece.
        QCOMPARE(filesIn(m_out).size(), exitCode == 0 ? 3 : 0);
        QCOMPARE(readFile(batchFile), batch);
    }

    void existingPiecesNeedYesWithoutATerminal()
    {
        const QByteArray content = randomBytes(2500, 3);
        QVERIFY(writeFile(m_source, content));
        // Only the first of the three pieces exists beforehand. The refused run must leave its
        // content alone and must not write the two that were free either.
        QVERIFY(writeFile(m_out + QStringLiteral("/data.000"), "keep me"));
        const QStringList args = {QStringLiteral("split"), QStringLiteral("--size"), QStringLiteral("1000"), m_source,
                                  m_out};

        const CliRun refused = runCli(args);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains(
            QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。")));
        QVERIFY(refused.err.contains(QStringLiteral("zorvik-cli: ファイルの分割を行いませんでした。")));
        QCOMPARE(readFile(m_out + QStringLiteral("/data.000")), QByteArray("keep me"));
        QCOMPARE(filesIn(m_out), QStringList{QStringLiteral("data.000")});

        // Puts --yes right after the command and keeps the other arguments as they were, so the
        // option is the only difference between the two runs.
        const CliRun allowed = runCli(QStringList{args.first(), QStringLiteral("--yes")} + args.mid(1));
        QVERIFY2(allowed.exitCode == 0, qPrintable(allowed.err));
        QCOMPARE(filesIn(m_out),
                 (QStringList{QStringLiteral("data.000"), QStringLiteral("data.001"), QStringLiteral("data.002")}));
        // Joining the three pieces in memory gives back the source only if the old data.000 was
        // really replaced.
        QVERIFY(readFile(m_out + QStringLiteral("/data.000")) + readFile(m_out + QStringLiteral("/data.001"))
                    + readFile(m_out + QStringLiteral("/data.002"))
                == content);
    }

    // --yes lets old files go, not the split's own: a batch file written over the source or over
    // a piece would leave pieces that no longer join. Such a batch file or checksum file, and one
    // that can only be refused for its kind or place (a FIFO, a folder that is not there), is
    // refused before the first piece: no folder full of pieces for a run that ends in an error.
    void outputsThatCanOnlyBeRefusedCostNoPiece_data()
    {
        QTest::addColumn<QString>("option");   // --batch FILE or --checksum
        QTest::addColumn<QString>("file");     // in m_out; "" for the source itself
        QTest::addColumn<QString>("fileKind"); // what stands under the name beforehand
        QTest::addColumn<QString>("message");
        QTest::newRow("batch file named like a piece") << "--batch"
                                                       << "data.001"
                                                       << "none"
                                                       << "zorvik-cli: バッチファイルを作成できません。";
        QTest::newRow("batch file over the source") << "--batch"
                                                    << ""
                                                    << "none"
                                                    << "zorvik-cli: バッチファイルを作成できません。";
        QTest::newRow("batch file is a FIFO") << "--batch"
                                              << "join.bat"
                                              << "fifo"
                                              << "zorvik-cli: バッチファイルを作成できませんでした。";
        QTest::newRow("batch file in a folder that is not there")
            << "--batch"
            << "gone/join.bat"
            << "none"
            << "zorvik-cli: バッチファイルを作成できませんでした。";
        QTest::newRow("checksum file is a FIFO") << "--checksum"
                                                 << "data.sha256"
                                                 << "fifo"
                                                 << "zorvik-cli: チェックサムファイルを作成できませんでした。";
        QTest::newRow("checksum file is a folder") << "--checksum"
                                                   << "data.sha256"
                                                   << "folder"
                                                   << "zorvik-cli: チェックサムファイルを作成できませんでした。";
    }
    void outputsThatCanOnlyBeRefusedCostNoPiece()
    {
        QFETCH(QString, option);
        QFETCH(QString, file);
        QFETCH(QString, fileKind);
        QFETCH(QString, message);
        const QByteArray content = randomBytes(2500, 9);
        QVERIFY(writeFile(m_source, content));
        // An empty file name stands for the source itself. In the rows that ask for a FIFO or a
        // folder, it is put under this path before the run starts.
        const QString path = file.isEmpty() ? m_source : m_out + QLatin1Char('/') + file;
        if (fileKind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        else if (fileKind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        // With --yes given, the error cannot come from an unanswered overwrite question; it has to
        // come from the output itself.
        QStringList args{QStringLiteral("split"), QStringLiteral("--yes"), QStringLiteral("--size"),
                         QStringLiteral("1000"), option};
        // Only --batch takes a file name. --checksum has none and writes data.sha256 beside the
        // pieces, which is why those rows put their obstacle under that name.
        if (option == QLatin1String("--batch"))
            args << path;
        args << m_source << m_out;

        const CliRun result = runCli(args);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QVERIFY(readFile(m_source) == content);
        // Hidden entries are included so that a half-made temporary file would be seen. The
        // obstacle the test made is then taken off the list; removeOne does nothing if the name is
        // absent, as with a FIFO, which QDir lists on Unix only with QDir::System.
        QStringList left = QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (fileKind != QLatin1String("none"))
            left.removeOne(file);
        QCOMPARE(left, QStringList());
    }

    // Another run that reads pieces in the folder (a join), or writes them there (a split):
    // the split waits, saying so, and writes nothing until the other run is done.
    void splitWaitsForAnotherRunInItsFolder_data()
    {
        QTest::addColumn<bool>("otherWrites");
        QTest::newRow("a join reads the folder") << false;
        QTest::newRow("a split writes the folder") << true;
    }
    void splitWaitsForAnotherRunInItsFolder()
    {
        QFETCH(bool, otherWrites);
        const QByteArray content = randomBytes(2500, 5);
        QVERIFY(writeFile(m_source, content));
        // The test process plays the other run by holding the lock itself. Shared mode stands for
        // a join and exclusive mode for a split; the split under test needs the folder to itself,
        // so it has to wait for either.
        platform::FolderLock other;
        QCOMPARE(other.tryLock({m_out}, otherWrites ? platform::FolderLock::Mode::Exclusive
                                                    : platform::FolderLock::Mode::Shared),
                 platform::FolderLock::Result::Held);

        // runCli would not do here: it hands back a finished run, and this split cannot finish
        // until the test lets go of the lock.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        // Running inside m_dir allows the folder to be given as plain "out", the form in which the
        // waiting message repeats it.
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(ZORVIK_CLI_PATH), {QStringLiteral("split"), QStringLiteral("--yes"),
                                                        QStringLiteral("--size"), QStringLiteral("1000"),
                                                        QStringLiteral("--checksum"), m_source, QStringLiteral("out")});
        process.closeWriteChannel();
        QString err;
        const QString waiting = QStringLiteral("別の分割か結合がフォルダ out を使い終わるのを待っています...");
        // The wait also ends when the process does, so a split that fails to wait is reported by
        // the next check at once and not after sixty seconds. Each read returns only what has
        // newly arrived, hence the text is collected in err.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         err += QString::fromUtf8(process.readAllStandardError());
                         return err.contains(waiting) || process.state() == QProcess::NotRunning;
                     },
                     60000),
                 "the split neither waited nor ended");
        QVERIFY2(err.contains(waiting), qPrintable(err));
        QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Must come after the folder was seen empty and before waitForFinished. Released earlier,
        // the split could already have written pieces; released later, it would wait until the
        // timeout.
        other.release();

        QVERIFY(process.waitForFinished(60000));
        err += QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        QCOMPARE(filesIn(m_out), (QStringList{QStringLiteral("data.000"), QStringLiteral("data.001"),
                                              QStringLiteral("data.002"), QStringLiteral("data.sha256")}));
    }

    // A kill or a closed terminal stops the split as Ctrl+C does: after the piece in progress,
    // never with a short piece left behind, saying what is left; then the program dies by the
    // signal so that a calling shell stops too.
    void stopSignalsEndAfterAWholePiece_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("kill") << int(SIGTERM);
        QTest::newRow("terminal closed") << int(SIGHUP);
    }
    void stopSignalsEndAfterAWholePiece()
    {
        QFETCH(int, signalNumber);
        // Thirty thousand pieces: far more than get written before the signal lands.
        const QByteArray content = randomBytes(3000000, 11);
        QVERIFY(writeFile(m_source, content));
        QProcess process;
        process.start(QStringLiteral(ZORVIK_CLI_PATH),
                      {QStringLiteral("split"), QStringLiteral("--size"), QStringLiteral("100"), m_source, m_out});
        process.closeWriteChannel();
        // The first piece on disk shows that the split is under way, so the signal meets a run
        // with something to leave behind.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_out + QStringLiteral("/data.000")), 30000);
        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QVERIFY(process.waitForFinished(120000));

        // Dying by a signal is what QProcess reports as CrashExit, and on Unix exitCode() then
        // holds the signal's number. A program that caught the signal and returned normally would
        // fail here.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), signalNumber);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QStringList pieces = filesIn(m_out);
        // 3000000 / 100 is 30000 pieces. Fewer than that, but at least one, proves that the split
        // was stopped in the middle.
        QVERIFY(!pieces.isEmpty() && pieces.size() < 30000);
        // By number, not by name: past data.999 comes data.1000, which sorts before data.101.
        const QString lastPiece = QStringLiteral("data.%1").arg(pieces.size() - 1, 3, 10, QLatin1Char('0'));
        // The last two values are filled in by a single arg call, so a percent sign in the
        // temporary path is not taken for another place marker.
        const QString left = QStringLiteral("zorvik-cli: ファイルの分割を中止しました。完全な分割ファイル %1 個 "
                                            "(data.000 から %2 まで) が %3/ に残っています。")
                                 .arg(pieces.size())
                                 .arg(lastPiece, m_out);
        QVERIFY2(err.contains(left), qPrintable(err));
        // Goes by number to prove there is no gap, and compares each piece with its own 100 bytes
        // of the source. A last piece cut short by the signal would differ.
        for (int i = 0; i < pieces.size(); ++i) {
            const QString name = QStringLiteral("data.%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY2(pieces.contains(name), qPrintable(name));
            QVERIFY2(readFile(m_out + QLatin1Char('/') + name) == content.mid(i * 100, 100), qPrintable(name));
        }
    }

    // A stop that comes while the last piece is written stops nothing: the split completes, says
    // so, and its status says the same (0), not a completion message followed by a death by the
    // signal, which would tell a script that nothing whole was left.
    void stopDuringTheLastPieceCompletes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("kill") << int(SIGTERM);
    }
    void stopDuringTheLastPieceCompletes()
    {
        QFETCH(int, signalNumber);
        // One piece, large enough to be caught while it is written.
        const QByteArray block = randomBytes(1024 * 1024, 13);
        QByteArray content;
        // The first byte of each 1 MiB block is its index, so no two of the 32 blocks are alike.
        // The 32 MiB together stay below the 40M piece size, which makes the first piece also the
        // last.
        for (int i = 0; i < 32; ++i)
            content += QByteArray(1, char(i)) + block.mid(1);
        QVERIFY(writeFile(m_source, content));
        // The piece is copied in the kernel and may be whole before the signal can be sent: such a
        // try shows nothing, so the split is run again, a few times, until one is caught mid-piece.
        QProcess process;
        bool inThePiece = false;
        for (int attempt = 0; attempt < 8 && !inThePiece; ++attempt) {
            if (attempt > 0) {
                // An earlier attempt that ended too soon left a whole data.000. It has to go, or
                // the next run would stop at the overwrite question.
                for (const QString &name : filesIn(m_out))
                    QVERIFY(QFile::remove(m_out + QLatin1Char('/') + name));
            }
            process.start(QStringLiteral(ZORVIK_CLI_PATH),
                          {QStringLiteral("split"), QStringLiteral("--size"), QStringLiteral("40M"), m_source, m_out});
            process.closeWriteChannel();
            // The signal is sent only if a file was caught open in the output folder. Otherwise
            // the run is left to end by itself and the loop tries again.
            inThePiece = waitForFileOpenIn(process, m_out);
            if (inThePiece)
                ::kill(pid_t(process.processId()), signalNumber);
            QVERIFY(process.waitForFinished(60000));
        }
        if (!inThePiece)
            QSKIP("the split ended before the signal could come during its piece, eight times");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
        // The whole text is compared, not searched: a stop message printed beside the completion
        // message would fail the test.
        QCOMPARE(err, QStringLiteral("ファイルの分割か完了しました。\n"));
        QCOMPARE(filesIn(m_out), QStringList{QStringLiteral("data.000")});
        QVERIFY(readFile(m_out + QStringLiteral("/data.000")) == content);
    }

    // SIGKILL cannot be caught: whatever the moment, only whole pieces may carry a piece's name,
    // and nothing else of the run may be left in the folder.
    void killLeavesOnlyWholePieces_data()
    {
        QTest::addColumn<int>("piecesBefore");
        QTest::newRow("killed while writing the first piece") << 0;
        QTest::newRow("killed while writing a later piece") << 2;
    }
    void killLeavesOnlyWholePieces()
    {
        QFETCH(int, piecesBefore);
        // Pieces large enough that writing one takes a while; random bytes in blocks that
        // differ, so that a piece out of place shows.
        const int pieceSize = 24 * 1024 * 1024;
        const QByteArray block = randomBytes(1024 * 1024, 12);
        QByteArray content;
        content.reserve(5 * pieceSize);
        // 120 blocks of 1 MiB, 24 to a piece, make five pieces. Each block starts with its own
        // index from 0 to 119, so piece 1 begins with byte 24 and cannot be mistaken for another.
        for (int i = 0; i < 5 * 24; ++i)
            content += QByteArray(1, char(i)) + block.mid(1);
        QVERIFY(writeFile(m_source, content));

        QProcess process;
        process.start(QStringLiteral(ZORVIK_CLI_PATH),
                      {QStringLiteral("split"), QStringLiteral("--size"), QString::number(pieceSize), m_source, m_out});
        process.closeWriteChannel();
        QVERIFY(process.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        // Polls every 200 microseconds until the wanted number of pieces carry their final names;
        // with 0 the loop does not run at all. The time limit keeps a split that died early from
        // hanging the test.
        while (filesIn(m_out).size() < piecesBefore && timer.elapsed() < 60000)
            QThread::usleep(200);
        const bool inThePiece = waitForFileOpenIn(process, m_out);
        ::kill(pid_t(process.processId()), SIGKILL);
        // The child is killed and waited for before inThePiece is checked, so a failing check does
        // not leave it running.
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(inThePiece, "the split ended before it could be killed in the middle of a piece");
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        // Lists hidden and special entries too: a temporary file left by the killed run would
        // appear here and break the comparison of names below.
        const QStringList left =
            QDir(m_out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // More than piecesBefore is allowed, because further pieces may be completed between the
        // count and the kill. All five is not, since one was still being written.
        QVERIFY2(left.size() >= piecesBefore && left.size() < 5, qPrintable(left.join(QLatin1Char(' '))));
        for (int i = 0; i < left.size(); ++i) {
            const QString name = QStringLiteral("data.%1").arg(i, 3, 10, QLatin1Char('0'));
            QCOMPARE(left.at(i), name);
            QVERIFY2(readFile(m_out + QLatin1Char('/') + name) == content.mid(i * pieceSize, pieceSize),
                     qPrintable(name));
        }
    }

    // A sparse source (a disk image) keeps its holes with --checksum as without: the pieces and a
    // verified join's target take no more room than a plain split's and join's, while the sums
    // still cover every zero, so a byte written into a piece's hole is found.
    void holesStayHolesWithChecksums()
    {
        const qint64 pieceSize = qint64(8) << 20;
        // 5 * 8388608 + 12345 = 41955385 bytes: five full pieces and a sixth, data.005, of 12345
        // bytes.
        const qint64 size = 5 * pieceSize + 12345;
        // Data at the start, across the end of piece 0, inside piece 3 and at the very end.
        const QList<QPair<qint64, int>> islands = {
            {0, 4096}, {pieceSize - 1000, 300000}, {3 * pieceSize + 5 * 4096, 8192}, {size - 100, 100}};
        QByteArray content(int(size), '\0');
        {
            QFile file(m_source);
            // resize gives the file its full length without writing data, and only the islands are
            // written afterwards. content receives the same bytes at the same offsets and serves
            // as the expected result throughout.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
            for (const auto &island : islands) {
                const QByteArray bytes = randomBytes(island.second, quint32(island.first));
                content.replace(int(island.first), bytes.size(), bytes);
                QVERIFY(file.seek(island.first) && file.write(bytes) == bytes.size());
            }
        }
        // The islands hold 312388 bytes in all. If more than a quarter of the length, about 10
        // million bytes, is allocated, the holes were filled in and there is nothing to compare.
        if (allocatedBytes(m_source) > size / 4)
            QSKIP("the temporary folder's file system keeps no holes");
        const QString sizeText = QString::number(pieceSize);
        // The plain split gives the measure for disk use, as how much room a sparse file takes
        // depends on the file system. It writes to m_ref, without a checksum file, so a join from
        // there has no sums to check.
        const CliRun plain = runCli({QStringLiteral("split"), QStringLiteral("-s"), sizeText, m_source, m_ref});
        QVERIFY2(plain.exitCode == 0, qPrintable(plain.err));
        const CliRun summed = runCli({QStringLiteral("split"), QStringLiteral("-c"), QStringLiteral("-s"), sizeText,
                                      m_source, m_out});
        QVERIFY2(summed.exitCode == 0, qPrintable(summed.err));

        const auto sha = [](const QByteArray &bytes) {
            return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        };
        QByteArray list;
        // at and index advance together. For the last piece mid() stops at the end of the content
        // and yields its 12345 bytes.
        for (qint64 at = 0, index = 0; at < size; at += pieceSize, ++index) {
            const QString name = QString::asprintf("data.%.3lld", index);
            const QByteArray piece = content.mid(int(at), int(pieceSize));
            QVERIFY2(readFile(m_out + QLatin1Char('/') + name) == piece, qPrintable(name));
            QVERIFY2(takesNoMoreRoom(m_out + QLatin1Char('/') + name, m_ref + QLatin1Char('/') + name),
                     qPrintable(name));
            list += sha(piece) + "  " + name.toLatin1() + '\n';
        }
        // The list has a line for each piece in order and then one for the whole source. Comparing
        // the full text also fixes the format: lower-case hex, two spaces, the name and a line
        // feed.
        QCOMPARE(readFile(m_out + QStringLiteral("/data.sha256")), list + sha(content) + "  data.bin\n");

        const QString target = m_dir.filePath(QStringLiteral("joined"));
        const QString plainTarget = m_dir.filePath(QStringLiteral("plain"));
        const CliRun plainJoin = runCli({QStringLiteral("join"), plainTarget, m_ref + QStringLiteral("/data.000")});
        QVERIFY2(plainJoin.exitCode == 0, qPrintable(plainJoin.err));
        const CliRun join = runCli({QStringLiteral("join"), target, m_out + QStringLiteral("/data.000")});
        QVERIFY2(join.exitCode == 0 && join.err.contains(QStringLiteral("チェックサムで確認しました")),
                 qPrintable(join.err));
        QVERIFY(readFile(target) == content);
        QVERIFY(takesNoMoreRoom(target, plainTarget));

        // To standard output appended to a file (>>), which writes at its end whatever the offset:
        // no hole may be skipped there, with the check or without.
        for (const QString &folder : {m_out, m_ref}) {
            const QString appended = m_dir.filePath(QStringLiteral("appended"));
            // Emptied before each of the two joins. Since output is appended, the second would
            // otherwise be added behind the first.
            QVERIFY(writeFile(appended, QByteArray()));
            QProcess process;
            process.setStandardOutputFile(appended, QIODevice::Append);
            process.start(QStringLiteral(ZORVIK_CLI_PATH),
                          {QStringLiteral("join"), QStringLiteral("-"), folder + QStringLiteral("/data.000")});
            process.closeWriteChannel();
            QVERIFY(process.waitForFinished(120000));
            QCOMPARE(process.exitCode(), 0);
            QVERIFY2(readFile(appended) == content, qPrintable(folder));
        }

        // One byte in a hole of piece 2: its zeros were summed, so the join finds it.
        {
            // Offset 16384 lies in piece 2, which is all hole. Overwriting a zero in place leaves
            // the length as it was, so the join can notice the change only through the sums.
            QFile piece(m_out + QStringLiteral("/data.002"));
            QVERIFY(piece.open(QIODevice::ReadWrite) && piece.seek(4 * 4096) && piece.write("x", 1) == 1);
        }
        // The target already exists from the good join, so -y is needed to get past the overwrite
        // question and reach the checksum error.
        const CliRun damaged = runCli({QStringLiteral("join"), QStringLiteral("-y"), target,
                                       m_out + QStringLiteral("/data.000")});
        QCOMPARE(damaged.exitCode, 1);
        QVERIFY2(damaged.err.contains(QStringLiteral("チェックサムが一致しません。")) && damaged.err.contains(QStringLiteral("data.002")),
                 qPrintable(damaged.err));
        // The target still holds the earlier good content: a join that fails its check must not
        // replace it, even with -y.
        QVERIFY(readFile(target) == content);
    }
};

SMALL_DISK_TEST_MAIN(TestCliSplit)
#include "test_CliSplit.moc"
