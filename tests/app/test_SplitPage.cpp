#include "app/MainWindow.h"
#include "app/SplitProgressDialog.h"

#include "common/BatchFile.h"
#include "components/FileDropList.h"
#include "components/FolderChooser.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "components/MediaFolderChooser.h"
#include "Scripted.h"
#include "TestDisks.h"
#include "TestFiles.h"
#include "WindowUser.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

using namespace platform;

namespace {

const QString SourceGone = QStringLiteral("指定したファイルが見つかりません。");
const QString FolderNotReady = QStringLiteral("指定したフォルダの準備ができていません。");
const QString NoRoom = QStringLiteral("ディスク容量が足りません。");
const QString TooManyPieces = QStringLiteral("32768以上には分割できません。");
const QString Completed =
    QStringLiteral("ファイルの分割か完了しました。\r\n分割したファイルを結合するためにバッチファイルを作成しますか。");
const QString NotCompleted = QStringLiteral("ファイルの分割を行いませんでした。");
const QString BatchWritten = QStringLiteral("バッチファイルを作成しました。\r\n作成したバッチファイルと分割したファイル"
                                            "を同じフォルダに置いて実行すればファイルを結合できます。");
const QString DiskChange = QStringLiteral("ディスク容量が足りません。ディスクを入れ替て[OK]を押してください。");
const QString CannotClose = QStringLiteral("処理を行っている間は終了できません。");

const BoxStyle ErrorBox{Buttons::Ok, Icon::Error};

// A drag of local files onto the list, delivered as the desktop would; false when the list
// refused the drag.
bool dropFiles(FileDropList *list, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at(10, 10);
    QWidget *target = list->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSplitPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_frm;
    QString m_source, m_dest;
    QByteArray m_content;

    MainWindow &frm() { return *m_frm; }
    template <typename T>
    T *child(const char *name)
    {
        return m_frm->findChild<T *>(QLatin1String(name));
    }
    QPushButton *btnCut() { return child<QPushButton>("btnCut"); }
    FileDropList *lstCut() { return child<FileDropList>("lstCut"); }

    // The six commands a running split locks.
    QList<bool> splitCommandsEnabled()
    {
        return {child<QAction>("mnuCutOpen")->isEnabled(),
                child<QAction>("mnuCut")->isEnabled(),
                child<QMenu>("mnuCutSize")->menuAction()->isEnabled(),
                child<QPushButton>("btnCutOpen")->isEnabled(),
                btnCut()->isEnabled(),
                child<QPushButton>("btnCutSize")->isEnabled()};
    }

    QString makeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Chooses the source through the open command, as a user would, with 100-byte pieces.
    void openSource(const QString &path)
    {
        chooseSplitSize(frm(), 100);
        ::openSource(frm(), path);
        m_source = path;
    }

    void presetFolder(const QString &folder) { presetSplitFolder(frm(), folder); }

    // A removable disk under media/, named by label.
    QString mediaDisk(const char *label) const
    {
        return m_dir->filePath(QStringLiteral("media/") + QLatin1String(label));
    }

    // The split of src.dat in 100-byte pieces onto disk A, which holds one page: one piece.
    bool prepareSplitOntoDiskA(TmpfsDisks *disks)
    {
        if (!disks->insert(mediaDisk("A"), 4096))
            return false;
        openSource(makeFile("src.dat", m_content));
        presetFolder(mediaDisk("A"));
        return true;
    }

    SplitProgressDialog *progressDialog() { return m_frm->findChild<SplitProgressDialog *>(); }

    QStringList destFiles() const { return QDir(m_dest).entryList(QDir::Files, QDir::Name); }

    // Waits for the worker and its completion handler; the run is over when btnCut is back.
    bool waitForIdle()
    {
        return QTest::qWaitFor([&] { return btnCut()->isEnabled(); }, 20000);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dest = QDir::cleanPath(m_dir->filePath("out"));
        QVERIFY(QDir().mkpath(m_dest));
        m_frm = std::make_unique<MainWindow>();
        m_frm->show();
        m_content.clear();
        for (int i = 0; i < 250; ++i)
            m_content.append(char('a' + i % 26));
    }

    void cleanup()
    {
        m_frm.reset();
        m_dir.reset();
    }

    void nothingChosenDoesNothing()
    {
        ScriptedMessageBox boxes;
        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(!picker.shown);
        QCOMPARE(splitCommandsEnabled(), QList<bool>(6, true));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void refusedBeforeAnyPiece_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<DriveKind>("driveKind");
        QTest::addColumn<bool>("pickerShown");
        QTest::addColumn<QString>("error"); // empty: refused silently

        QTest::newRow("folder chooser cancelled") << "cancel" << DriveKind::Fixed << true << QString();
        QTest::newRow("source removed since it was chosen") << "source gone" << DriveKind::Fixed << false << SourceGone;
        // Something is there: "not found" would send the user looking for it.
        QTest::newRow("source replaced by a FIFO since it was chosen")
            << "source a fifo" << DriveKind::Fixed << false
            << QStringLiteral("ファイルを開けませんでした。\r\n通常のファイルではありません。");
        QTest::newRow("chosen folder gone before OK") << "folder gone" << DriveKind::Fixed << true << FolderNotReady;
        QTest::newRow("hard disk with less room than the source") << "no room" << DriveKind::Fixed << true << NoRoom;
        QTest::newRow("network drive counts as fixed") << "no room" << DriveKind::Remote << true << NoRoom;
        QTest::newRow("cd-rom counts as fixed") << "no room" << DriveKind::CdRom << true << NoRoom;
        QTest::newRow("ram disk counts as fixed") << "no room" << DriveKind::RamDisk << true << NoRoom;
        QTest::newRow("unknown drive counts as fixed") << "no room" << DriveKind::Unknown << true << NoRoom;
        // A join reading pieces there, or a split writing them: the window cannot wait for it.
        QTest::newRow("another run uses the folder")
            << "folder in use" << DriveKind::Fixed << true
            << QStringLiteral(
                   "別の分割か結合がこのフォルダを使っています。\r\n%1\r\n終わってから、もう一度実行してください。");
    }
    void refusedBeforeAnyPiece()
    {
        QFETCH(QString, trouble);
        QFETCH(DriveKind, driveKind);
        QFETCH(bool, pickerShown);
        QFETCH(QString, error);

        FakeDrive drive;
        drive.kind = driveKind;
        // 250 bytes take one 512-byte cluster more than a disk with no free cluster has.
        drive.setFreeBytes(trouble == "no room" ? 0 : 1 << 20);
        openSource(makeFile("src.dat", m_content));
        const QStringList plan = itemsOf(lstCut());
        QCOMPARE(plan.size(), 3);
        presetFolder(m_dest);
        if (trouble == "source gone")
            QVERIFY(QFile::remove(m_source));
        if (trouble == "source a fifo")
            QVERIFY(QFile::remove(m_source) && ::mkfifo(QFile::encodeName(m_source).constData(), 0644) == 0);
        platform::FolderLock otherRun;
        if (trouble == "folder in use") {
            QCOMPARE(otherRun.tryLock({m_dest}, platform::FolderLock::Mode::Shared), platform::FolderLock::Result::Held);
            error = error.arg(m_dest);
        }

        ScriptedMessageBox boxes;
        if (!error.isEmpty())
            boxes.expect("エラー", error, ErrorBox, Answer::Ok);
        FolderAnswer picker(trouble != "cancel", [&] {
            if (trouble == "folder gone")
                QVERIFY(QDir(m_dest).removeRecursively());
        });
        btnCut()->click();

        QCOMPARE(picker.shown, pickerShown);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!progressDialog());
        QCOMPARE(splitCommandsEnabled(), QList<bool>(6, true));
        QCOMPARE(shownSource(frm()), m_source);
        QCOMPARE(itemsOf(lstCut()), plan);
        QCOMPARE(destFiles(), QStringList());
    }

