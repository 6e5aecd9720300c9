#include "common/StreamChecksums.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Feeds bytes in blocks of blockSize, as a copy does, blocks crossing the files' ends.
void feed(platform::CopyObserver &observer, const QByteArray &bytes, int blockSize)
{
    for (int at = 0; at < bytes.size(); at += blockSize)
        observer.copied(bytes.constData() + at, qMin(blockSize, int(bytes.size()) - at));
}

} // namespace

class TestStreamChecksums : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every way of summing: one worker with the processor's SHA instructions on both sums at
    // once (where it has them), the copying thread summing files beside it when it is behind or
    // always, a worker each with those instructions, a worker each with the library's sums.
    void piecesOfASplit_data()
    {
        QTest::addColumn<bool>("interleave");
        QTest::addColumn<bool>("oneWorker");
        QTest::addColumn<StreamChecksums::CopySums>("copySums");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("blockSize");
        using Copy = StreamChecksums::CopySums;
        const struct {
            const char *name;
            bool interleave;
            bool oneWorker;
            Copy copySums;
        } ways[] = {{"both at once", true, true, Copy::WhenBehind},
                    {"the copy sums every file", true, true, Copy::Always},
                    {"a worker each", true, false, Copy::WhenBehind},
                    {"library", false, false, Copy::WhenBehind}};
        for (const auto &way : ways) {
            const auto row = [&](const char *what) {
                return &(QTest::addRow("%s: %s", way.name, what) << way.interleave << way.oneWorker << way.copySums);
            };
            *row("blocks smaller than pieces, last piece short") << 10000 << 3000 << 700;
            *row("blocks span several pieces") << 10000 << 300 << 4096;
            *row("exact multiple") << 9000 << 3000 << 1000;
            *row("one piece") << 10 << 3000 << 4;
            // Pieces whose ends fall anywhere in the 64-byte blocks of the whole, and on them.
            *row("pieces off the whole's blocks") << 300000 << 1000 << 65536;
            *row("pieces on the whole's blocks") << 300000 << 4096 << 100000;
            *row("padding edges") << 1000 << 55 << 56;
        }
    }
    void piecesOfASplit()
    {
        QFETCH(bool, interleave);
        QFETCH(bool, oneWorker);
        QFETCH(StreamChecksums::CopySums, copySums);
        QFETCH(int, size);
        QFETCH(int, pieceSize);
        QFETCH(int, blockSize);
        const QByteArray bytes = pattern(size);
        StreamChecksums sums{qint64(pieceSize), interleave,
                             oneWorker ? StreamChecksums::Workers::One : StreamChecksums::Workers::Two, copySums};
        feed(sums, bytes, blockSize);
        sums.finish();
        QStringList expected;
        for (int at = 0; at < size; at += pieceSize)
            expected << sha(bytes.mid(at, pieceSize));
        QCOMPARE(sums.fileDigests(), expected);
        QCOMPARE(sums.wholeDigest(), sha(bytes));
    }

    // A hole of a sparse source comes as a count of zeros, never as bytes: summed as zeros in
    // every way of summing, between data, across the pieces' ends and over more than a ring.
    void holesAreSummedAsZeros_data()
    {
        QTest::addColumn<bool>("oneWorker");
        QTest::addColumn<StreamChecksums::CopySums>("copySums");
        QTest::newRow("both at once") << true << StreamChecksums::CopySums::WhenBehind;
        QTest::newRow("the copy sums every file") << true << StreamChecksums::CopySums::Always;
        QTest::newRow("a worker each") << false << StreamChecksums::CopySums::Never;
    }
    void holesAreSummedAsZeros()
    {
        QFETCH(bool, oneWorker);
        QFETCH(StreamChecksums::CopySums, copySums);
        const int pieceSize = 3000001;
        StreamChecksums sums{qint64(pieceSize), Sha256Pair::canInterleave(),
                             oneWorker ? StreamChecksums::Workers::One : StreamChecksums::Workers::Two, copySums};
        QByteArray bytes;
        const QList<int> runs = {5000, -(2 * pieceSize + 17), 70000, -12 * 1024 * 1024, 1, -3};
        for (const int run : runs) {
            if (run > 0) {
                const QByteArray data = pattern(run);
                feed(sums, data, 4096);
                bytes += data;
            } else {
                sums.copiedZeros(-run);
                bytes += QByteArray(-run, '\0');
            }
        }
        sums.finish();
        QStringList expected;
        for (int at = 0; at < bytes.size(); at += pieceSize)
            expected << sha(bytes.mid(at, pieceSize));
        QCOMPARE(sums.fileDigests(), expected);
        QCOMPARE(sums.wholeDigest(), sha(bytes));
    }

    // A join's files by their sizes, empty ones too; each is reported as it ends, in order
    // whoever summed it, and the sum over all is known by the time the last one is.
    void filesOfAJoin_data()
    {
        QTest::addColumn<StreamChecksums::CopySums>("copySums");
        QTest::newRow("the worker sums the files") << StreamChecksums::CopySums::Never;
        QTest::newRow("the copy sums the files") << StreamChecksums::CopySums::Always;
    }
    void filesOfAJoin()
    {
        QFETCH(StreamChecksums::CopySums, copySums);
        const QList<qint64> sizes = {0, 5, 0, 12, 3, 0};
        const QByteArray bytes = pattern(20);
        StreamChecksums sums(sizes, Sha256Pair::canInterleave(), StreamChecksums::Workers::One, copySums);
        QList<int> reported;
        QString wholeAtLast;
        sums.onFileDone = [&](int index, const QString &) {
            reported << index;
            if (index == sizes.size() - 1)
                wholeAtLast = sums.wholeDigest();
        };
        feed(sums, bytes, 7);
        sums.finish();
        QCOMPARE(reported, (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(sums.fileDigests(),
                 (QStringList{sha({}), sha(bytes.mid(0, 5)), sha({}), sha(bytes.mid(5, 12)), sha(bytes.mid(17, 3)),
                              sha({})}));
        QCOMPARE(wholeAtLast, sha(bytes));
    }

    // A real copy reads into the blocks the sums lend it and runs ahead while they are summed; a
    // block reused before the sums are done with it shows as a wrong digest. Several
    // copies in a row, as a split makes one per piece, each close with their piece.
    void sumsFollowARealCopy_data()
    {
        QTest::addColumn<StreamChecksums::CopySums>("copySums");
        QTest::newRow("the copy sums files when behind") << StreamChecksums::CopySums::WhenBehind;
        QTest::newRow("the copy sums every file") << StreamChecksums::CopySums::Always;
    }
    void sumsFollowARealCopy()
    {
        QFETCH(StreamChecksums::CopySums, copySums);
        QTemporaryDir dir;
        const int pieceSize = 700001;
        const QByteArray bytes = pattern(3 * pieceSize - 12345);
        QVERIFY(writeFile(dir.filePath(QStringLiteral("source")), bytes));
        QFile source(dir.filePath(QStringLiteral("source")));
        QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        StreamChecksums sums{qint64(pieceSize), Sha256Pair::canInterleave(), StreamChecksums::defaultWorkers(),
                             copySums};
        QStringList done;
        sums.onFileDone = [&](int, const QString &digest) { done << digest; };
        QStringList expected;
        for (int at = 0; at < bytes.size(); at += pieceSize) {
            const QString name = dir.filePath(QStringLiteral("piece%1").arg(at));
            QFile piece(name);
            QVERIFY(piece.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const qint64 count = qMin<qint64>(pieceSize, bytes.size() - at);
            QCOMPARE(platform::copyBytes(source.handle(), piece.handle(), count, &sums), platform::CopyResult::Ok);
            piece.close();
            QCOMPARE(readFile(name), bytes.mid(at, pieceSize));
            expected << sha(bytes.mid(at, pieceSize));
            // A whole piece is summed and told of once the sums have settled.
            if (count == pieceSize) {
                sums.settle();
                QCOMPARE(done, expected);
            }
        }
        sums.finish();
        QCOMPARE(sums.fileDigests(), expected);
        QCOMPARE(done, expected);
        QCOMPARE(sums.wholeDigest(), sha(bytes));
    }
};

QTEST_GUILESS_MAIN(TestStreamChecksums)
#include "test_StreamChecksums.moc"
