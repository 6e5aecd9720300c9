#include "workers/SplitWorker.h"

#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/MediaChooser.h"
#include "Scripted.h"
#include "TestDisks.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace platform;

namespace {

const QString DiskChange = QStringLiteral("ディスク容量が足りません。ディスクを入れ替て[OK]を押してください。");
const QString NotMounted =
    QStringLiteral("分割先のディスクがマウントされていません。ディスクを入れて[OK]を押してください。");
const BoxStyle DiskChangeBox{Buttons::OkCancel, Icon::Warning};

QString newFolderText(const QString &folder)
{
    return QStringLiteral("新しいディスクに分割ファイルを書き込みます。\r\n") + folder + QLatin1Char('/');
}

// Three pieces of 20000, 20000 and 15000 bytes; a disk of six 4 KiB pages holds one of them.
constexpr qint32 PieceSize = 20000;
constexpr qint64 DiskBytes = 6 * 4096;

} // namespace

class TestRemovableDisks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    QByteArray m_content;
    QHash<QString, QByteArray> m_pieces; // what was on each disk before it went, by piece name

    QString at(const QString &name) const { return m_dir->filePath(name); }

    // Keeps the pieces of a disk that is about to be taken out (a tmpfs forgets them).
    void keepPieces(const QString &folder)
    {
        const QStringList names = QDir(folder).entryList(QDir::Files);
        for (const QString &name : names)
            m_pieces.insert(name, readFile(folder + QLatin1Char('/') + name));
    }

    QByteArray joined() const
    {
        QByteArray all;
        for (int i = 0; m_pieces.contains(QStringLiteral("src.%1").arg(i, 3, 10, QLatin1Char('0'))); ++i)
            all += m_pieces.value(QStringLiteral("src.%1").arg(i, 3, 10, QLatin1Char('0')));
        return all;
    }

    std::unique_ptr<SplitWorker> worker(const QString &folder, bool removable)
    {
        SplitJob job;
        job.sourceFile = m_source;
        job.pieceSize = PieceSize;
        job.destinationFolder = folder;
        job.removable = removable;
        auto cut = std::make_unique<SplitWorker>(job);
        cut->setDeleteWhenDone(false);
        return cut;
    }

    static void run(SplitWorker *cut)
    {
        cut->start();
        cut->waitFor();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString reason = TmpfsDisks::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_content.clear();
        for (int i = 0; i < 55000; ++i)
            m_content.append(char(i * 7 % 251));
        m_source = at("src.dat");
        QVERIFY(writeFile(m_source, m_content));
        m_pieces.clear();
    }

    void cleanup() { m_dir.reset(); }

    // Each piece and its folder reach the disk before the user may pull it; a fixed disk keeps the
    // speed of plain writes. The disk is swapped at the same mount point, as with a fixed
    // /mnt/floppy entry, and nothing of the program keeps it busy while the question is up.
    void piecesFlushedBeforeTheQuestion_data()
    {
        QTest::addColumn<bool>("removable");
        QTest::newRow("removable disk, swapped twice") << true;
        QTest::newRow("RAM drive: no flush") << false;
    }
    void piecesFlushedBeforeTheQuestion()
    {
        QFETCH(bool, removable);
        TmpfsDisks disks;
        const QString floppy = at("floppy");
        QVERIFY(disks.insert(floppy, removable ? DiskBytes : 1 << 20, removable));

        ScriptedMessageBox boxes;
        if (removable) {
            for (int written = 1; written <= 2; ++written)
                boxes.expect("容量不足", DiskChange, DiskChangeBox, Answer::Ok, [&, written] {
                    QCOMPARE(disks.fileSyncs, written);
                    QCOMPARE(disks.folderSyncs, written);
                    keepPieces(floppy);
                    QVERIFY2(disks.eject(floppy), "the disk is busy while the question is up");
                    QVERIFY(disks.insert(floppy, DiskBytes));
                });
        }
        // The piece is on the disk before it gets its name, and the name before the question.
        QStringList events;
        setDiskEventHook([&events](DiskEvent event, const QString &path) {
            static const char *const kinds[] = {"file synced", "folder synced", "linked", "renamed", "in place"};
            events << QString::fromLatin1(kinds[int(event)]) + QLatin1Char(' ')
                    + QFileInfo(QDir::cleanPath(path)).fileName();
        });
        struct HookReset {
            ~HookReset() { setDiskEventHook({}); }
        } hookReset;
        auto cut = worker(floppy, removable);
        run(cut.get());
        keepPieces(floppy);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(cut->result().allWritten);
        QCOMPARE(cut->result().pieceNames, QStringList({"src.000", "src.001", "src.002"}));
        QCOMPARE(disks.fileSyncs, removable ? 3 : 0);
        QCOMPARE(disks.folderSyncs, removable ? 3 : 0);
        QStringList expected;
        for (const QString &piece : cut->result().pieceNames) {
            if (removable)
                expected << QStringLiteral("file synced ") + piece;
            expected << QStringLiteral("linked ") + piece;
            if (removable)
                expected << QStringLiteral("folder synced floppy");
        }
        QCOMPARE(events, expected);
        QCOMPARE(joined(), m_content);
    }

    // The old disk is gone and OK was pressed before the next one was in: the folder left behind
    // (a bare mount point on the internal disk) gets nothing, and the question says why.
    void nothingWrittenWhereNoDiskIsMounted_data()
    {
        QTest::addColumn<QString>("place"); // folder below the mount point
        QTest::newRow("bare mount point") << QString();
        QTest::newRow("folder on the disk, gone with it") << QStringLiteral("backup/2026");
    }
    void nothingWrittenWhereNoDiskIsMounted()
    {
        QFETCH(QString, place);
        TmpfsDisks disks;
        const QString floppy = at("floppy");
        const QString folder = folderOnMedium(floppy, place);
        QVERIFY(disks.insert(floppy, DiskBytes));
        QVERIFY(QDir().mkpath(folder));

        ScriptedMessageBox boxes;
        boxes.expect("容量不足", DiskChange, DiskChangeBox, Answer::Ok, [&] {
            keepPieces(folder);
            QVERIFY(disks.eject(floppy));
        });
        boxes.expect("注意", NotMounted, DiskChangeBox, Answer::Ok, [&] {
            QCOMPARE(QDir(floppy).entryList(QDir::Files), QStringList());
            QVERIFY(disks.insert(floppy, 2 * DiskBytes));
        });
        // A new disk at the old place: the folder is made on it when it has none.
        if (!place.isEmpty())
            boxes.expect("確認", newFolderText(folder), {Buttons::Ok, Icon::Information}, Answer::Ok);
        auto cut = worker(folder, true);
        run(cut.get());
        keepPieces(folder);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(cut->result().allWritten);
        QCOMPARE(joined(), m_content);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"src.001", "src.002"}));
    }

    // Desktops mount each medium at its own path: the split follows the one disk that came, at the
    // same place on it, and says so; the names of the pieces stay.
    void followsTheNextDiskWhereverItIsMounted()
    {
        TmpfsDisks disks;
        const QString media = at("media");
        const QStringList labels = {"DISK1", "DISK2", "DISK3"};
        for (const QString &label : labels)
            QVERIFY(QDir().mkpath(media + QLatin1Char('/') + label));
        const QString first = media + QStringLiteral("/DISK1/backup");
        QVERIFY(disks.insert(media + QStringLiteral("/DISK1"), DiskBytes));
        QVERIFY(QDir().mkpath(first));

        ScriptedMessageBox boxes;
        for (int next = 1; next <= 2; ++next) {
            const QString gone = media + QLatin1Char('/') + labels.at(next - 1);
            const QString now = media + QLatin1Char('/') + labels.at(next);
            boxes.expect("容量不足", DiskChange, DiskChangeBox, Answer::Ok, [&, gone, now] {
                keepPieces(gone + QStringLiteral("/backup"));
                QVERIFY(disks.eject(gone));
                QVERIFY(disks.insert(now, DiskBytes));
            });
            boxes.expect("確認", newFolderText(now + QStringLiteral("/backup")), {Buttons::Ok, Icon::Information},
                         Answer::Ok);
        }
        auto cut = worker(first, true);
        run(cut.get());
        keepPieces(media + QStringLiteral("/DISK3/backup"));

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(cut->result().allWritten);
        QCOMPARE(cut->result().pieceNames, QStringList({"src.000", "src.001", "src.002"}));
        QCOMPARE(cut->result().destinationFolder, media + QStringLiteral("/DISK3/backup/"));
        QCOMPARE(QDir(media + QStringLiteral("/DISK3/backup")).entryList(QDir::Files), QStringList({"src.002"}));
        QCOMPARE(joined(), m_content);
        QVERIFY(!QFileInfo::exists(media + QStringLiteral("/DISK1/backup")));
    }

    // Two disks came at once: the user picks. Nothing came: the question says no disk is mounted,
    // and the one put in meanwhile is followed.
    void whichDiskIsAskedWhenItIsNotClear()
    {
        TmpfsDisks disks;
        const QString media = at("media");
        const QString a = media + QStringLiteral("/A"), b = media + QStringLiteral("/B"),
                      c = media + QStringLiteral("/C");
        QVERIFY(disks.insert(a, DiskBytes));

        ScriptedMediaChooser chooser;
        chooser.answer = [](const QStringList &offered, const QString &place) {
            return folderOnMedium(offered.value(1), place);
        };
        ScriptedMessageBox boxes;
        boxes.expect("容量不足", DiskChange, DiskChangeBox, Answer::Ok, [&] {
            keepPieces(a);
            QVERIFY(disks.eject(a));
            QVERIFY(disks.insert(b, DiskBytes));
            QVERIFY(disks.insert(c, DiskBytes));
        });
        boxes.expect("容量不足", DiskChange, DiskChangeBox, Answer::Ok, [&] {
            keepPieces(c);
            QVERIFY(disks.eject(c));
            QVERIFY(disks.eject(b));
        });
        boxes.expect("注意", NotMounted, DiskChangeBox, Answer::Ok, [&] { QVERIFY(disks.insert(a, DiskBytes)); });
        boxes.expect("確認", newFolderText(a), {Buttons::Ok, Icon::Information}, Answer::Ok);
        auto cut = worker(a, true);
        run(cut.get());
        keepPieces(a);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(chooser.offered, QList<QStringList>({{b, c}}));
        QCOMPARE(chooser.places, QStringList({QString()}));
        QVERIFY(cut->result().allWritten);
        QCOMPARE(joined(), m_content);
    }

    // A disk that fails on write-back fails its piece: it is removed and reported like any write
    // error, and the split stops there.
    void writeBackErrorFailsThePiece()
    {
        TmpfsDisks disks;
        const QString floppy = at("floppy");
        QVERIFY(disks.insert(floppy, DiskBytes));
        disks.failSyncsWith = EIO;

        ScriptedMessageBox boxes;
        boxes.expect("エラー",
                     QStringLiteral("ファイルに書き込めませんでした。\r\n") + floppy + QStringLiteral("/src.000\r\n")
                         + systemErrorText(EIO),
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        auto cut = worker(floppy, true);
        run(cut.get());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!cut->result().allWritten);
        QCOMPARE(cut->result().pieceNames, QStringList());
        QCOMPARE(QDir(floppy).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRemovableDisks)
#include "test_RemovableDisks.moc"
