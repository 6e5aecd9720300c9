// How many pieces zorvik-cli split makes: --parts N in equal pieces, and the refusals that come
// before any piece is written (the piece limit, parts that cannot be had, pieces an earlier split
// left behind).
#include "CliFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestCliSplitParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTest::addColumn<QStringList>("left"); // in out/ before the split, and after it
        QTest::newRow("32768 one-byte pieces")
            << 32768 << QStringList{"--size", "1"} << 1 << "zorvik-cli: 32768以上には分割できません。" << QStringList{};
        QTest::newRow("more parts than bytes")
            << 3 << QStringList{"-n", "4"} << 2 << "zorvik-cli: 3 バイトのファイルは 4 個に分割できません。"
            << QStringList{};
        QTest::newRow("parts past the limit") << 100000 << QStringList{"--parts", "32768"} << 2
                                              << "zorvik-cli: --parts の値 '32768' が正しくありません" << QStringList{};
        QTest::newRow("size and parts together")
            << 10 << QStringList{"-s", "1", "-n", "2"} << 2 << "zorvik-cli: --size と --parts は同時に指定できません。"
            << QStringList{};
        // Joined from s.000 they would follow this split's two pieces.
        QTest::newRow("pieces of an earlier, larger split")
            << 10 << QStringList{"-s", "5"} << 1 << "zorvik-cli: 以前の分割で残った分割ファイルがあります。: out/s.002"
            << QStringList{"s.000", "s.002", "s.003"};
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
        const CliRun result = run(QStringList{QStringLiteral("split")} + options
                                      + QStringList{QStringLiteral("s.bin"), QStringLiteral("out")},
                                  dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("out"))), left);
        for (const QString &name : std::as_const(left))
            QCOMPARE(readFile(dir.filePath(QStringLiteral("out/") + name)), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestCliSplitParts)
#include "test_CliSplitParts.moc"
