/*
 * Drives the folder chooser through its real window and checks where it opens, what it selects,
 * what it tells its selection hook and what it reports once closed. Execute does not return until
 * the window closes, so a test hands ExecuteWith an action that runs inside that modal loop, works
 * the widgets by object name and closes the window; results are read from the chooser afterwards.
 * The tests share one temporary tree, built by initTestCase, which also makes part of it the home
 * folder. Functions ending in _data supply the rows for the test of the same name.
 */
#include "components/SHBFFEX.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// Runs action on the chooser's window once it is up and returns what Execute returned. The
// action must close the window; one that does not is closed after a while and fails the test.
struct Run {
    bool result = false;
    // Stays false when Execute returns without opening a window, which is how rootFolder tells a
    // refused root from a cancelled one. It also limits the action to one run.
    bool shown = false;
};

// The timer is started before Execute and ticks inside the chooser's modal loop, which is the one
// chance to act while Execute has not returned. If no window comes up, Execute returns by itself,
// the action never runs and shown stays false.
Run ExecuteWith(TSHBrowseForFolderEx &chooser, const std::function<void(QDialog *)> &action)
{
    Run run;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Another modal window is passed over and polling goes on until the chooser itself is the
        // active one.
        if (!dialog || dialog->objectName() != QLatin1String("dlgBrowseForFolder") || run.shown)
            return;
        // The flag is set and the timer stopped before the action, because actions that wait with
        // QTRY_ macros or qWait spin the event loop and more ticks must not start the action
        // again.
        run.shown = true;
        poll.stop();
        action(dialog);
        // A failed QCOMPARE or QVERIFY inside an action returns from the lambda only, so the
        // closing click after it is skipped. Rejecting the window here lets Execute return instead
        // of blocking the test run.
        if (dialog->isVisible()) {
            QTest::qFail("the chooser was left open", __FILE__, __LINE__);
            dialog->reject();
        }
    });
    poll.start();
    run.result = chooser.Execute();
    return run;
}

// The search matches type and object name at any depth, so renaming a widget in the chooser or
// changing its class breaks the tests that look it up.
template <typename T>
T *Child(QDialog *dialog, const char *name)
{
    T *child = dialog->findChild<T *>(QLatin1String(name));
    if (!child)
        qWarning("no %s in the chooser", name);
    return child;
}

// click() does nothing on a disabled button. If OK is unexpectedly disabled, the window stays open
// and ExecuteWith records the failure.
void ClickOK(QDialog *dialog)
{
    Child<QPushButton>(dialog, "btnOK")->click();
}
void ClickCancel(QDialog *dialog)
{
    Child<QPushButton>(dialog, "btnCancel")->click();
}

// The frame a window manager put around a window that is on the screen; none before.
QMargins FrameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    // Before the native window exists and is exposed, its margins say nothing about the final
    // frame, so callers get null margins and keep waiting.
    if (!handle || !handle->isExposed())
        return QMargins();
    const QMargins frame = handle->frameMargins();
    // A negative margin on any side counts as no frame known yet, the same answer as before the
    // window is shown.
    return frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0 ? QMargins() : frame;
}

// Where the chooser's frame first stood on the screen: a window that moves after that has jumped.
struct FirstFramedPosition : QObject {
    std::optional<QPoint> at;
    // Installed on the application, this sees events for its objects in general, hence the
    // narrowing by name. Returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Once set, the position is not overwritten, so a later move cannot hide a jump. Margins
        // that are not null also prove that windowHandle() is not null, which the next statement
        // relies on.
        if (!at && widget && widget->isWindow() && widget->objectName() == QLatin1String("dlgBrowseForFolder")
            && !FrameOf(widget).isNull())
            at = widget->windowHandle()->framePosition();
        return false;
    }
};

} // namespace

// Each test makes its own chooser, but the folders on disk are shared. hookOnEveryChange expects a
// and b to be the first folders in work, so a test that needs more folders should make them
// elsewhere, as numbered and unlisted do.
class TestSHBFFEX : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Set once in initTestCase and then compared as text with the paths the chooser returns, so
    // they must stay in the cleaned form make gives them.
    QString m_home, m_desktop, m_dir;

    // Missing parent folders are created too, and a folder that already exists is no error.
    QString make(const QString &relative)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(path);
        return QDir::cleanPath(path);
    }

