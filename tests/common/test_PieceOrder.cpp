/*
 * Checks how names are compared by the value of the numbers in them, and how the pieces of a split
 * are recognised, put in order and found on disk. The comparison is tested through sorted lists
 * and then directly, over every triple of a set of random names. Lists of files go through the
 * search for a misplaced piece, then through the reordering, and then through the search again,
 * which must find nothing. Only the last test touches the disk, with real files in a temporary
 * folder.
 */
#include "common/PieceOrder.h"
#include "TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestPieceOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortsAsAPersonReads_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Compared as plain text, "big.1000" would come before "big.101", and joining in that
        // order would scramble the data.
        QTest::newRow("pieces past .999") << QStringList{"big.1000", "big.101", "big.999", "big.100", "big.1001"}
                                          << QStringList{"big.100", "big.101", "big.999", "big.1000", "big.1001"};
        // "A" and "a" compare as equal, as do "b" and "B", so the sort has to be stable to leave
        // each pair in the order it came.
        QTest::newRow("letters ignore case, equal names keep order")
            << QStringList{"b", "A", "a", "B"} << QStringList{"A", "a", "b", "B"};
        // 9 and 09 have the same value, so the rest of the path, "/a" against "/b", settles their
        // order; 10 follows both although its first digit is smaller than 9.
        QTest::newRow("numbers inside names") << QStringList{"/x/disk10/a", "/x/disk9/a", "/x/disk09/b"}
                                              << QStringList{"/x/disk9/a", "/x/disk09/b", "/x/disk10/a"};
        QTest::newRow("prefix first") << QStringList{"ab1", "ab"} << QStringList{"ab", "ab1"};
        QTest::newRow("full-width digits by value") << QStringList{"写真１０", "写真２", "写真9", "写真1"}
                                                    << QStringList{"写真1", "写真２", "写真9", "写真１０"};
        // By value these are 10, 3, 12 and 2. In "p1２" an ASCII digit and a full-width one form a
        // single number, 12, rather than two runs.
        QTest::newRow("digits of other scripts and mixed runs")
            << QStringList{"p١٠", "p٣", "p1２", "p2"} << QStringList{"p2", "p٣", "p١٠", "p1２"};
        // By code point the full-width digit would come after the letters. Both forms of 1 must
        // instead stand before "_" and "a", and as equals they keep their given order.
        QTest::newRow("a number stands alike against a letter in every width")
            << QStringList{"xa", "x１", "x_", "x1"} << QStringList{"x１", "x1", "x_", "xa"};
    }
    void sortsAsAPersonReads()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        sortNumerically(&names);
        QCOMPARE(names, sorted);
    }

    // std::sort needs a strict weak order, or its result is undefined. Names drawn from an
    // alphabet that mixes digits of several widths and scripts, letters of both cases and the
    // characters that lie between the digit ranges must never break it.
    void orderIsStrictAndTransitive()
    {
        // U+1D7CF is a digit outside the 16-bit range, held as two UTF-16 units, and 0xD800 is
        // half of such a pair on its own. A comparison that steps by single units has to cope with
        // both.
        const QStringList alphabet{"0",  "1",
                                   "9",  "０",
                                   "１", "９",
                                   "٣",  QString::fromUcs4(U"\U0001D7CF"),
                                   "a",  "A",
                                   "z",  "_",
                                   ".",  "~",
                                   "é",  "É",
                                   "写", QString(QChar(0xD800))};
        // The fixed seed draws the same names on every run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        QStringList names{""};
        while (names.size() < 250) {
            QString name;
            // bounded(7) gives 0 to 6 symbols, so empty and repeated names can occur and have to
            // compare as equal.
            for (int length = int(random.bounded(7)); length > 0; --length)
                name += alphabet.at(int(random.bounded(alphabet.size())));
            names << name;
        }
        const int n = int(names.size());
        // The results are kept in a table because the loops below look at 250 * 250 * 250 triples,
        // about 15.6 million, while only 62500 comparisons are needed.
        QList<QList<int>> order(n, QList<int>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                order[i][j] = compareNumerically(names.at(i), names.at(j));
        for (int i = 0; i < n; ++i) {
            QVERIFY2(order[i][i] == 0, qPrintable(names.at(i)));
            for (int j = 0; j < n; ++j) {
                // The two directions must give exactly opposite values, not just opposite signs: 1
                // one way and -2 the other would fail here.
                QVERIFY2(order[i][j] == -order[j][i], qPrintable(names.at(i) + " / " + names.at(j)));
                for (int k = 0; k < n; ++k) {
                    // Less is transitive, and so is "neither is less" (equivalence).
                    if (order[i][j] <= 0 && order[j][k] <= 0 && order[i][k] > 0) {
                        const QString chain = names.at(i) + " <= " + names.at(j) + " <= " + names.at(k);
                        QFAIL(qPrintable(chain));
                    }
                }
            }
        }
    }

    void pieceNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isPiece");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<qint64>("number");
        QTest::newRow("three digits") << "/d/report.007" << true << "/d/report" << qint64(7);
        QTest::newRow("four digits") << "big.1000" << true << "big" << qint64(1000);
        QTest::newRow("two digits") << "a.07" << false << "" << qint64(0);
        // A number is padded to three digits only, so piece 100 is "a.100" and a four-digit number
        // starting with zero cannot be a piece.
        QTest::newRow("leading zero in four digits") << "a.0100" << false << "" << qint64(0);
        QTest::newRow("letters") << "a.doc" << false << "" << qint64(0);
        QTest::newRow("no dot") << "a000" << false << "" << qint64(0);
        // An empty stem is allowed: a source named like ".profile" gives such pieces.
        QTest::newRow("only the number") << ".000" << true << "" << qint64(0);
    }
    void pieceNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, isPiece);
        QFETCH(QString, stem);
        QFETCH(qint64, number);
        QString gotStem;
        qint64 gotNumber = -1;
        QCOMPARE(parsePieceName(path, &gotStem, &gotNumber), isPiece);
        // For a refused name the contents of the two results are left open, so callers should read
        // them only after true.
        if (isPiece) {
            QCOMPARE(gotStem, stem);
            QCOMPARE(gotNumber, number);
        }
    }

    // The first two pieces out of order, and the list with each split's pieces put in order in
    // the places they hold, as the window takes names that arrive together.
    void outOfOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("earlier"); // -1: in order
        QTest::addColumn<int>("later");
        QTest::addColumn<QStringList>("ordered");
        // The two numbers are list positions. "big.101" at 3 is the first piece lower than the one
        // before it in its split, "big.1001" at 2; the pair is those neighbours, not "big.1000" at
        // 1.
        QTest::newRow("a glob past .999") << QStringList{"big.100", "big.1000", "big.1001", "big.101"} << 2 << 3
                                          << QStringList{"big.100", "big.101", "big.1000", "big.1001"};
        QTest::newRow("in order past .999") << QStringList{"big.999", "big.1000"} << -1 << -1
                                            << QStringList{"big.999", "big.1000"};
        QTest::newRow("two splits interleaved, each in order")
            << QStringList{"a.000", "b.000", "a.001", "b.001"} << -1 << -1
            << QStringList{"a.000", "b.000", "a.001", "b.001"};
        QTest::newRow("second split reversed") << QStringList{"a.000", "b.001", "a.001", "b.000"} << 1 << 3
                                               << QStringList{"a.000", "b.000", "a.001", "b.001"};
        QTest::newRow("same stem in another folder is another split")
            << QStringList{"x/a.001", "y/a.000"} << -1 << -1 << QStringList{"x/a.001", "y/a.000"};
        // The pieces hold places 0, 2, 4 and 5 and are sorted among those alone: 2, 3, 999, 1000.
        // "a.bat" shares the stem but has no number, so it stays at 3.
        QTest::newRow("other files keep their places")
            << QStringList{"a.003", "notes.txt", "a.002", "a.bat", "a.1000", "a.999"} << 0 << 2
            << QStringList{"a.002", "notes.txt", "a.003", "a.bat", "a.999", "a.1000"};
    }
    void outOfOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(int, earlier);
        QFETCH(int, later);
        QFETCH(QStringList, ordered);
        int gotEarlier = -1;
        int gotLater = -1;
        QCOMPARE(findPiecesOutOfOrder(files, &gotEarlier, &gotLater), earlier >= 0);
        // Rows in order expect -1, the starting value, so the search must not leave some other
        // position behind when it finds nothing.
        QCOMPARE(gotEarlier, earlier);
        QCOMPARE(gotLater, later);
        QStringList put = files;
        putPiecesInOrder(&put);
        QCOMPARE(put, ordered);
        QVERIFY(!findPiecesOutOfOrder(put, &gotEarlier, &gotLater));
    }

    // From the first piece, every piece in number order up to the first gap.
    void findsTheWholeSplit()
    {
        QTemporaryDir dir;
        QStringList expected;
        // 1002 pieces run from .000 to .1001, past the point where "%.3d" grows from three digits
        // to four.
        for (int i = 0; i < 1002; ++i) {
            const QString name = dir.filePath(QString::asprintf("big.%.3d", i));
            QVERIFY(writeFile(name, "x"));
            expected << name;
        }
        QVERIFY(writeFile(dir.filePath(QStringLiteral("big.1003")), "after the gap"));
        QCOMPARE(findSplitPieces(dir.filePath(QStringLiteral("big.000"))), expected);
        // The search starts from piece 0 only; given a later piece it returns an empty list, not
        // the rest of the split.
        QCOMPARE(findSplitPieces(dir.filePath(QStringLiteral("big.001"))), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPieceOrder)
#include "test_PieceOrder.moc"
