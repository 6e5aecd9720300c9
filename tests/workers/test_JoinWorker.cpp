/*
 * Runs real joins with JoinWorker on small files and checks what is left on disk: the target's
 * bytes, its mode, and the entries of the folders around it. A test writes its sources below a new
 * temporary folder, hands their paths to the worker through a JoinJob, starts the worker, waits
 * for it and only then looks at the outcome. Message boxes are scripted before the start and
 * verified after the end, so a failing join is also held to the exact text it shows. The tests
 * share the TMP environment variable, which is set before each run and put back after it. Cases
 * that need a mounted disk or a locked folder are skipped where the system does not allow one.
 */
#include "workers/JoinWorker.h"
#include "platform/FileCopy.h"
#include "platform/Files.h"
#include "platform/WorkerViews.h"
#include "ChangingFile.h"
#include "FatFloppy.h"
#include "Scripted.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"

#include <cerrno>
#include <functional>
#include <new>
#include <memory>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTempFolderMessage = QStringLiteral("一時ファイル作成フォルダを確認できませんでした。\r\n環境変数に'TMP'"
                                                  "と'TEMP'が存在していることを確認してください。");

// The join list as a plain list; onRead lets a test act while the worker reads an entry.
class ListStrings : public platform::StringRows {
public:
    QStringList items;
    // Runs before the entry is returned, so whatever it does has already happened when the worker
    // gets the path. It has to be set before the worker starts.
    std::function<void(int)> onRead;
    int count() const override { return int(items.size()); }
    QString at(int index) const override
    {
        if (onRead)
            onRead(index);
        return items.at(index);
    }
    void clear() override { items.clear(); }
};

// Keeps only the latest state, and starts out visible. A true value at the end therefore means
// either that the view was never hidden or that it was shown again; to tell these apart a test has
// to look at it while the box is up.
class FakeProgress : public platform::ProgressView {
public:
    bool visible = true;
    void hideForQuestion() override { visible = false; }
    void showAfterQuestion() override { visible = true; }
};

// The seed shifts every byte by 7, so the same place in two files differs and swapped sources
// show. The i / 251 term keeps neighbouring runs of 256 bytes from being equal, since i * 31 alone
// repeats after 256. With seed 1, byte 0 is 7 and byte 256 is 8 (7936 + 7 + 1 = 7944, and 7944 &
// 0xff is 8). A block dropped, doubled or moved by 256 bytes thus changes the result.
QByteArray pattern(int size, int seed)
{
    // Left unfilled because the loop writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + i / 251) & 0xff);
    return bytes;
}

// Everything in a folder, hidden names included.
QStringList entries(const QString &folder)
{
    // The names come back sorted by QDir's default order, which is what lets the tests compare
    // them with a fixed list. QDir::System brings in FIFOs and broken links too. A folder that
    // does not exist also gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
    // gives mode_t(-1), which no masked mode can equal, so a missing target cannot pass for one
    // with the right mode.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// Every text of the join's boxes is a whole sentence, so the file stands on the line below it.
QString describe(const QString &what, const QString &path, int err)
{
    return what + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + platform::systemErrorText(err);
}

} // namespace

class TestJoinWorker : public QObject {
    Q_OBJECT