private Q_SLOTS:
    // Qt Test runs this once before the other tests. The environment must be in place before the
    // first chooser looks up a folder.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A home of our own, so the desktop and the XDG folders are known.
        m_home = make("home");
        m_desktop = make("home/Desktop");
        make("home/Templates");
        make("home/docs");
        make("home/.hidden/deep");
        qputenv("HOME", QFile::encodeName(m_home));
        // The XDG variables are replaced as well, since values inherited from the session could
        // lead to folders outside the test home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + "/.config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + "/.local/share"));
        m_dir = make("work");
        make("work/a");
        make("work/b");
        make("work/pick");
        // Exists so that rows can name something that is present but is not a folder.
        QFile file(m_dir + "/file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The expected points follow from half the spare width and a third of the spare height. For
    // the first row, (1024 - 300) / 2 = 362 and (738 - 350) / 3 = 129.33, cut to 129.
    void centerOnWorkAreaPos_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("1024 x 738 work area, 300 x 350 window")
            << QRect(0, 0, 1024, 738) << QSize(300, 350) << QPoint(362, 129);
        // Adding the work area's left edge would give 60 + 362 = 422; the expected x stays 362.
        QTest::newRow("task bar on the left: its 60 pixels are not added")
            << QRect(60, 0, 1024, 738) << QSize(300, 350) << QPoint(362, 129);
        // Here (1024 - 1325) / 2 = -150.5 and (738 - 1040) / 3 = -100.67. Truncation gives -150
        // and -100, where rounding down would give -151 and -101.
        QTest::newRow("window larger than the work area: truncated toward zero")
            << QRect(0, 0, 1024, 738) << QSize(1325, 1040) << QPoint(-150, -100);
    }
    void centerOnWorkAreaPos()
    {
        QFETCH(QRect, workArea);
        QFETCH(QSize, window);
        QFETCH(QPoint, pos);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::centerOnWorkAreaPos(workArea, window), pos);
    }

    void placement_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("ownerShown");
        QTest::newRow("centred on the work area") << int(ssCenterScreen) << true;
        QTest::newRow("on the owner's client area") << int(ssClient) << true;
        QTest::newRow("owner not on the screen: left where it opens") << int(ssClient) << false;
    }
    // Opens the same chooser twice: first with ssNone to learn where the window lands unaided,
    // then with the row's style. The first position is the expected one when the owner is hidden.
    void placement()
    {
        QFETCH(int, style);
        QFETCH(bool, ownerShown);
        QMainWindow owner;
        owner.setGeometry(137, 91, 500, 400);
        if (ownerShown)
            owner.show();
        TSHBrowseForFolderEx chooser(&owner);

        // Where the window opens when nobody moves it.
        chooser.ShowStyle = ssNone;
        QPoint unmoved;
        ExecuteWith(chooser, [&](QDialog *d) {
            unmoved = d->pos();
            ClickCancel(d);
        });

        chooser.ShowStyle = TShowStyle(style);
        QPoint at, expected;
        ExecuteWith(chooser, [&](QDialog *d) {
            at = d->pos();
            // The expected point is worked out while the window is open, because centring depends
            // on its actual frame size.
            if (style == ssCenterScreen)
                expected = ::centerOnWorkAreaPos(QGuiApplication::primaryScreen()->availableGeometry(),
                                                 d->frameGeometry().size());
            else if (ownerShown)
                expected = owner.mapToGlobal(QPoint(0, 0));
            else
                expected = unmoved;
            ClickCancel(d);
        });
        QCOMPARE(at, expected);
        // Guards against a false pass: if the unaided position happened to equal the owner's
        // corner, the comparison above would not show that the style had any effect.
        if (style == ssClient && ownerShown)
            QVERIFY(at != unmoved);
    }

    // Offscreen no window gets a frame; ctest runs these as test_SHBFFEX_framed, on an X screen
    // with a window manager that frames windows only once they are on the screen.
    void placementCountsTheFrame_data()
    {
        QTest::addColumn<bool>("framedOwner");
        QTest::newRow("framed owner: opens where it stays") << true;
        QTest::newRow("no owner to go by: placed again once framed") << false;
    }
    // Uses the real window manager, so positions and margins arrive with a delay and are polled
    // with QTRY_ macros rather than read once.
    void placementCountsTheFrame()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a window manager on an X screen: see test_SHBFFEX_framed");
        QFETCH(bool, framedOwner);
        QMainWindow owner;
        owner.setGeometry(137, 91, 500, 400);
        if (framedOwner) {
            owner.show();
            // The owner must have its frame before the chooser opens, since that frame is what the
            // chooser can go by for its first placement.
            QTRY_VERIFY(!FrameOf(&owner).isNull());
        }
        TSHBrowseForFolderEx chooser(framedOwner ? &owner : nullptr);
        chooser.ShowStyle = ssCenterScreen;

        FirstFramedPosition firstSeen;
        // Installed before Execute, because the action starts only on a later timer tick and could
        // miss the first framed position.
        qApp->installEventFilter(&firstSeen);
        ExecuteWith(chooser, [&](QDialog *d) {
            QWindow *window = d->windowHandle();
            QTRY_VERIFY(!FrameOf(d).isNull());
            const QPoint expected = ::centerOnWorkAreaPos(QGuiApplication::primaryScreen()->availableGeometry(),
                                                          window->frameGeometry().size());
            // Retried because without an owner the window may first stand elsewhere and be placed
            // again once its frame is known.
            QTRY_COMPARE(window->framePosition(), expected);
            // Only with a framed owner must the first framed position already be the final one;
            // without an owner a single correction is accepted.
            if (framedOwner) {
                QVERIFY(firstSeen.at);
                QCOMPARE(*firstSeen.at, expected);
            }
            // Placed once: where the user puts it, it stays.
            const QPoint moved(20, 30);
            window->setFramePosition(moved);
            QTRY_COMPARE(window->framePosition(), moved);
            // A late second placement would show up during this wait. Checking just after the move
            // could pass before it happened.
            QTest::qWait(200);
            QCOMPARE(window->framePosition(), moved);
            ClickCancel(d);
        });
    }

    // The sfManual rows select work/pick, which has a path; the sfDrives rows select an item whose
    // path is empty. Together with the options and the handler's state this covers OK being on or
    // off for either kind.
    void selectionHook_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<QList<int>>("options");
        QTest::addColumn<QString>("handlerText");
        QTest::addColumn<int>("handlerState");
        QTest::addColumn<bool>("statusShown");
        QTest::addColumn<QString>("status"); // "<path>": the selected folder's path
        QTest::addColumn<bool>("okEnabled");

        const QList<int> onlyFs{sboReturnOnlyFSDirs};
        QTest::newRow("the handler's text in the status line")
            << int(sfManual) << QList<int>{sboReturnOnlyFSDirs, sboStatusText} << "選択中" << int(obsNone) << true
            << "選択中" << true;
        QTest::newRow("the path replaces the handler's text; its OK state still applies")
            << int(sfManual) << QList<int>{sboReturnOnlyFSDirs, sboStatusTextAndShowPath} << "選択中" << int(obsDisable)
            << true << "<path>" << false;
        QTest::newRow("no status line without a status option")
            << int(sfManual) << onlyFs << "選択中" << int(obsNone) << false << "" << true;
        QTest::newRow("an item without a path cannot be confirmed")
            << int(sfDrives) << onlyFs << "" << int(obsNone) << false << "" << false;
        QTest::newRow("unless the handler enables OK")
            << int(sfDrives) << onlyFs << "" << int(obsEnable) << false << "" << true;
        // The handler's "x" is not expected in the line: with the path option the item's own path
        // is shown, and here that is empty.
        QTest::newRow("any item when not only folders are asked for")
            << int(sfDrives) << QList<int>{sboStatusTextAndShowPath} << "x" << int(obsNone) << true << "" << true;
    }
    void selectionHook()
    {
        QFETCH(int, select);
        QFETCH(QList<int>, options);
        QFETCH(QString, handlerText);
        QFETCH(int, handlerState);
        QFETCH(bool, statusShown);
        QFETCH(QString, status);
        QFETCH(bool, okEnabled);

        TSHBrowseForFolderEx chooser;
        chooser.SelectFolder = TSelectFolder(select);
        chooser.SelectFolderName = m_dir + "/pick";
        // Empties the option set first, so that the row's list is the whole set and the chooser's
        // defaults play no part.
        chooser.Options = {};
        for (int o : options)
            chooser.Options << TSHBrowseOption(o);
        // SelectFolderName is set for each row but counts only with sfManual; the drives rows must
        // report an empty path despite it.
        const QString path = select == sfManual ? m_dir + "/pick" : QString();

        QStringList paths;
        QWidget *window = nullptr;
        QObject *sender = nullptr;
        // ShowText and OKButtonState are references through which the handler answers; the row's
        // values go back to the chooser this way.
        chooser.OnSelectionChanged = [&](QObject *Sender, QWidget *Wnd, const QString &Path, QString &ShowText,
                                         TOKButtonState &OKButtonState) {
            sender = Sender;
            window = Wnd;
            paths << Path;
            ShowText = handlerText;
            OKButtonState = TOKButtonState(handlerState);
        };

        ExecuteWith(chooser, [&](QDialog *d) {
            // A list with one entry proves that the hook has come exactly once by the time the
            // window is open, not merely that the last path was right.
            QCOMPARE(paths, QStringList{path});
            QCOMPARE(sender, &chooser);
            QCOMPARE(window, d);
            auto *line = Child<QLabel>(d, "lblStatus");
            QCOMPARE(line->isVisible(), statusShown);
            if (statusShown)
                QCOMPARE(line->text(), status == "<path>" ? path : status);
            QCOMPARE(Child<QPushButton>(d, "btnOK")->isEnabled(), okEnabled);
            ClickCancel(d);
        });
    }

    // Records the status line from inside the hook, which shows the order of steps: the hook comes
    // first and the line is updated after it.
    void hookOnEveryChange()
    {
        TSHBrowseForFolderEx chooser;
        chooser.SelectFolder = sfManual;
        chooser.SelectFolderName = m_dir;
        chooser.Options = {sboReturnOnlyFSDirs, sboStatusTextAndShowPath};
        QLabel *line = nullptr;
        QStringList calls; // path, and what the status line showed when the hook came
        chooser.OnSelectionChanged = [&](QObject *, QWidget *Wnd, const QString &Path, QString &, TOKButtonState &) {
            line = Wnd->findChild<QLabel *>("lblStatus");
            calls << Path + " | " + line->text();
        };
        ExecuteWith(chooser, [&](QDialog *d) {
            // Opened on the folder, expanded: the arrow key goes to its first subfolder.
            QTest::keyClick(Child<QTreeView>(d, "tvFolders"), Qt::Key_Down);
            QTest::keyClick(Child<QTreeView>(d, "tvFolders"), Qt::Key_Down);
            // Each entry pairs the new path with the previous one. Moving from work to a gives
            // "work/a | work", and the first entry has nothing after the bar because no path was
            // shown yet.
            QCOMPARE(calls, (QStringList{m_dir + " | ", m_dir + "/a | " + m_dir, m_dir + "/b | " + m_dir + "/a"}));
            QCOMPARE(line->text(), m_dir + "/b");
            // Return goes to the dialog itself rather than the tree and must confirm the selection
            // as OK does.
            QTest::keyClick(d, Qt::Key_Return);
        });
        QCOMPARE(chooser.FolderPath(), m_dir + "/b");
    }

    // Rows that cannot find their folder are expected to end on the root item, which is labelled
    // デスクトップ and has the desktop folder's path. DisplayName is therefore that label and not the
    // folder name Desktop.
    void initialSelection_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("name"); // relative to the test's root
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("a folder by name") << int(sfManual) << "work/pick"
                                          << "work/pick"
                                          << "pick";
        QTest::newRow("a file by name: the desktop") << int(sfManual) << "work/file.txt"
                                                     << "home/Desktop"
                                                     << "デスクトップ";
        QTest::newRow("nothing by that name: the desktop") << int(sfManual) << "work/none"
                                                           << "home/Desktop"
                                                           << "デスクトップ";
        QTest::newRow("no name: the desktop") << int(sfManual) << ""
                                              << "home/Desktop"
                                              << "デスクトップ";
        QTest::newRow("a folder under home, through ホーム") << int(sfManual) << "home/docs"
                                                             << "home/docs"
                                                             << "docs";
        // The path runs through .hidden, so a folder to be selected must be found even where its
        // parent is a hidden one.
        QTest::newRow("a hidden folder is still reached") << int(sfManual) << "home/.hidden/deep"
                                                          << "home/.hidden/deep"
                                                          << "deep";
        QTest::newRow("templates") << int(sfTemplates) << ""
                                   << "home/Templates"
                                   << "Templates";
        QTest::newRow("desktop folder: the root item that stands for it") << int(sfDesktopDir) << ""
                                                                          << "home/Desktop"
                                                                          << "デスクトップ";
        QTest::newRow("a place missing here: the root") << int(sfStartup) << ""
                                                        << "home/Desktop"
                                                        << "デスクトップ";
    }
    void initialSelection()
    {
        QFETCH(int, select);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, displayName);
        TSHBrowseForFolderEx chooser;
        chooser.SelectFolder = TSelectFolder(select);
        // filePath with an empty name gives the temporary folder itself, which would turn the row
        // without a name into one that names a real folder.
        if (!name.isEmpty())
            chooser.SelectFolderName = m_root.filePath(name);
        const Run run = ExecuteWith(chooser, ClickOK);
        QVERIFY(run.result);
        QCOMPARE(chooser.FolderPath(), QDir::cleanPath(m_root.filePath(path)));
        QCOMPARE(chooser.DisplayName(), displayName);
    }

    void rootFolder_data()
    {
        QTest::addColumn<int>("root");
        QTest::addColumn<QString>("rootName");
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("topItem");
        // An empty path stands for three expectations at once: no window, a false result and an
        // empty FolderPath.
        QTest::addColumn<QString>("path"); // empty: Execute returns false without a window
        QTest::newRow("a folder as root; a selection outside it starts on it")
            << int(rfManual) << "work" << int(sfDesktop) << "work"
            << "work";
        // work/pick lies outside the desktop folder, so reaching it from this root shows that the
        // fallback root also leads to the volumes.
        QTest::newRow("a file as root: the desktop, volumes reachable")
            << int(rfManual) << "work/file.txt" << int(sfManual) << "デスクトップ"
            << "work/pick";
        QTest::newRow("the volumes as root") << int(rfDrives) << "" << int(sfManual) << "コンピュータ"
                                             << "work/pick";
        QTest::newRow("a root missing here: no window") << int(rfStartup) << "" << int(sfManual) << ""
                                                        << "";
    }
    // The top item's text is read while the window is open. When no window comes up, top keeps its
    // empty value, which is what that row expects.
    void rootFolder()
    {
        QFETCH(int, root);
        QFETCH(QString, rootName);
        QFETCH(int, select);
        QFETCH(QString, topItem);
        QFETCH(QString, path);
        TSHBrowseForFolderEx chooser;
        chooser.RootFolder = TRootFolder(root);
        chooser.RootFolderName = rootName.isEmpty() ? QString() : m_root.filePath(rootName);
        chooser.SelectFolder = TSelectFolder(select);
        chooser.SelectFolderName = m_dir + "/pick";
        QString top;
        const Run run = ExecuteWith(chooser, [&](QDialog *d) {
            auto *tree = Child<QTreeView>(d, "tvFolders");
            // Whatever the root is, it must be the single top row, with the rest of the tree below
            // it.
            QCOMPARE(tree->model()->rowCount(), 1);
            top = tree->model()->index(0, 0).data().toString();
            ClickOK(d);
        });
        QCOMPARE(run.shown, !path.isEmpty());
        QCOMPARE(run.result, !path.isEmpty());
        QCOMPARE(top, topItem);
        QCOMPARE(chooser.FolderPath(), path.isEmpty() ? QString() : m_root.filePath(path));
    }

    void noDesktopFolderMeansHome()
    {
        QVERIFY(QDir().rename(m_desktop, m_desktop + ".away"));
        // The guard puts the folder back even when a failed check returns early; other tests need
        // home/Desktop to exist.
        auto restore = qScopeGuard([&] { QDir().rename(m_desktop + ".away", m_desktop); });
        TSHBrowseForFolderEx chooser;
        chooser.SelectFolder = sfDesktop;
        QVERIFY(ExecuteWith(chooser, ClickOK).result);
        QCOMPARE(chooser.FolderPath(), m_home);
        QCOMPARE(chooser.DisplayName(), QStringLiteral("ホーム"));
    }

    // With no options set, an item without a path can be confirmed. Execute then returns true with
    // an empty FolderPath, so an empty path alone does not mean the user cancelled.
    void confirmedItemWithoutPath()
    {
        TSHBrowseForFolderEx chooser;
        chooser.Options = {};
        const Run run = ExecuteWith(chooser, ClickOK);
        QVERIFY(run.result);
        QCOMPARE(chooser.DisplayName(), QStringLiteral("コンピュータ"));
        QCOMPARE(chooser.FolderPath(), QString());
    }

    // Uses one chooser for both runs, since the point is that values left by the confirmed run are
    // gone after Escape.
    void cancelClearsEarlierResult()
    {
        TSHBrowseForFolderEx chooser;
        chooser.SelectFolder = sfManual;
        chooser.SelectFolderName = m_dir;
        QVERIFY(ExecuteWith(chooser, ClickOK).result);
        QCOMPARE(chooser.FolderPath(), m_dir);

        const Run run = ExecuteWith(chooser, [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QVERIFY(run.shown);
        QVERIFY(!run.result);
        QCOMPARE(chooser.FolderPath(), QString());
        QCOMPARE(chooser.DisplayName(), QString());
    }

    // Works in a temporary folder of its own, so the folders made here do not change what the
    // shared tree lists.
    void newFolder()
    {
        QTemporaryDir dir;
        // Takes the default name beforehand, which forces the chooser on to the next free one,
        // ending in (2).
        QVERIFY(QDir(dir.path()).mkdir("新しいフォルダ"));
        TSHBrowseForFolderEx chooser;
        chooser.SelectFolder = sfManual;
        chooser.SelectFolderName = dir.path();
        ExecuteWith(chooser, [&](QDialog *d) {
            Child<QPushButton>(d, "btnNewFolder")->click();
            // The folder is already on disk when the editor opens; typing a name afterwards
            // renames it.
            QVERIFY(QFileInfo(dir.filePath("新しいフォルダ (2)")).isDir());
            auto *editor = Child<QTreeView>(d, "tvFolders")->findChild<QLineEdit *>();
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("新しいフォルダ (2)"));
            editor->setText(QStringLiteral("写真")); // typing kanji goes through an input method
            // Return goes to the editor, not the dialog. It must commit the name without also
            // triggering OK, which the visibility check below confirms.
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(QFileInfo(dir.filePath("写真")).isDir());
            QVERIFY2(d->isVisible(), "Enter ends the renaming, not the chooser");
            QVERIFY(!QFileInfo::exists(dir.filePath("新しいフォルダ (2)")));
            ClickOK(d);
        });
        // The result must follow the renaming: the selected item gives the new path and label, not
        // those it was created with.
        QCOMPARE(chooser.FolderPath(), dir.filePath("写真"));
        QCOMPARE(chooser.DisplayName(), QStringLiteral("写真"));
    }

    // Folders are listed in the join page's numeric order, in the C locale too, where a
    // collator ignores its numeric mode.
    void foldersInNumericOrder()
    {
        // Set before the chooser is made so that its sorting meets the C locale; the guard returns
        // the default to the system's locale for later tests.
        QLocale::setDefault(QLocale::c());
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        for (const char *name : {"disk10", "disk9", "写真１０", "写真２", "写真9"})
            make(QStringLiteral("numbered/") + QString::fromUtf8(name));
        TSHBrowseForFolderEx chooser;
        chooser.RootFolder = rfManual;
        chooser.RootFolderName = m_root.filePath("numbered");
        ExecuteWith(chooser, [](QDialog *d) {
            auto *tree = Child<QTreeView>(d, "tvFolders");
            const QModelIndex root = tree->model()->index(0, 0);
            QStringList names;
            for (int row = 0; row < tree->model()->rowCount(root); ++row)
                names << tree->model()->index(row, 0, root).data().toString();
            // Digits count by value, whether full-width or not: 2, 9, 10. Sorting by character
            // code would put disk10 before disk9, and 写真9 before 写真１０ and 写真２.
            QCOMPARE(names, QStringList({"disk9", "disk10", "写真２", "写真9", "写真１０"}));
            ClickCancel(d);
        });
    }

    // A folder not opened yet is listed when a folder is made in it: the new one shows once.
    void newFolderInUnlistedFolder()
    {
        make("unlisted/closed/inside");
        TSHBrowseForFolderEx chooser;
        chooser.RootFolder = rfManual;
        chooser.RootFolderName = m_root.filePath("unlisted");
        ExecuteWith(chooser, [](QDialog *d) {
            auto *tree = Child<QTreeView>(d, "tvFolders");
            const QModelIndex closed = tree->model()->index(0, 0, tree->model()->index(0, 0));
            QCOMPARE(closed.data().toString(), QStringLiteral("closed"));
            // The folder is made current without being expanded, so its existing child has not
            // been asked for when the button is clicked.
            tree->setCurrentIndex(closed);
            Child<QPushButton>(d, "btnNewFolder")->click();
            // Escape goes to the editor and ends the renaming, so the new folder keeps its default
            // name and the chooser stays open.
            QTest::keyClick(tree->findChild<QLineEdit *>(), Qt::Key_Escape);
            QStringList names;
            for (int row = 0; row < tree->model()->rowCount(closed); ++row)
                names << tree->model()->index(row, 0, closed).data().toString();
            // The full list is compared because either mistake would show: inside missing if the
            // folder were never listed, or the new folder twice if it were both listed from disk
            // and added by hand.
            QCOMPARE(names, QStringList({"inside", "新しいフォルダ"}));
            ClickCancel(d);
        });
    }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSHBFFEX)
#include "test_SHBFFEX.moc"
