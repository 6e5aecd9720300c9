#include "common/JoinRules.h"
#include "common/FailureText.h"
#include "common/Texts.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The rules a join keeps with a checksum file: what a list may hold, which files it lets a join
// take, how a lone first piece finds the rest, and what a split must not leave behind.

namespace {

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// out/data.000 .. out/data.004 of a five-piece split, out/data.sha256 as a split writes it (the
// pieces, then the whole source), and beside them what a glob of out/data.* also catches.
struct SplitFixture {
    QTemporaryDir dir;
    QByteArray whole;

    SplitFixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        QDir(dir.path()).mkpath(QStringLiteral("elsewhere"));
        QByteArray list;
        for (int i = 0; i < 5; ++i) {
            const QByteArray piece = QByteArray(100, char('a' + i));
            const QString name = QString::asprintf("data.%.3d", i);
            writeFile(path(QStringLiteral("out/") + name), piece);
            list += sha(piece) + "  " + name.toUtf8() + '\n';
            whole += piece;
        }
        list += sha(whole) + "  data.bin\n";
        writeFile(path(QStringLiteral("out/data.sha256")), list);
        writeFile(path(QStringLiteral("out/data.bat")), "copy /b ...\r\n");
        writeFile(path(QStringLiteral("out/data.bin")), whole);
        QFile::copy(path(QStringLiteral("out/data.001")), path(QStringLiteral("elsewhere/data.001")));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList paths(const QStringList &names) const
    {
        QStringList all;
        for (const QString &name : names)
            all << path(name);
        return all;
    }
};

QStringList pieces(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::asprintf("out/data.%.3d", i);
    return names;
}

} // namespace

class TestJoinRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a list may hold: both forms sha256sum writes, its escapes, comments; anything else,
    // or nothing at all, is refused with the line it stopped at.
    void readsAList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names"); // read in order; empty when refused
        QTest::addColumn<QString>("detail");
        const QByteArray hex = sha("x");
        QTest::newRow("plain and binary mark, CR LF") << hex + "  a.000\r\n" + hex + " *b c.001\n"
                                                      << QStringList{"a.000", "b c.001"} << "";
        QTest::newRow("tag form, as sha256sum --tag writes it")
            << "SHA256 (a.000) = " + hex + "\nSHA256 (x) = y) = " + hex + "\n"
            << QStringList{"a.000", "x) = y"} << "";
        QTest::newRow("escaped names, both forms")
            << "\\" + hex + "  back\\\\slash\\nline\n\\SHA256 (t\\\\ag) = " + hex + "\n"
            << QStringList{"back\\slash\nline", "t\\ag"} << "";
        QTest::newRow("names with folders; comments and blank lines") << "# made by hand\n\n" + hex
                + "  sub/dir/a.000\n" << QStringList{"sub/dir/a.000"} << "";
        QTest::newRow("binary junk") << QByteArray("\x7f"
                                                   "ELF\x02\x01\x01\0\0\0\0junk\n",
                                                   16)
                                     << QStringList{} << texts::ChecksumBadLine.arg(1);
        QTest::newRow("a foreign sum among good lines") << hex + "  a.000\nd41d8cd98f00b204e9800998ecf8427e  b.001\n"
                                                        << QStringList{} << texts::ChecksumBadLine.arg(2);
        QTest::newRow("a digest one digit short") << hex.left(63) + "  a.000\n"
                                                  << QStringList{} << texts::ChecksumBadLine.arg(1);
        QTest::newRow("an escape sha256sum never writes") << "\\" + hex + "  a\\t\n"
                                                          << QStringList{} << texts::ChecksumBadLine.arg(1);
        QTest::newRow("a name that is no UTF-8") << hex + "  bad\xff.000\n"
                                                 << QStringList{} << texts::ChecksumBadLine.arg(1);
        QTest::newRow("empty") << QByteArray() << QStringList{} << texts::ChecksumNoEntries;
        QTest::newRow("comments only") << QByteArray("# nothing\n") << QStringList{} << texts::ChecksumNoEntries;
        QTest::newRow("a line longer than any name")
            << hex + "  " + QByteArray(100000, 'n') << QStringList{} << texts::ChecksumLineTooLong.arg(1);
    }
    void readsAList()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sha256"));
        QVERIFY(writeFile(path, content));
        QList<ChecksumEntry> entries;
        const platform::Failure refusal = loadChecksumFile(path, &entries);
        QCOMPARE(refusal.detail, detail);
        QStringList read;
        for (const ChecksumEntry &entry : std::as_const(entries)) {
            QCOMPARE(entry.first, QString::fromLatin1(sha("x")));
            read << entry.second;
        }
        if (refusal.failed()) {
            QCOMPARE(refusal.path, path);
            return;
        }
        QCOMPARE(read, names);
    }

    // What is no list is refused at once, before a byte is read: nothing waits on a FIFO, and a
    // huge file is not taken into memory.
    void refusesWhatIsNoList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("detail");
        QTest::newRow("FIFO") << "fifo" << 0 << texts::NotARegularFile;
        QTest::newRow("folder") << "folder" << EISDIR << texts::NotARegularFile;
        QTest::newRow("device") << "device" << 0 << texts::NotARegularFile;
        QTest::newRow("missing") << "missing" << ENOENT << "";
        QTest::newRow("1 GiB without a line break")
            << "huge" << 0 << texts::ChecksumFileTooLarge.arg(MaxChecksumFileBytes);
    }
    void refusesWhatIsNoList()
    {
        QFETCH(QString, kind);
        QFETCH(int, errorNumber);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("a.sha256"));
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a.sha256")));
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");
        else if (kind == QLatin1String("huge")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30));
        }
        QElapsedTimer timer;
        timer.start();
        QList<ChecksumEntry> entries;
        const platform::Failure refusal = loadChecksumFile(path, &entries);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(refusal.what, texts::ChecksumUnreadable);
        QCOMPARE(refusal.errorNumber, errorNumber);
        QCOMPARE(refusal.detail, detail);
        QVERIFY(entries.isEmpty());
    }

    // Every file joined must be the one listed at its place, and every listed file joined;
    // the rule names the first file that breaks it.
    void joinMatchesTheList_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("checksumFile"); // empty: the one beside the first file
        QTest::addColumn<QString>("text");         // empty: allowed
        QTest::addColumn<QString>("path");         // the file named
        QTest::addColumn<bool>("whole");           // the whole source is checked
        QTest::newRow("the pieces in order") << pieces(5) << ""
                                             << ""
                                             << "" << true;
        QTest::newRow("glob with the batch and the list")
            << pieces(5) + QStringList{"out/data.bat", "out/data.bin", "out/data.sha256"} << ""
            << texts::ChecksumNotListed << "out/data.bat" << false;
        QTest::newRow("the source after its pieces")
            << pieces(5) + QStringList{"out/data.bin"} << "" << texts::ChecksumNotListed << "out/data.bin" << false;
        QTest::newRow("the last piece missing")
            << pieces(4) << "" << texts::ChecksumFileLeftOut << "out/data.004" << false;
        QTest::newRow("reordered, as given")
            << QStringList{"out/data.000", "out/data.002", "out/data.001", "out/data.003", "out/data.004"} << ""
            << texts::ChecksumOtherFile << "out/data.002" << false;
        QTest::newRow("a piece of the same name from another folder")
            << QStringList{"elsewhere/data.001"} << "out/data.sha256" << texts::ChecksumOtherFile
            << "elsewhere/data.001" << false;
        QTest::newRow("a piece twice") << QStringList{"out/data.000", "out/data.000"} << "" << texts::ChecksumOtherFile
                                       << "out/data.000" << false;
    }
    void joinMatchesTheList()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, checksumFile);
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(bool, whole);
        SplitFixture fixture;
        JoinCheck check;
        const QString named = checksumFile.isEmpty() ? QString() : fixture.path(checksumFile);
        QVERIFY(!findJoinFiles(fixture.paths(files), named, false, &check).failed());
        QCOMPARE(check.checksumFile, fixture.path(QStringLiteral("out/data.sha256")));
        const platform::Failure refusal = checkJoinAgainstChecksums(&check);
        QCOMPARE(refusal.what, text);
        QCOMPARE(refusal.path, path.isEmpty() ? QString() : fixture.path(path));
        QCOMPARE(check.whole.second.isEmpty(), !whole);
        if (!refusal.failed())
            QCOMPARE(check.expected.size(), files.size());
    }

    // Names in a list are paths from the list's folder; a list of any files, made by
    // sha256sum itself, has no line for a whole and checks each file.
    void namesAreRelativeToTheList()
    {
        SplitFixture fixture;
        const QString list = fixture.path(QStringLiteral("sums.txt"));
        QVERIFY(writeFile(list,
                          sha(QByteArray(100, 'a')) + "  out/data.000\n" + sha(QByteArray(100, 'b'))
                              + "  elsewhere/data.001\n"));
        JoinCheck check;
        QVERIFY(!findJoinFiles(fixture.paths({"out/data.000", "elsewhere/data.001"}), list, false, &check).failed());
        QVERIFY(!checkJoinAgainstChecksums(&check).failed());
        QVERIFY(check.whole.first.isEmpty());
        QCOMPARE(check.expected.size(), 2);
        // From another working folder the same names in the list still mean the same files.
        QVERIFY(QDir::setCurrent(fixture.path(QStringLiteral("out"))));
        QVERIFY(!findJoinFiles({QStringLiteral("data.000"), QStringLiteral("../elsewhere/data.001")},
                               QStringLiteral("../sums.txt"), false, &check)
                     .failed());
        const platform::Failure refusal = checkJoinAgainstChecksums(&check);
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        QVERIFY2(!refusal.failed(), qPrintable(lineText(refusal)));
    }

    // A lone first piece finds its split: as far as the list goes when there is one, otherwise
    // up to a gap, which is refused when anything follows it.
    void firstPieceFindsTheSplit_data()
    {
        QTest::addColumn<QStringList>("extra");  // out/... made beside the pieces
        QTest::addColumn<QStringList>("remove"); // out/... taken away
        QTest::addColumn<int>("found");          // pieces found; -1 refused
        QTest::addColumn<QString>("named");      // the gap named when refused, or what the list refuses
        QTest::newRow("listed: five") << QStringList{} << QStringList{} << 5 << "";
        // The folder says which pieces there are, the list then which may be joined: a list that
        // lost its tail cannot make a short file.
        QTest::newRow("listed: pieces the list does not name are found, then refused")
            << QStringList{"out/data.005", "out/data.006"} << QStringList{} << 7 << "out/data.005";
        QTest::newRow("listed: a missing last piece ends the pieces, then is named")
            << QStringList{} << QStringList{"out/data.004"} << 4 << "out/data.004";
        QTest::newRow("no list: all there") << QStringList{} << QStringList{"out/data.sha256"} << 5 << "";
        QTest::newRow("no list: a gap with pieces behind it")
            << QStringList{} << QStringList{"out/data.sha256", "out/data.002"} << -1 << "out/data.002";
        QTest::newRow("no list: a folder where a piece should be")
            << QStringList{"out/data.002/"}
            << QStringList{"out/data.sha256", "out/data.002", "out/data.003", "out/data.004"} << -1 << "out/data.002";
        QTest::newRow("no list: a FIFO where a piece should be")
            << QStringList{"out/data.002|"} << QStringList{"out/data.sha256", "out/data.002"} << -1 << "out/data.002";
        QTest::newRow("no list: the last piece missing cannot be told")
            << QStringList{} << QStringList{"out/data.sha256", "out/data.004"} << 4 << "";
        // A listing tells only that it is a link; a link that leads nowhere is no piece.
        QTest::newRow("no list: a broken link where a piece should be")
            << QStringList{"out/data.002>gone"} << QStringList{"out/data.sha256", "out/data.002"} << -1
            << "out/data.002";
    }
    void firstPieceFindsTheSplit()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, remove);
        QFETCH(int, found);
        QFETCH(QString, named);
        SplitFixture fixture;
        for (const QString &name : std::as_const(remove))
            QVERIFY(QFile::remove(fixture.path(name)));
        for (QString name : std::as_const(extra)) {
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(fixture.dir.path()).mkdir(name.chopped(1)));
            else if (name.endsWith(QLatin1Char('|')))
                QVERIFY(::mkfifo(QFile::encodeName(fixture.path(name.chopped(1))).constData(), 0600) == 0);
            else if (name.contains(QLatin1Char('>')))
                QVERIFY(
                    QFile::link(name.section(QLatin1Char('>'), 1), fixture.path(name.section(QLatin1Char('>'), 0, 0))));
            else
                QVERIFY(writeFile(fixture.path(name), "old"));
        }
        JoinCheck check;
        const platform::Failure refusal =
            findJoinFiles({fixture.path(QStringLiteral("out/data.000"))}, QString(), true, &check);
        if (found < 0) {
            QCOMPARE(refusal.what, texts::PieceMissing);
            QCOMPARE(refusal.path, fixture.path(named));
            return;
        }
        QVERIFY(!refusal.failed());
        QCOMPARE(check.files, fixture.paths(pieces(found)));
        // In the rows with a list, named is the file its rules refuse.
        QCOMPARE(checkJoinAgainstChecksums(&check).path, named.isEmpty() ? QString() : fixture.path(named));
    }

    // A flipped bit in a piece names that piece; pieces that match but a whole that does not
    // (a list with a wrong last line) name the whole.
    void verifierNamesTheBadFile_data()
    {
        QTest::addColumn<int>("flip"); // byte of the whole to flip; -1 none
        QTest::addColumn<bool>("wrongWhole");
        QTest::addColumn<QString>("named");
        QTest::newRow("all good") << -1 << false << "";
        QTest::newRow("a bit in the third piece") << 250 << false << "out/data.002";
        QTest::newRow("a bit in the last byte") << 499 << false << "out/data.004";
        QTest::newRow("the whole's line wrong") << -1 << true << "out/data.bin";
    }
    void verifierNamesTheBadFile()
    {
        QFETCH(int, flip);
        QFETCH(bool, wrongWhole);
        QFETCH(QString, named);
        SplitFixture fixture;
        JoinCheck check;
        QVERIFY(!findJoinFiles({fixture.path(QStringLiteral("out/data.000"))}, QString(), true, &check).failed());
        QVERIFY(!checkJoinAgainstChecksums(&check).failed());
        if (wrongWhole)
            check.whole.first = QString::fromLatin1(sha("something else"));
        QByteArray bytes = fixture.whole;
        if (flip >= 0)
            bytes[flip] = char(bytes.at(flip) ^ 1);
        JoinVerifier verifier(check, {100, 100, 100, 100, 100});
        int calls = 0;
        verifier.onMismatch = [&calls] { ++calls; };
        for (int at = 0; at < bytes.size(); at += 64)
            verifier.observer()->copied(bytes.constData() + at, qMin(64, int(bytes.size()) - at));
        verifier.observer()->settle();
        QCOMPARE(verifier.failed(), !named.isEmpty());
        QCOMPARE(calls, named.isEmpty() ? 0 : 1);
        QCOMPARE(verifier.mismatch().path, named.isEmpty() ? QString() : fixture.path(named));
    }

    // Pieces of an earlier, larger split beyond this one's count, whatever they are.
    void leftoverPieces()
    {
        QTemporaryDir dir;
        for (const char *name : {"data.000", "data.004", "data.1000", "data.bat", "data.0005", "other.009"})
            QVERIFY(writeFile(dir.filePath(QLatin1String(name)), "x"));
        QCOMPARE(leftoverPieceIn(dir.path(), QStringLiteral("/src/data.bin"), 5),
                 dir.filePath(QStringLiteral("data.1000")));
        QCOMPARE(leftoverPieceIn(dir.path(), QStringLiteral("/src/data.bin"), 4),
                 dir.filePath(QStringLiteral("data.004")));
        QVERIFY(leftoverPieceIn(dir.path(), QStringLiteral("/src/data.bin"), 1001).isEmpty());
        QCOMPARE(checkNoLeftoverPieces(dir.path(), QStringLiteral("data.bin"), 2, false).path,
                 dir.filePath(QStringLiteral("data.004")));
    }

    // The checksum file of an earlier split would refuse every join of new pieces it does not
    // list; a split that rewrites it may go ahead.
    void leftoverChecksumFile()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("data.000")), "x"));
        QVERIFY(!checkNoLeftoverPieces(dir.path(), QStringLiteral("data.bin"), 1, false).failed());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("data.sha256")), "x"));
        QCOMPARE(checkNoLeftoverPieces(dir.path(), QStringLiteral("data.bin"), 1, false).path,
                 dir.filePath(QStringLiteral("data.sha256")));
        QVERIFY(!checkNoLeftoverPieces(dir.path(), QStringLiteral("data.bin"), 1, true).failed());
    }
};

QTEST_GUILESS_MAIN(TestJoinRules)
#include "test_JoinRules.moc"