    QByteArray m_oldTmp;
    // Removes the whole tree when reset. The disks and folder locks that tests put below it are
    // locals of those tests, so they are gone before cleanup gets to the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A test that points TMP at another disk changes this as well, so that its closing check for
    // leftovers looks into the folder the worker was really given.
    QString m_temp; // the folder the worker puts its temporary file in

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Runs one join to the end, as the window would, but waits for it instead of letting it
    // delete itself.
    bool join(const QString &target, const QStringList &sources, FakeProgress *progress = nullptr,
              const std::function<void(JoinWorker *, int)> &onRead = {}, platform::CopyObserver *observer = nullptr)
    {
        // The job holds only pointers to the list, the progress view and the observer, so all of
        // them must outlive the worker. The list and job are declared before the worker and are
        // therefore destroyed after it.
        ListStrings list;
        list.items = sources;
        JoinJob job;
        job.targetFile = target;
        job.sources = &list;
        job.progress = progress;
        job.copyObserver = observer;
        JoinWorker worker(job);
        // The worker lives on the stack here, so it must not delete itself. It also has to exist
        // after the run for its result to be read.
        worker.setDeleteWhenDone(false);
        // The list is made before the worker, so the hook is wrapped here to pass the worker
        // along, which lets a test stop it from inside a read. This must come before start().
        if (onRead)
            list.onRead = [&](int index) { onRead(&worker, index); };
        worker.start();
        worker.waitFor();
        return worker.result().succeeded;
    }

private Q_SLOTS:
    // QTest calls this before each data row as well as each plain test, so no row sees the files
    // of another.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_temp = path(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(m_temp));
        // Saved before it is overwritten, as cleanup puts back this value. The variable belongs to
        // the whole process, and the worker's temporary folder is chosen through it.
        m_oldTmp = qgetenv("TMP");
        qputenv("TMP", QFile::encodeName(m_temp));
    }
    void cleanup()
    {
        qputenv("TMP", m_oldTmp);
        m_dir.reset();
    }

    // FAT has no unnamed files: the result is written under a hidden name beside the target and
    // renamed over it when whole; nothing else is left on the disk, whether the target was there.
    void joinOntoFatLeavesOnlyTheTarget_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("new target") << false;
        QTest::newRow("existing target") << true;
    }
    void joinOntoFatLeavesOnlyTheTarget()
    {
        QFETCH(bool, targetExists);
        FatFloppy floppy(path(QStringLiteral("fat")));
        if (!floppy.mounted())
            QSKIP(qPrintable(floppy.why()));
        const QString a = path(QStringLiteral("a")), b = path(QStringLiteral("b"));
        // The first source is 307200 bytes and the second 1000, so the whole result must be 308200
        // bytes with the second file directly behind the first.
        QVERIFY(writeFile(a, pattern(300 * 1024, 1)));
        QVERIFY(writeFile(b, pattern(1000, 2)));
        const QString target = floppy.path() + QStringLiteral("/joined.bin");
        if (targetExists)
            QVERIFY(writeFile(target, "old content"));

        QVERIFY(join(target, {a, b}));
        QCOMPARE(entries(floppy.path()), QStringList{QStringLiteral("joined.bin")});
        QVERIFY(readFile(target) == pattern(300 * 1024, 1) + pattern(1000, 2));
    }

    // The order column holds indexes into contents and may repeat one. {0, 1, 2, 0} with sizes
    // 70000, 0 and 3 gives 70000 + 0 + 3 + 70000 = 140003 bytes.
    void joinsInListOrder_data()
    {
        QTest::addColumn<QByteArrayList>("contents");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("one file is copied") << QByteArrayList{pattern(1000, 1)} << QList<int>{0};
        QTest::newRow("empty file adds nothing, a duplicate is joined twice")
            << QByteArrayList{pattern(70000, 2), QByteArray(), QByteArray("xyz")} << QList<int>{0, 1, 2, 0};
        // The sizes, 614403 and 307201, are odd, so each file ends in a partial block for any even
        // block size. Joining them as {1, 0} also shows that the list's order counts and not the
        // order in which the files were made.
        QTest::newRow("files larger than one copy block")
            << QByteArrayList{pattern(600 * 1024 + 3, 3), pattern(300 * 1024 + 1, 4)} << QList<int>{1, 0};
    }
    void joinsInListOrder()
    {
        QFETCH(QByteArrayList, contents);
        QFETCH(QList<int>, order);
        QStringList sources;
        QByteArray expected;
        // A repeated index writes the same file again with the same bytes but adds its path once
        // more, so the worker meets one file twice in its list.
        for (int index : order) {
            const QString name = path(QStringLiteral("part%1").arg(index));
            QVERIFY(writeFile(name, contents.at(index)));
            sources << name;
            expected += contents.at(index);
        }
        // Nothing is expected of it: a join that goes well shows no box.
        ScriptedMessageBox boxes;
        QVERIFY(join(path(QStringLiteral("joined")), sources));
        QCOMPARE(readFile(path(QStringLiteral("joined"))), expected);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(entries(m_temp), QStringList());
    }

    // The old target may hold the only copy of some of the data: the new file and its name are
    // on the disk before the rename drops the old one. Ordinary joins do not wait for the disk.
    void onlyATargetAmongTheSourcesIsForcedToDisk_data()
    {
        QTest::addColumn<bool>("targetIsSource");
        QTest::newRow("target among the sources") << true;
        QTest::newRow("ordinary join over an existing target") << false;
    }
    void onlyATargetAmongTheSourcesIsForcedToDisk()
    {
        QFETCH(bool, targetIsSource);
        const QByteArray a = pattern(5000, 5), t = pattern(9000, 6);
        QVERIFY(writeFile(path(QStringLiteral("a")), a));
        QVERIFY(writeFile(path(QStringLiteral("t")), t));
        const QString target = path(QStringLiteral("t"));
        // With the target both first and last in the list, its old bytes are needed until the very
        // end of the reading: 9000 + 5000 + 9000 = 23000 bytes. A worker that wrote into the
        // target early would lose them.
        const QStringList sources = targetIsSource ? QStringList{target, path(QStringLiteral("a")), target}
                                                   : QStringList{path(QStringLiteral("a"))};
        QStringList events;
        // File syncs are noted wherever they happen, but folder syncs only for the target's folder
        // and renames only onto the target, so work elsewhere does not disturb the expected
        // sequence.
        platform::setDiskEventHook([&](platform::DiskEvent event, const QString &where) {
            if (event == platform::DiskEvent::FileSynced)
                events << QStringLiteral("file synced");
            else if (event == platform::DiskEvent::FolderSynced && where == m_dir->path())
                events << QStringLiteral("folder synced");
            else if (event == platform::DiskEvent::Renamed && where == target)
                events << QStringLiteral("renamed");
        });
        ScriptedMessageBox boxes;
        const bool ok = join(target, sources);
        // The hook refers to local variables of this function, so it is taken away before the
        // first check, which could return early and leave it pointing at dead ones. For the same
        // reason the join's result is kept in ok and not checked on the spot.
        platform::setDiskEventHook({});

        QVERIFY(ok);
        QCOMPARE(readFile(target), targetIsSource ? t + a + t : a);
        // The order is what matters. The data and the new file's name reach the disk before the
        // rename removes the old content, and the second folder sync puts the rename itself there.
        // An ordinary join is expected to do the rename alone.
        const QStringList expected = targetIsSource
            ? QStringList{QStringLiteral("file synced"), QStringLiteral("folder synced"), QStringLiteral("renamed"),
                          QStringLiteral("folder synced")}
            : QStringList{QStringLiteral("renamed")};
        QCOMPARE(events, expected);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(entries(m_dir->path()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("temp")}));
        QCOMPARE(entries(m_temp), QStringList());
    }

    // The target gets ordinary permissions, on either road to it: a rename when the temporary
    // folder shares the target's file system, a copy beside the target when it does not.
    void targetPermissions_data()
    {
        // The modes are octal and go with the umask of 027 set for the join. A new target gets
        // 0666 & ~027 = 0640. The old modes are picked so that the umask would change them: 0604
        // would become 0600 and 0664 would become 0640, so a kept mode cannot come about by
        // chance.
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<int>("oldMode"); // -1: no target yet
        QTest::addColumn<int>("expectedMode");
        QTest::newRow("new target: 0666 less the umask") << false << -1 << 0640;
        QTest::newRow("replaced target keeps its mode") << false << 0604 << 0604;
        QTest::newRow("other file system, new target") << true << -1 << 0640;
        QTest::newRow("other file system, replaced target") << true << 0664 << 0664;
    }
    void targetPermissions()
    {
        QFETCH(bool, otherFileSystem);
        QFETCH(int, oldMode);
        QFETCH(int, expectedMode);
        std::unique_ptr<SmallDisk> disk;
        if (otherFileSystem) {
            // A tmpfs is a file system of its own, so no rename can carry a file from it to the
            // target. Its 4 MB would hold the result of about 300 KB, so room is not what decides
            // here.
            m_temp = path(QStringLiteral("tmpfs"));
            disk.reset(new SmallDisk(m_temp, "size=4m,mode=1777"));
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
            qputenv("TMP", QFile::encodeName(m_temp));
        }
        const QString target = path(QStringLiteral("out/joined.bin"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        if (oldMode >= 0) {
            QVERIFY(writeFile(target, "old content"));
            // Set outright, because the mode writeFile leaves depends on the umask the tests were
            // started with.
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(oldMode)), 0);
        }
        const QByteArray a = pattern(300 * 1024, 7), b = pattern(77, 8);
        QVERIFY(writeFile(path(QStringLiteral("a")), a));
        QVERIFY(writeFile(path(QStringLiteral("b")), b));

        // The umask holds for the whole process. It is changed only around the join and put back
        // before the first check, since a failing QVERIFY returns at once and would leave it set
        // for later tests.
        const mode_t oldMask = ::umask(027);
        ScriptedMessageBox boxes;
        const bool ok = join(target, {path(QStringLiteral("a")), path(QStringLiteral("b"))});
        ::umask(oldMask);

        QVERIFY(ok);
        QCOMPARE(readFile(target), a + b);
        QCOMPARE(int(modeOf(target)), expectedMode);
        QCOMPARE(entries(path(QStringLiteral("out"))), QStringList{QStringLiteral("joined.bin")});
        QCOMPARE(entries(m_temp), QStringList());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void abortDuringLastFile_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("existing target untouched") << true;
        QTest::newRow("no target made") << false;
    }
    void abortDuringLastFile()
    {
        QFETCH(bool, targetExists);
        const QString target = path(QStringLiteral("joined"));
        if (targetExists)
            QVERIFY(writeFile(target, "old content"));
        QVERIFY(writeFile(path(QStringLiteral("a")), pattern(4000, 9)));
        QVERIFY(writeFile(path(QStringLiteral("b")), pattern(4000, 10)));
        ScriptedMessageBox boxes; // an abort is reported by the completion handler alone
        const QStringList sources{path(QStringLiteral("a")), path(QStringLiteral("b")), path(QStringLiteral("a"))};
        // The abort button is pressed once the worker has taken up the last file.
        QVERIFY(!join(target, sources, nullptr, [&](JoinWorker *worker, int index) {
            // Fires at index 2 of the three entries, before that path is handed over. The stop
            // thus comes when the worker has gone through the earlier entries but cannot have
            // finished the list.
            if (index == sources.size() - 1)
                worker->requestStop();
        }));
        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(readFile(target), QByteArray("old content"));
        QCOMPARE(entries(m_temp), QStringList());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    // The temporary folder is needed only when the target's own folder takes no new file; only
    // then does a missing one stop the join.
    void temporaryFolderUnusable_data()
    {
        // The value is taken as a name below the test's folder. "a" is the source file written at
        // the start, so TMP then names something that exists but is no folder.
        QTest::addColumn<QString>("tmp");
        QTest::addColumn<bool>("folderLocked");
        QTest::newRow("TMP names nothing, target folder refuses files") << QStringLiteral("no such folder") << true;
        QTest::newRow("TMP names a file, target folder refuses files") << QStringLiteral("a") << true;
        QTest::newRow("TMP names nothing, not needed") << QStringLiteral("no such folder") << false;
    }
    void temporaryFolderUnusable()
    {
        QFETCH(QString, tmp);
        QFETCH(bool, folderLocked);
        QVERIFY(writeFile(path(QStringLiteral("a")), "aaa"));
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString target = out + QStringLiteral("/joined");
        QVERIFY(writeFile(target, "old content"));
        qputenv("TMP", QFile::encodeName(path(tmp)));
        // Locked only after the old target is in place, as no file can be made in the folder
        // afterwards. The pointer stays null in the row that needs no lock, and the skip below
        // then does not apply.
        std::unique_ptr<ImmutableFolder> lock;
        if (folderLocked)
            lock.reset(new ImmutableFolder(out));
        if (lock && !lock->locked())
            QSKIP("this file system cannot lock a folder against new files (needs root)");
        FakeProgress progress;
        // Sampled while the box is up. At the end the view is visible again, so the final state
        // alone would not show that it had been hidden.
        bool hiddenDuringBox = false;
        ScriptedMessageBox boxes;
        if (folderLocked)
            boxes.expect(QStringLiteral("エラー"), kTempFolderMessage, {platform::Buttons::Ok, platform::Icon::Error},
                         platform::Answer::Ok, [&] { hiddenDuringBox = !progress.visible; });
        QCOMPARE(join(target, {path(QStringLiteral("a"))}, &progress), !folderLocked);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(hiddenDuringBox, folderLocked);
        QVERIFY(progress.visible);
        QCOMPARE(readFile(target), folderLocked ? QByteArray("old content") : QByteArray("aaa"));
        QCOMPARE(entries(out), QStringList{QStringLiteral("joined")});
    }

    // A temporary folder on the target's disk that takes no file gives way to the target's folder.
    void temporaryFolderRefusingFilesGivesWay()
    {
        QVERIFY(writeFile(path(QStringLiteral("a")), "aaa"));
        // The temporary folder lies below the target's folder and on the same disk, so being
        // elsewhere is no reason to pass it over; only its refusal of new files is. The result is
        // still expected whole, and nothing but the target may be added beside it.
        ImmutableFolder lock(m_temp);
        if (!lock.locked())
            QSKIP("this file system cannot lock a folder against new files (needs root)");
        ScriptedMessageBox boxes;
        QVERIFY(join(path(QStringLiteral("joined")), {path(QStringLiteral("a")), path(QStringLiteral("a"))}));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(path(QStringLiteral("joined"))), QByteArray("aaaaaa"));
        QCOMPARE(entries(m_dir->path()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("joined"), QStringLiteral("temp")}));
    }

    // A file written to while it is joined leaves a result that is neither its old content nor
    // its new: the target stays as it was and nothing of the run is left.
    void sourceChangedWhileReadLeavesTheTarget_data()
    {
        // The change is carried as an int and cast back to FileChange where the writer is made.
        // The byte counts in the details follow from the sizes written below: 4000 growing to
        // 4100, and 5000 cut to 10. A rewrite keeps the size, so its text gives no numbers.
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("atFile");
        QTest::addColumn<QString>("detail");
        QTest::newRow("first file grows")
            << int(FileChange::Grow) << 0
            << QStringLiteral("読み始めたときは 4,000 バイト、読み終えたときは 4,100 バイトでした。");
        QTest::newRow("last file cut short")
            << int(FileChange::Shrink) << 1
            << QStringLiteral("読み始めたときは 5,000 バイト、読み終えたときは 10 バイトでした。");
        QTest::newRow("last file rewritten in place, same size")
            << int(FileChange::Rewrite) << 1 << QStringLiteral("大きさは同じですが、内容が書き換えられました。");
    }
    void sourceChangedWhileReadLeavesTheTarget()
    {
        QFETCH(int, change);
        QFETCH(int, atFile);
        QFETCH(QString, detail);
        const QStringList sources{path(QStringLiteral("a")), path(QStringLiteral("b"))};
        QVERIFY(writeFile(sources.at(0), pattern(4000, 12)));
        QVERIFY(writeFile(sources.at(1), pattern(5000, 13)));
        QVERIFY(ageFile(sources.at(atFile)));
        const QString target = path(QStringLiteral("joined"));
        QVERIFY(writeFile(target, "old content"));

        ListStrings list;
        list.items = sources;
        // Handed to the job as its copy observer, so it is called from within the copying and can
        // alter the file in the middle of a read. It is declared before the worker because the job
        // keeps a pointer to it.
        ChangeWhileCopying writer(sources.at(atFile), FileChange(change), atFile, 10);
        JoinJob job;
        job.targetFile = target;
        job.sources = &list;
        job.copyObserver = &writer;
        JoinWorker worker(job);
        worker.setDeleteWhenDone(false);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("読み込み中にファイルが変更されました。\r\n") + sources.at(atFile)
                         + QStringLiteral("\r\n") + detail,
                     {platform::Buttons::Ok, platform::Icon::Error}, platform::Answer::Ok);
        worker.start();
        worker.waitFor();

        // Makes sure the change really took place before the worker's behaviour is judged by it.
        QVERIFY(writer.changed());
        QVERIFY(!worker.result().succeeded);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(target), QByteArray("old content"));
        QCOMPARE(entries(m_temp), QStringList());
        QCOMPARE(
            entries(m_dir->path()),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("joined"), QStringLiteral("temp")}));
    }

    // A file that has grown or shrunk since the sizes were taken (a checksum list divides the bytes
    // by them) is refused by its own name before a byte of it is read, not blamed on the file after
    // it; the target stays as it was.
    void aFileOfAnotherSizeThanCheckedIsNamed_data()
    {
        QTest::addColumn<int>("atFile");
        QTest::addColumn<qint64>("checked");
        // Goes into the middle of the expected sentence, so the text starts with the checked size
        // and ends with the real one, without its unit. In the first row 3900 was checked and the
        // file has 4000 bytes; in the second 6000 was checked and it has 5000.
        QTest::addColumn<QString>("sizes"); // as the box gives them: when checked, when opened
        QTest::newRow("first file grown since") << 0 << qint64(3900) << "3,900 バイト、開いたときは 4,000";
        QTest::newRow("last file cut short since") << 1 << qint64(6000) << "6,000 バイト、開いたときは 5,000";
    }
    void aFileOfAnotherSizeThanCheckedIsNamed()
    {
        QFETCH(int, atFile);
        QFETCH(qint64, checked);
        QFETCH(QString, sizes);
        const QStringList sources{path(QStringLiteral("a")), path(QStringLiteral("b"))};
        QVERIFY(writeFile(sources.at(0), pattern(4000, 12)));
        QVERIFY(writeFile(sources.at(1), pattern(5000, 13)));
        // One size for each source, in list order. Both start out right and only the entry under
        // test is falsified, so the box must name that file and not its neighbour.
        QList<qint64> checkedSizes{4000, 5000};
        checkedSizes[atFile] = checked;
        const QString target = path(QStringLiteral("joined"));
        QVERIFY(writeFile(target, "old content"));

        ListStrings list;
        list.items = sources;
        JoinJob job;
        job.targetFile = target;
        job.sources = &list;
        job.expectedSizes = checkedSizes;
        JoinWorker worker(job);
        worker.setDeleteWhenDone(false);
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("読み込み中にファイルが変更されました。\r\n") + sources.at(atFile)
                         + QStringLiteral("\r\n確かめたときは ") + sizes + QStringLiteral(" バイトでした。"),
                     {platform::Buttons::Ok, platform::Icon::Error}, platform::Answer::Ok);
        worker.start();
        worker.waitFor();

        QVERIFY(!worker.result().succeeded);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(target), QByteArray("old content"));
        QCOMPARE(entries(m_temp), QStringList());
    }

    // chmod 000 stops nobody when the tests run as root, so the sources here fail for reasons
    // that hold for everyone.
    void unreadableSource_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("deleted after the check") << "gone" << platform::systemErrorText(ENOENT);
        QTest::newRow("a folder") << "folder" << platform::systemErrorText(EISDIR);
        // Opening a FIFO for reading normally blocks until somebody opens it for writing. Nobody
        // does here, so a worker that simply opened it would never end and waitFor would hang.
        QTest::newRow("a FIFO nobody writes to") << "fifo" << QStringLiteral("通常のファイルではありません。");
    }
    void unreadableSource()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString bad = path(QStringLiteral("bad"));
        // For "gone" neither branch applies and the path is never created, which to the worker
        // looks the same as a file deleted after it was listed.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(bad));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0644), 0);
        QVERIFY(writeFile(path(QStringLiteral("a")), pattern(10000, 11)));
        QVERIFY(writeFile(path(QStringLiteral("joined")), "old content"));

        FakeProgress progress;
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     QStringLiteral("ファイルを開けませんでした。\r\n") + bad + QStringLiteral("\r\n") + reason,
                     {platform::Buttons::Ok, platform::Icon::Error}, platform::Answer::Ok);
        QVERIFY(!join(path(QStringLiteral("joined")), {path(QStringLiteral("a")), bad}, &progress));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(path(QStringLiteral("joined"))), QByteArray("old content"));
        QCOMPARE(entries(m_temp), QStringList());
        QVERIFY(progress.visible);
    }

    // A temporary folder on another, smaller disk than the target (a tmpfs /tmp) is not used:
    // the result is built beside the target and needs room only there.
    void joinLargerThanASmallTemporaryFolder()
    {
        m_temp = path(QStringLiteral("tmpfs"));
        SmallDisk disk(m_temp, "size=64k,mode=1777");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        qputenv("TMP", QFile::encodeName(m_temp));
        // One copy is 49152 bytes and would fit the 65536 of the small disk, but the two that are
        // joined make 98304 and would not. The join can succeed only if the result is not built
        // there.
        const QByteArray a = pattern(48 * 1024, 12);
        QVERIFY(writeFile(path(QStringLiteral("a")), a));
        QVERIFY(writeFile(path(QStringLiteral("joined")), "old content"));

        ScriptedMessageBox boxes;
        QVERIFY(join(path(QStringLiteral("joined")), {path(QStringLiteral("a")), path(QStringLiteral("a"))}));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(readFile(path(QStringLiteral("joined"))) == a + a);
        QCOMPARE(entries(m_temp), QStringList());
        QCOMPARE(entries(m_dir->path()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("joined"), QStringLiteral("temp"),
                              QStringLiteral("tmpfs")}));
    }

    // Where the temporary folder shares the target's disk it is used, and a full disk there is
    // reported as the temporary file's.
    void temporaryFolderFull()
    {
        const QString small = path(QStringLiteral("small"));
        SmallDisk disk(small, "size=64k,mode=1777");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        // Puts the temporary folder and the target on the same small disk, which is what makes the
        // worker use the folder. The second copy of 49152 bytes then overruns the disk while the
        // result is still apart from the old target.
        m_temp = small + QStringLiteral("/temp");
        QVERIFY(QDir().mkpath(m_temp));
        qputenv("TMP", QFile::encodeName(m_temp));
        const QString target = small + QStringLiteral("/joined");
        QVERIFY(writeFile(target, "old content"));
        QVERIFY(writeFile(path(QStringLiteral("a")), pattern(48 * 1024, 12)));

        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     describe(QStringLiteral("一時ファイルを書き込めませんでした。"), m_temp, ENOSPC),
                     {platform::Buttons::Ok, platform::Icon::Error}, platform::Answer::Ok);
        QVERIFY(!join(target, {path(QStringLiteral("a")), path(QStringLiteral("a"))}));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(target), QByteArray("old content"));
        QCOMPARE(entries(m_temp), QStringList());
        QCOMPARE(entries(small), (QStringList{QStringLiteral("joined"), QStringLiteral("temp")}));
    }

    // The target's own disk does not take the result, which is written there directly.
    void targetDiskFull()
    {
        const QString small = path(QStringLiteral("small"));
        // Only the target is on the small disk; TMP still names the folder made by init, on
        // another file system. One source of 102400 bytes is already more than the 65536
        // available, and the box must name the target, not the temporary folder.
        SmallDisk disk(small, "size=64k,mode=0777");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString target = small + QStringLiteral("/joined");
        QVERIFY(writeFile(target, "old content"));
        QVERIFY(writeFile(path(QStringLiteral("a")), pattern(100 * 1024, 13)));

        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     describe(QStringLiteral("ファイルを書き込めませんでした。"), target, ENOSPC),
                     {platform::Buttons::Ok, platform::Icon::Error}, platform::Answer::Ok);
        QVERIFY(!join(target, {path(QStringLiteral("a"))}));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(target), QByteArray("old content"));
        QCOMPARE(entries(small), QStringList{QStringLiteral("joined")});
        QCOMPARE(entries(m_temp), QStringList());
    }

    // An exception in the middle of a file (here: no memory for what follows the copy) fails the
    // join with an error box that says so; the target keeps its old content and nothing is left.
    void anExceptionFailsTheJoinAndKeepsTheTarget()
    {
        struct OutOfMemory : platform::CopyObserver {
            bool needsBytes() const override { return false; }
            // Thrown from inside the copy, so it passes up through the copying code into the
            // worker, which has to turn it into a failed result. std::bad_alloc is expected to be
            // shown as ENOMEM, with the target's path in the box since no source is to blame.
            void copied(const char *, qint64) override { throw std::bad_alloc(); }
        } observer;
        const QString target = path(QStringLiteral("joined"));
        QVERIFY(writeFile(target, "old content"));
        QVERIFY(writeFile(path(QStringLiteral("a")), pattern(4000, 14)));
        FakeProgress progress;
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("エラー"),
                     describe(QStringLiteral("予期しないエラーのため中断しました。"), target, ENOMEM),
                     {platform::Buttons::Ok, platform::Icon::Error}, platform::Answer::Ok);
        QVERIFY(!join(target, {path(QStringLiteral("a"))}, &progress, {}, &observer));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(readFile(target), QByteArray("old content"));
        QCOMPARE(entries(m_dir->path()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("joined"), QStringLiteral("temp")}));
        QCOMPARE(entries(m_temp), QStringList());
    }
};

// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header. Without it the class would lack its meta-object, through which QTest finds the test
// slots.
SMALL_DISK_TEST_MAIN(TestJoinWorker)
#include "test_JoinWorker.moc"
