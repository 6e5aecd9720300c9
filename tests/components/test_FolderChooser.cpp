/*
 * Runs a modal folder chooser as a user would: set it up, open it, act on its window, then read
 * the result. As exec() blocks until the window closes, execWith() finds the window from a timer
 * and runs the test's action inside the chooser's own event loop, and the action must close it.
 * Widgets are found by their object names. The tests share a temporary home and work folder, which
 * initTestCase() builds and puts into the environment before the first chooser is made.
 */
#include "components/FolderChooser.h"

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

using Style = FolderChooser::ShowStyle;
using Folder = FolderChooser::SpecialFolder;
using Option = FolderChooser::Option;
using OkButton = FolderChooser::OkButtonState;

// Runs action on the chooser's window once it is up and returns what exec returned. The
// action must close the window; one that does not is closed after a while and fails the test.
struct Run {
    bool result = false;
    // Stays false when exec() returned without opening a window, which its result alone cannot
    // tell from a cancelled chooser.
    bool shown = false;
};

// The timer ticks while exec() runs its event loop and waits for the chooser to become the active
// modal window. If exec() returns without one, the action is never called and the timer ends with
// this function.
Run execWith(FolderChooser &chooser, const std::function<void(QDialog *)> &action)
{
    Run run;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("dlgBrowseForFolder") || run.shown)
            return;
        // Marked and stopped before the action runs, because an action may process events itself
        // while it waits, and another tick would start it a second time.
        run.shown = true;
        poll.stop();
        action(dialog);
        // A failed check inside an action returns from the action alone, before its click on a
        // button. Closing the window here lets exec() return then, so the test run does not hang.
        if (dialog->isVisible()) {
            QTest::qFail("the chooser was left open", __FILE__, __LINE__);
            dialog->reject();
        }
    });
    poll.start();
    run.result = chooser.exec();
    return run;
}

// Searches the whole tree below the dialog. The warning gives the name that was looked for, as the
// result is null then.
template <typename T>
T *child(QDialog *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s in the chooser", name);
    return found;
}

// Clicking a disabled button does nothing, so if OK is disabled the window stays open and
// execWith() reports it.
void clickOk(QDialog *dialog)
{
    child<QPushButton>(dialog, "btnOK")->click();
}
void clickCancel(QDialog *dialog)
{
    child<QPushButton>(dialog, "btnCancel")->click();
}

// The frame a window manager put around a window that is on the screen; none before.
QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || !handle->isExposed())
        return QMargins();
    const QMargins frame = handle->frameMargins();
    // A frame cannot have a negative side, so one such value makes the whole answer count as no
    // frame yet.
    return frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0 ? QMargins() : frame;
}

// Where the chooser's frame first stood on the screen: a window that moves after that has jumped.
struct FirstFramedPosition : QObject {
    // Empty until an event finds the chooser framed, and not changed after that.
    std::optional<QPoint> at;
    // Installed on the application, so it sees events of every object and has to pick out the
    // chooser's window. It returns false to let each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!at && widget && widget->isWindow() && widget->objectName() == QLatin1String("dlgBrowseForFolder")
            && !frameOf(widget).isNull())
            at = widget->windowHandle()->framePosition();
        return false;
    }
};

} // namespace

