#include "workers/SplitWorker.h"

#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/WorkerViews.h"
#include "ChangingFile.h"
#include "FatFloppy.h"
#include "Scripted.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <new>
#include <sys/mount.h>

using namespace platform;

namespace {

const QString kOverwriteText = QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。");
const QString kDiskChangeText = QStringLiteral("ディスク容量が足りません。ディスクを入れ替て[OK]を押してください。");
const BoxStyle kOverwriteBox{Buttons::YesNo, Icon::Question};
const BoxStyle kDiskChangeBox{Buttons::OkCancel, Icon::Warning};

// Bytes that differ from piece to piece and within a piece, so a piece out of place or a shifted
// copy shows.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[int(i)] = char((i * 131 + i / 997) & 0xff);
    return bytes;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Hidden files too: nothing of a finished run may be left beside its outputs.
QStringList allEntriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class FakeProgress : public ProgressView {
public:
    bool visible = true;
    int hides = 0;
    void hideForQuestion() override
    {
        visible = false;
        ++hides;
    }
    void showAfterQuestion() override { visible = true; }
};

// A worker that the test waits for instead of one that deletes itself, made from the job when
// the split runs, so that a test can add to the job first.
struct Split {
    SplitJob job;
    FakeProgress progress;
    std::unique_ptr<SplitWorker> worker;

    Split(const QString &source, qint32 size, const QString &folder, bool removable = false)
    {
        job.sourceFile = source;
        job.pieceSize = size;
        job.destinationFolder = folder;
        job.removable = removable;
        job.progress = &progress;
    }
    void run()
    {
        worker = std::make_unique<SplitWorker>(job);
        worker->setDeleteWhenDone(false);
        worker->start();
        worker->waitFor();
    }
    const SplitResult &result() const { return worker->result(); }
};

} // namespace

