// The join page with the first piece of a split on a removable disk: the window asks for each
// next disk as the join goes. The disks are small tmpfs mounts in a mount namespace of this test.

#include "app/MainWindow.h"
#include "app/JoinProgressDialog.h"
#include "components/FileDropList.h"
#include "Scripted.h"
#include "TestDisks.h"
#include "TestFiles.h"
#include "WindowUser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// Each row gets a fresh temporary directory and a fresh window on its second tab, made by init and
// taken down by cleanup. The disks belong to the test function, so they go out of scope before
// cleanup removes the directory that holds their mount points.
class TestJoinPageDisks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    MainWindow *frm = nullptr;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Puts a disk in at mountPoint and then writes the files, keyed by name, onto it. The order
    // matters: a file system mounted afterwards would hide files already written there. The first
    // failure ends it with false, and what was done so far stays.
    static bool putIn(TmpfsDisks &disks, const QString &mountPoint, const QHash<QString, QByteArray> &files)
    {
        if (!disks.insert(mountPoint, 1 << 20))
            return false;
        for (auto it = files.begin(); it != files.end(); ++it)
            if (!writeFile(mountPoint + QLatin1Char('/') + it.key(), it.value()))
                return false;
        return true;
    }

    // The paste button is enabled again once the join has ended, so its state stands for the end
    // of the run. qWaitFor keeps the event loop turning meanwhile and gives up with false after 20
    // seconds.
    bool waitForJoin() const
    {
        auto *btnPaste = frm->findChild<QPushButton *>("btnPaste");
        return QTest::qWaitFor([btnPaste] { return btnPaste->isEnabled(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString reason = TmpfsDisks::unavailableReason();
        // Skipping in initTestCase skips the whole test class, so no row fails where the mounts
        // cannot be made.
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        frm = new MainWindow;
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        frm->findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
    }

    void cleanup()
    {
        // A test body that failed early may leave a join running; it has to end before the window
        // goes.
        QVERIFY(waitForJoin());
        delete frm;
        frm = nullptr;
        m_dir.reset();
    }

    // NAME.000 added from the first disk: the second disk is asked for by its piece, with the
    // progress window out of the way, and comes at a new mount point. Joined, the list empties;
    // stopped there, no target is written, the list stays, and the box says what was read.
    void joinsFromTheNextDiskOrStops_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("wholeDiskListed"); // as opening NAME.000 with the window lists it
        QTest::newRow("the second disk is put in") << false << false;
        QTest::newRow("every piece of the first disk listed") << false << true;
        QTest::newRow("stopped at the question") << true << false;
    }
    void joinsFromTheNextDiskOrStops()
    {
        QFETCH(bool, stop);
        QFETCH(bool, wholeDiskListed);
        QByteArray content;
        // The pattern repeats after 251 bytes, and 20000 is not a multiple of 251, so the pieces
        // begin at different points of it, with the values 0, 193 and 135. A piece joined in the
        // wrong place changes the content.
        for (int i = 0; i < 50000; ++i)
            content.append(char(i * 7 % 251));
        // Checksum lines for the pieces of 20000, 20000 and 10000 bytes, then one for the whole
        // file.
        const QByteArray list = QCryptographicHash::hash(content.left(20000), QCryptographicHash::Sha256).toHex()
            + "  src.000\n" + QCryptographicHash::hash(content.mid(20000, 20000), QCryptographicHash::Sha256).toHex()
            + "  src.001\n" + QCryptographicHash::hash(content.mid(40000), QCryptographicHash::Sha256).toHex()
            + "  src.002\n" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + "  src.dat\n";
        TmpfsDisks disks;
        const QString a = path("media/A"), b = path("media/B");
        QVERIFY(putIn(disks, a, {{"src.000", content.left(20000)}, {"src.001", content.mid(20000, 20000)}}));

        ScriptedMessageBox boxes;
        QStringList listed{a + QStringLiteral("/src.000")};
        if (wholeDiskListed)
            listed << a + QStringLiteral("/src.001");
        addToJoinList(*frm, listed);
        ScriptedFileDialogs dialogs;
        dialogs.nextSave(path("joined.dat"));
        // Answering No says that more pieces follow, which leads to the request for the next disk.
        boxes.expect("確認",
                     QStringLiteral("このディスクには次の src.002 がありません。\r\n分割ファイルは src.001 までで全部ですか。"),
                     {Buttons::YesNo, Icon::Question, DefaultButton::Second}, Answer::No);
        boxes.expect("ディスクの入れ替え", QStringLiteral("src.002 の入ったディスクを入れて[OK]を押してください。"),
                     {Buttons::OkCancel, Icon::Warning}, stop ? Answer::Cancel : Answer::Ok, [&] {
                         // Runs while the box is up, in place of the user changing disks. The new
                         // disk gets another mount point, so src.002 cannot be found under the old
                         // path.
                         auto *progress = frm->findChild<JoinProgressDialog *>();
                         QVERIFY(progress && !progress->isVisible());
                         QVERIFY(disks.eject(a));
                         QVERIFY(putIn(disks, b, {{"src.002", content.mid(40000)}, {"src.sha256", list}}));
                     });
        if (stop)
            boxes.expect("注意",
                         QStringLiteral("ファイルの結合を行いませんでした。\r\n分割ファイル 2 個 (src.000 から src.001 "
                                        "まで) を読んだところで中止しました。結合先は作成していません。"),
                         {Buttons::Ok, Icon::Warning}, Answer::Ok);
        else
            boxes.expect("確認", QStringLiteral("ファイルの結合か完了しました。"), {Buttons::Ok, Icon::Information},
                         Answer::Ok);
        child<QPushButton>(*frm, "btnPaste")->click();
        QVERIFY(waitForJoin());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        QCOMPARE(readFile(path("joined.dat")), stop ? QByteArray() : content);
        // Comparing the content alone would not tell an empty target from none.
        QCOMPARE(QFileInfo::exists(path("joined.dat")), !stop);
        QCOMPARE(itemsOf(frm->findChild<FileDropList *>("lstPaste")),
                 stop ? listed : QStringList());
    }
};

QTEST_MAIN(TestJoinPageDisks)
#include "test_JoinPageDisks.moc"
