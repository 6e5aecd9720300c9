/*
 * Drives the main window and the piece size dialog through their widgets and checks what shows:
 * status text, list rows, menu marks, focus and prompts. Tests that need a window build their own,
 * find its widgets by object name and trigger buttons, actions or keys. Answers for boxes and file
 * dialogs are scripted before the step that raises them, because that step does not return until
 * they are answered; verify then compares the script with what came up. Checks that depend on
 * layout, animation or the end of a run poll with the event loop turning, while the others compare
 * at once.
 */
#include "app/PieceSizeDialog.h"
#include "app/MainWindow.h"

#include "components/FileDropList.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBox.h"
#include "platform/Shell.h"
#include "Scripted.h"
#include "TestFiles.h"
#include "WindowUser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QTest>

using namespace platform;

namespace {

// What the first status panel shows on the split page and on the join page.
const QString SplitPageTitle = QStringLiteral("分割");
const QString JoinPageTitle = QStringLiteral("結合");

// Sets the length without writing data, so on a file system with sparse files even the 5 GiB
// source in splitPlan takes almost no room. A null string reports failure.
QString makeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return QString();
    return path;
}

// Key presses reach only the active window. QWidget::activateWindow is the call that every Qt
// from 6.4 on keeps; the application-wide setter is deprecated since 6.8.
bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    // False when the window does not become active in time. Callers verify it before sending keys,
    // since a key to an inactive window would make the later checks fail for the wrong reason.
    return QTest::qWaitForWindowActive(&window);
}

// Row texts from top to bottom, for comparing a whole list at once.
QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

// There is no init or cleanup slot. A test that replaces a process-wide service or the shell
// opener by hand puts it back through a scope guard, which also runs when a failed check returns
// early.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Addresses caught by the opener that the help test installs. That test clears the list before
    // use and reads it afterwards; the others leave it alone.
    QList<QUrl> m_openedUrls;

