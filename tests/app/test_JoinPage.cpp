/*
 * Drives the join page of a real MainWindow through its buttons and menu items, then checks the
 * file list, the status bar, the message boxes and the files on disk. init() makes a new temporary
 * folder and window before a test, and cleanup() waits for a running join before it deletes them.
 * File dialogs and message boxes are scripted: a test queues the answers before it runs the
 * command that needs them, and verify() afterwards reports how that went. A join goes on after the
 * command that started it has returned, so waitForJoin() has to come before its results are looked
 * at. Methods ending in _data() supply the rows for the test of the same name.
 */
#include "app/MainWindow.h"
#include "app/JoinProgressDialog.h"
#include "common/FileQueries.h"
#include "common/NumberText.h"
#include "components/FileDropList.h"
#include "platform/FolderLock.h"
#include "platform/Paths.h"
#include "Scripted.h"
#include "TestFiles.h"
#include "WindowUser.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString Missing = QStringLiteral("結合しようとしているファイルで、存在しないファイルがあります。");
// Also the first part of the longer completion text that is expected when a checksum file has no
// line for the whole file.
const QString Done = QStringLiteral("ファイルの結合か完了しました。");
// Expected after an abort, and also as the second box after NoTempFolder.
const QString NotDone = QStringLiteral("ファイルの結合を行いませんでした。");
const QString NoTempFolder = QStringLiteral("一時ファイル作成フォルダを確認できませんでした。\r\n"
                                            "環境変数に'TMP'と'TEMP'が存在していることを確認してください。");
// Expected when the window is asked to close during a join; the close is then refused.
const QString CannotClose = QStringLiteral("処理を行っている間は終了できません。");

// In the order a join locks them and unlocks them again: the menu items, then the buttons.
const char *const JoinCommands[] = {"mnuAdd", "mnuDel", "mnuUp", "mnuDown", "mnuSort", "mnuPaste",
                                    "btnAdd", "btnDel", "btnUp", "btnDown", "btnSort", "btnPaste"};

// Notes each change of a command's enabled state, "-name" or "+name", in the order it happens.
class EnabledLog : public QObject {
public:
    // One list for menu items and buttons alike, so a test can compare the whole sequence across
    // both kinds, not just the final states.
    QStringList changes;

    // Takes a menu item or a widget, and the object must exist: a null pointer fails the cast and
    // would then be used to install the filter. Watch the commands before the join starts, or its
    // first changes are missed.
    void watch(QObject *command)
    {
        // QAction announces the change with a signal. QWidget has no such signal and only receives
        // an event, so buttons are followed through the event filter below.
        if (auto *item = qobject_cast<QAction *>(command))
            connect(item, &QAction::enabledChanged, this,
                    [this, item](bool on) { changes << (on ? "+" : "-") + item->objectName(); });
        else
            command->installEventFilter(this);
    }

protected:
    // Reached for objects that watch() did not recognise as a QAction. They have to be widgets, as
    // the cast below is not checked.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends this event after the state has changed, so isEnabled() already gives the new
        // state.
        if (event->type() == QEvent::EnabledChange)
            changes << (static_cast<QWidget *>(watched)->isEnabled() ? "+" : "-") + watched->objectName();
        // Returning false passes the event on to the button; the log only listens.
        return false;
    }
};

// Walks the rows from the top, so the result is in ascending order however the rows came to be
// selected, and can be compared with a plain list of numbers.
QList<int> selectedRowsOf(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

// Whether the list would take a drag of this file from the desktop at all.
bool takesDrag(FileDropList *list, const QString &file)
{
    // Carries a local file URL, as a file manager does for a dragged file. Only the drag's entry
    // is played and no drop follows, so asking leaves the list's rows alone.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts out refused, so that a true result can only come from a handler that accepted the
    // drag.
    enter.setAccepted(false);
    // An item view gets its drag events through its viewport. sendEvent() delivers at once, so the
    // answer is there on the next line.
    QApplication::sendEvent(list->viewport(), &enter);
    return enter.isAccepted();
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// told apart from an empty one. piecesMovedOutOfOrderAskFirst() expects the marker where no target
// may have been written.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestJoinPage : public QObject {
    Q_OBJECT

    QTemporaryDir *dir = nullptr;
    // Made by init() and deleted by cleanup(), so no window state passes from one test to the
    // next.
    MainWindow *frm = nullptr;
    // Belongs to the window: init() looks it up by object name, and it is gone once cleanup() has
    // deleted frm.
    FileDropList *lstPaste = nullptr;

    // Only builds the name; the file need not exist. Tests use it for targets and vanished files
    // too.
    QString path(const QString &name) const { return dir->filePath(name); }
    // Keeps order and duplicates, as the same file may be listed more than once.
    QStringList paths(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << path(n);
        return out;
    }
    // Replaces whatever the file held. A failed check marks the test as failed but returns from
    // this helper only, not from the test that called it.
    static void writeFile(const QString &file, const QByteArray &content)
    {
        QFile f(file);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file));
        // A short write would upset the sizes and contents that the tests count on, so the number
        // of bytes written is checked as well.
        QCOMPARE(f.write(content), qint64(content.size()));
    }

    // Runs a command the way the user does, through its button or its menu item.
    void run(const char *command)
    {
        // Tries the name as a button first, then as a menu item; a name that is neither fails the
        // test. click() does nothing on a disabled button, so the page has to be idle. After a
        // paste command that starts a join, this returns while the join is still running.
        if (auto *button = frm->findChild<QPushButton *>(command))
            button->click();
        else if (auto *item = frm->findChild<QAction *>(command))
            item->trigger();
        else
            QFAIL(command);
    }

    // Lists files through the add dialog, as the user would. Its dialogs answer only while it
    // runs: script a test's own dialogs after calling it.
    void add(const QStringList &files)
    {
        ScriptedFileDialogs dialogs;
        dialogs.nextOpen(files);
        run("btnAdd");
        QString why;
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
    }

    // Replaces the selection and leaves setting the current row to the caller. The rows must
    // exist, since item() gives null for a row outside the list.
    void select(const QList<int> &rows)
    {
        lstPaste->clearSelection();
        for (int row : rows)
            lstPaste->item(row)->setSelected(true);
    }

    // True only if all the commands are in the state asked for. With some on and some off it
    // returns false for either argument, so commandsEnabled(false) says more than "not all
    // enabled".
    bool commandsEnabled(bool enabled) const
    {
        for (const char *name : JoinCommands) {
            // Menu items and buttons have no common class with isEnabled(), but both have the
            // "enabled" property, so one lookup by name serves both. A command that is not found
            // counts as a failure.
            const QObject *command = frm->findChild<QObject *>(name);
            if (!command || command->property("enabled").toBool() != enabled)
                return false;
        }
        return true;
    }

    // The status bar has the page's name in panel 0, which init() checks, the number of files in
    // panel 1 and the total size in panel 2.
    QString countText() const { return statusPanel(*frm, 1)->text(); }
    QString totalText() const { return statusPanel(*frm, 2)->text(); }
    // Formats the number with the program's own groupDigits(), so the tests check the total and
    // the words around it, not how digits are grouped.
    static QString totalTextFor(qint64 total)
    {
        return QStringLiteral("ファイルサイズ : ") + groupDigits(total) + QStringLiteral("バイト");
    }

    // The join runs on; the page is idle again once its completion has been handled.
    bool waitForJoin()
    {
        auto *btnPaste = frm->findChild<QPushButton *>("btnPaste");
        // qWaitFor() processes events while it waits, which is what lets the join finish and its
        // boxes appear, so those must be scripted beforehand. On an idle page it returns true at
        // once, so it can also follow a command that was refused. btnPaste is the last command to
        // be unlocked, so the others are enabled by then too.
        return QTest::qWaitFor([btnPaste] { return btnPaste->isEnabled(); }, 20000);
    }

