// The join of one split's pieces from several removable disks: small tmpfs disks put in and
// taken out while the join worker asks for them, at one mount point (a fixed /mnt/floppy) or at a
// new one each time (a desktop's automounter).

#include "workers/JoinWorker.h"

#include "common/JoinRules.h"
#include "platform/Files.h"
#include "Scripted.h"
#include "TestDisks.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

const QString Caption = QStringLiteral("ディスクの入れ替え");
const BoxStyle DiskBox{Buttons::OkCancel, Icon::Warning};
const BoxStyle CompleteBox{Buttons::YesNo, Icon::Question, DefaultButton::Second};

QString insertText(const QString &piece, const QString &reason = QString())
{
    return (reason.isEmpty() ? QString() : reason + QStringLiteral("\r\n")) + piece
        + QStringLiteral(" の入ったディスクを入れて[OK]を押してください。");
}

QString completeText(const QString &next, const QString &last)
{
    return QStringLiteral("このディスクには次の %1 がありません。\r\n分割ファイルは %2 までで全部ですか。").arg(next, last);
}

// src.dat of 55000 bytes cut into pieces of 20000: src.000, src.001 and a short src.002.
constexpr int PieceSize = 20000;
constexpr qint64 DiskBytes = 1 << 20;

} // namespace

class TestJoinDisks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_content;
    QHash<QString, QByteArray> m_files; // what a disk may hold, by name

    QString at(const QString &name) const { return m_dir->filePath(name); }

    void cut(int size)
    {
        m_content.clear();
        for (int i = 0; i < size; ++i)
            m_content.append(char(i * 7 % 251));
        m_files.clear();
        QByteArray list;
        for (int i = 0; i * PieceSize < size; ++i) {
            const QString name = QStringLiteral("src.%1").arg(i, 3, 10, QLatin1Char('0'));
            m_files.insert(name, m_content.mid(i * PieceSize, PieceSize));
            list += QCryptographicHash::hash(m_files.value(name), QCryptographicHash::Sha256).toHex() + "  "
                + name.toUtf8() + '\n';
        }
        list += QCryptographicHash::hash(m_content, QCryptographicHash::Sha256).toHex() + "  src.dat\n";
        m_files.insert(QStringLiteral("src.sha256"), list);
        m_files.insert(QStringLiteral("other.000"), QByteArray(100, 'o'));
        m_files.insert(QStringLiteral("big.001"), QByteArray(PieceSize + 1, 'b')); // src.001 of another split
    }

    // Mounts a disk at mountPoint holding files (names from m_files; "big.001" goes on as src.001)
    // in folder place below it.
    bool putIn(TmpfsDisks &disks, const QString &mountPoint, const QStringList &files,
               const QString &place = QStringLiteral("backup"))
    {
        if (!disks.insert(mountPoint, DiskBytes))
            return false;
        const QString folder = mountPoint + QLatin1Char('/') + place;
        if (!QDir().mkpath(folder))
            return false;
        for (const QString &name : files) {
            const QString as = name == QLatin1String("big.001") ? QStringLiteral("src.001") : name;
            if (!writeFile(folder + QLatin1Char('/') + as, m_files.value(name)))
                return false;
        }
        return true;
    }

    // Runs a join from first as the front ends set it up, with the list named by namedList in
    // use from the start when given.
    struct Run {
        JoinResult result;
        bool mismatch = false;
        Failure why;
    };
    Run join(const QString &first, const QString &target, const QString &namedList = QString(),
             const std::function<void(JoinWorker *)> &started = {})
    {
        JoinCheck check;
        Run run;
        run.why = findJoinFiles({first}, namedList, true, &check);
        if (run.why.failed())
            return run;
        JoinVerifier verifier(check, fileSize(first));
        JoinJob job;
        job.targetFile = target;
        job.firstPieceOnDisk = first;
        job.diskVerifier = &verifier;
        job.copyObserver = verifier.observer();
        JoinWorker worker(job);
        worker.setDeleteWhenDone(false);
        verifier.onMismatch = [&worker] { worker.requestStop(); };
        if (started)
            started(&worker);
        worker.start();
        worker.waitFor();
        run.result = worker.result();
        run.mismatch = verifier.failed();
        run.why = verifier.mismatch();
        return run;
    }

    static qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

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
    }

    void cleanup() { m_dir.reset(); }

    // The main paths. Each disk holds the pieces its row gives; the next one is put in when the
    // question for it comes. Without a list the user is asked whether the pieces are all there
    // whenever a disk runs out, unless the last piece is the short one; the list a split puts on
    // its last disk ends the join without that question.
    void joinsThePiecesDiskByDisk_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<QStringList>>("disks");
        QTest::addColumn<bool>("newMountPoints");
        QTest::addColumn<bool>("askedAtTheEnd"); // the pieces fill their disks to the last byte

        QTest::newRow("same mount point, no list")
            << 55000 << QList<QStringList>{{"src.000", "src.001"}, {"src.002"}} << false << false;
        QTest::newRow("new mount points, list on the last disk")
            << 55000 << QList<QStringList>{{"src.000"}, {"src.001"}, {"src.002", "src.sha256"}} << true << false;
        QTest::newRow("whole pieces, the user says they are all")
            << 40000 << QList<QStringList>{{"src.000"}, {"src.001"}} << true << true;
        QTest::newRow("whole pieces, list on the last disk")
            << 40000 << QList<QStringList>{{"src.000"}, {"src.001", "src.sha256"}} << false << false;
    }
    void joinsThePiecesDiskByDisk()
    {
        QFETCH(int, size);
        QFETCH(QList<QStringList>, disks);
        QFETCH(bool, newMountPoints);
        QFETCH(bool, askedAtTheEnd);
        cut(size);
        TmpfsDisks drive;
        auto mountPoint = [&](int disk) {
            return at(newMountPoints ? QStringLiteral("media/DISK%1").arg(disk) : QStringLiteral("floppy"));
        };
        QVERIFY(putIn(drive, mountPoint(0), disks.at(0)));

        ScriptedMessageBox boxes;
        int pieces = int(disks.at(0).filter(QStringLiteral("src.0")).size());
        for (int disk = 1; disk < disks.size(); ++disk) {
            const QString next = QStringLiteral("src.%1").arg(pieces, 3, 10, QLatin1Char('0'));
            const QString last = QStringLiteral("src.%1").arg(pieces - 1, 3, 10, QLatin1Char('0'));
            boxes.expect("確認", completeText(next, last), CompleteBox, Answer::No);
            boxes.expect(Caption, insertText(next), DiskBox, Answer::Ok, [&, disk] {
                QVERIFY2(drive.eject(mountPoint(disk - 1)), "the join keeps the disk busy at the question");
                QVERIFY(putIn(drive, mountPoint(disk), disks.at(disk)));
            });
            pieces += int(disks.at(disk).filter(QStringLiteral("src.0")).size());
        }
        if (askedAtTheEnd)
            boxes.expect("確認",
                         completeText(QStringLiteral("src.%1").arg(pieces, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("src.%1").arg(pieces - 1, 3, 10, QLatin1Char('0'))),
                         CompleteBox, Answer::Yes);
        const QString target = at("joined.dat");
        const Run run = join(mountPoint(0) + QStringLiteral("/backup/src.000"), target);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!run.mismatch);
        QVERIFY(run.result.succeeded);
        QCOMPARE(readFile(target), m_content);
        QCOMPARE(run.result.piecesJoined.size(), pieces);
    }

    // A disk that is not the one asked for is named, nothing is read from it, and the question
    // comes again; the right disk then goes on where the join was.
    void wrongDiskIsNamedAndAskedForAgain_data()
    {
        QTest::addColumn<QStringList>("wrongDisk"); // empty: no disk at all
        QTest::addColumn<QString>("reason");

        QTest::newRow("the same disk left in")
            << QStringList{"src.000"} << QStringLiteral("このディスクの src.000 は結合済みです。");
        QTest::newRow("a later disk")
            << QStringList{"src.003"} << QStringLiteral("このディスクにあるのは src.003 で、その前の分割ファイルがまだです。");
        QTest::newRow("a piece of another split")
            << QStringList{"other.000"} << QStringLiteral("このディスクにあるのは別の分割の other.000 です。");
        QTest::newRow("the next number, of another split")
            << QStringList{"big.001"}
            << QStringLiteral("このディスクの src.001 は src.000 と大きさが違うので、別の分割のものです。");
        QTest::newRow("an empty disk") << QStringList{} << QStringLiteral("このディスクには分割ファイルがありません。");
        QTest::newRow("no disk mounted") << QStringList{"none"} << QStringLiteral("ディスクがマウントされていません。");
    }
    void wrongDiskIsNamedAndAskedForAgain()
    {
        QFETCH(QStringList, wrongDisk);
        QFETCH(QString, reason);
        cut(55000);
        m_files.insert(QStringLiteral("src.003"), QByteArray(10, '3'));
        TmpfsDisks drive;
        const QString a = at("media/A"), b = at("media/B"), c = at("media/C");
        QVERIFY(putIn(drive, a, {"src.000"}));

        ScriptedMessageBox boxes;
        boxes.expect("確認", completeText("src.001", "src.000"), CompleteBox, Answer::No);
        boxes.expect(Caption, insertText("src.001"), DiskBox, Answer::Ok, [&] {
            if (wrongDisk.value(0) == QLatin1String("src.000"))
                return; // not taken out
            QVERIFY(drive.eject(a));
            if (wrongDisk.value(0) != QLatin1String("none"))
                QVERIFY(putIn(drive, b, wrongDisk));
        });
        boxes.expect(Caption, insertText("src.001", reason), DiskBox, Answer::Ok, [&] {
            drive.eject(a);
            drive.eject(b);
            QVERIFY(putIn(drive, c, {"src.001", "src.002"}));
        });
        const QString target = at("joined.dat");
        const Run run = join(a + QStringLiteral("/backup/src.000"), target);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(run.result.succeeded);
        QCOMPARE(readFile(target), m_content);
        QCOMPARE(run.result.piecesJoined,
                 QStringList({a + "/backup/src.000", c + "/backup/src.001", c + "/backup/src.002"}));
    }

    // A stop at a question, by its button or by a signal's stop while it is up, writes no target,
    // keeps the old one as it was, leaves nothing beside it, and tells which pieces were read.
    void stopAtTheQuestion_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("atCompleteQuestion");
        QTest::newRow("Cancel at the disk question") << true << false;
        QTest::newRow("stop while the disk question is up") << false << false;
        QTest::newRow("stop while asked whether that was all") << false << true;
    }
    void stopAtTheQuestion()
    {
        QFETCH(bool, byButton);
        QFETCH(bool, atCompleteQuestion);
        cut(55000);
        TmpfsDisks drive;
        const QString floppy = at("floppy");
        QVERIFY(putIn(drive, floppy, {"src.000", "src.001"}));
        const QString target = at("out/joined.dat");
        QVERIFY(QDir().mkpath(at("out")));
        QVERIFY(writeFile(target, "old"));

        JoinWorker *running = nullptr;
        ScriptedMessageBox boxes;
        // A stop that comes while a question is up is the terminal's Ctrl+C: its prompt is given
        // up as unanswered, which is the box's cancelling answer.
        boxes.expect("確認", completeText("src.002", "src.001"), CompleteBox, Answer::No, [&] {
            if (atCompleteQuestion)
                running->requestStop();
        });
        if (!atCompleteQuestion)
            boxes.expect(Caption, insertText("src.002"), DiskBox, byButton ? Answer::Cancel : Answer::Ok, [&] {
                if (!byButton)
                    running->requestStop();
            });
        const Run run = join(floppy + QStringLiteral("/backup/src.000"), target, QString(),
                             [&](JoinWorker *worker) { running = worker; });

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!run.result.succeeded);
        QCOMPARE(readFile(target), QByteArray("old"));
        QCOMPARE(QDir(at("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"joined.dat"}));
        QCOMPARE(run.result.piecesJoined.size(), 2);
    }

    // Every piece is held to the list. Found only on the last disk, it judges the pieces read
    // before it at once; in use from the start, a piece that does not match stops the join before
    // the next disk is asked for, so no question hides the mismatch.
    void verifiedAcrossDisks_data()
    {
        QTest::addColumn<bool>("listFirst"); // named by the user, as --verify does
        QTest::addColumn<QString>("bad");    // the piece spoilt; empty: none
        QTest::newRow("list on the last disk, all match") << false << QString();
        QTest::newRow("list on the last disk, first piece spoilt") << false << QStringLiteral("src.000");
        QTest::newRow("list from the start, first piece spoilt") << true << QStringLiteral("src.000");
        QTest::newRow("list from the start, last piece spoilt") << true << QStringLiteral("src.002");
    }
    void verifiedAcrossDisks()
    {
        QFETCH(bool, listFirst);
        QFETCH(QString, bad);
        cut(55000);
        const QString list = at("src.sha256");
        QVERIFY(writeFile(list, m_files.value("src.sha256")));
        if (!bad.isEmpty())
            m_files[bad][5] = char(m_files[bad][5] ^ 1);
        TmpfsDisks drive;
        const QString floppy = at("floppy");
        QVERIFY(putIn(drive, floppy, {"src.000"}));

        ScriptedMessageBox boxes;
        const bool stopsOnFirstDisk = listFirst && bad == QLatin1String("src.000");
        if (!listFirst)
            boxes.expect("確認", completeText("src.001", "src.000"), CompleteBox, Answer::No);
        if (!stopsOnFirstDisk)
            boxes.expect(Caption, insertText("src.001"), DiskBox, Answer::Ok, [&] {
                QVERIFY(drive.eject(floppy));
                QVERIFY(putIn(drive, floppy, {"src.001", "src.002", "src.sha256"}));
            });
        const QString target = at("joined.dat");
        const Run run = join(floppy + QStringLiteral("/backup/src.000"), target, listFirst ? list : QString());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(run.mismatch, !bad.isEmpty());
        QCOMPARE(run.result.succeeded, bad.isEmpty());
        QCOMPARE(QFileInfo::exists(target), bad.isEmpty());
        if (!bad.isEmpty()) {
            QCOMPARE(run.why.what, QStringLiteral("チェックサムが一致しません。"));
            QCOMPARE(QFileInfo(run.why.path).fileName(), bad);
        } else {
            QCOMPARE(readFile(target), m_content);
        }
    }
};

QTEST_GUILESS_MAIN(TestJoinDisks)
#include "test_JoinDisks.moc"