private Q_SLOTS:
    void startsOnSplitPageAndSwitchesWithMenuAndStatus()
    {
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        QCOMPARE(child<QTabWidget>(frm, "PageControl")->currentWidget(), child<QWidget>(frm, "tabCut"));
        QCOMPARE(frm.menuWidget(), child<QMenuBar>(frm, "mmCut"));
        // isHidden tells a menu bar that was hidden on purpose from one whose window is merely not
        // shown.
        QVERIFY(child<QMenuBar>(frm, "mmPaste")->isHidden());
        QCOMPARE(statusPanel(frm, 0)->text(), SplitPageTitle);
        // The starting size is the 1.44 MB preset, so both menus carry its mark before anything is
        // chosen.
        QCOMPARE(statusPanel(frm, 1)->text(), QStringLiteral("分割サイズ : 2HD(1.44MB)"));
        QCOMPARE(statusPanel(frm, 1)->width(), 150);
        QCOMPARE(statusPanel(frm, 2)->text(), QStringLiteral("元ファイル : "));
        QVERIFY(child<QAction>(frm, "mnu144")->isChecked());
        QVERIFY(child<QAction>(frm, "pop144")->isChecked());

        child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, "tabPast"));
        QCOMPARE(frm.menuWidget(), child<QMenuBar>(frm, "mmPaste"));
        QVERIFY(child<QMenuBar>(frm, "mmCut")->isHidden());
        QCOMPARE(statusPanel(frm, 0)->text(), JoinPageTitle);
        QCOMPARE(statusPanel(frm, 1)->text(), QStringLiteral("0 ファイル"));
        QCOMPARE(statusPanel(frm, 2)->text(), QStringLiteral("ファイルサイズ : 0バイト"));
        // The texts change together with the page, but the width follows when the layout runs in
        // the event loop, so it is polled.
        QTRY_COMPARE(statusPanel(frm, 1)->width(), 80);

        child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, "tabCut"));
        QCOMPARE(frm.menuWidget(), child<QMenuBar>(frm, "mmCut"));
        QCOMPARE(statusPanel(frm, 0)->text(), SplitPageTitle);
        QCOMPARE(statusPanel(frm, 1)->text(), QStringLiteral("分割サイズ : 2HD(1.44MB)"));
        QTRY_COMPARE(statusPanel(frm, 1)->width(), 150);
    }

    // The panels keep their layout widths as a minimum but grow to show their whole text, which
    // a fallback font may run wider than the layout assumed.
    void statusPanelGrowsToFitItsText_data()
    {
        QTest::addColumn<bool>("joinPage");
        QTest::addColumn<int>("splitSize");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minimum");
        // 1,457,152 is 1423 KB and 2,146,435,072 is 2047 MB. The first is 512 bytes under the 1.44
        // MB preset, so it shows as a number instead of the preset's name.
        QTest::newRow("split size of seven digits") << false << 1457152 << 0 << "分割サイズ : 1,457,152バイト" << 150;
        QTest::newRow("largest split size") << false << 2146435072 << 0 << "分割サイズ : 2,146,435,072バイト" << 150;
        QTest::newRow("thousand files to join") << true << 1457664 << 1000 << "1,000 ファイル" << 80;
    }
    void statusPanelGrowsToFitItsText()
    {
        QFETCH(bool, joinPage);
        QFETCH(int, splitSize);
        QFETCH(int, files);
        QFETCH(QString, text);
        QFETCH(int, minimum);
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        ScriptedMessageBox boxes;
        chooseSplitSize(frm, splitSize);
        // The rows go straight into the widget, with no files behind them.
        auto *list = child<QListWidget>(frm, "lstPaste");
        for (int i = 0; i < files; ++i)
            list->addItem(QStringLiteral("/tmp/f%1").arg(i));
        // Showing the page draws its status bar afresh.
        if (joinPage)
            showPage(frm, "tabPast");
        QLabel *panel = statusPanel(frm, 1);
        QCOMPARE(panel->text(), text);
        // The room the text takes is its advance in the panel's own font plus the label's indent.
        // contentsRect leaves out the frame, so a panel whose frame eats into the text fails.
        const int needed = panel->fontMetrics().horizontalAdvance(text) + panel->indent();
        QTRY_VERIFY2(panel->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(panel->contentsRect().width()).arg(needed)));
        // The layout width stays the lower bound, 150 on the split page and 80 on the join page.
        QVERIFY(panel->width() >= minimum);
    }

    // Both pages bind Ctrl+G; only the shown menu's command may run.
    void sharedShortcutRunsTheActivePagesCommand()
    {
        MainWindow frm;
        QVERIFY(showActive(frm));
        // The spies count triggered, so this checks which action the key reached and not what the
        // command did. If both actions were live on one key, Qt would report the shortcut as
        // ambiguous and trigger neither.
        QSignalSpy split(child<QAction>(frm, "mnuCut"), &QAction::triggered);
        QSignalSpy join(child<QAction>(frm, "mnuPaste"), &QAction::triggered);

        QTest::keyClick(&frm, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(split.count(), 1);
        QCOMPARE(join.count(), 0);

        child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, "tabPast"));
        QTest::keyClick(&frm, Qt::Key_G, Qt::ControlModifier);
        // The split count stays at 1: the second press went to the join command alone.
        QCOMPARE(split.count(), 1);
        QCOMPARE(join.count(), 1);
    }

    // Each page's menu keys reach its commands only while that page is shown: a key of the
    // hidden page must neither run its command nor be swallowed as a shortcut.
    void menuKeysLiveOnlyOnTheirPage_data()
    {
        // An empty command name means that the key must trigger nothing on that page. Key and
        // modifiers travel as int and are cast back when pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("splitCommand");
        QTest::addColumn<QString>("joinCommand");

        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+O opens a source") << int(Qt::Key_O) << ctrl << "mnuCutOpen" << QString();
        QTest::newRow("Ctrl+G runs the page's own command") << int(Qt::Key_G) << ctrl << "mnuCut"
                                                            << "mnuPaste";
        QTest::newRow("Ctrl+A adds files") << int(Qt::Key_A) << ctrl << QString() << "mnuAdd";
        QTest::newRow("Del removes rows") << int(Qt::Key_Delete) << 0 << QString() << "mnuDel";
        QTest::newRow("Ctrl+Up moves up") << int(Qt::Key_Up) << ctrl << QString() << "mnuUp";
        QTest::newRow("Ctrl+Down moves down") << int(Qt::Key_Down) << ctrl << QString() << "mnuDown";
    }
    void menuKeysLiveOnlyOnTheirPage()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, splitCommand);
        QFETCH(QString, joinCommand);

        MainWindow frm;
        QVERIFY(showActive(frm));
        // Counts by object name for the actions that have a shortcut. It is cleared before a
        // press, so its keys name the commands that this press triggered.
        QHash<QString, int> fired;
        for (QAction *item : frm.findChildren<QAction *>()) {
            if (!item->shortcut().isEmpty())
                connect(item, &QAction::triggered, this, [&fired, item] { ++fired[item->objectName()]; });
        }
        ScriptedFileDialogs dialogs;
        // Rows such as Del use neither answer, so the script is not verified at the end.
        dialogs.nextOpen({}).nextOpen({}); // the open and add dialogs, cancelled
        auto press = [&](const char *page) {
            child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, page));
            fired.clear();
            // Comparing with a QByteArray compares the text, where two char pointers would compare
            // addresses. The key goes to the page's list with the focus on it, because a list
            // could also take keys such as Ctrl+A or Ctrl+Up for itself.
            auto *list = child<FileDropList>(frm, page == QByteArray("tabCut") ? "lstCut" : "lstPaste");
            list->setFocus();
            QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };

        press("tabCut");
        // Comparing the whole key list also fails when the same key triggered a second command.
        QCOMPARE(fired.keys(), splitCommand.isEmpty() ? QStringList() : QStringList{splitCommand});
        press("tabPast");
        QCOMPARE(fired.keys(), joinCommand.isEmpty() ? QStringList() : QStringList{joinCommand});
    }

    // Both pages have a button on Alt+S; the hidden page's one must not answer.
    void buttonAccessKeysBelongToTheShownPage()
    {
        MainWindow frm;
        QVERIFY(showActive(frm));
        QSignalSpy size(child<QPushButton>(frm, "btnCutSize"), &QPushButton::clicked);
        QSignalSpy sort(child<QPushButton>(frm, "btnSort"), &QPushButton::clicked);

        // A button answers its access key with a short animated press.
        QTest::keyClick(&frm, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(size.count(), 1);
        QCOMPARE(sort.count(), 0);
        // The click opened the size menu. An open popup receives the keys, so the next Alt+S would
        // not reach the join page.
        child<QMenu>(frm, "popSize")->close();

        child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, "tabPast"));
        QTest::keyClick(&frm, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(sort.count(), 1);
        // Still 1: the split page's button did not answer the second press.
        QCOMPARE(size.count(), 1);
    }

    void tabGoesFromTheListDownTheButtons_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("chain");
        // Object names in the order that Tab must follow, beginning with the widget that is given
        // the focus by hand.
        QTest::newRow("split page") << "tabCut" << QStringList{"lstCut", "btnCutOpen", "btnCutSize", "btnCut"};
        QTest::newRow("join page") << "tabPast" << QStringList{"lstPaste", "btnAdd",  "btnDel",  "btnUp",
                                                               "btnDown",  "btnSort", "btnPaste"};
    }
    void tabGoesFromTheListDownTheButtons()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, chain);
        MainWindow frm;
        QVERIFY(showActive(frm));
        child<QTabWidget>(frm, "PageControl")->setCurrentWidget(child<QWidget>(frm, qPrintable(page)));
        child<QWidget>(frm, qPrintable(chain.first()))->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < chain.size(); ++i) {
            // The key goes to whatever holds the focus now, so a wrong turn is followed and shows
            // up in visited. A chain of n names takes n - 1 presses: three on the split page, six
            // on the join page.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, chain);
    }

    // The size dialog opens on its OK button and steps through OK, Cancel, the number and the
    // unit; Enter confirms from the number box, Esc cancels.
    void sizeDialogTextAndKeyboard()
    {
        PieceSizeDialog dlg;
        QCOMPARE(child<QLabel>(dlg, "Label1")->text(),
                 QStringLiteral(
                     "分割するサイズを指定してください。\r\r   参考:\r     1,024バイト = 1KB\r     1,024KB = 1MB"));
        QVERIFY(showActive(dlg));
        // Listed in the order of the focus. The loop below ends with chain[0], so the fourth Tab
        // must wrap from the unit back to OK.
        QWidget *const chain[] = {child<QPushButton>(dlg, "OKBtn"), child<QPushButton>(dlg, "CancelBtn"),
                                  child<QSpinBox>(dlg, "upCutSize"), child<QComboBox>(dlg, "cmbRank")};
        QCOMPARE(QApplication::focusWidget(), chain[0]);
        for (QWidget *next : {chain[1], chain[2], chain[3], chain[0]}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QCOMPARE(dlg.size(), QSize(280, 197));

        // Return is pressed in the number box, which must let it through to confirm the dialog
        // instead of keeping it.
        chain[2]->setFocus();
        QTest::keyClick(chain[2], Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());

        // Accepting hid the dialog, so it is shown again for Esc.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void splitPlan_data()
    {
        QTest::addColumn<qint64>("sourceSize");
        QTest::addColumn<int>("splitSize");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<bool>("refused");

        // A source that fits exactly must not get an empty piece after it: 1457664 / 1457664 gives
        // 1 with no remainder.
        QTest::newRow("exactly one piece") << qint64(1457664) << 1457664 << 1 << "report.000" << false;
        QTest::newRow("one byte more makes a second piece") << qint64(1457665) << 1457664 << 2 << "report.001" << false;
        QTest::newRow("exact multiple") << qint64(3 * 730112) << 730112 << 3 << "report.002" << false;
        // The extension has at least three digits and grows when it needs more. Pieces count from
        // 0, so the last of 32767 is .32766.
        QTest::newRow("32767 one-byte pieces") << qint64(32767) << 1 << 32767 << "report.32766" << false;
        // One piece more is refused, and the list is then left with 0 rows.
        QTest::newRow("32768 pieces are refused") << qint64(32768) << 1 << 0 << QString() << true;
        // 5 GiB is 5,368,709,120 bytes: 3683 full pieces take 5,368,576,512 and the remaining
        // 132,608 make one more. qint64(5) comes first so that the product is computed in 64 bits;
        // in int it would overflow.
        QTest::newRow("over 4 GiB in 1.44 MB pieces")
            << qint64(5) * 1024 * 1024 * 1024 << 1457664 << 3684 << "report.3683" << false;
    }
    void splitPlan()
    {
        QFETCH(qint64, sourceSize);
        QFETCH(int, splitSize);
        QFETCH(int, pieces);
        QFETCH(QString, lastName);
        QFETCH(bool, refused);

        QTemporaryDir dir;
        const QString source = makeFile(dir, QStringLiteral("report.doc"), sourceSize);
        QVERIFY(!source.isEmpty());
        MainWindow frm;
        ScriptedMessageBox boxes;
        chooseSplitSize(frm, splitSize);
        auto *lstCut = child<QListWidget>(frm, "lstCut");
        // Rows planted here must be gone afterwards, which shows that a plan replaces the list,
        // also when it is refused.
        lstCut->addItems({QStringLiteral("stale.000"), QStringLiteral("stale.001")});

        if (refused)
            boxes.expect(QStringLiteral("エラー"), QStringLiteral("32768以上には分割できません。"),
                         {Buttons::Ok, Icon::Error}, Answer::Ok);
        openSource(frm, source);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(lstCut->count(), pieces);
        // The source is shown even when its plan was refused.
        QCOMPARE(shownSource(frm), source);
        // A refused plan has no rows, and item would return null for them.
        if (pieces > 0) {
            QCOMPARE(lstCut->item(0)->text(), QStringLiteral("report.000"));
            QCOMPARE(lstCut->item(pieces - 1)->text(), lastName);
        }
    }

    // A new source is planned before the status bar names it; a new size is shown before it is
    // planned. So while the plan's refusal is up, the bar shows the old source, but the new size.
    void statusBarAndPlanComeInTheirOrder()
    {
        QTemporaryDir dir;
        const QString source = makeFile(dir, QStringLiteral("report.doc"), 70000);
        MainWindow frm;
        ScriptedMessageBox boxes;
        // 70000 bytes make 70000 pieces at size 1 and 35000 at size 2. Both are over the limit of
        // 32767, so both steps below end in the refusal box.
        chooseSplitSize(frm, 1);
        ScriptedFileDialogs dialogs;
        const QString refused = QStringLiteral("32768以上には分割できません。");
        // The check runs while the box is up, which is when the order of planning and status
        // update can be seen.
        boxes.expect(QStringLiteral("エラー"), refused, {Buttons::Ok, Icon::Error}, Answer::Ok,
                     [&] { QCOMPARE(statusPanel(frm, 2)->text(), QStringLiteral("元ファイル : ")); });
        boxes.expect(QStringLiteral("エラー"), refused, {Buttons::Ok, Icon::Error}, Answer::Ok,
                     [&] { QCOMPARE(statusPanel(frm, 1)->text(), QStringLiteral("分割サイズ : 2バイト")); });

        dialogs.nextOpen({source});
        child<QPushButton>(frm, "btnCutOpen")->click();
        QCOMPARE(statusPanel(frm, 2)->text(), QStringLiteral("元ファイル : ") + source);

        SizeDialogAnswer answer;
        answer.typed = QStringLiteral("2");
        // Rank 0 is bytes; 1 is KB and 2 is MB.
        answer.rank = 0;
        // Armed before the trigger, because the trigger opens the modal dialog and returns after
        // it has closed.
        answerSizeDialog(&answer);
        child<QAction>(frm, "mnu000")->trigger();

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(statusPanel(frm, 1)->text(), QStringLiteral("分割サイズ : 2バイト"));
    }

    void openSourceRefusesEmptyFileAndKeepsThePlan()
    {
        QTemporaryDir dir;
        // One byte over the starting size of 1457664, so the plan has two pieces.
        const QString good = makeFile(dir, QStringLiteral("data.tar.gz"), 1457664 + 1);
        const QString empty = makeFile(dir, QStringLiteral("empty.bin"), 0);
        MainWindow frm;
        ScriptedFileDialogs dialogs;
        ScriptedMessageBox boxes;

        dialogs.nextOpen({good});
        child<QPushButton>(frm, "btnCutOpen")->click();
        // What the window asked the dialog for, as recorded by the scripted service.
        QCOMPARE(dialogs.lastOpen.title, QStringLiteral("分割するファイルを選択する"));
        QCOMPARE(dialogs.lastOpen.filter, QStringLiteral("すべてのファイル(*.*)|*.*"));
        QVERIFY(!dialogs.lastOpen.multiSelect);
        QCOMPARE(shownSource(frm), good);
        // Just the last suffix gives way to the piece number: data.tar.gz becomes data.tar.000.
        QCOMPARE(listItems(child<QListWidget>(frm, "lstCut")), QStringList({"data.tar.000", "data.tar.001"}));
        QCOMPARE(statusPanel(frm, 2)->text(), QStringLiteral("元ファイル : ") + good);

        // An empty file is turned away with a warning, and the source and the two rows planned
        // before it stay.
        dialogs.nextOpen({empty});
        boxes.expect(QStringLiteral("注意"), QStringLiteral("ファイルサイズが0バイトなので分割することができません。"),
                     {Buttons::Ok, Icon::Warning}, Answer::Ok);
        child<QAction>(frm, "mnuCutOpen")->trigger();
        QCOMPARE(shownSource(frm), good);
        QCOMPARE(child<QListWidget>(frm, "lstCut")->count(), 2);

        // An empty answer stands for a cancelled dialog, which changes nothing and raises no box.
        dialogs.nextOpen({});
        child<QPushButton>(frm, "btnCutOpen")->click();
        QCOMPARE(shownSource(frm), good);
        QCOMPARE(child<QListWidget>(frm, "lstCut")->count(), 2);

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(dialogs.verify(&why), qPrintable(why));
    }

    void presetSize_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("status"); // a preset's name shows only for its exact size
        QTest::addColumn<QString>("mark");
        // The mark is looked up in the menu that was not used, so a row passes only if the choice
        // reaches both menus.
        QTest::newRow("720 KB from the main menu") << "mnu720"
                                                   << "分割サイズ : 2DD(720KB)"
                                                   << "pop720";
        QTest::newRow("1.25 MB from the popup") << "pop125"
                                                << "分割サイズ : 2HD(1.25MB)"
                                                << "mnu125";
        QTest::newRow("1.44 MB") << "mnu144"
                                 << "分割サイズ : 2HD(1.44MB)"
                                 << "pop144";
    }
    // Before any source there is nothing to plan; the size still shows, and both menus mark it.
    void presetSize()
    {
        QFETCH(QString, item);
        QFETCH(QString, status);
        QFETCH(QString, mark);

        MainWindow frm;
        ScriptedMessageBox boxes;
        // Starting from 1000 matters for the 1.44 MB row: that preset is the window's starting
        // size, and without the change the row would pass even if its menu item did nothing.
        chooseSplitSize(frm, 1000);
        QCOMPARE(statusPanel(frm, 1)->text(), QStringLiteral("分割サイズ : 1,000バイト"));

        frm.findChild<QAction *>(item)->trigger();
        QCOMPARE(statusPanel(frm, 1)->text(), status);
        QCOMPARE(child<QListWidget>(frm, "lstCut")->count(), 0);
        // The marks are brought up to date when the menu is about to open. Emitting the signal by
        // hand gets that without a popup, and this one signal covers the marks of both menus.
        Q_EMIT child<QMenu>(frm, "mnuCutSize")->aboutToShow();
        QVERIFY(frm.findChild<QAction *>(mark)->isChecked());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void vanishedSourceEmptiesThePlanSilently()
    {
        QTemporaryDir dir;
        const QString source = makeFile(dir, QStringLiteral("movie.avi"), 2000000);
        MainWindow frm;
        ScriptedMessageBox boxes;
        // 2,000,000 bytes make one full piece of 1,457,664 and one of 542,336.
        openSource(frm, source);
        QCOMPARE(child<QListWidget>(frm, "lstCut")->count(), 2);

        QVERIFY(QFile::remove(source));
        // Choosing a size plans again, and now the file cannot be found. No box is scripted, so
        // the verify at the end stands for the silence.
        child<QAction>(frm, "mnu720")->trigger();
        QCOMPARE(child<QListWidget>(frm, "lstCut")->count(), 0);
        QCOMPARE(shownSource(frm), source);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void customSize_data()
    {
        // startSize is set first, and the dialog must then open on shownNumber and shownRank.
        // typed, rank and upPresses are the user's input, ok tells OK from Cancel, and newSize,
        // mark and status are the outcome.
        QTest::addColumn<int>("startSize");
        QTest::addColumn<int>("shownNumber");
        QTest::addColumn<int>("shownRank");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("upPresses");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("status");

        // These two values leave the dialog's unit and number as it opened them.
        const int keep = -1;
        const QString none;
        // 1457664 / 1024 is 1423.5. The dialog holds whole numbers, so it opens on 1423 KB, and OK
        // without a change gives 1423 * 1024 = 1457152, which is no longer a preset.
        QTest::newRow("1.44 MB comes back 512 bytes smaller")
            << 1457664 << 1423 << 1 << none << keep << 0 << true << 1457152 << "mnu000"
            << "分割サイズ : 1,457,152バイト";
        // 1221 * 1024 is 1250304, the exact size of the preset, so its name and mark appear for a
        // typed number too.
        QTest::newRow("1221 KB is the 1.25 MB preset")
            << 1000 << 1000 << 0 << "1221" << 1 << 0 << true << 1250304 << "mnu125"
            << "分割サイズ : 2HD(1.25MB)";
        // Counts up to 32767 stay in their unit. 32767 shows in bytes and 32768 moves to KB as 32;
        // 33553408, which is 32767 * 1024, shows in KB and 33554432 moves to MB as 32.
        QTest::newRow("largest byte count stays in bytes")
            << 32767 << 32767 << 0 << none << keep << 0 << true << 32767 << "mnu000"
            << "分割サイズ : 32,767バイト";
        QTest::newRow("32768 bytes shows as 32 KB")
            << 32768 << 32 << 1 << none << keep << 0 << true << 32768 << "mnu000"
            << "分割サイズ : 32,768バイト";
        QTest::newRow("largest KB count stays in KB")
            << 33553408 << 32767 << 1 << none << keep << 0 << true << 33553408 << "mnu000"
            << "分割サイズ : 33,553,408バイト";
        QTest::newRow("32 MB") << 33554432 << 32 << 2 << none << keep << 0 << true << 33554432 << "mnu000"
                               << "分割サイズ : 33,554,432バイト";
        // 2047 MB is the top: 2048 MB would be 2,147,483,648, one more than an int holds. Three
        // steps up must leave the number where it is.
        QTest::newRow("MB stop below 2048")
            << 2146435072 << 2047 << 2 << none << keep << 3 << true << 2146435072 << "mnu000"
            << "分割サイズ : 2,146,435,072バイト";
        // This row begins in bytes. 9999 with the unit set to MB comes back as 2047 MB, the
        // largest MB count, instead of overflowing.
        QTest::newRow("switching a large KB count to MB keeps it in range")
            << 1000 << 1000 << 0 << "9999" << 2 << 0 << true << 2146435072 << "mnu000"
            << "分割サイズ : 2,146,435,072バイト";
        // 5 MB is entered and then cancelled, so the size stays at 730112, which is exactly 713
        // KB.
        QTest::newRow("cancel changes nothing") << 730112 << 713 << 1 << "5" << 2 << 0 << false << 730112 << "mnu720"
                                                << "分割サイズ : 2DD(720KB)";
    }
    void customSize()
    {
        QFETCH(int, startSize);
        QFETCH(int, shownNumber);
        QFETCH(int, shownRank);
        QFETCH(QString, typed);
        QFETCH(int, rank);
        QFETCH(int, upPresses);
        QFETCH(bool, ok);
        QFETCH(int, newSize);
        QFETCH(QString, mark);
        QFETCH(QString, status);

        QTemporaryDir dir;
        MainWindow frm;
        ScriptedMessageBox boxes;
        // The source is opened first, so that a new size is planned at once and its rows can be
        // counted.
        openSource(frm, makeFile(dir, QStringLiteral("disk.img"), 4 * 1024 * 1024));
        chooseSplitSize(frm, startSize);

        SizeDialogAnswer answer;
        answer.rank = rank;
        answer.typed = typed;
        answer.upPresses = upPresses;
        answer.ok = ok;
        answerSizeDialog(&answer);
        child<QAction>(frm, "pop000")->trigger();

        QCOMPARE(answer.shownNumber, shownNumber);
        QCOMPARE(answer.shownRank, shownRank);
        QCOMPARE(statusPanel(frm, 1)->text(), status);
        if (ok) {
            // The number of pieces is the quotient rounded up: 4194304 / 1457152 is 2 with 1280000
            // left, so 3 rows. At 32767 bytes it is 128 with 128 left, so 129 rows, and at 32768
            // bytes exactly 128.
            const qint64 size = 4 * 1024 * 1024;
            QCOMPARE(qint64(child<QListWidget>(frm, "lstCut")->count()), size / newSize + (size % newSize ? 1 : 0));
        }
        Q_EMIT child<QMenu>(frm, "mnuCutSize")->aboutToShow();
        QVERIFY(frm.findChild<QAction *>(mark)->isChecked());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    void sizeButtonPopsMenuUnderItselfWithCurrentMarks()
    {
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        child<QAction>(frm, "mnu720")->trigger();
        // The popup still carries the old mark, since a choice in the main menu does not touch it
        // until the popup opens. The check after the click then proves the refresh.
        QVERIFY(child<QAction>(frm, "pop144")->isChecked());

        auto *btnCutSize = child<QPushButton>(frm, "btnCutSize");
        btnCutSize->click();
        auto *popSize = child<QMenu>(frm, "popSize");
        QTRY_VERIFY(popSize->isVisible());
        QVERIFY(child<QAction>(frm, "pop720")->isChecked());
        // The menu's top left corner lies on the button's lower left corner, both in screen
        // coordinates.
        QCOMPARE(popSize->pos(), btnCutSize->mapToGlobal(QPoint(0, btnCutSize->height())));
        popSize->close();
    }

    void closeIsRefusedWhileAPageRuns_data()
    {
        QTest::addColumn<bool>("splitRuns");
        QTest::addColumn<bool>("joinRuns");
        QTest::newRow("split running") << true << false;
        QTest::newRow("join running") << false << true;
        QTest::newRow("both idle") << false << false;
    }
    // A page runs from its command until its completion has been handled, which waits for the
    // window's event loop: the command has returned and the page still runs.
    void closeIsRefusedWhileAPageRuns()
    {
        QFETCH(bool, splitRuns);
        QFETCH(bool, joinRuns);
        QTemporaryDir dir;
        const QString file = makeFile(dir, QStringLiteral("report.doc"), 10);
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // Reports 1 MiB free, far more than the 10-byte source needs, so the split is not held up
        // for lack of room.
        FakeDrive drive;
        drive.setFreeBytes(1 << 20);
        if (splitRuns) {
            openSource(frm, file);
            presetSplitFolder(frm, dir.path());
            FolderAnswer picker(true);
            child<QPushButton>(frm, "btnCut")->click();
            // Confirms that the folder picker came up; without it the checks below could be
            // looking at a split that never started.
            QVERIFY(picker.shown);
        }
        if (joinRuns) {
            addToJoinList(frm, {file});
            // Needed just for the click, which asks for the target's name before it returns, so
            // the script may end with this block.
            ScriptedFileDialogs dialogs;
            dialogs.nextSave(dir.filePath(QStringLiteral("joined")));
            child<QPushButton>(frm, "btnPaste")->click();
        }
        const bool refused = splitRuns || joinRuns;

        // Scripted after the runs were started. Their completion is handled in the event loop,
        // which has not turned since, so no completion box can come before this point.
        ScriptedMessageBox boxes;
        if (refused)
            boxes.expect(QStringLiteral("エラー"), QStringLiteral("処理を行っている間は終了できません。"),
                         {Buttons::Ok, Icon::Error}, Answer::Ok);
        child<QAction>(frm, "Exit2")->trigger();

        // Refused, the window stays up; with both pages idle, the same command closes it.
        QCOMPARE(frm.isVisible(), refused);
        // The run goes on to its end as if nothing was asked.
        if (splitRuns)
            boxes.expect(QStringLiteral("確認"),
                         QStringLiteral("ファイルの分割か完了しました。\r\n"
                                        "分割したファイルを結合するためにバッチファイルを作成しますか。"),
                         {Buttons::YesNo, Icon::Information}, Answer::No);
        if (joinRuns)
            boxes.expect(QStringLiteral("確認"), QStringLiteral("ファイルの結合か完了しました。"),
                         {Buttons::Ok, Icon::Information}, Answer::Ok);
        // Both pages are idle when both command buttons are enabled. With nothing started that
        // holds at once; otherwise the wait below lets the completion boxes come up.
        auto idle = [&frm] {
            return child<QPushButton>(frm, "btnCut")->isEnabled() && child<QPushButton>(frm, "btnPaste")->isEnabled();
        };
        QVERIFY(QTest::qWaitFor(idle, 20000));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    // Told to end while a dialog or a box of its own is up, the window waits for no click: what
    // is open closes as if cancelled, later boxes answer themselves and the window closes.
    void sessionEndClosesWhatIsOpen_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("About dialog") << "About2";
        QTest::newRow("size dialog") << "mnu000";
        QTest::newRow("open dialog") << "mnuCutOpen";
        QTest::newRow("message box") << "box";
    }
    void sessionEndClosesWhatIsOpen()
    {
        QFETCH(QString, opener);
        // The real services are needed here, since scripted answers would open no window to close.
        // The scope guard is declared after them, so it unsets them before they are destroyed.
        QtMessageBoxService realBoxes;
        setMessageBoxService(&realBoxes);
        QtFileDialogService realDialogs;
        setFileDialogService(&realDialogs);
        auto restore = qScopeGuard([] {
            setNobodyAnswers(false);
            setFileDialogService(nullptr);
            setMessageBoxService(nullptr);
        });
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        QStringList leftOpen;
        bool opened = false;
        // Dropped with the test, so that neither answer reaches a test that has ended.
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            // Inside the loop of what was opened. The session ends here whether it came up or not,
            // so the command below returns and the test says what went wrong instead of hanging.
            opened = QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; });
            frm.endSession();
            // Whatever is still up after a while is what the old window would wait on forever.
            QTimer::singleShot(3000, &guard, [&] {
                // Closing one window can leave another modal one active below it, hence the loop.
                // A message box without an escape button ignores close, so reject follows to end
                // it.
                while (QWidget *open = QApplication::activeModalWidget()) {
                    leftOpen << open->metaObject()->className();
                    open->close();
                    if (auto *dialog = qobject_cast<QDialog *>(open))
                        dialog->reject();
                }
            });
        });
        // Neither file exists, so opening them raises a message box; the other rows open their
        // dialog through a menu action. Either call stays in a loop of its own, and that is where
        // the timer above fires.
        if (opener == QLatin1String("box"))
            frm.openCommandLineFiles({QByteArray("/no/such/file"), QByteArray("/no/such/either")});
        else
            child<QAction>(frm, qPrintable(opener))->trigger();
        // Checked first, so that a dialog that never came up is reported as that and not taken for
        // one that closed as it should.
        QVERIFY2(opened, "the dialog or box came up");
        // Empty when endSession closed what was open before the 3 second fallback; otherwise it
        // names the classes that stayed.
        QCOMPARE(leftOpen, QStringList());
        QTRY_VERIFY(!frm.isVisible());
        // And nothing new waits either.
        QCOMPARE(messageBox(QStringLiteral("?"), QStringLiteral("確認"), Buttons::YesNo, Icon::None), Answer::No);
    }

    void windowCannotShrinkBelowItsMinimum()
    {
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // geometry leaves out the window frame, and taking off the menu bar's height leaves 474 by
        // 378 for the page area.
        QCOMPARE(frm.geometry().size() - QSize(0, frm.menuWidget()->height()), QSize(474, 378));
        // Asks for far less than is allowed. The minimum of 370 by 300 counts the frame, so
        // frameGeometry is compared, and it is polled because a resize may take effect later.
        frm.resize(100, 100);
        QTRY_COMPARE(frm.frameGeometry().size(), QSize(370, 300));
    }

    void rowsAre14HighWithTextAfterTheGlyph()
    {
        QTemporaryDir dir;
        MainWindow frm;
        ScriptedMessageBox boxes;
        openSource(frm, makeFile(dir, QStringLiteral("report.doc"), 10));
        auto *lstPaste = child<FileDropList>(frm, "lstPaste");
        // The join list is filled directly; a row's height does not depend on the file being
        // there.
        lstPaste->addItem(QStringLiteral("/tmp/report.000"));
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        auto *lstCut = child<FileDropList>(frm, "lstCut");
        QCOMPARE(lstCut->visualItemRect(lstCut->item(0)).height(), 14);
        // The page is shown before its row is measured, and the split page then comes back for the
        // picture below.
        showPage(frm, "tabPast");
        QCOMPARE(lstPaste->visualItemRect(lstPaste->item(0)).height(), 14);
        showPage(frm, "tabCut");

        // The row as it is on the screen, neither selected nor framed for the focus.
        lstCut->selectionModel()->clear();
        const QImage row = lstCut->viewport()->grab(lstCut->visualItemRect(lstCut->item(0))).toImage();
        // Also makes sure that the picture has one pixel per unit, so the column numbers below are
        // real pixels.
        QCOMPARE(row.height(), 14);
        const QRgb base = lstCut->palette().color(QPalette::Base).rgb();
        // A column is blank when it has the list's background colour from top to bottom.
        auto columnIsBlank = [&row, base](int x) {
            for (int y = 0; y < row.height(); ++y)
                if (row.pixel(x, y) != base)
                    return false;
            return true;
        };
        // Columns 0 and 1 are the margin, 2 to 13 hold the glyph, 14 and 15 are the gap, and the
        // text begins after that.
        QVERIFY(columnIsBlank(0) && columnIsBlank(1));
        bool glyph = false;
        // One inked column is enough, so the glyph's exact shape is left open.
        for (int x = 2; x < 14; ++x)
            glyph = glyph || !columnIsBlank(x);
        QVERIFY2(glyph, "the document glyph is drawn between the margin and the text");
        QVERIFY(columnIsBlank(14) && columnIsBlank(15));
        // Looks for the first inked column from 16 on. 17 is accepted too, as a letter may keep a
        // blank column on its left. In a row without text the search stops at the right edge, and
        // the check fails.
        int firstInk = 16;
        while (firstInk < row.width() && columnIsBlank(firstInk))
            ++firstInk;
        QVERIFY2(firstInk <= 17, qPrintable(QStringLiteral("text starts at %1").arg(firstInk)));
    }

    void helpOpensThePageOnlyWhenItExists()
    {
        QTemporaryDir dir;
        // Imitates an installed program, with bin beside share/zorvik.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share/zorvik")));
        const QString installed = makeFile(dir, QStringLiteral("share/zorvik/zorvik.html"), 10);
        // With nothing beside the program, the page is found by way of ../share/zorvik. The second
        // page is made afterwards, and being beside the program it wins over the installed one.
        QCOMPARE(MainWindow::findHelpFile(dir.filePath(QStringLiteral("bin"))), installed);
        const QString beside = makeFile(dir, QStringLiteral("bin/zorvik.html"), 10);
        QCOMPARE(MainWindow::findHelpFile(dir.filePath(QStringLiteral("bin"))), beside);

        // The window looks beside the program that runs it: this test.
        const QString programDir = QCoreApplication::applicationDirPath();
        // A page already there would be opened by the check for no page, and the later steps could
        // overwrite and remove it, so the test stops here.
        if (!MainWindow::findHelpFile(programDir).isEmpty())
            QSKIP("a help page is already installed where the window looks for one");
        // The page opens through the desktop's launcher, as the About dialog's links do.
        setShellOpener([this](const QString &address) {
            // Catches the address instead of starting a desktop program; true reports success to
            // the caller.
            m_openedUrls << QUrl(address);
            return true;
        });
        auto unset = qScopeGuard([] { setShellOpener({}); });
        m_openedUrls.clear();
        {
            // No page exists yet, so neither of the two help items may open anything.
            MainWindow frm;
            child<QAction>(frm, "SearchforHelpOn2")->trigger();
            child<QAction>(frm, "SearchforHelpOn1")->trigger();
        }
        QVERIFY(m_openedUrls.isEmpty());

        const QString page = QDir(programDir).filePath(QStringLiteral("zorvik.html"));
        // Set up before the file is written, so that the page goes away even when a check below
        // returns early. Left behind, it would make the next run skip.
        auto removePage = qScopeGuard([&page] { QFile::remove(page); });
        QVERIFY(writeFile(page, "<html></html>"));
        MainWindow frm;
        child<QAction>(frm, "SearchforHelpOn1")->trigger();
        // One trigger gives one entry, and the path is passed on as a file URL.
        QCOMPARE(m_openedUrls, QList<QUrl>({QUrl::fromLocalFile(page)}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_MainWindow.moc"