class TestFolderChooser : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Set once by initTestCase(). They are compared as text with the paths the chooser returns,
    // which is why make() cleans them.
    QString m_home, m_desktop, m_dir;

    // Makes the folder below the temporary root along with any missing parents; one that exists
    // already is left as it is.
    QString make(const QString &relative)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(path);
        return QDir::cleanPath(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A home of our own, so the desktop and the XDG folders are known.
        m_home = make("home");
        m_desktop = make("home/Desktop");
        make("home/Templates");
        make("home/docs");
        make("home/.hidden/deep");
        // Qt looks up the home and the standard folders through these variables, so they must be
        // set before a chooser asks for them. The new config folder has no user-dirs.dirs, so the
        // desktop is the Desktop folder in this home.
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + "/.config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + "/.local/share"));
        m_dir = make("work");
        make("work/a");
        make("work/b");
        make("work/pick");
        // A path that exists but is no folder, for the rows that name a file as the selection or
        // the root.
        QFile file(m_dir + "/file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void centerOnWorkAreaPos_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("pos");
        // Half the spare width goes to the left and a third of the spare height goes above: (1024
        // - 300) / 2 = 362 and (738 - 350) / 3 = 129.
        QTest::newRow("1024 x 738 work area, 300 x 350 window")
            << QRect(0, 0, 1024, 738) << QSize(300, 350) << QPoint(362, 129);
        QTest::newRow("task bar on the left: its 60 pixels are not added")
            << QRect(60, 0, 1024, 738) << QSize(300, 350) << QPoint(362, 129);
        // The spare space is negative here: -301 / 2 gives -150 and -302 / 3 gives -100, where
        // rounding down would give -151 and -101.
        QTest::newRow("window larger than the work area: truncated toward zero")
            << QRect(0, 0, 1024, 738) << QSize(1325, 1040) << QPoint(-150, -100);
    }
    void centerOnWorkAreaPos()
    {
        QFETCH(QRect, workArea);
        QFETCH(QSize, window);
        QFETCH(QPoint, pos);
        // The leading colons reach the free function, which the test of the same name hides inside
        // this class.
        QCOMPARE(::centerOnWorkAreaPos(workArea, window), pos);
    }

    void placement_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("ownerShown");
        QTest::newRow("centred on the work area") << int(Style::CenterOnWorkArea) << true;
        QTest::newRow("on the owner's client area") << int(Style::OwnerClientArea) << true;
        QTest::newRow("owner not on the screen: left where it opens") << int(Style::OwnerClientArea) << false;
    }
    // Opens the same chooser twice: first without any placing, to learn where the window comes up
    // by itself, then with the style under test. An owner that is not shown has no place on the
    // screen to go by, so the window is expected where it first came up.
    void placement()
    {
        QFETCH(int, style);
        QFETCH(bool, ownerShown);
        QMainWindow owner;
        owner.setGeometry(137, 91, 500, 400);
        if (ownerShown)
            owner.show();
        FolderChooser chooser(&owner);

        // Where the window opens when nobody moves it.
        chooser.setShowStyle(Style::AsOpened);
        QPoint unmoved;
        execWith(chooser, [&](QDialog *d) {
            unmoved = d->pos();
            clickCancel(d);
        });

        chooser.setShowStyle(Style(style));
        QPoint at, expected;
        execWith(chooser, [&](QDialog *d) {
            // Taken while the window is up, together with the frame size that the expected place
            // is worked out from.
            at = d->pos();
            if (Style(style) == Style::CenterOnWorkArea)
                expected = ::centerOnWorkAreaPos(QGuiApplication::primaryScreen()->availableGeometry(),
                                                 d->frameGeometry().size());
            else if (ownerShown)
                expected = owner.mapToGlobal(QPoint(0, 0));
            else
                expected = unmoved;
            clickCancel(d);
        });
        QCOMPARE(at, expected);
        // Rules out that the comparison passed only because the window happens to open at the
        // owner's client area anyway.
        if (Style(style) == Style::OwnerClientArea && ownerShown)
            QVERIFY(at != unmoved);
    }

    // Offscreen no window gets a frame; ctest runs these as test_FolderChooser_framed, on an X screen
    // with a window manager that frames windows only once they are on the screen.
    void placementCountsTheFrame_data()
    {
        QTest::addColumn<bool>("framedOwner");
        QTest::newRow("framed owner: opens where it stays") << true;
        QTest::newRow("no owner to go by: placed again once framed") << false;
    }
    void placementCountsTheFrame()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a window manager on an X screen: see test_FolderChooser_framed");
        QFETCH(bool, framedOwner);
        QMainWindow owner;
        owner.setGeometry(137, 91, 500, 400);
        if (framedOwner) {
            owner.show();
            // The owner has to be framed before the chooser opens, so that there is a frame on the
            // screen to go by.
            QTRY_VERIFY(!frameOf(&owner).isNull());
        }
        FolderChooser chooser(framedOwner ? &owner : nullptr);
        chooser.setShowStyle(Style::CenterOnWorkArea);

        FirstFramedPosition firstSeen;
        // Installed before exec(), so that the first moment the window has a frame is not missed.
        qApp->installEventFilter(&firstSeen);
        execWith(chooser, [&](QDialog *d) {
            QWindow *window = d->windowHandle();
            // The window manager adds the frame and moves the window in its own time, so both are
            // waited for.
            QTRY_VERIFY(!frameOf(d).isNull());
            const QPoint expected = ::centerOnWorkAreaPos(QGuiApplication::primaryScreen()->availableGeometry(),
                                                          window->frameGeometry().size());
            QTRY_COMPARE(window->framePosition(), expected);
            // Without a framed owner the frame's size is not known before the window appears. Its
            // first framed position may then still be an earlier one, so only the final position
            // is checked.
            if (framedOwner) {
                QVERIFY(firstSeen.at);
                QCOMPARE(*firstSeen.at, expected);
            }
            // Placed once: where the user puts it, it stays.
            const QPoint moved(20, 30);
            window->setFramePosition(moved);
            QTRY_COMPARE(window->framePosition(), moved);
            // Reaching the position is not enough: a late second placing would move the window
            // back, and this leaves time for it to show.
            QTest::qWait(200);
            QCOMPARE(window->framePosition(), moved);
            clickCancel(d);
        });
    }

    // The rows fix which setting wins. A status option makes the line visible, and the option that
    // shows the path overrides the handler's text. OK starts enabled if the item has a path or if
    // other items than folders are allowed, and a state set by the handler overrides that.
    void selectionHandler_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<QList<int>>("options");
        QTest::addColumn<QString>("handlerText");
        QTest::addColumn<int>("handlerState");
        QTest::addColumn<bool>("statusShown");
        QTest::addColumn<QString>("status"); // "<path>": the selected folder's path
        QTest::addColumn<bool>("okEnabled");

        const int onlyFolders = int(Option::ReturnOnlyFolders);
        const int statusText = int(Option::StatusText);
        const int showPath = int(Option::StatusTextAndShowPath);
        const QList<int> onlyFs{onlyFolders};
        QTest::newRow("the handler's text in the status line")
            << int(Folder::Manual) << QList<int>{onlyFolders, statusText} << "選択中" << int(OkButton::Unchanged)
            << true << "選択中" << true;
        QTest::newRow("the path replaces the handler's text; its OK state still applies")
            << int(Folder::Manual) << QList<int>{onlyFolders, showPath} << "選択中" << int(OkButton::Disabled) << true
            << "<path>" << false;
        QTest::newRow("no status line without a status option")
            << int(Folder::Manual) << onlyFs << "選択中" << int(OkButton::Unchanged) << false << "" << true;
        QTest::newRow("an item without a path cannot be confirmed")
            << int(Folder::Drives) << onlyFs << "" << int(OkButton::Unchanged) << false << "" << false;
        QTest::newRow("unless the handler enables OK")
            << int(Folder::Drives) << onlyFs << "" << int(OkButton::Enabled) << false << "" << true;
        // The path option wins over the handler's text here as well: the item has no path, so the
        // line is visible but empty and the x is not shown.
        QTest::newRow("any item when not only folders are asked for")
            << int(Folder::Drives) << QList<int>{showPath} << "x" << int(OkButton::Unchanged) << true << "" << true;
    }
    void selectionHandler()
    {
        QFETCH(int, select);
        QFETCH(QList<int>, options);
        QFETCH(QString, handlerText);
        QFETCH(int, handlerState);
        QFETCH(bool, statusShown);
        QFETCH(QString, status);
        QFETCH(bool, okEnabled);

        FolderChooser chooser;
        chooser.setInitialFolder(Folder(select));
        chooser.setInitialFolderPath(m_dir + "/pick");
        FolderChooser::Options chosen;
        for (int o : options)
            chosen |= Option(o);
        chooser.setOptions(chosen);
        // The path is given to the chooser in every row but counts only with Manual; for the
        // volumes the handler must be told an empty one.
        const QString path = Folder(select) == Folder::Manual ? m_dir + "/pick" : QString();

        QStringList paths;
        QWidget *window = nullptr;
        QObject *sender = nullptr;
        // The last two parameters are the handler's answers: what it writes there goes to the
        // status line and the OK button.
        chooser.setSelectionHandler([&](FolderChooser *from, QWidget *shownIn, const QString &selected,
                                        QString &statusText, OkButton &okButton) {
            sender = from;
            window = shownIn;
            paths << selected;
            statusText = handlerText;
            okButton = OkButton(handlerState);
        });

        execWith(chooser, [&](QDialog *d) {
            // By the time the window is up the handler has run exactly once, for the initial
            // selection. For an item without a path the list holds one empty string, which is not
            // the same as no call.
            QCOMPARE(paths, QStringList{path});
            QCOMPARE(sender, &chooser);
            QCOMPARE(window, d);
            auto *line = child<QLabel>(d, "lblStatus");
            QCOMPARE(line->isVisible(), statusShown);
            if (statusShown)
                QCOMPARE(line->text(), status == "<path>" ? path : status);
            QCOMPARE(child<QPushButton>(d, "btnOK")->isEnabled(), okEnabled);
            clickCancel(d);
        });
    }

    void handlerOnEveryChange()
    {
        FolderChooser chooser;
        chooser.setInitialFolder(Folder::Manual);
        chooser.setInitialFolderPath(m_dir);
        chooser.setOptions(Option::ReturnOnlyFolders | Option::StatusTextAndShowPath);
        QLabel *line = nullptr;
        QStringList calls; // path, and what the status line showed when the handler came
        chooser.setSelectionHandler([&](FolderChooser *, QWidget *window, const QString &path, QString &, OkButton &) {
            // The window is searched during the very first call, so the status line must exist
            // before the chooser reports its initial selection.
            line = window->findChild<QLabel *>("lblStatus");
            // The line changes only after the handler returns, so each call still finds the path
            // of the selection before it: nothing for work, work for work/a, and work/a for
            // work/b.
            calls << path + " | " + line->text();
        });
        execWith(chooser, [&](QDialog *d) {
            // Opened on the folder, expanded: the arrow key goes to its first subfolder.
            QTest::keyClick(child<QTreeView>(d, "tvFolders"), Qt::Key_Down);
            QTest::keyClick(child<QTreeView>(d, "tvFolders"), Qt::Key_Down);
            QCOMPARE(calls, (QStringList{m_dir + " | ", m_dir + "/a | " + m_dir, m_dir + "/b | " + m_dir + "/a"}));
            QCOMPARE(line->text(), m_dir + "/b");
            // Return confirms the selection, as a click on OK does.
            QTest::keyClick(d, Qt::Key_Return);
        });
        QCOMPARE(chooser.folderPath(), m_dir + "/b");
    }

    // Names that cannot be selected end on the root item, which stands for the desktop and has its
    // path. The display name is the text of the item, so for that one it differs from the folder's
    // name on disk.
    void initialSelection_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("name"); // relative to the test's root
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("a folder by name") << int(Folder::Manual) << "work/pick"
                                          << "work/pick"
                                          << "pick";
        QTest::newRow("a file by name: the desktop") << int(Folder::Manual) << "work/file.txt"
                                                     << "home/Desktop"
                                                     << "デスクトップ";
        QTest::newRow("nothing by that name: the desktop") << int(Folder::Manual) << "work/none"
                                                           << "home/Desktop"
                                                           << "デスクトップ";
        QTest::newRow("no name: the desktop") << int(Folder::Manual) << ""
                                              << "home/Desktop"
                                              << "デスクトップ";
        QTest::newRow("a folder under home, through ホーム") << int(Folder::Manual) << "home/docs"
                                                             << "home/docs"
                                                             << "docs";
        QTest::newRow("a hidden folder is still reached") << int(Folder::Manual) << "home/.hidden/deep"
                                                          << "home/.hidden/deep"
                                                          << "deep";
        QTest::newRow("templates") << int(Folder::Templates) << ""
                                   << "home/Templates"
                                   << "Templates";
        QTest::newRow("desktop folder: the root item that stands for it") << int(Folder::DesktopDir) << ""
                                                                          << "home/Desktop"
                                                                          << "デスクトップ";
        QTest::newRow("a place missing here: the root") << int(Folder::Startup) << ""
                                                        << "home/Desktop"
                                                        << "デスクトップ";
    }
    void initialSelection()
    {
        QFETCH(int, select);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, displayName);
        FolderChooser chooser;
        chooser.setInitialFolder(Folder(select));
        // For an empty name filePath() would give the temporary folder itself, which exists and
        // would be selected; the path is left unset instead.
        if (!name.isEmpty())
            chooser.setInitialFolderPath(m_root.filePath(name));
        const Run run = execWith(chooser, clickOk);
        QVERIFY(run.result);
        QCOMPARE(chooser.folderPath(), QDir::cleanPath(m_root.filePath(path)));
        QCOMPARE(chooser.displayName(), displayName);
    }

    void rootFolder_data()
    {
        QTest::addColumn<int>("root");
        QTest::addColumn<QString>("rootName");
        QTest::addColumn<int>("select");
        QTest::addColumn<QString>("topItem");
        QTest::addColumn<QString>("path"); // empty: exec returns false without a window
        QTest::newRow("a folder as root; a selection outside it starts on it")
            << int(Folder::Manual) << "work" << int(Folder::Desktop) << "work"
            << "work";
        // The folder to select lies outside the home, so reaching it shows that the tree under the
        // desktop includes the volumes.
        QTest::newRow("a file as root: the desktop, volumes reachable")
            << int(Folder::Manual) << "work/file.txt" << int(Folder::Manual) << "デスクトップ"
            << "work/pick";
        QTest::newRow("the volumes as root") << int(Folder::Drives) << "" << int(Folder::Manual) << "コンピュータ"
                                             << "work/pick";
        // A missing place is handled differently as a root: as an initial selection it falls back
        // to the root item, but with no root there is nothing to show and exec() returns false.
        QTest::newRow("a root missing here: no window") << int(Folder::Startup) << "" << int(Folder::Manual) << ""
                                                        << "";
    }
    void rootFolder()
    {
        QFETCH(int, root);
        QFETCH(QString, rootName);
        QFETCH(int, select);
        QFETCH(QString, topItem);
        QFETCH(QString, path);
        FolderChooser chooser;
        chooser.setRootFolder(Folder(root));
        chooser.setRootFolderPath(rootName.isEmpty() ? QString() : m_root.filePath(rootName));
        chooser.setInitialFolder(Folder(select));
        chooser.setInitialFolderPath(m_dir + "/pick");
        QString top;
        const Run run = execWith(chooser, [&](QDialog *d) {
            auto *tree = child<QTreeView>(d, "tvFolders");
            // The root is the only item at the top; everything else hangs below it.
            QCOMPARE(tree->model()->rowCount(), 1);
            top = tree->model()->index(0, 0).data().toString();
            clickOk(d);
        });
        // An empty expected path stands for no window. The action has not run then, so the top
        // item's name stays empty as well.
        QCOMPARE(run.shown, !path.isEmpty());
        QCOMPARE(run.result, !path.isEmpty());
        QCOMPARE(top, topItem);
        QCOMPARE(chooser.folderPath(), path.isEmpty() ? QString() : m_root.filePath(path));
    }

    void noDesktopFolderMeansHome()
    {
        QVERIFY(QDir().rename(m_desktop, m_desktop + ".away"));
        // Puts the desktop back even when a check below fails and returns early, as later tests
        // expect it.
        auto restore = qScopeGuard([&] { QDir().rename(m_desktop + ".away", m_desktop); });
        FolderChooser chooser;
        chooser.setInitialFolder(Folder::Desktop);
        QVERIFY(execWith(chooser, clickOk).result);
        QCOMPARE(chooser.folderPath(), m_home);
        QCOMPARE(chooser.displayName(), QStringLiteral("ホーム"));
    }

    // With no options set, an item without a path can be confirmed. The result is true and the
    // display name is filled while the path is empty, so an empty path alone does not mean that
    // the user cancelled. With no initial folder set, the chooser starts on the volumes.
    void confirmedItemWithoutPath()
    {
        FolderChooser chooser;
        chooser.setOptions({});
        const Run run = execWith(chooser, clickOk);
        QVERIFY(run.result);
        QCOMPARE(chooser.displayName(), QStringLiteral("コンピュータ"));
        QCOMPARE(chooser.folderPath(), QString());
    }

    // The second run uses the same chooser and is cancelled. Its path and name must be emptied, or
    // a caller that reads them without looking at the result would take the folder of the first
    // run.
    void cancelClearsEarlierResult()
    {
        FolderChooser chooser;
        chooser.setInitialFolder(Folder::Manual);
        chooser.setInitialFolderPath(m_dir);
        QVERIFY(execWith(chooser, clickOk).result);
        QCOMPARE(chooser.folderPath(), m_dir);

        const Run run = execWith(chooser, [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QVERIFY(run.shown);
        QVERIFY(!run.result);
        QCOMPARE(chooser.folderPath(), QString());
        QCOMPARE(chooser.displayName(), QString());
    }

    void newFolder()
    {
        QTemporaryDir dir;
        // Takes the default name, so the folder made by the button has to get the next free one,
        // with (2) after it.
        QVERIFY(QDir(dir.path()).mkdir("新しいフォルダ"));
        FolderChooser chooser;
        chooser.setInitialFolder(Folder::Manual);
        chooser.setInitialFolderPath(dir.path());
        execWith(chooser, [&](QDialog *d) {
            child<QPushButton>(d, "btnNewFolder")->click();
            // The folder is on the disk as soon as the button is clicked; the name typed
            // afterwards renames it.
            QVERIFY(QFileInfo(dir.filePath("新しいフォルダ (2)")).isDir());
            // The tree opens the editor for the new item as a child of its own, so it can be found
            // by type.
            auto *editor = child<QTreeView>(d, "tvFolders")->findChild<QLineEdit *>();
            QVERIFY(editor);
            QCOMPARE(editor->text(), QStringLiteral("新しいフォルダ (2)"));
            editor->setText(QStringLiteral("写真")); // typing kanji goes through an input method
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(QFileInfo(dir.filePath("写真")).isDir());
            QVERIFY2(d->isVisible(), "Enter ends the renaming, not the chooser");
            QVERIFY(!QFileInfo::exists(dir.filePath("新しいフォルダ (2)")));
            clickOk(d);
        });
        // Nothing was selected again after the renaming, so the selection must have followed the
        // folder to its new name.
        QCOMPARE(chooser.folderPath(), dir.filePath("写真"));
        QCOMPARE(chooser.displayName(), QStringLiteral("写真"));
    }

    // Folders are listed in the join page's numeric order, in the C locale too, where a
    // collator ignores its numeric mode.
    void foldersInNumericOrder()
    {
        QLocale::setDefault(QLocale::c());
        // The default locale holds for the whole process, so it is set back for the tests that
        // follow.
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        for (const char *name : {"disk10", "disk9", "写真１０", "写真２", "写真9"})
            make(QStringLiteral("numbered/") + QString::fromUtf8(name));
        FolderChooser chooser;
        chooser.setRootFolder(Folder::Manual);
        chooser.setRootFolderPath(m_root.filePath("numbered"));
        execWith(chooser, [](QDialog *d) {
            auto *tree = child<QTreeView>(d, "tvFolders");
            const QModelIndex root = tree->model()->index(0, 0);
            QStringList names;
            for (int row = 0; row < tree->model()->rowCount(root); ++row)
                names << tree->model()->index(row, 0, root).data().toString();
            // Fullwidth digits count by value together with the plain ones, so the last three go
            // 2, 9, 10. By character code the order would be disk10, disk9, 写真9, 写真１０, 写真２.
            QCOMPARE(names, QStringList({"disk9", "disk10", "写真２", "写真9", "写真１０"}));
            clickCancel(d);
        });
    }

    // A folder not opened yet is listed when a folder is made in it: the new one shows once.
    void newFolderInUnlistedFolder()
    {
        make("unlisted/closed/inside");
        FolderChooser chooser;
        chooser.setRootFolder(Folder::Manual);
        chooser.setRootFolderPath(m_root.filePath("unlisted"));
        execWith(chooser, [](QDialog *d) {
            auto *tree = child<QTreeView>(d, "tvFolders");
            // The first row below the root item; the check after it makes sure that this is the
            // folder meant.
            const QModelIndex closed = tree->model()->index(0, 0, tree->model()->index(0, 0));
            QCOMPARE(closed.data().toString(), QStringLiteral("closed"));
            tree->setCurrentIndex(closed);
            child<QPushButton>(d, "btnNewFolder")->click();
            // Escape gives up only the renaming: the folder stays, under its default name.
            QTest::keyClick(tree->findChild<QLineEdit *>(), Qt::Key_Escape);
            QStringList names;
            for (int row = 0; row < tree->model()->rowCount(closed); ++row)
                names << tree->model()->index(row, 0, closed).data().toString();
            // The entry that was there before shows that the folder's contents were read from the
            // disk, and not just the new item added.
            QCOMPARE(names, QStringList({"inside", "新しいフォルダ"}));
            clickCancel(d);
        });
    }
};

QTEST_MAIN(TestFolderChooser)
#include "test_FolderChooser.moc"