class TestSplitWorker : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_source; // folder of the sources
    QString m_dest;   // folder of the pieces, empty at the start of each test

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("src"));
        m_dest = m_dir.filePath(QStringLiteral("out"));
        QDir(m_source).removeRecursively();
        QDir(m_dest).removeRecursively();
        QVERIFY(QDir().mkpath(m_source));
        QVERIFY(QDir().mkpath(m_dest));
    }

    void piecesHoldTheSourceInOrder_data()
    {
        QTest::addColumn<qint64>("sourceSize");
        QTest::addColumn<int>("splitSize");
        QTest::addColumn<QList<qint64>>("pieceSizes");
        QTest::addColumn<bool>("folderWithSlash");
        QTest::newRow("two and a half pieces") << qint64(2500) << 1000 << QList<qint64>{1000, 1000, 500} << false;
        QTest::newRow("exact multiple") << qint64(3000) << 1000 << QList<qint64>{1000, 1000, 1000} << false;
        QTest::newRow("one byte over") << qint64(1001) << 1000 << QList<qint64>{1000, 1} << false;
        QTest::newRow("folder given with its slash") << qint64(1500) << 1000 << QList<qint64>{1000, 500} << true;
        QTest::newRow("empty source writes nothing") << qint64(0) << 1000 << QList<qint64>{} << false;
        QList<qint64> ones(1002, 1);
        QTest::newRow("index past 999 gets more digits") << qint64(1002) << 1 << ones << false;
    }
    void piecesHoldTheSourceInOrder()
    {
        QFETCH(qint64, sourceSize);
        QFETCH(int, splitSize);
        QFETCH(QList<qint64>, pieceSizes);
        QFETCH(bool, folderWithSlash);

        const QString source = m_source + QStringLiteral("/report.doc");
        const QByteArray content = pattern(sourceSize);
        QVERIFY(writeFile(source, content));
        ScriptedMessageBox boxes;
        Split split(source, splitSize, folderWithSlash ? m_dest + QLatin1Char('/') : m_dest);
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(split.result().allWritten);
        QCOMPARE(split.result().destinationFolder, m_dest + QLatin1Char('/'));
        QStringList names;
        for (int i = 0; i < pieceSizes.size(); ++i)
            names << QStringLiteral("report.%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(split.result().pieceNames, names);
        QStringList expected = names;
        expected.sort();
        QStringList onDisk = filesIn(m_dest);
        onDisk.sort();
        QCOMPARE(onDisk, expected);
        QByteArray joined;
        for (int i = 0; i < names.size(); ++i) {
            const QByteArray piece = readFile(m_dest + QLatin1Char('/') + names.at(i));
            QCOMPARE(qint64(piece.size()), pieceSizes.at(i));
            joined += piece;
        }
        QVERIFY(joined == content);
    }

    void existingPiecesAnsweredYesThenNo()
    {
        const QString source = m_source + QStringLiteral("/a.bin");
        const QByteArray content = pattern(2500);
        QVERIFY(writeFile(source, content));
        QVERIFY(writeFile(m_dest + QStringLiteral("/a.000"), "old zero"));
        QVERIFY(writeFile(m_dest + QStringLiteral("/a.001"), "old one"));

        Split split(source, 1000, m_dest);
        ScriptedMessageBox boxes;
        auto hidden = [&] { QVERIFY(!split.progress.visible); };
        boxes.expect(QStringLiteral("確認"), kOverwriteText, kOverwriteBox, Answer::Yes, hidden)
            .expect(QStringLiteral("確認"), kOverwriteText, kOverwriteBox, Answer::No, hidden);
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QCOMPARE(split.result().pieceNames, QStringList{QStringLiteral("a.000")});
        QVERIFY(readFile(m_dest + QStringLiteral("/a.000")) == content.left(1000));
        QCOMPARE(readFile(m_dest + QStringLiteral("/a.001")), QByteArray("old one"));
        QCOMPARE(filesIn(m_dest), (QStringList{QStringLiteral("a.000"), QStringLiteral("a.001")}));
        QVERIFY(split.progress.visible);
        QCOMPARE(split.progress.hides, 2);
    }

    // The abort button only sets the flag; the worker looks at it before each piece.
    void abortTakesEffectBeforeTheNextPiece_data()
    {
        QTest::addColumn<int>("abortAtPiece");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<bool>("allWritten");
        QTest::newRow("abort before the next piece") << 1 << QStringList{"a.000", "a.001"} << false;
        QTest::newRow("abort during the last piece still completes")
            << 2 << QStringList{"a.000", "a.001", "a.002"} << true;
    }
    void abortTakesEffectBeforeTheNextPiece()
    {
        QFETCH(int, abortAtPiece);
        QFETCH(QStringList, written);
        QFETCH(bool, allWritten);

        const QString source = m_source + QStringLiteral("/a.bin");
        QVERIFY(writeFile(source, pattern(2500)));
        // A piece that exists already gives the test a box, and with it a moment inside the run.
        const QString existing = m_dest + QStringLiteral("/a.%1").arg(abortAtPiece, 3, 10, QLatin1Char('0'));
        QVERIFY(writeFile(existing, "old"));
        Split split(source, 1000, m_dest);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("確認"), kOverwriteText, kOverwriteBox, Answer::Yes,
                     [&] { split.worker->requestStop(); });
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(split.result().allWritten, allWritten);
        QCOMPARE(split.result().pieceNames, written);
        QCOMPARE(filesIn(m_dest), written);
    }

    void removableDiskIsAskedForUntilOneWithRoomIsIn()
    {
        const QString source = m_source + QStringLiteral("/a.bin");
        const QByteArray content = pattern(1500);
        QVERIFY(writeFile(source, content));
        FakeDrive drive;
        drive.kind = DriveKind::Removable;
        drive.setFreeBytes(512);

        Split split(source, 1000, m_dest, true);
        ScriptedMessageBox boxes;
        auto hidden = [&] { QVERIFY(!split.progress.visible); };
        // OK with the same disk still in: asked again. Then a disk with room goes in, and it
        // holds a file of the piece's name, which must not be replaced unasked.
        boxes.expect(QStringLiteral("容量不足"), kDiskChangeText, kDiskChangeBox, Answer::Ok, hidden)
            .expect(QStringLiteral("容量不足"), kDiskChangeText, kDiskChangeBox, Answer::Ok,
                    [&] {
                        drive.setFreeBytes(1 << 20);
                        QVERIFY(writeFile(m_dest + QStringLiteral("/a.000"), "on the other disk"));
                    })
            .expect(QStringLiteral("確認"), kOverwriteText, kOverwriteBox, Answer::Yes, hidden);
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(split.result().allWritten);
        QCOMPARE(split.result().pieceNames, (QStringList{QStringLiteral("a.000"), QStringLiteral("a.001")}));
        QVERIFY(readFile(m_dest + QStringLiteral("/a.000")) + readFile(m_dest + QStringLiteral("/a.001")) == content);
    }

    void removableDiskChangeCancelled_data()
    {
        QTest::addColumn<bool>("diskWithRoomPutIn");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("disk still full: split stops") << false << QStringList{};
        QTest::newRow("disk with room put in, then cancel: piece written") << true << QStringList{"a.000"};
    }
    void removableDiskChangeCancelled()
    {
        QFETCH(bool, diskWithRoomPutIn);
        QFETCH(QStringList, written);

        const QString source = m_source + QStringLiteral("/a.bin");
        QVERIFY(writeFile(source, pattern(800)));
        FakeDrive drive;
        drive.kind = DriveKind::Removable;
        drive.setFreeBytes(0);
        Split split(source, 1000, m_dest, true);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("容量不足"), kDiskChangeText, kDiskChangeBox, Answer::Cancel, [&] {
            if (diskWithRoomPutIn)
                drive.setFreeBytes(1024);
        });
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(split.result().allWritten, diskWithRoomPutIn);
        QCOMPARE(split.result().pieceNames, written);
        QCOMPARE(filesIn(m_dest), written);
    }

    void fixedDriveWithoutRoomStops()
    {
        const QString source = m_source + QStringLiteral("/a.bin");
        QVERIFY(writeFile(source, pattern(2000)));
        FakeDrive drive;
        drive.setFreeBytes(512);
        Split split(source, 1000, m_dest);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"), QStringLiteral("ディスク容量が足りません。"), {Buttons::Ok, Icon::Error},
                     Answer::Ok);
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QCOMPARE(split.result().pieceNames, QStringList{});
        QCOMPARE(filesIn(m_dest), QStringList{});
    }

    void failuresEndTheSplitWithAnErrorBox_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("source cannot be opened") << "missing source";
        QTest::newRow("a folder stands under the piece's name") << "folder in the way";
        QTest::newRow("the source is named like its own first piece") << "source is a piece";
    }
    void failuresEndTheSplitWithAnErrorBox()
    {
        QFETCH(QString, situation);

        QString source = m_source + QStringLiteral("/a.bin");
        QString folder = m_dest;
        QString text;
        QStringList left;
        if (situation == QLatin1String("missing source")) {
            text = QStringLiteral("分割するファイルを開けませんでした。\r\n") + source + QStringLiteral("\r\n")
                + systemErrorText(ENOENT);
        } else if (situation == QLatin1String("folder in the way")) {
            QVERIFY(writeFile(source, pattern(1500)));
            QVERIFY(QDir().mkpath(m_dest + QStringLiteral("/a.000")));
            text =
                QStringLiteral("ファイルを作成できませんでした。\r\n分割先のフォルダの属性や容量を確認してください。");
            left << QStringLiteral("a.000");
        } else {
            // Replacing it would throw away the very bytes the rest of the split reads.
            source = m_dest + QStringLiteral("/a.000");
            QVERIFY(writeFile(source, pattern(1500)));
            text = QStringLiteral("上書きできませんでした。\r\n") + source
                + QStringLiteral("\r\n分割するファイル自身を上書きすることはできません。");
            left << QStringLiteral("a.000");
        }
        Split split(source, 1000, folder);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"), text, {Buttons::Ok, Icon::Error}, Answer::Ok,
                     [&] { QVERIFY(!split.progress.visible); });
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QCOMPARE(split.result().pieceNames, QStringList{});
        QCOMPARE(filesIn(m_dest), left);
        if (situation == QLatin1String("source is a piece"))
            QVERIFY(readFile(source) == pattern(1500));
    }

    // An exception in the middle of a piece (here: no memory for what follows the copy) ends the
    // split with an error box that says so, like any other failure, and leaves no piece behind:
    // the one under way never gets its name.
    void anExceptionEndsTheSplitWithAnErrorBox()
    {
        struct OutOfMemory : platform::CopyObserver {
            bool needsBytes() const override { return false; }
            void copied(const char *, qint64) override { throw std::bad_alloc(); }
        } observer;
        const QString source = m_source + QStringLiteral("/a.bin");
        QVERIFY(writeFile(source, pattern(2500)));
        Split split(source, 1000, m_dest);
        split.job.copyObserver = &observer;
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("予期しないエラーのため中断しました。\r\n") + source + QStringLiteral("\r\n")
                         + systemErrorText(ENOMEM),
                     {Buttons::Ok, Icon::Error}, Answer::Ok, [&] { QVERIFY(!split.progress.visible); });
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QCOMPARE(QDir(m_dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }

    // Pieces cut from a source that someone writes to hold neither its old content nor its new.
    // The split stops at the piece during which the change came: that piece never gets its name,
    // and the pieces before it (read before the change) stay, as after any failed piece.
    void sourceChangedWhileReadStopsTheSplit_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("atPiece");
        QTest::addColumn<QString>("detail");
        QTest::newRow("grows during the last piece")
            << int(FileChange::Grow) << 2
            << QStringLiteral("読み始めたときは 2,500 バイト、読み終えたときは 2,600 バイトでした。");
        QTest::newRow("cut short during the first piece")
            << int(FileChange::Shrink) << 0
            << QStringLiteral("読み始めたときは 2,500 バイト、読み終えたときは 1,500 バイトでした。");
        QTest::newRow("rewritten in place, same size")
            << int(FileChange::Rewrite) << 1 << QStringLiteral("大きさは同じですが、内容が書き換えられました。");
    }
    void sourceChangedWhileReadStopsTheSplit()
    {
        QFETCH(int, change);
        QFETCH(int, atPiece);
        QFETCH(QString, detail);
        const QString source = m_source + QStringLiteral("/a.bin");
        QVERIFY(writeFile(source, pattern(2500)));
        QVERIFY(ageFile(source));
        ChangeWhileCopying writer(source, FileChange(change), atPiece, 1500);
        Split split(source, 1000, m_dest);
        split.job.copyObserver = &writer;
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("読み込み中にファイルが変更されました。\r\n") + source + QStringLiteral("\r\n")
                         + detail,
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        split.run();

        QVERIFY(writer.changed());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QStringList before;
        for (int i = 0; i < atPiece; ++i)
            before << QStringLiteral("a.%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(split.result().pieceNames, before);
        QCOMPARE(QDir(m_dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // A disk that said it had room and then filled up (or was pulled) mid-piece: only whole
    // pieces may stay behind, or a later join would take the short one for good.
    void fullDiskLeavesNoPartialPiece()
    {
        const QString mountPoint = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mountPoint));
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QStringLiteral("a small tmpfs cannot be mounted here (%1); a full disk needs root")
                                 .arg(systemErrorText(errno))));
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{QFile::encodeName(mountPoint)};

        const QString source = m_source + QStringLiteral("/a.bin");
        const QByteArray content = pattern(3 * 40 * 1024);
        QVERIFY(writeFile(source, content));
        FakeDrive drive; // the disk claims plenty of room
        drive.setFreeBytes(quint64(1) << 30);
        Split split(source, 40 * 1024, mountPoint);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("ファイルに書き込めませんでした。\r\n") + mountPoint + QStringLiteral("/a.001\r\n")
                         + systemErrorText(ENOSPC),
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QCOMPARE(split.result().pieceNames, QStringList{QStringLiteral("a.000")});
        QCOMPARE(filesIn(mountPoint), QStringList{QStringLiteral("a.000")});
        QVERIFY(readFile(mountPoint + QStringLiteral("/a.000")) == content.left(40 * 1024));
    }

    // FAT has no unnamed files: a piece is written under a hidden name and renamed when whole,
    // which costs no data room, so a full 1457664-byte piece still fits an empty 1.44 MB floppy.
    void fullPieceFitsAnEmptyFatFloppy()
    {
        FatFloppy floppy(m_dir.filePath(QStringLiteral("fat")));
        if (!floppy.mounted())
            QSKIP(qPrintable(floppy.why()));
        FakeDrive drive; // what the kernel's FAT driver reports for the empty disk
        drive.setFreeBytes(FatFloppy::Capacity);

        const QString source = m_source + QStringLiteral("/a.bin");
        const QByteArray content = pattern(FatFloppy::Capacity);
        QVERIFY(writeFile(source, content));
        Split split(source, qint32(FatFloppy::Capacity), floppy.path());
        ScriptedMessageBox boxes;
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(split.result().allWritten);
        QCOMPARE(allEntriesIn(floppy.path()), QStringList{QStringLiteral("a.000")});
        QVERIFY(readFile(floppy.path() + QStringLiteral("/a.000")) == content);
    }

    // fusefat never moves the time of last write (the kernel's FAT driver moves it in steps of two
    // seconds): a rewrite of the same size while the split reads the source shows there only as
    // the write itself, which the split must see all the same.
    void sourceRewrittenOnFatStopsTheSplit()
    {
        FatFloppy floppy(m_dir.filePath(QStringLiteral("fat")));
        if (!floppy.mounted())
            QSKIP(qPrintable(floppy.why()));
        const QString source = floppy.path() + QStringLiteral("/a.bin");
        QVERIFY(writeFile(source, pattern(2500)));
        ChangeWhileCopying writer(source, FileChange::Rewrite, 1);
        Split split(source, 1000, m_dest);
        split.job.copyObserver = &writer;
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("読み込み中にファイルが変更されました。\r\n") + source
                         + QStringLiteral("\r\n大きさは同じですが、内容が書き換えられました。"),
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        split.run();

        QVERIFY(writer.changed());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!split.result().allWritten);
        QCOMPARE(split.result().pieceNames, QStringList{QStringLiteral("a.000")});
        QCOMPARE(QDir(m_dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a.000")});
    }

    // What a kill would leave on a FAT disk, looked at after every block the split writes: a
    // piece's name appears only once the piece is whole.
    void noShortPieceUnderItsNameOnFat()
    {
        FatFloppy floppy(m_dir.filePath(QStringLiteral("fat")));
        if (!floppy.mounted())
            QSKIP(qPrintable(floppy.why()));
        FakeDrive drive;
        drive.setFreeBytes(FatFloppy::Capacity);

        const qint32 pieceSize = 600 * 1024;
        const QString source = m_source + QStringLiteral("/a.bin");
        const QByteArray content = pattern(2 * pieceSize + 1000);
        QVERIFY(writeFile(source, content));
        struct Watch : CopyObserver {
            QString folder;
            qint64 pieceSize = 0;
            qint64 written = 0;
            QStringList wrong;
            bool needsBytes() const override { return true; }
            void copied(const char *, qint64 count) override
            {
                written += count;
                const qint64 whole = written / pieceSize;
                QStringList named = QDir(folder).entryList(QDir::Files, QDir::Name);
                QStringList expected;
                for (qint64 i = 0; i < whole; ++i)
                    expected << QStringLiteral("a.%1").arg(i, 3, 10, QLatin1Char('0'));
                // The block that completes a piece is seen before the piece is named.
                if (written % pieceSize == 0 && whole > 0)
                    expected.removeLast();
                if (named != expected)
                    wrong << QStringLiteral("after %1 bytes: %2").arg(written).arg(named.join(QLatin1Char(' ')));
            }
        } watch;
        watch.folder = floppy.path();
        watch.pieceSize = pieceSize;
        Split split(source, pieceSize, floppy.path());
        split.job.copyObserver = &watch;
        ScriptedMessageBox boxes;
        split.run();

        QVERIFY2(watch.wrong.isEmpty(), qPrintable(watch.wrong.join(QLatin1Char('\n'))));
        QVERIFY(split.result().allWritten);
        QCOMPARE(allEntriesIn(floppy.path()),
                 (QStringList{QStringLiteral("a.000"), QStringLiteral("a.001"), QStringLiteral("a.002")}));
        QVERIFY(readFile(floppy.path() + QStringLiteral("/a.002")) == content.right(1000));
    }

    // Positions past 2 and 4 GiB. The source is sparse, with marks where 32-bit arithmetic
    // would go wrong; only those bytes and the sizes are checked.
    void sourceOver4GiBSplitsAtTheRightOffsets()
    {
        const QString source = m_source + QStringLiteral("/image.img");
        const qint64 size = (qint64(1) << 32) + 3;
        const QList<QPair<qint64, QByteArray>> marks = {
            {0, "first"},
            {qint64(2147483647) - 4, "END0"}, // last bytes of piece 0
            {qint64(2147483647), "P1"},       // first bytes of piece 1
            {(qint64(1) << 31) + 8, "2G"},
            {(qint64(1) << 32) - 5, "x4G"}, // across the 4 GiB line, inside piece 1
            {size - 3, "END"},              // piece 2: the last 5 bytes
        };
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
            for (const auto &mark : marks) {
                QVERIFY(file.seek(mark.first));
                QCOMPARE(file.write(mark.second), qint64(mark.second.size()));
            }
        }
        ScriptedMessageBox boxes;
        FakeDrive drive; // the pieces take little real room, but they claim 4 GiB
        drive.setFreeBytes(quint64(8) << 30);
        Split split(source, 2147483647, m_dest);
        split.run();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(split.result().allWritten);
        QCOMPARE(split.result().pieceNames,
                 (QStringList{QStringLiteral("image.000"), QStringLiteral("image.001"), QStringLiteral("image.002")}));
        const QList<qint64> sizes = {2147483647, 2147483647, 5};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QFileInfo(m_dest + QStringLiteral("/image.00%1").arg(i)).size(), sizes.at(i));
        for (const auto &mark : marks) {
            const int piece = int(mark.first / 2147483647);
            QFile file(m_dest + QStringLiteral("/image.00%1").arg(piece));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.seek(mark.first % 2147483647));
            QCOMPARE(file.read(mark.second.size()), mark.second);
        }
        QFile last(m_dest + QStringLiteral("/image.002"));
        QVERIFY(last.open(QIODevice::ReadOnly));
        QCOMPARE(last.readAll(), QByteArray("\0\0END", 5));
    }
};

QTEST_GUILESS_MAIN(TestSplitWorker)
#include "test_SplitWorker.moc"
