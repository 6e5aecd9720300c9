/*
 * Runs pieceNameFor over a table of source paths and indexes: the folder is dropped and the last
 * extension gives way to the index, padded to three digits.
 */
#include "common/FileNames.h"

#include <QTest>

class TestFileNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pieceName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("piece");
        QTest::newRow("extension cut") << "/home/u/report.doc" << 0 << "report.000";
        QTest::newRow("only the last extension") << "/d/data.tar.gz" << 1 << "data.tar.001";
        QTest::newRow("no extension") << "/d/README" << 2 << "README.002";
        // The only dot comes first, so the whole name counts as extension and nothing is left
        // before the index.
        QTest::newRow("dot file keeps nothing") << "/d/.profile" << 0 << ".000";
        QTest::newRow("japanese name") << "/d/報告書.ソ.txt" << 12 << "報告書.ソ.012";
        // Three digits are the least width, not a limit.
        QTest::newRow("index past 999") << "/d/a.bin" << 1000 << "a.1000";
        QTest::newRow("dot in folder only") << "/d.x/plain" << 3 << "plain.003";
    }
    void pieceName()
    {
        QFETCH(QString, source);
        QFETCH(int, index);
        QFETCH(QString, piece);
        QCOMPARE(pieceNameFor(source, index), piece);
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "test_FileNames.moc"