private Q_SLOTS:
    // QtTest calls this before each test and before each row of a test with data, so a test may
    // change or delete these files freely.
    void init()
    {
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        // The sizes 3000, 10, 5 and 0 bytes are what the expected totals are made of: a.bin, b.dat
        // and c.txt together give 3015.
        writeFile(path("a.bin"), QByteArray(3000, 'a'));
        writeFile(path("b.dat"), "0123456789");
        writeFile(path("c.txt"), "ccccc");
        writeFile(path("empty"), QByteArray());
        // Something that exists but is not a file: the list must not take it for one. The dangling
        // link of a later test points into it as well.
        QVERIFY(QDir(dir->path()).mkdir("folder"));

        frm = new MainWindow;
        frm->show();
        // Some tests ask whether the window and the progress dialog are visible, so the window has
        // to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        // The join page is the second tab. The check of status panel 0 on the next line makes sure
        // that the page really changed before any command is run.
        frm->findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
        QCOMPARE(statusPanel(*frm, 0)->text(), QStringLiteral("結合"));
        lstPaste = frm->findChild<FileDropList *>("lstPaste");
        QVERIFY(lstPaste);
    }
    void cleanup()
    {
        // A join left running would outlive the window it reports to.
        QVERIFY(waitForJoin());
        // Reached only when the wait above succeeded: a failed check returns first, so a window
        // with a join still running is not torn down.
        delete frm;
        frm = nullptr;
        delete dir;
        dir = nullptr;
    }

    // ---- the list's commands

    void addAppendsInDialogOrderAndCountsEachTime_data()
    {
        QTest::addColumn<QList<QStringList>>("batches"); // one per add; empty = cancelled
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<qint64>("total");
        QTest::newRow("one batch keeps the dialog's order") << QList<QStringList>{{"c.txt", "a.bin", "b.dat"}}
                                                            << QStringList{"c.txt", "a.bin", "b.dat"} << qint64(3015);
        // Sizes are added per row and not per file: 10 + 3000 + 10 = 3020.
        QTest::newRow("the same file added twice counts twice")
            << QList<QStringList>{{"b.dat"}, {"a.bin", "b.dat"}} << QStringList{"b.dat", "a.bin", "b.dat"}
            << qint64(3020);
        QTest::newRow("zero-byte file is listed and adds nothing")
            << QList<QStringList>{{"empty", "c.txt"}} << QStringList{"empty", "c.txt"} << qint64(5);
        // The second batch is empty, which the scripted dialog hands back as a cancel; the 5 bytes
        // of c.txt must stay the total.
        QTest::newRow("cancelled add changes nothing")
            << QList<QStringList>{{"c.txt"}, {}} << QStringList{"c.txt"} << qint64(5);
    }
    void addAppendsInDialogOrderAndCountsEachTime()
    {
        QFETCH(QList<QStringList>, batches);
        QFETCH(QStringList, listed);
        QFETCH(qint64, total);
        // No box is scripted, as none of these adds has anything to report.
        ScriptedMessageBox boxes;
        for (const QStringList &batch : batches)
            add(paths(batch));

        QCOMPARE(itemsOf(lstPaste), paths(listed));
        // The count is of rows, so a file listed twice counts as two.
        QCOMPARE(countText(), groupDigits(listed.size()) + QStringLiteral(" ファイル"));
        QCOMPARE(totalText(), totalTextFor(total));
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(total));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void addDialogAsksForSeveralFilesAndKeepsItsLastName()
    {
        ScriptedFileDialogs dialogs;
        // Three dialogs in this order: two files chosen, then two cancels.
        dialogs.nextOpen(paths({"b.dat", "c.txt"})).nextOpen({}).nextOpen({});
        run("mnuAdd");
        QCOMPARE(dialogs.lastOpen.title, QStringLiteral("結合するファイルを追加する"));
        QCOMPARE(dialogs.lastOpen.filter, QStringLiteral("すべてのファイル(*.*)|*.*"));
        QVERIFY(dialogs.lastOpen.multiSelect);
        run("btnAdd");
        // lastOpen describes the latest dialog as it was opened, so the effect of the first choice
        // shows only in the second dialog. Of the two files chosen the first is offered again, and
        // the button carries on from what the menu item left.
        QCOMPARE(dialogs.lastOpen.fileName, path("b.dat"));
        // A cancelled dialog leaves the name as it was.
        run("btnAdd");
        QCOMPARE(dialogs.lastOpen.fileName, path("b.dat"));
        QString why;
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
    }

    // Rows are files named by index "0", "1", ... of 7 bytes each; each row runs its command
    // `times` times.
    void moveKeepsSelectionOnTheMovedRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("times");
        // Position i holds the original row that ends up there: {0, 1, 3, 2} means that the last
        // two rows changed places.
        QTest::addColumn<QList<int>>("order"); // the original rows, in their new order
        QTest::addColumn<QList<int>>("selectedAfter");

        // Rows 0 and 1 are already at the top and have nowhere to go, so they must not swap with
        // each other; 3 changes places with 2. The selection follows the files and ends on rows 0,
        // 1 and 2.
        QTest::newRow("0, 1 and 3 selected: only 3 moves up")
            << 4 << QList<int>{0, 1, 3} << "btnUp" << 1 << QList<int>{0, 1, 3, 2} << QList<int>{0, 1, 2};
        // Moving the block 2-4 up puts row 1 below it. The files in the block keep their order
        // among themselves.
        QTest::newRow("block 2-4 of six moves up as a whole")
            << 6 << QList<int>{2, 3, 4} << "mnuUp" << 1 << QList<int>{0, 2, 3, 4, 1, 5} << QList<int>{1, 2, 3};
        QTest::newRow("block 2-4 of six moves down as a whole")
            << 6 << QList<int>{2, 3, 4} << "btnDown" << 1 << QList<int>{0, 1, 5, 2, 3, 4} << QList<int>{3, 4, 5};
        // The first move takes the block to rows 3-5. The second finds it at the bottom and must
        // neither move it nor turn its order round.
        QTest::newRow("second move down of a block at the bottom changes nothing")
            << 6 << QList<int>{2, 3, 4} << "mnuDown" << 2 << QList<int>{0, 1, 5, 2, 3, 4} << QList<int>{3, 4, 5};
        QTest::newRow("scattered rows each move up one")
            << 5 << QList<int>{1, 3} << "btnUp" << 1 << QList<int>{1, 0, 3, 2, 4} << QList<int>{0, 2};
        // Row 4 passes row 3, then row 2, giving 0, 1, 4, 2, 3. The third press finds the three
        // selected rows together at the top and changes nothing.
        QTest::newRow("a block at the top stays, the row below the gap moves up")
            << 5 << QList<int>{0, 1, 4} << "btnUp" << 3 << QList<int>{0, 1, 4, 2, 3} << QList<int>{0, 1, 2};
        // The mirror image: rows 3 and 4 stay, and row 0 changes places with 1, so the selection
        // is then on 1, 3 and 4.
        QTest::newRow("a block at the bottom stays, the row above the gap moves down")
            << 5 << QList<int>{0, 3, 4} << "btnDown" << 1 << QList<int>{1, 0, 2, 3, 4} << QList<int>{1, 3, 4};
        QTest::newRow("one row cannot move up") << 1 << QList<int>{0} << "btnUp" << 1 << QList<int>{0} << QList<int>{0};
        QTest::newRow("one row cannot move down")
            << 1 << QList<int>{0} << "btnDown" << 1 << QList<int>{0} << QList<int>{0};
        QTest::newRow("nothing selected") << 3 << QList<int>{} << "btnDown" << 1 << QList<int>{0, 1, 2} << QList<int>{};
        QTest::newRow("empty list up") << 0 << QList<int>{} << "btnUp" << 1 << QList<int>{} << QList<int>{};
        QTest::newRow("empty list down") << 0 << QList<int>{} << "btnDown" << 1 << QList<int>{} << QList<int>{};
    }
    void moveKeepsSelectionOnTheMovedRows()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        QFETCH(QString, command);
        QFETCH(int, times);
        QFETCH(QList<int>, order);
        QFETCH(QList<int>, selectedAfter);
        ScriptedMessageBox boxes;
        QStringList rows, expected;
        for (int i = 0; i < count; ++i) {
            rows << path(QString::number(i));
            writeFile(rows.last(), "1234567");
        }
        for (int i : order)
            expected << path(QString::number(i));
        // With a count of 0 this is a cancelled add, which leaves the list empty for the last two
        // rows of the data.
        add(rows);
        select(selected);

        for (int i = 0; i < times; ++i)
            run(qPrintable(command));

        QCOMPARE(itemsOf(lstPaste), expected);
        QCOMPARE(selectedRowsOf(lstPaste), selectedAfter);
        // Moving rows changes no sizes: 7 bytes for each file, so 28 for four rows.
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(7 * count));
        QVERIFY2(lstPaste->updatesEnabled(), "the list draws again after the move");
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void removeTakesSelectedRowsAndTheirCurrentSize_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<int>>("selected");
        // Empty when no file is changed between the add and the removal.
        QTest::addColumn<QString>("changed");      // a listed file changed after it was added
        QTest::addColumn<QByteArray>("changedTo"); // its new content; "gone" deletes it
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<qint64>("total");

        // 3025 bytes are listed; removing 3000, 10 and 0 leaves 15. Removal goes by row, so the
        // second b.dat stays although the first one goes.
        QTest::newRow("adjacent and scattered rows go, the rest keep their order")
            << QStringList{"a.bin", "b.dat", "c.txt", "empty", "b.dat"} << QList<int>{0, 1, 3} << QString()
            << QByteArray() << QStringList{"c.txt", "b.dat"} << qint64(15);
        QTest::newRow("nothing selected removes nothing")
            << QStringList{"a.bin", "c.txt"} << QList<int>{} << QString() << QByteArray()
            << QStringList{"a.bin", "c.txt"} << qint64(3005);
        // The total is not counted afresh from the rows left. The vanished file has no size to
        // take off, so 3015 stays although the two files left have 3005 bytes.
        QTest::newRow("a vanished file takes nothing off the total")
            << QStringList{"a.bin", "b.dat", "c.txt"} << QList<int>{1} << "b.dat" << QByteArray("gone")
            << QStringList{"a.bin", "c.txt"} << qint64(3015);
        // 3005 were counted when the files were added; a.bin now has 1000 bytes, so 2005 remain.
        QTest::newRow("a file that shrank takes off its current size")
            << QStringList{"a.bin", "c.txt"} << QList<int>{0} << "a.bin" << QByteArray(1000, 'x')
            << QStringList{"c.txt"} << qint64(2005);
        // 15 less 4000 would be below zero, so the total stops at 0, even with the 10 bytes of
        // b.dat still listed.
        QTest::newRow("a file that grew never makes the total negative")
            << QStringList{"c.txt", "b.dat"} << QList<int>{0} << "c.txt" << QByteArray(4000, 'x')
            << QStringList{"b.dat"} << qint64(0);
        // Taking off sizes alone would leave 3000, as the vanished a.bin takes off nothing and
        // c.txt only 5. An emptied list has to show 0 all the same.
        QTest::newRow("no files left, no bytes left") << QStringList{"a.bin", "c.txt"} << QList<int>{0, 1} << "a.bin"
                                                      << QByteArray("gone") << QStringList{} << qint64(0);
    }
    void removeTakesSelectedRowsAndTheirCurrentSize()
    {
        QFETCH(QStringList, listed);
        QFETCH(QList<int>, selected);
        QFETCH(QString, changed);
        QFETCH(QByteArray, changedTo);
        QFETCH(QStringList, left);
        QFETCH(qint64, total);
        ScriptedMessageBox boxes;
        add(paths(listed));
        // The change comes after the add, so the page's total still rests on the old size when the
        // removal reads the new one.
        if (changedTo == "gone")
            QVERIFY(QFile::remove(path(changed)));
        else if (!changed.isEmpty())
            writeFile(path(changed), changedTo);
        select(selected);

        run("mnuDel");

        QCOMPARE(itemsOf(lstPaste), paths(left));
        QCOMPARE(countText(), groupDigits(left.size()) + QStringLiteral(" ファイル"));
        QCOMPARE(totalText(), totalTextFor(total));
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(total));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void removeOnAnEmptyListStillRewritesTheStatusBar()
    {
        ScriptedMessageBox boxes;
        // Marks both panels by hand: nothing is removed from an empty list, so only a rewrite by
        // the command can make the marks go away.
        statusPanel(*frm, 1)->setText("stale");
        statusPanel(*frm, 2)->setText("stale");
        run("btnDel");
        QCOMPARE(countText(), QStringLiteral("0 ファイル"));
        QCOMPARE(totalText(), totalTextFor(0));
    }

    void sortIgnoresCaseClearsSelectionAndIsDoneOnce()
    {
        ScriptedMessageBox boxes;
        // The names differ in the case of folders as well as files. A sort by character code would
        // begin with /DATA/a0.txt; without regard to case /Data/a.txt comes first, as the dot
        // sorts before the 0.
        const QStringList unsorted{"/data/b.txt", "/data/C.txt", "/Data/a.txt", "/data/B2.txt", "/DATA/a0.txt"};
        // Put straight onto the list, without the add dialog: these files need not exist, as only
        // their names are sorted here.
        lstPaste->addItems(unsorted);
        select({1, 3});
        // NoUpdate makes row 3 the current one without touching the selection, so the sort starts
        // with both a current row and selected rows.
        lstPaste->setCurrentRow(3, QItemSelectionModel::NoUpdate);

        run("btnSort");

        QCOMPARE(itemsOf(lstPaste),
                 (QStringList{"/Data/a.txt", "/DATA/a0.txt", "/data/b.txt", "/data/B2.txt", "/data/C.txt"}));
        QCOMPARE(selectedRowsOf(lstPaste), QList<int>{});
        // Pieces past .999 are numbered .1000 on and must follow .999, not .100.
        lstPaste->clear();
        // Sorted as plain text, .1000 would come between .100 and .101.
        lstPaste->addItems({"/d/big.1000", "/d/big.101", "/d/big.999", "/d/big.100"});
        run("btnSort");
        QCOMPARE(itemsOf(lstPaste), (QStringList{"/d/big.100", "/d/big.101", "/d/big.999", "/d/big.1000"}));
        // Full-width numbers by their value too.
        lstPaste->clear();
        // The three names mix full-width and ASCII digits and must still come out as 2, 9, 10.
        lstPaste->addItems({"/d/写真１０.jpg", "/d/写真２.jpg", "/d/写真9.jpg"});
        run("btnSort");
        QCOMPARE(itemsOf(lstPaste), (QStringList{"/d/写真２.jpg", "/d/写真9.jpg", "/d/写真１０.jpg"}));
        lstPaste->clear();
        lstPaste->addItems(unsorted);
        run("btnSort");
        QVERIFY2(lstPaste->updatesEnabled(), "the list draws again after the sort");
        // Not a sorted list from now on: added files go to the end and rows still move.
        add({path("a.bin")});
        QCOMPARE(itemsOf(lstPaste).last(), path("a.bin"));
        // The five sorted rows are 0 to 4, so the added file is row 5, and one move up puts it at
        // 4.
        select({5});
        run("mnuUp");
        QCOMPARE(itemsOf(lstPaste).at(4), path("a.bin"));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    // ---- the join command

    void joinWritesTheTargetAndEmptiesThePage_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray a(3000, 'a');
        // c.txt is read twice and the empty file adds nothing: 5 + 3000 + 5 = 3010 bytes.
        QTest::newRow("duplicate and zero-byte files") << QStringList{"c.txt", "empty", "a.bin", "c.txt"} << "joined"
                                                       << "ccccc" + a + "ccccc";
        // The target is also read as the first and the third input, so its old content must last
        // until the joining is done. Writing straight over it would lose the ten digits.
        QTest::newRow("the target is the first listed file")
            << QStringList{"b.dat", "c.txt", "b.dat"} << "b.dat" << QByteArray("0123456789ccccc0123456789");
        // Five bytes take the place of 3000; none of the old content may be left after them.
        QTest::newRow("an existing target is replaced whole") << QStringList{"c.txt"} << "a.bin" << QByteArray("ccccc");
    }
    void joinWritesTheTargetAndEmptiesThePage()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, target);
        QFETCH(QByteArray, expected);
        ScriptedMessageBox boxes;
        {
            // A join before, so the save dialog has had a name.
            add({path("c.txt")});
            // Lives only in this block, so the script for the first join is over before the second
            // one sets up its own dialogs. The message boxes are shared by both joins.
            ScriptedFileDialogs dialogs;
            dialogs.nextSave(path("last time"));
            boxes.expect("確認", Done, {Buttons::Ok, Icon::Information}, Answer::Ok);
            run("btnPaste");
            QVERIFY(waitForJoin());
        }
        add(paths(listed));
        ScriptedFileDialogs dialogs;
        dialogs.nextSave(path(target));
        // The function given here makes its check at the moment the box comes up; after the join
        // it would be too late to see the order of the two windows.
        boxes.expect("確認", Done, {Buttons::Ok, Icon::Information}, Answer::Ok, [this] {
            QVERIFY2(!frm->findChild<JoinProgressDialog *>(), "the progress dialog is gone before the result shows");
        });

        run("btnPaste");
        QVERIFY(waitForJoin());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        // The first join chose "last time", and the name must not come back. The add dialog
        // differs here, as it does keep its last name.
        QVERIFY2(dialogs.lastSave.fileName.isEmpty(), "the save dialog starts without a name");
        QCOMPARE(dialogs.lastSave.filter, QStringLiteral("すべてのファイル(*.*)|*.*"));
        // The question about replacing an existing file is left to the save dialog, so the page
        // itself shows no box for it.
        QVERIFY(dialogs.lastSave.overwritePrompt);
        QVERIFY(dialogs.lastSave.defaultExt.isEmpty());

        QCOMPARE(contentOf(path(target)), expected);
        // After a good join the page is as it was at the start: no rows, zero totals, commands
        // enabled and drops taken again.
        QCOMPARE(lstPaste->count(), 0);
        QCOMPARE(countText(), QStringLiteral("0 ファイル"));
        QCOMPARE(totalText(), totalTextFor(0));
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(0));
        QVERIFY(commandsEnabled(true));
        QVERIFY(takesDrag(lstPaste, path("a.bin")));
    }

    void joinRefusedBeforeItRuns_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("missingBox");
        QTest::addColumn<bool>("saveAsked"); // answered with cancel
        QTest::newRow("empty list does nothing") << QStringList{} << false << false;
        // gone.bin was never created, which to the join is the same as a file deleted after it was
        // listed.
        QTest::newRow("a vanished file stops the join") << QStringList{"c.txt", "gone.bin", "folder"} << true << false;
        QTest::newRow("a folder does not count as a file") << QStringList{"c.txt", "folder"} << true << false;
        QTest::newRow("cancelled save does nothing") << QStringList{"c.txt", "b.dat"} << false << true;
    }
    void joinRefusedBeforeItRuns()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, missingBox);
        QFETCH(bool, saveAsked);
        ScriptedMessageBox boxes;
        // Files through the add command; what is no file (any more) straight onto the list.
        qint64 total = 0;
        for (const QString &name : paths(listed)) {
            if (QFileInfo(name).isFile())
                add({name});
            else
                lstPaste->addItem(name);
            total += fileSize(name);
        }
        // Set up after the adds, which script dialogs of their own. It stays without an answer
        // unless the row expects the save dialog.
        ScriptedFileDialogs dialogs;
        if (missingBox)
            boxes.expect("エラー", Missing, {Buttons::Ok, Icon::Error}, Answer::Ok);
        if (saveAsked)
            dialogs.nextSave(QString());

        // Nothing is waited for below: no join starts in these rows, so the refusal is complete
        // when the command returns.
        run("mnuPaste");

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why)); // no save dialog unless scripted
        QVERIFY(!frm->findChild<JoinProgressDialog *>());
        QVERIFY(commandsEnabled(true));
        QCOMPARE(itemsOf(lstPaste), paths(listed));
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(total));
    }

    // A target that the join could only refuse at its end: refused with the name and the reason
    // as soon as it is chosen, before a byte is joined. A link to nothing is no target either:
    // writing through it would create a file wherever it points, outside the chosen folder.
    void targetThatCanOnlyBeRefusedStartsNoJoin_data()
    {
        // Says which kind of target to make, and is also its file name in the test's folder.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Opening a FIFO for writing normally blocks until somebody reads from it, so such a
        // target has to be recognised before it is opened.
        QTest::newRow("a FIFO") << "fifo" << "通常のファイルではありません。";
        QTest::newRow("a link to nothing in another folder")
            << "link" << "存在しないファイルを指すシンボリックリンクには書き込みません。";
    }
    void targetThatCanOnlyBeRefusedStartsNoJoin()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        add({path("b.dat")});
        const QString target = path(kind);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("folder/new"), target));
        ScriptedFileDialogs dialogs;
        dialogs.nextSave(target);
        ScriptedMessageBox boxes;
        // The box has three parts, each on its own line: what failed, the full path of the target
        // and the reason.
        boxes.expect("エラー",
                     QStringLiteral("ファイルを書き込めませんでした。\r\n") + target + QStringLiteral("\r\n") + reason,
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        run("btnPaste");

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        QVERIFY(!frm->findChild<JoinProgressDialog *>());
        QVERIFY(commandsEnabled(true));
        QCOMPARE(itemsOf(lstPaste), QStringList{path("b.dat")});
        // Shows that the refusal came without writing through the link. For the FIFO row there is
        // no link, and nothing may appear there either.
        QVERIFY(!QFileInfo::exists(path("folder/new")));
    }

    // A split writing into the folder of the listed files would hand the join pieces of two
    // splits. The window cannot wait without freezing: it names the folder and starts nothing,
    // before any question.
    void joinRefusedWhileAnotherRunWritesItsFolder()
    {
        add({path("b.dat"), path("c.txt")});
        // Plays the part of the other run: it takes the folder from within the same process, and
        // the window must still find it in use.
        platform::FolderLock split;
        // Held means that this object now has the lock, which it keeps until release() below.
        QCOMPARE(split.tryLock({dir->path()}, platform::FolderLock::Mode::Exclusive),
                 platform::FolderLock::Result::Held);
        // Left without an answer during the first attempt; the save dialog is scripted only after
        // the lock has been released.
        ScriptedFileDialogs dialogs;
        ScriptedMessageBox boxes;
        boxes.expect("エラー",
                     QStringLiteral("別の分割か結合がこのフォルダを使っています。\r\n") + dir->path()
                         + QStringLiteral("\r\n終わってから、もう一度実行してください。"),
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        run("btnPaste");

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why)); // no save dialog
        QVERIFY(!frm->findChild<JoinProgressDialog *>());
        QVERIFY(commandsEnabled(true));
        QCOMPARE(itemsOf(lstPaste), paths({"b.dat", "c.txt"}));

        // Once the other run is done, the same join goes through.
        split.release();
        dialogs.nextSave(path("joined"));
        boxes.expect("確認", Done, {Buttons::Ok, Icon::Information}, Answer::Ok);
        run("btnPaste");
        QVERIFY(waitForJoin());
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        // The list survived the refusal unchanged, so the second attempt needs no new add: ten
        // digits, then the five letters of c.txt.
        QCOMPARE(contentOf(path("joined")), QByteArray("0123456789ccccc"));
    }

    // While the worker waits for the list, which only the main thread serves, the page stays in
    // its running state for as long as the test does not let events through.
    // A dialog shows a name that is not UTF-8 with U+FFFD, and hands back that text: the name
    // of another file here. Neither is listed or written; the box names the real one.
    void lookAlikeNamesFromDialogsAreRefused_data()
    {
        // Chooses which dialog hands back the misleading name: the save dialog if true, the add
        // dialog if false.
        QTest::addColumn<bool>("asTarget");
        QTest::newRow("added to the list") << false;
        QTest::newRow("chosen as the target") << true;
    }
    void lookAlikeNamesFromDialogsAreRefused()
    {
        QFETCH(bool, asTarget);
        const QByteArray folder = QFile::encodeName(dir->path());
        // Built as raw bytes. 0xE9 opens a three-byte sequence in UTF-8, and the dot after it
        // cannot continue one, so the name does not decode.
        const QByteArray realName = folder + "/r\xe9.bin";
        // Uses the POSIX call, since a QString passed through QFile could not carry this byte.
        const int fd = ::open(realName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        // QTemporaryDir cannot remove a name it cannot hold.
        auto removeRaw = qScopeGuard([&] { ::unlink(realName.constData()); });
        QCOMPARE(::write(fd, "real", 4), ssize_t(4));
        ::close(fd);
        // This file really exists, so a check for existence alone would accept the name and use
        // the wrong file.
        const QString lookAlike = path(QStringLiteral("r\ufffd.bin"));
        writeFile(lookAlike, "another file");

        if (asTarget)
            add({path("b.dat")});
        ScriptedFileDialogs dialogs;
        if (asTarget)
            dialogs.nextSave(lookAlike);
        else
            dialogs.nextOpen({path("c.txt"), lookAlike});
        ScriptedMessageBox boxes;
        // The box writes the undecodable byte as the four characters \xe9, so the user can tell
        // the real file from the one that looks like it.
        boxes.expect("エラー", QStringLiteral("「%1/r\\xe9.bin」\r\n").arg(dir->path()) + undecodableNameReason(),
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        run(asTarget ? "btnPaste" : "btnAdd");
        QVERIFY(waitForJoin());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        // c.txt was chosen together with the refused name and is not listed either: the whole
        // choice is dropped. A refused target leaves the list as it was.
        QCOMPARE(itemsOf(lstPaste), asTarget ? QStringList{path("b.dat")} : QStringList{});
        QCOMPARE(readFile(lookAlike), QByteArray("another file"));
        const int in = ::open(realName.constData(), O_RDONLY);
        // Zeroed and larger than the content, so the four bytes read are followed by a terminator
        // and can be compared as a string.
        char buffer[16] = {};
        QCOMPARE(::read(in, buffer, sizeof buffer), ssize_t(4));
        ::close(in);
        QCOMPARE(QByteArray(buffer), QByteArray("real"));
    }

    void runningJoinLocksThePageAndTheWindow()
    {
        ScriptedMessageBox boxes;
        add(paths({"a.bin", "c.txt"}));
        ScriptedFileDialogs dialogs;
        dialogs.nextSave(path("joined"));
        EnabledLog log;
        QStringList lockedThenUnlocked;
        for (const char *name : JoinCommands) {
            log.watch(frm->findChild<QObject *>(name));
            lockedThenUnlocked << QStringLiteral("-") + name;
        }
        // A second loop, because the whole set is locked before the first command is unlocked
        // again; one loop would expect the two changes in pairs.
        for (const char *name : JoinCommands)
            lockedThenUnlocked << QStringLiteral("+") + name;

        run("btnPaste");

        // The checks on the running page have to come before waitForJoin(), which processes events
        // and so lets the join end.
        QVERIFY(commandsEnabled(false));
        auto *progress = frm->findChild<JoinProgressDialog *>();
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        // Not modal, because only the join page is locked: a modal dialog would also block the
        // split page, which is checked below.
        QVERIFY(!progress->isModal());
        QVERIFY2(!takesDrag(lstPaste, path("b.dat")), "no drops onto the list while it is joined");
        boxes.expect("エラー", CannotClose, {Buttons::Ok, Icon::Error}, Answer::Ok);
        // close() returns false when the window turns the request down. Letting it close would
        // take away the page that the join reports to.
        QVERIFY(!frm->close());
        QVERIFY(frm->isVisible());
        // The split page stays usable.
        QVERIFY(frm->findChild<QPushButton *>("btnCutOpen")->isEnabled());

        // Scripted only now, after the box about closing has been used up, as the completion is
        // handled during the wait.
        boxes.expect("確認", Done, {Buttons::Ok, Icon::Information}, Answer::Ok);
        QVERIFY(waitForJoin());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(contentOf(path("joined")), QByteArray(3000, 'a') + "ccccc");
        QVERIFY(commandsEnabled(true));
        // Compares the full sequence, so a command that is switched twice, left out or out of turn
        // fails here even if its final state is right.
        QCOMPARE(log.changes, lockedThenUnlocked);
        QVERIFY(takesDrag(lstPaste, path("b.dat")));
    }

    void abortedJoinKeepsTheListAndTheOldTarget()
    {
        ScriptedMessageBox boxes;
        add(paths({"a.bin", "c.txt"}));
        ScriptedFileDialogs dialogs;
        // An existing file is chosen as the target, so that the end of the test can show its
        // content untouched.
        dialogs.nextSave(path("b.dat"));
        boxes.expect("注意", NotDone, {Buttons::Ok, Icon::Warning}, Answer::Ok);

        run("btnPaste");
        // Pressed before any event gets through, so the worker cannot have finished yet.
        auto *progress = frm->findChild<JoinProgressDialog *>();
        QVERIFY(progress);
        child<QPushButton>(*progress, "btnAbort")->click();
        // The text changes in the click itself, before the join has stopped: no events have been
        // processed in between.
        QCOMPARE(child<QLabel>(*progress, "lblMessage")->text(), QStringLiteral("ファイルの結合を中断しています..."));
        QVERIFY(waitForJoin());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(contentOf(path("b.dat")), QByteArray("0123456789"));
        QCOMPARE(itemsOf(lstPaste), paths({"a.bin", "c.txt"}));
        // 3000 + 5: the page's total stays along with the list, so the same join can be run again.
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(3005));
        QVERIFY(!frm->findChild<JoinProgressDialog *>());
        QVERIFY(commandsEnabled(true));
        QVERIFY(takesDrag(lstPaste, path("b.dat")));
    }

    // NAME.sha256 beside the first listed file holds the join to what it lists, as in the
    // terminal: a rule broken is said before the save dialog, a file that does not match after
    // the run, naming the file, with the old target kept; a good join ends as any other.
    void joinVerifiesAgainstTheChecksumFile_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("flipped"); // a piece with a bit changed
        // False where the fault shows in the names alone and is reported before the save dialog;
        // true where the files must be read first.
        QTest::addColumn<bool>("saveAsked");
        QTest::addColumn<QString>("box"); // the error box, %1 the folder; empty: the completion box
        // Lines are cut from the end, so 3 drops the whole file's line and 2 drops the last piece
        // as well.
        QTest::addColumn<int>("lines");   // of the list, which has four: three pieces and the whole
        QTest::newRow("the pieces, all good") << QStringList{"d.000", "d.001", "d.002"} << "" << true << "" << 4;
        // Each piece checked, the whole not: the completion box must not read as a full check.
        QTest::newRow("a list that lost its whole line")
            << QStringList{"d.000", "d.001", "d.002"} << "" << true << "" << 3;
        QTest::newRow("a list cut after the second piece")
            << QStringList{"d.000", "d.001", "d.002"} << "" << false
            << "チェックサムファイルに載っていないファイルは結合できません。\r\n%1/d.002\r\n"
               "チェックサムファイル %1/d.sha256"
            << 2;
        // The names and their order are right, so the save dialog still comes. Only reading d.001
        // shows the difference, and the box points to its line, the second.
        QTest::newRow("a bit changed in the middle piece")
            << QStringList{"d.000", "d.001", "d.002"} << "d.001" << true
            << "チェックサムが一致しません。\r\n%1/d.001\r\nチェックサムファイル %1/d.sha256 の 2 行目" << 4;
        // Leaving out the last piece would give a file that is merely shorter, so the list names
        // what is missing. The line for d.bin, the whole, does not ask for a file to be listed.
        QTest::newRow("the last piece left out")
            << QStringList{"d.000", "d.001"} << "" << false
            << "チェックサムファイルに載っているファイルを結合しないことはできません。\r\n%1/d.002\r\n"
               "チェックサムファイル %1/d.sha256"
            << 4;
        QTest::newRow("the batch file listed too")
            << QStringList{"d.000", "d.001", "d.002", "d.bat"} << "" << false
            << "チェックサムファイルに載っていないファイルは結合できません。\r\n%1/d.bat\r\n"
               "チェックサムファイル %1/d.sha256"
            << 4;
        QTest::newRow("two pieces swapped")
            << QStringList{"d.000", "d.002", "d.001"} << "" << false
            << "チェックサムファイルに載っている順序と違うファイルは結合できません。\r\n%1/d.002\r\n"
               "チェックサムファイル %1/d.sha256 の 2 行目は %1/d.001 です。"
            << 4;
    }
    void joinVerifiesAgainstTheChecksumFile()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, flipped);
        QFETCH(bool, saveAsked);
        QFETCH(QString, box);
        QFETCH(int, lines);
        const QByteArray pieces[] = {QByteArray(100, 'x'), QByteArray(100, 'y'), QByteArray(40, 'z')};
        QByteArray whole;
        QByteArray list;
        for (int i = 0; i < 3; ++i) {
            // "%.3d" pads the number to three digits, giving d.000, d.001 and d.002.
            writeFile(path(QString::asprintf("d.%.3d", i)), pieces[i]);
            // A line is the hash in hex, two spaces and the bare file name, the layout that
            // sha256sum writes.
            list += QCryptographicHash::hash(pieces[i], QCryptographicHash::Sha256).toHex() + QByteArray("  d.00")
                + QByteArray::number(i) + '\n';
            whole += pieces[i];
        }
        list += QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex() + "  d.bin\n";
        // The text ends in a newline, so split() gives an empty fifth part. mid() takes the first
        // lines without it, and the last newline is put back by hand.
        writeFile(path("d.sha256"), list.split('\n').mid(0, lines).join('\n') + '\n');
        writeFile(path("d.bat"), "copy /b\r\n");
        // Done after the hashes were taken, so the list still describes the old content.
        if (!flipped.isEmpty()) {
            QByteArray bytes = contentOf(path(flipped));
            // Flips the lowest bit of one byte, turning a 'y' of d.001 into an 'x'. The size stays
            // the same, so only the checksum can tell.
            bytes[7] = char(bytes.at(7) ^ 1);
            writeFile(path(flipped), bytes);
        }
        // Lets the end of the test tell a kept target from a replaced one.
        writeFile(path("joined"), "old target");

        ScriptedMessageBox boxes;
        // One at a time: names added together would be put in number order.
        for (const QString &file : paths(listed))
            add({file});
        ScriptedFileDialogs dialogs;
        if (saveAsked)
            dialogs.nextSave(path("joined"));
        // Three endings: the plain completion box, the one with a note that the whole was not
        // checked, and the error box with the folder filled in for %1.
        if (box.isEmpty() && lines == 4)
            boxes.expect("確認", Done, {Buttons::Ok, Icon::Information}, Answer::Ok);
        else if (box.isEmpty())
            boxes.expect(
                "確認",
                Done
                    + QStringLiteral("\r\nチェックサムファイル %1/d.sha256 には元のファイル全体の行がないので、"
                                     "結合した全体は確かめていません。")
                          .arg(dir->path()),
                {Buttons::Ok, Icon::Information}, Answer::Ok);
        else
            boxes.expect("エラー", box.arg(dir->path()), {Buttons::Ok, Icon::Error}, Answer::Ok);

        run("btnPaste");
        // Returns at once for the rows refused before the save dialog, as no join was started
        // there.
        QVERIFY(waitForJoin());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        // The list of files and the target go together: either the target is new and the list
        // empty, or both are as before.
        QCOMPARE(contentOf(path("joined")), box.isEmpty() ? whole : QByteArray("old target"));
        QCOMPARE(itemsOf(lstPaste), box.isEmpty() ? QStringList() : paths(listed));
        QVERIFY(commandsEnabled(true));
    }

    // Pieces reach the list in number order; out of it at 実行, they were moved there. The
    // window asks, as the terminal's --as-given would be asked for, naming the first two out of
    // order: no stops before the save dialog, yes joins them as listed. (With a checksum file
    // beside the first piece, its order holds and nothing is asked: see above.)
    void piecesMovedOutOfOrderAskFirst_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("stop") << Answer::No;
        QTest::newRow("join as listed") << Answer::Yes;
    }
    void piecesMovedOutOfOrderAskFirst()
    {
        QFETCH(Answer, answer);
        const QStringList pieces = paths({"p.000", "p.001", "p.002"});
        // Each piece holds its own number, "000" to "002", so the joined file shows the order in
        // which they were read.
        for (const QString &piece : pieces)
            writeFile(piece, piece.right(3).toUtf8());
        ScriptedMessageBox boxes;
        add(pieces);
        // Moving the middle piece down once puts it behind p.002, which makes the order 0, 2, 1.
        select({1});
        run("btnDown");
        const QStringList moved{pieces.at(0), pieces.at(2), pieces.at(1)};
        QCOMPARE(itemsOf(lstPaste), moved);

        ScriptedFileDialogs dialogs;
        // The second of the two buttons, No, is the default, so simply pressing Enter does not
        // join pieces in the wrong order.
        boxes.expect("確認",
                     QStringLiteral("分割ファイルの順序が番号順ではありません: p.002 の後に p.001 があります。\r\n"
                                    "一覧の順序のまま結合しますか。"),
                     {Buttons::YesNo, Icon::Question, DefaultButton::Second}, answer);
        // After a No neither a save dialog nor a completion box is scripted, as the join must end
        // with the question.
        if (answer == Answer::Yes) {
            dialogs.nextSave(path("joined"));
            boxes.expect("確認", Done, {Buttons::Ok, Icon::Information}, Answer::Ok);
        }
        run("btnPaste");
        QVERIFY(waitForJoin());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
        QCOMPARE(contentOf(path("joined")),
                 answer == Answer::Yes ? QByteArray("000002001") : QByteArray("<unreadable>"));
        QCOMPARE(itemsOf(lstPaste), answer == Answer::Yes ? QStringList() : moved);
        QVERIFY(commandsEnabled(true));
    }

    // Only when the target's folder refuses new files is the temporary folder needed, and only
    // then does its absence stop the join.
    void joinWithoutATempFolderReportsAndKeepsTheList()
    {
        // Kept apart from the value, so that a variable that was not set is removed again and not
        // left behind as an empty one.
        const bool hadTmp = qEnvironmentVariableIsSet("TMP");
        const QByteArray oldTmp = qgetenv("TMP");
        // Runs however the test is left, by a failed check or the skip below too, so that later
        // tests do not inherit the broken TMP.
        const auto restore = qScopeGuard([&] {
            if (hadTmp)
                qputenv("TMP", oldTmp);
            else
                qunsetenv("TMP");
        });
        // Names a folder that does not exist, so TMP leads to no usable temporary folder.
        qputenv("TMP", QFile::encodeName(path("no such folder")));
        // The temporary folder is needed only where the target's own folder takes no new file.
        ImmutableFolder lock(dir->path());
        if (!lock.locked())
            QSKIP("this file system cannot lock a folder against new files (needs root)");

        ScriptedMessageBox boxes;
        add(paths({"c.txt", "b.dat"}));
        ScriptedFileDialogs dialogs;
        // The target already exists, so the folder's refusal of new files is not yet a reason to
        // turn it down when it is chosen.
        dialogs.nextSave(path("a.bin"));
        // Two boxes follow each other: the error with its cause, then the notice that nothing was
        // joined. While the first is up the progress dialog still exists but is hidden.
        boxes.expect("エラー", NoTempFolder, {Buttons::Ok, Icon::Error}, Answer::Ok, [this] {
            auto *progress = frm->findChild<JoinProgressDialog *>();
            QVERIFY2(progress && !progress->isVisible(), "the progress dialog steps aside");
        });
        boxes.expect("注意", NotDone, {Buttons::Ok, Icon::Warning}, Answer::Ok);

        run("btnPaste");
        QVERIFY(waitForJoin());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(contentOf(path("a.bin")), QByteArray(3000, 'a'));
        QCOMPARE(itemsOf(lstPaste), paths({"c.txt", "b.dat"}));
        // 5 + 10: the list and its total stay, so the join can be tried again once a temporary
        // folder is there.
        QCOMPARE(totalText(), totalTextFor(15));
        QCOMPARE(redrawnJoinTotal(*frm), totalTextFor(15));
        QVERIFY(!frm->findChild<JoinProgressDialog *>());
        QVERIFY(commandsEnabled(true));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included because
// the class with Q_OBJECT is defined in a .cpp and not in a header.
QTEST_MAIN(TestJoinPage)
#include "test_JoinPage.moc"
