/*
 * Checks what a split request has to pass before and after the work: the size as typed, the number
 * of pieces, the source, the destination and the batch file's name, and the message about pieces
 * left after a stopped split. The checks return a platform::Failure, which the tests turn into
 * text in two ways, for a message box and for a terminal line. Sizes, limits, refusals and
 * messages run over tables of rows. Tests of files make their own in a temporary folder, and the
 * one that changes the process-wide name style sets it back.
 */
#include "common/SplitRequest.h"
#include "common/FailureText.h"
#include "common/Texts.h"
#include "TestFiles.h"

#include "platform/Paths.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestSplitRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizesAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("plain bytes") << "1000" << true << qint64(1000);
        QTest::newRow("K is 1024") << "100K" << true << qint64(102400);
        QTest::newRow("KiB is 1024") << "100KiB" << true << qint64(102400);
        // The ending decides the base: K and KiB count in 1024s, KB in 1000s, so 100 of them are
        // 102400 or 100000 bytes.
        QTest::newRow("KB is 1000") << "100KB" << true << qint64(100000);
        QTest::newRow("lower-case m") << "1m" << true << qint64(1048576);
        QTest::newRow("MB is a million") << "1MB" << true << qint64(1000000);
        QTest::newRow("MiB") << "3MiB" << true << qint64(3145728);
        QTest::newRow("1G fits") << "1G" << true << qint64(1073741824);
        QTest::newRow("2G is past the window's limit, not the terminal's") << "2G" << true << qint64(2147483648);
        QTest::newRow("4GB is within the limit") << "4GB" << true << qint64(4000000000);
        QTest::newRow("largest") << "4294967295" << true << qint64(4294967295);
        // 4G is 4294967296, one more than the largest size allowed, 4294967295, which is also the
        // largest unsigned 32-bit value.
        QTest::newRow("4G is one too many") << "4G" << false << qint64(0);
        // FAT32 is a whole word standing for a fixed size, not a number, so it takes no unit after
        // it.
        QTest::newRow("FAT32, the largest file that disk holds") << "FAT32" << true << qint64(4294967295);
        QTest::newRow("fat32 in any case") << "Fat32" << true << qint64(4294967295);
        QTest::newRow("FAT32 with a unit") << "FAT32K" << false << qint64(0);
        QTest::newRow("zero") << "0" << false << qint64(0);
        QTest::newRow("negative") << "-5" << false << qint64(0);
        QTest::newRow("unknown unit") << "3X" << false << qint64(0);
        QTest::newRow("one past 32 bits") << "4294967296" << false << qint64(0);
        // Cut to 32 bits this would be 1, a valid size, so the limit has to be tested before the
        // value is narrowed.
        QTest::newRow("wraps around 32 bits") << "4294967297" << false << qint64(0);
        QTest::newRow("fraction that is no preset") << "1.5MB" << false << qint64(0);
        // As GNU split -b reads them.
        QTest::newRow("b is a 512-byte block") << "1b" << true << qint64(512);
        QTest::newRow("a unit alone counts once") << "K" << true << qint64(1024);
        QTest::newRow("KB alone") << "KB" << true << qint64(1000);
        QTest::newRow("plus sign") << "+7" << true << qint64(7);
        // A leading zero does not switch to octal, where "010" would be 8.
        QTest::newRow("leading zeros are decimal") << "010" << true << qint64(10);
        QTest::newRow("k as well as K") << "3k" << true << qint64(3072);
        QTest::newRow("kB is 1000") << "3kB" << true << qint64(3000);
        // Case is free only in some units: m and k are taken for M and K, and kB for KB, but a
        // lower-case b after a unit or a lower-case g is refused.
        QTest::newRow("lower-case b after a unit") << "1kb" << false << qint64(0);
        QTest::newRow("lower-case g") << "1g" << false << qint64(0);
        QTest::newRow("KIB") << "1KIB" << false << qint64(0);
        QTest::newRow("two units") << "1KK" << false << qint64(0);
        QTest::newRow("T is past the limit") << "1T" << false << qint64(0);
        QTest::newRow("blank before") << " 1K" << false << qint64(0);
        QTest::newRow("blank after") << "1K " << false << qint64(0);
        QTest::newRow("blank inside") << "1 K" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign without digits") << "+K" << false << qint64(0);
        // 2^34 G is 2^64 bytes, and this is one G more, so 64-bit arithmetic that wraps would give
        // 1073741824, a size within the limit. The multiplication itself must be guarded.
        QTest::newRow("overflow of 64 bits") << "17179869185G" << false << qint64(0);
        // The length of the text says nothing about the value: 27 zeros and a 1 are still 1, so
        // digits cannot simply be counted to catch an overflow.
        QTest::newRow("many digits") << "000000000000000000000000001K" << true << qint64(1024);
        // Unicode counts these as digits too, so a test such as QChar::isDigit would let them in;
        // only the ASCII digits are meant.
        QTest::newRow("full-width digits") << QStringLiteral("１K") << false << qint64(0);
        // The lower-case form of this sign is the ordinary letter k, so comparing without regard
        // to case could take it for the unit K.
        QTest::newRow("KELVIN SIGN") << QStringLiteral("1\u212A") << false << qint64(0);
        QTest::newRow("KELVIN SIGN in a preset") << QStringLiteral("2DD(720\u212AB)") << false << qint64(0);
        // The floppies under the names of the size menu that GNU does not read.
        QTest::newRow("menu caption 2HD(1.44MB)") << "2HD(1.44MB)" << true << qint64(1457664);
        QTest::newRow("2HD alone is the 1.44MB disk") << "2hd" << true << qint64(1457664);
        // Read as a fraction this would be 1440000 bytes. It is matched as a preset name instead,
        // which is why 1.5MB, no preset, is refused.
        QTest::newRow("1.44MB") << "1.44MB" << true << qint64(1457664);
        QTest::newRow("1.25MB") << "1.25mb" << true << qint64(1250304);
        QTest::newRow("2HD(1.25MB)") << "2HD(1.25MB)" << true << qint64(1250304);
        QTest::newRow("2DD") << "2DD" << true << qint64(730112);
        QTest::newRow("2DD(720KB)") << "2dd(720kb)" << true << qint64(730112);
        QTest::newRow("720KB is GNU's 720000") << "720KB" << true << qint64(720000);
        // Preset names ignore case, but "720KB" by itself is not one of them. It is a number with
        // a unit, and in units a lower-case b after k is refused.
        QTest::newRow("720kb is neither") << "720kb" << false << qint64(0);
        QTest::newRow("preset with a blank") << "2HD " << false << qint64(0);
    }
    void sizesAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, bytes);
        // The size starts at a value no row expects, so a parser that returns true without writing
        // it is caught. After a refusal the size is not looked at.
        qint64 size = -1;
        QCOMPARE(parseSplitSize(text, &size), valid);
        if (valid)
            QCOMPARE(qint64(size), bytes);
    }

    // The limit both front ends keep: 32767 pieces, not one more.
    void pieceLimit_data()
    {
        QTest::addColumn<qint64>("sourceSize");
        QTest::addColumn<qint32>("splitSize");
        QTest::addColumn<qint64>("pieces");
        QTest::addColumn<bool>("refused");
        QTest::newRow("exactly one piece") << qint64(1000) << qint32(1000) << qint64(1) << false;
        // The count is rounded up: 1001 bytes in pieces of 1000 make a full piece and one of a
        // single byte.
        QTest::newRow("one byte more") << qint64(1001) << qint32(1000) << qint64(2) << false;
        QTest::newRow("32767 single bytes") << qint64(32767) << qint32(1) << qint64(32767) << false;
        QTest::newRow("32768 single bytes") << qint64(32768) << qint32(1) << qint64(32768) << true;
        // 2^31 pieces are one more than a signed 32-bit count can hold. Narrowed, the count would
        // turn negative and slip under the limit, so it stays 64-bit.
        QTest::newRow("2 GiB in bytes") << (qint64(1) << 31) << qint32(1) << (qint64(1) << 31) << true;
        // Only the number of pieces matters, so a source far beyond 32 bits passes when the pieces
        // are large enough.
        QTest::newRow("8 GiB in 1 GiB pieces") << (qint64(8) << 30) << qint32(1 << 30) << qint64(8) << false;
    }
    void pieceLimit()
    {
        QFETCH(qint64, sourceSize);
        QFETCH(qint32, splitSize);
        QFETCH(qint64, pieces);
        QFETCH(bool, refused);
        QCOMPARE(pieceCount(sourceSize, splitSize), pieces);
        const platform::Failure refusal = checkPieceCount(sourceSize, splitSize);
        QCOMPARE(refusal.failed(), refused);
        if (refused) {
            // The text names 32768 as the first count refused, which agrees with the largest
            // allowed, 32767.
            QCOMPARE(refusal.what, QStringLiteral("32768以上には分割できません。"));
            QVERIFY(!refusal.warning);
        }
    }

    // The window shows the text alone; a terminal line names the file and the system's reason.
    void refusalsNameFileAndReason_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("source gone") << "gone" << texts::SourceGone << ": No such file or directory";
        // There, but no file: "not found" would send the user looking for it.
        QTest::newRow("source is a folder")
            << "folder" << texts::CannotOpenFile + QStringLiteral("\r\n") + texts::NotARegularFile
            << ": Is a directory: " + texts::NotARegularFile;
        // An empty file is no system error, so the terminal line ends with the path and no reason
        // follows.
        QTest::newRow("source empty") << "empty" << texts::SourceEmpty << "";
        QTest::newRow("destination missing") << "no folder" << texts::FolderNotReady << ": No such file or directory";
    }
    void refusalsNameFileAndReason()
    {
        QFETCH(QString, situation);
        QFETCH(QString, box);
        QFETCH(QString, lineEnd);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x"));
        if (situation == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        // In the two remaining situations, "gone" and "no folder", nothing is made at the path,
        // which is what those checks have to report.
        if (situation == QLatin1String("empty"))
            QVERIFY(writeFile(path, QByteArray()));
        bool removable = false;
        // "gone" and "folder" both end in checkSourceExists, which has to tell a missing path from
        // one that is there but is not a regular file.
        const platform::Failure refusal = situation == QLatin1String("no folder")
            ? checkSplitDestination(path, 1, &removable)
            : situation == QLatin1String("empty") ? checkSourceNotEmpty(path)
                                                  : checkSourceExists(path);
        QVERIFY(refusal.failed());
        QCOMPARE(boxText(refusal, BoxLayout::FixedText), box);
        // The line is put together as message, path and reason, separated by a colon and a blank;
        // the box text above has no path in it.
        QCOMPARE(lineText(refusal), refusal.what + QStringLiteral(": ") + path + lineEnd);
    }

    void acceptedRequestsPass()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.bin"));
        QVERIFY(writeFile(source, "abc"));
        // It starts as true so that the last line proves the destination check wrote false into
        // it, rather than leaving it alone.
        bool removable = true;
        QVERIFY(!checkSourceExists(source).failed());
        QVERIFY(!checkSourceNotEmpty(source).failed());
        QVERIFY(!checkSplitDestination(dir.path(), 3, &removable).failed());
        QVERIFY(!removable);
    }

    // The batch step refuses its own pieces and source as the batch file, with the name.
    // After a stopped split the message names the pieces and the folder as the front end shows
    // names: in a terminal quoted, so that a blank does not blur where a name ends.
    void piecesLeftQuotesNames_data()
    {
        // The count is taken from the front of the list: with 1, "my file.000" is on an earlier
        // disk and the other two are on the last one.
        QTest::addColumn<int>("onEarlierDisks");
        QTest::addColumn<QString>("text");
        QTest::newRow("all in the folder")
            << 0
            << "完全な分割ファイル 3 個 ('my file.000' から 'my file.002' まで) が '/media/my disk/' に残っています。";
        // A range of one piece is still written as from and to, so the same name appears twice.
        QTest::newRow("some on disks taken out")
            << 1
            << "完全な分割ファイル 3 個のうち、'my file.001' から 'my file.002' までが最後に書き込んだディスクの "
               "'/media/my disk/' に、それより前の 'my file.000' から 'my file.000' "
               "までは取り出したディスクに残っています。";
        // With every piece on a disk already taken out, the folder holds none of them and is not
        // named at all.
        QTest::newRow("all on disks taken out")
            << 3
            << "完全な分割ファイル 3 個 ('my file.000' から 'my file.002' まで) は取り出したディスクに残っています。";
    }
    void piecesLeftQuotesNames()
    {
        QFETCH(int, onEarlierDisks);
        QFETCH(QString, text);
        platform::setNameStyle(platform::NameStyle::ShellQuoted);
        // The style is shared by the whole process, and a failing QCOMPARE returns from the
        // function at once. The guard resets it on that way out too, so later tests see plain
        // names; it needs a variable to live until the end.
        const auto asIs = qScopeGuard([] { platform::setNameStyle(platform::NameStyle::AsIs); });
        QCOMPARE(piecesLeftText("/media/my disk/", {"my file.000", "my file.001", "my file.002"}, onEarlierDisks),
                 text);
    }

    void batchTargetIsNeverASplitFile()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("a.bin"));
        QVERIFY(writeFile(source, "abc") && writeFile(dir.filePath(QStringLiteral("a.000")), "abc"));
        // The slash is needed because the paths below are made by simply adding a name to the
        // folder.
        const QString folder = dir.path() + QLatin1Char('/');
        // Another name for the first piece is still the piece.
        QVERIFY(QFile::link(folder + QStringLiteral("a.000"), folder + QStringLiteral("link.bat")));
        // The names "link.bat" and "a.000" have nothing in common as text, so the check has to
        // find out which file the link leads to. Writing the batch file through it would overwrite
        // the first piece.
        const platform::Failure refusal =
            checkBatchTarget(folder + QStringLiteral("link.bat"), source, folder, {QStringLiteral("a.000")});
        QVERIFY(refusal.failed());
        QCOMPARE(boxText(refusal, BoxLayout::FixedText),
                 texts::BatchCannotMake + QStringLiteral("\r\n")
                     + texts::BatchIsSplitFile.arg(folder + QStringLiteral("link.bat")));
        // A name the batch file's own commands write is refused too, as Windows compares names.
        QVERIFY(checkBatchTarget(folder + QStringLiteral("A.000"), source, folder, {QStringLiteral("a.000")}).failed());
        // Sharing the stem "a" with the pieces is no reason to refuse, and the batch file need not
        // exist yet.
        QVERIFY(
            !checkBatchTarget(folder + QStringLiteral("a.bat"), source, folder, {QStringLiteral("a.000")}).failed());
    }
};

// The guiless main sets up a QCoreApplication, so the tests run without a display. The moc file is
// included after it because a class with Q_OBJECT is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestSplitRequest)
#include "test_SplitRequest.moc"