    // x.003 in 100-byte pieces gives x.000 to x.002, and its own name falls among theirs: the
    // file the batch file rebuilds beside them, and its line in the checksum file, would be read
    // as a fourth piece. Refused before the folder is asked for, with or without the list.
    void sourceNamedLikeAPieceIsRefused()
    {
        openSource(makeFile("x.003", m_content));
        const QStringList plan = itemsOf(lstCut());
        QCOMPARE(plan, (QStringList{"x.000", "x.001", "x.002"}));
        presetFolder(m_dest);
        for (bool withList : {false, true}) {
            child<QAction>("mnuChecksum")->setChecked(withList);
            ScriptedMessageBox boxes;
            boxes.expect("エラー",
                         QStringLiteral("分割ファイルと同じ形の名前のファイルは分割できません。\r\n%1\r\n"
                                        "分割ファイルは x.000 から始まる番号付きの名前になり、元のファイルの名前 x.003 "
                                        "もその並びに入るので、結合するときに分割ファイルの 1 つと取り違えられます。"
                                        "名前を変えてから分割してください。")
                             .arg(m_source),
                         ErrorBox, Answer::Ok);
            FolderAnswer picker(true);
            btnCut()->click();
            QVERIFY(!picker.shown);
            QString why;
            QVERIFY2(boxes.verify(&why), qPrintable(why));
            QCOMPARE(splitCommandsEnabled(), QList<bool>(6, true));
            QCOMPARE(itemsOf(lstCut()), plan);
            QCOMPARE(destFiles(), QStringList());
        }
    }

