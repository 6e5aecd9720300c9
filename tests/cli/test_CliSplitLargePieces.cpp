// Pieces of up to 4 GiB - 1 bytes, the largest file a FAT32 disk holds, through every path they
// take: the copy, the progress line, the checksum list, the batch file and a verified join. The
// source is sparse and over 8 GiB, with marks where a count of 32 bits, signed or not, would put
// a byte in the wrong place; the pieces and the joined file keep its holes, so the test costs
// little room, but the sums still read every byte.
#include "CliFolder.h"

#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

qint64 allocatedBytes(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

bool hasMarks(const QString &path, qint64 pieceStart, qint64 pieceSize,
              const QList<QPair<qint64, QByteArray>> &marks, QString *wrong)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *wrong = path + QStringLiteral(": cannot open");
        return false;
    }
    // A mark that crosses the piece's start or end shows the part that lies in this piece.
    for (const auto &mark : marks) {
        const qint64 from = qMax(mark.first, pieceStart);
        const qint64 to = qMin(mark.first + mark.second.size(), pieceStart + pieceSize);
        if (from >= to)
            continue;
        const QByteArray expected = mark.second.mid(int(from - mark.first), int(to - from));
        if (!file.seek(from - pieceStart) || file.read(to - from) != expected) {
            *wrong = QStringLiteral("%1: mark %2 at %3").arg(path, QString::fromLatin1(mark.second)).arg(mark.first);
            return false;
        }
    }
    return true;
}

// How long a run over the whole 8 GiB may take: seconds here, many minutes in a sanitized build
// on a busy machine.
const int LongRun = 30 * 60 * 1000;

// A case that cannot run here says why and makes the whole test end with 77, which CTest shows
// as skipped: a plain QSKIP ends with 0, and a machine without the room would pass unseen.
bool skippedHere = false;
#define SKIP_HERE(why)                                                                                                 \
    do {                                                                                                               \
        skippedHere = true;                                                                                            \
        QSKIP(why);                                                                                                    \
    } while (false)

} // namespace

class TestCliSplitLargePieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fat32PiecesOfASourceOver8GiB()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The split and the join each ask for the whole file's room before the first byte,
        // although the holes take none; and the machine's other work needs some besides.
        if (QStorageInfo(dir.path()).bytesAvailable() < (qint64(24) << 30))
            SKIP_HERE("the temporary folder's disk has less than 24 GiB free");

        const qint64 piece = 4294967295;
        const qint64 size = 2 * piece + 70000;
        const QList<QPair<qint64, QByteArray>> marks = {
            {0, "first"},
            {(qint64(1) << 31) - 2, "2GiB"},  // across the signed 32-bit line, in piece 0
            {piece - 4, "END0"},              // the last bytes of piece 0
            {piece, "P1+4GiB"},               // piece 1 starts one byte below the 32-bit line
            {2 * piece - 3, "ACROSS"},        // from piece 1 into piece 2
            {(qint64(1) << 33) + 10, "8GiB"}, // past 8 GiB, in piece 2
            {size - 3, "END"},
        };
        const QString source = dir.filePath(QStringLiteral("image.img"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
            for (const auto &mark : marks)
                QVERIFY(file.seek(mark.first) && file.write(mark.second) == mark.second.size());
        }
        if (allocatedBytes(source) > (qint64(64) << 20))
            SKIP_HERE("the temporary folder's file system keeps no holes");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const QString out = dir.filePath(QStringLiteral("out"));

        const CliRun split = run({QStringLiteral("split"), QStringLiteral("-s"), QStringLiteral("FAT32"),
                                  QStringLiteral("-c"), QStringLiteral("-b"), QStringLiteral("out/image.bat"),
                                  QStringLiteral("--progress"), QStringLiteral("image.img"), QStringLiteral("out")},
                                 dir.path(), LongRun);
        QVERIFY2(split.exitCode == 0, qPrintable(split.err));
        // One line per piece done, counted in 64 bits.
        QVERIFY2(split.err.contains(QStringLiteral("分割 3/3  8.0 GiB / 8.0 GiB")), qPrintable(split.err));
        const QStringList pieces = {QStringLiteral("image.000"), QStringLiteral("image.001"),
                                    QStringLiteral("image.002")};
        QCOMPARE(filesIn(out), (pieces + QStringList{QStringLiteral("image.bat"), QStringLiteral("image.sha256")}));
        const QList<qint64> sizes = {piece, piece, 70000};
        for (int i = 0; i < 3; ++i) {
            const QString path = out + QLatin1Char('/') + pieces.at(i);
            QCOMPARE(QFileInfo(path).size(), sizes.at(i));
            QString wrong;
            QVERIFY2(hasMarks(path, i * piece, sizes.at(i), marks, &wrong), qPrintable(wrong));
            QVERIFY2(allocatedBytes(path) < (qint64(64) << 20), qPrintable(pieces.at(i)));
        }
        QVERIFY(readFile(out + QStringLiteral("/image.bat"))
                    .contains("\r\ncopy /b \"image.000\"+\"image.001\"+\"image.002\" \"image.img\"\r\n"));

        // The standard tool agrees with every piece's line; the whole's is checked by the join.
        QProcess check;
        check.setWorkingDirectory(out);
        check.start(QStringLiteral("sha256sum"),
                    {QStringLiteral("-c"), QStringLiteral("--ignore-missing"), QStringLiteral("image.sha256")});
        QVERIFY(check.waitForFinished(LongRun));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

        const CliRun join =
            run({QStringLiteral("join"), QStringLiteral("joined.img"), QStringLiteral("out/image.000")}, dir.path(),
                LongRun);
        QVERIFY2(join.exitCode == 0 && join.err.contains(QStringLiteral("チェックサムで確認しました")),
                 qPrintable(join.err));
        const QString joined = dir.filePath(QStringLiteral("joined.img"));
        QCOMPARE(QFileInfo(joined).size(), size);
        QString wrong;
        QVERIFY2(hasMarks(joined, 0, size, marks, &wrong), qPrintable(wrong));
        QVERIFY(allocatedBytes(joined) < (qint64(64) << 20));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestCliSplitLargePieces test;
    const int result = QTest::qExec(&test, argc, argv);
    return result == 0 && skippedHere ? 77 : result;
}
#include "test_CliSplitLargePieces.moc"