    // Told that the plan cannot be made, the user does not get 32768 pieces from the command.
    void planOverTheLimitIsRefused()
    {
        makeFile("big.dat", QByteArray(32768, 'x'));
        {
            ScriptedMessageBox boxes;
            chooseSplitSize(frm(), 1);
            boxes.expect("エラー", TooManyPieces, ErrorBox, Answer::Ok);
            ScriptedFileDialogs dialogs;
            dialogs.nextOpen({m_dir->filePath("big.dat")});
            child<QPushButton>("btnCutOpen")->click();
            QString why;
            QVERIFY2(boxes.verify(&why), qPrintable(why));
        }
        QCOMPARE(lstCut()->count(), 0);
        QCOMPARE(shownSource(frm()), m_dir->filePath("big.dat"));

        FakeDrive drive;
        drive.setFreeBytes(1 << 20);
        presetFolder(m_dest);
        ScriptedMessageBox boxes;
        boxes.expect("エラー", TooManyPieces, ErrorBox, Answer::Ok);
        FolderAnswer picker(true);
        child<QAction>("mnuCut")->trigger();
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(!picker.shown);
        QCOMPARE(destFiles(), QStringList());
    }

    void completion_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("saveAs");    // relative to the test folder; empty: cancel
        QTest::addColumn<int>("afterwards");    // 0 nothing, 1 confirmation, 2 write error, 3 name error,
                                                // 4 batch name refused, then the dialog again
        QTest::addColumn<QString>("saveAgain"); // the second dialog's answer after 4; empty: cancel
        QTest::addColumn<QString>("batchText"); // expected file at saveAs (saveAgain after 4); empty: none

        const QString text = QStringLiteral("copy /b \"report.000\"+\"report.001\"+\"report.002\" \"report.doc\"");
        QTest::newRow("yes: saved where the dialog said")
            << "report.doc" << Answer::Yes << "elsewhere/rejoin.bat" << 1 << QString() << text;
        QTest::newRow("no: no batch file") << "report.doc" << Answer::No << QString() << 0 << QString() << QString();
        QTest::newRow("yes, save cancelled") << "report.doc" << Answer::Yes << "" << 0 << QString() << QString();
        QTest::newRow("yes, batch cannot be written")
            << "report.doc" << Answer::Yes << "missing/rejoin.bat" << 2 << QString() << QString();
        QTest::newRow("yes, saved over a piece just written: refused, piece kept")
            << "report.doc" << Answer::Yes << "out/report.001" << 4 << QString() << QString();
        QTest::newRow("yes, a name cmd.exe cannot use: no save dialog")
            << "a:b.doc" << Answer::Yes << QString() << 3 << QString() << QString();
        // Windows drops the trailing dot or blank: the batch file would rebuild "x" or "z.bin".
        QTest::newRow("yes, a source named 'x.': no save dialog")
            << "x." << Answer::Yes << QString() << 3 << QString() << QString();
        QTest::newRow("yes, a source named 'z.bin ': no save dialog")
            << "z.bin " << Answer::Yes << QString() << 3 << QString() << QString();
        // The batch's own copy /b would write over the batch while cmd.exe runs it.
        QTest::newRow("source setup.bat: the default name refused, saved under another")
            << "setup.bat" << Answer::Yes << "out/setup.bat" << 4 << "elsewhere/rejoin.bat"
            << QStringLiteral("copy /b \"setup.000\"+\"setup.001\"+\"setup.002\" \"setup.bat\"");
        QTest::newRow("Setup.bat for a source Setup.BAT: refused")
            << "Setup.BAT" << Answer::Yes << "out/Setup.bat" << 4 << QString() << QString();
        QTest::newRow("a piece's name with a trailing dot: refused")
            << "report.doc" << Answer::Yes << "out/report.000." << 4 << QString() << QString();
    }
    void completion()
    {
        QFETCH(QString, sourceName);
        QFETCH(Answer, answer);
        QFETCH(QString, saveAs);
        QFETCH(int, afterwards);
        QFETCH(QString, saveAgain);
        QFETCH(QString, batchText);

        QVERIFY(QDir().mkpath(m_dir->filePath("elsewhere")));
        FakeDrive drive;
        drive.setFreeBytes(1 << 20);
        openSource(makeFile(sourceName, m_content));
        presetFolder(m_dest);

        const bool saveDialog = answer == Answer::Yes && afterwards != 3;
        ScriptedFileDialogs dialogs;
        if (saveDialog)
            dialogs.nextSave(saveAs.isEmpty() ? QString() : m_dir->filePath(saveAs));
        if (afterwards == 4)
            dialogs.nextSave(saveAgain.isEmpty() ? QString() : m_dir->filePath(saveAgain));

        QPointer<SplitProgressDialog> progress;
        ScriptedMessageBox boxes;
        boxes.expect("確認", Completed, {Buttons::YesNo, Icon::Information}, answer, [&] {
            QVERIFY2(!progress && !progressDialog(), "the progress dialog is freed before the question");
            QCOMPARE(splitCommandsEnabled(), QList<bool>(6, false));
        });
        if (afterwards == 1)
            boxes.expect("確認", BatchWritten, {Buttons::Ok, Icon::Information}, Answer::Ok);
        if (afterwards == 2)
            boxes.expect("エラー",
                         QStringLiteral("バッチファイルを作成できませんでした。\r\n") + m_dir->filePath(saveAs)
                             + QStringLiteral("\r\n") + systemErrorText(ENOENT),
                         ErrorBox, Answer::Ok);
        if (afterwards == 4) {
            const QString stem = QFileInfo(sourceName).completeBaseName();
            QString reason;
            QVERIFY(!checkBatchFileName(m_dir->filePath(saveAs), {stem + ".000", stem + ".001", stem + ".002"},
                                        sourceName, &reason));
            boxes.expect("エラー", QStringLiteral("バッチファイルを作成できません。\r\n") + reason, ErrorBox,
                         Answer::Ok);
            if (!saveAgain.isEmpty())
                boxes.expect("確認", BatchWritten, {Buttons::Ok, Icon::Information}, Answer::Ok);
        }
        if (afterwards == 3) {
            QString reason;
            const QString stem = QFileInfo(sourceName).completeBaseName();
            QVERIFY(!checkBatchNames({stem + ".000", stem + ".001", stem + ".002"}, sourceName, &reason));
            boxes.expect("エラー", QStringLiteral("バッチファイルを作成できません。\r\n") + reason, ErrorBox,
                         Answer::Ok);
        }

        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(picker.shown);
        QCOMPARE(picker.caption, QStringLiteral("分割したファイルの保存先フォルダを指定してください。"));
        progress = progressDialog();
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        QVERIFY(waitForIdle());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        QVERIFY(!progress);

        // Every path of a completed split resets the page.
        QCOMPARE(shownSource(frm()), QString());
        QCOMPARE(lstCut()->count(), 0);
        QCOMPARE(splitCommandsEnabled(), QList<bool>(6, true));

        const QString stem = QFileInfo(sourceName).completeBaseName();
        QCOMPARE(destFiles(), QStringList({stem + ".000", stem + ".001", stem + ".002"}));
        QByteArray joined;
        for (const QString &piece : destFiles())
            joined += readAll(m_dest + "/" + piece);
        QCOMPARE(joined, m_content);

        if (afterwards == 4) {
            // The dialog comes back where the refused name was, holding it for the user to change.
            QCOMPARE(dialogs.lastSave.fileName, QFileInfo(saveAs).fileName());
            QCOMPARE(dialogs.lastSave.initialDir, QFileInfo(m_dir->filePath(saveAs)).absolutePath());
        } else if (saveDialog) {
            QCOMPARE(dialogs.lastSave.fileName, QStringLiteral("report.bat"));
            QCOMPARE(dialogs.lastSave.initialDir, m_dest + "/");
            QCOMPARE(dialogs.lastSave.filter, QStringLiteral("バッチファイル(*.bat)|*.bat|すべてのファイル(*.*)|*.*"));
            QCOMPARE(dialogs.lastSave.defaultExt, QStringLiteral("bat"));
            QVERIFY(dialogs.lastSave.overwritePrompt);
        }
        if (!batchText.isEmpty()) {
            // Every piece is looked for before the copy.
            QByteArray expected;
            QVERIFY(encodeCp932(buildPieceChecks({stem + ".000", stem + ".001", stem + ".002"}) + batchText + "\r\n",
                                &expected));
            QCOMPARE(readAll(m_dir->filePath(afterwards == 4 ? saveAgain : saveAs)), expected);
        }
        else if (!saveAs.isEmpty() && afterwards != 4)
            QVERIFY(!QFileInfo::exists(m_dir->filePath(saveAs)));
        QCOMPARE(QDir(m_dest).entryList({"*.bat"}, QDir::Files), QStringList());
    }

    // The split page's menu can have the split write NAME.sha256 beside the pieces, the file
    // the terminal writes. The item is off at every start; the batch file cannot take its name,
    // and pieces of an earlier, larger split in the folder refuse the split before it starts.
    void checksumFileFromTheMenu_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("batchAs"); // the batch file's name chosen; empty: no batch file
        QTest::addColumn<bool>("leftover");   // out/report.003 is left from an earlier split
        QTest::newRow("left off") << false << QString() << false;
        QTest::newRow("checked") << true << QString() << false;
        QTest::newRow("checked, the batch file named as the checksum file") << true << "out/report.sha256" << false;
        QTest::newRow("pieces of an earlier split in the folder") << false << QString() << true;
    }
    void checksumFileFromTheMenu()
    {
        QFETCH(bool, checked);
        QFETCH(QString, batchAs);
        QFETCH(bool, leftover);
        auto *item = child<QAction>("mnuChecksum");
        QVERIFY(child<QMenu>("mnuCutFile")->actions().contains(item));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        if (checked)
            item->trigger();
        QCOMPARE(item->isChecked(), checked);
        if (leftover)
            makeFile(QStringLiteral("out/report.003"), "old");

        FakeDrive drive;
        drive.setFreeBytes(1 << 20);
        openSource(makeFile(QStringLiteral("report.doc"), m_content));
        presetFolder(m_dest);
        ScriptedMessageBox boxes;
        ScriptedFileDialogs dialogs;
        if (leftover) {
            boxes.expect("エラー",
                         QStringLiteral("以前の分割で残った分割ファイルがあります。\r\n") + m_dest
                             + QStringLiteral("/report.003\r\nreport.000 から結合すると、この分割のファイルの後に"
                                              "付け加えられてしまいます。\r\n削除するか、別のフォルダを指定してください。"),
                         ErrorBox, Answer::Ok);
        } else {
            boxes.expect("確認", Completed, {Buttons::YesNo, Icon::Information},
                         batchAs.isEmpty() ? Answer::No : Answer::Yes, [&] { QVERIFY(!item->isEnabled()); });
        }
        if (!batchAs.isEmpty()) {
            dialogs.nextSave(m_dir->filePath(batchAs));
            boxes.expect("エラー",
                         QStringLiteral("バッチファイルを作成できません。\r\n"
                                        "チェックサムファイルと同じ名前のファイルは作成できません。"),
                         ErrorBox, Answer::Ok);
            dialogs.nextSave(QString());
        }

        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(waitForIdle());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        QVERIFY(item->isEnabled());
        QCOMPARE(item->isChecked(), checked);

        if (leftover) {
            QCOMPARE(destFiles(), QStringList{"report.003"});
            return;
        }
        QByteArray list;
        for (int i = 0; i < 3; ++i)
            list += QCryptographicHash::hash(m_content.mid(i * 100, 100), QCryptographicHash::Sha256).toHex()
                + "  report.00" + QByteArray::number(i) + '\n';
        list += QCryptographicHash::hash(m_content, QCryptographicHash::Sha256).toHex() + "  report.doc\n";
        QCOMPARE(QFileInfo::exists(m_dest + "/report.sha256"), checked);
        if (checked)
            QCOMPARE(readAll(m_dest + "/report.sha256"), list);
    }

    // Something that is no file where the checksum file goes (here a FIFO the user said to
    // replace) is refused with that reason, as the terminal gives it, not with a bare system text.
    void checksumFileInTheWayOfNoFileSaysWhy()
    {
        child<QAction>("mnuChecksum")->trigger();
        const QString fifo = m_dest + QStringLiteral("/report.sha256");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

        FakeDrive drive;
        drive.setFreeBytes(1 << 20);
        openSource(makeFile(QStringLiteral("report.doc"), m_content));
        presetFolder(m_dest);
        ScriptedMessageBox boxes;
        boxes.expect("確認", QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。"),
                     {Buttons::YesNo, Icon::Question}, Answer::Yes);
        boxes.expect("エラー",
                     QStringLiteral("チェックサムファイルを作成できませんでした。\r\n") + fifo
                         + QStringLiteral("\r\n通常のファイルではありません。"),
                     ErrorBox, Answer::Ok);
        boxes.expect("確認", Completed, {Buttons::YesNo, Icon::Information}, Answer::No);
        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(waitForIdle());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY(QFileInfo::exists(fifo) && !QFileInfo(fifo).isFile());
    }

    // A removable disk is taken even when full: the worker asks for the next disk. While it
    // asks, the page is locked, the window stays open and the list takes no drops. Abort and
    // a disk with room let one piece through; the run then ends unfinished and the page keeps
    // its source and plan for another try, which runs to the end.
    void removableDiskAbortThenRetry()
    {
        FakeDrive drive;
        drive.kind = DriveKind::Removable;
        drive.setFreeBytes(0);
        openSource(makeFile("src.dat", m_content));
        const QStringList plan = itemsOf(lstCut());
        const QString other = makeFile("other.dat", "other");
        presetFolder(m_dest);

        ScriptedMessageBox boxes;
        boxes.expect("容量不足", DiskChange, {Buttons::OkCancel, Icon::Warning}, Answer::Ok, [&] {
            QCOMPARE(splitCommandsEnabled(), QList<bool>(6, false));
            QVERIFY(!frm().close());
            QVERIFY(frm().isVisible());
            QVERIFY(!dropFiles(lstCut(), {other}));
            QCOMPARE(shownSource(frm()), m_source);
            QVERIFY(progressDialog());
            ::child<QPushButton>(*progressDialog(), "btnAbort")->click();
            drive.setFreeBytes(1 << 20); // another disk, with room
        });
        boxes.expect("エラー", CannotClose, ErrorBox, Answer::Ok);
        boxes.expect("注意", NotCompleted, {Buttons::Ok, Icon::Warning}, Answer::Ok,
                     [&] { QVERIFY(!progressDialog()); });
        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(picker.shown);
        QVERIFY(waitForIdle());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));

        QCOMPARE(destFiles(), QStringList({"src.000"}));
        QCOMPARE(shownSource(frm()), m_source);
        QCOMPARE(itemsOf(lstCut()), plan);
        QCOMPARE(splitCommandsEnabled(), QList<bool>(6, true));
        QVERIFY(dropFiles(lstCut(), {other}));
        QCOMPARE(shownSource(frm()), other);

        // Back to the first source; "実行(&G)..." runs again at once and overwrites with consent.
        openSource(m_source);
        ScriptedMessageBox again;
        again.expect("確認", QStringLiteral("既に同じ名前でファイルが存在しています。上書きしてもよろしいですか。"),
                     {Buttons::YesNo, Icon::Question}, Answer::Yes);
        again.expect("確認", Completed, {Buttons::YesNo, Icon::Information}, Answer::No);
        FolderAnswer picker2(true);
        child<QAction>("mnuCut")->trigger();
        QVERIFY(picker2.shown);
        QVERIFY(waitForIdle());
        QVERIFY2(again.verify(&why), qPrintable(why));
        QCOMPARE(destFiles(), QStringList({"src.000", "src.001", "src.002"}));
        QCOMPARE(shownSource(frm()), QString());
    }

    // The session ends while a split waits for another disk: the worker stops after the piece in
    // progress as with the abort button, every piece on disk is whole, and the window closes once
    // the page is idle, with no box left waiting for a click that will not come.
    void sessionEndStopsAfterAWholePieceThenCloses()
    {
        FakeDrive drive;
        drive.kind = DriveKind::Removable;
        drive.setFreeBytes(0);
        openSource(makeFile("src.dat", m_content));
        presetFolder(m_dest);

        ScriptedMessageBox boxes;
        boxes.expect("容量不足", DiskChange, {Buttons::OkCancel, Icon::Warning}, Answer::Ok, [&] {
            frm().endSession();
            QVERIFY2(frm().isVisible(), "the window waits for the running split");
            drive.setFreeBytes(1 << 20);
        });
        FolderAnswer picker(true);
        auto answerAgain = qScopeGuard([] { setNobodyAnswers(false); });
        btnCut()->click();
        QVERIFY(waitForIdle());
        QTRY_VERIFY(!frm().isVisible());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(destFiles(), QStringList({"src.000"}));
        QCOMPARE(readAll(m_dest + "/src.000"), m_content.left(100));
    }
    // Disks mounted each at a path of its own, in the window: two that came at once are offered
    // in the folder chooser, which starts at the first of them; a single one is followed at once
    // with a word about where the pieces now go. Every piece is on the disk it was written to.
    void followsDisksMountedAnywhere()
    {
        const QString reason = TmpfsDisks::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        TmpfsDisks disks;
        MediaFolderChooser chooser(&frm());
        auto disk = [&](const char *label) { return mediaDisk(label); };
        QVERIFY(prepareSplitOntoDiskA(&disks));

        QHash<QString, QByteArray> pieces;
        auto keep = [&](const QString &folder) {
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                pieces.insert(name, readAll(folder + "/" + name));
        };
        std::unique_ptr<FolderAnswer> mediaPicker;
        ScriptedMessageBox boxes;
        boxes.expect("容量不足", DiskChange, {Buttons::OkCancel, Icon::Warning}, Answer::Ok, [&] {
            keep(disk("A"));
            QVERIFY2(disks.eject(disk("A")), "the window keeps the disk busy");
            QVERIFY(disks.insert(disk("B"), 4096));
            QVERIFY(disks.insert(disk("C"), 4096));
            mediaPicker = std::make_unique<FolderAnswer>(true);
        });
        boxes.expect("容量不足", DiskChange, {Buttons::OkCancel, Icon::Warning}, Answer::Ok, [&] {
            QVERIFY(mediaPicker->shown);
            keep(disk("B"));
            QVERIFY(disks.eject(disk("B")));
            QVERIFY(disks.eject(disk("C")));
            QVERIFY(disks.insert(disk("D"), 4096));
        });
        boxes.expect("確認", QStringLiteral("新しいディスクに分割ファイルを書き込みます。\r\n") + disk("D") + "/",
                     {Buttons::Ok, Icon::Information}, Answer::Ok);
        boxes.expect("確認", Completed, {Buttons::YesNo, Icon::Information}, Answer::No);
        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(waitForIdle());
        keep(disk("D"));

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(mediaPicker->caption, QStringLiteral("次のディスクの保存先フォルダを指定してください。"));
        QCOMPARE(QDir(disk("D")).entryList(QDir::Files), QStringList({"src.002"}));
        QCOMPARE(pieces.value("src.000") + pieces.value("src.001") + pieces.value("src.002"), m_content);
    }

    // Stopped on the second disk: the box tells the pieces on the disk in the drive from those
    // on the disk already taken out.
    void stoppedSplitSaysWhichDiskHoldsWhichPieces()
    {
        const QString reason = TmpfsDisks::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        TmpfsDisks disks;
        MediaFolderChooser chooser(&frm());
        auto disk = [&](const char *label) { return mediaDisk(label); };
        QVERIFY(prepareSplitOntoDiskA(&disks));

        ScriptedMessageBox boxes;
        boxes.expect("容量不足", DiskChange, {Buttons::OkCancel, Icon::Warning}, Answer::Ok, [&] {
            QVERIFY(disks.eject(disk("A")));
            QVERIFY(disks.insert(disk("B"), 4096));
        });
        boxes.expect("確認", QStringLiteral("新しいディスクに分割ファイルを書き込みます。\r\n") + disk("B") + "/",
                     {Buttons::Ok, Icon::Information}, Answer::Ok);
        boxes.expect("容量不足", DiskChange, {Buttons::OkCancel, Icon::Warning}, Answer::Cancel);
        boxes.expect("注意",
                     NotCompleted
                         + QStringLiteral("\r\n完全な分割ファイル 2 個のうち、src.001 から src.001 までが最後に書き"
                                          "込んだディスクの %1/ に、それより前の src.000 から src.000 までは取り出した"
                                          "ディスクに残っています。")
                               .arg(disk("B")),
                     {Buttons::Ok, Icon::Warning}, Answer::Ok);
        FolderAnswer picker(true);
        btnCut()->click();
        QVERIFY(waitForIdle());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(QDir(disk("B")).entryList(QDir::Files), QStringList({"src.001"}));
    }
};

QTEST_MAIN(TestSplitPage)
#include "test_SplitPage.moc"
