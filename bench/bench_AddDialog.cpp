// The join page's 追加 on a folder of 32767 pieces, timed as a user meets it: the main window's
// add button opens the real file dialog; the bench waits until the dialog lists the folder, then
// until the dialog answers clicks (its event loop never blocked for 100 ms during one second),
// selects everything with Ctrl+A, presses 開く, and waits for the main window's first paint with
// the files on its list. Prints one line of milliseconds per run. Run under a window manager by
// bench/add-dialog; not part of the test suite.
#include "app/MainWindow.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

// Counts the main window's paints, so that the first one after the dialog closes can be timed.
class PaintWatch : public QObject {
public:
    qint64 firstPaint = -1;
    qint64 hidden = -1;
    QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && firstPaint < 0)
            firstPaint = clock->elapsed();
        if (event->type() == QEvent::Hide && hidden < 0)
            hidden = clock->elapsed();
        return false;
    }
};

struct Times {
    qint64 shown = -1;    // the dialog is on the screen
    qint64 listed = -1;   // its model holds every file of the folder
    qint64 ready = -1;    // from then on no pause of 100 ms for a whole second
    qint64 longest = 0;   // the longest pause of its event loop between listed and ready
    int pauses = 0;       // pauses of 100 ms or more in that time
    qint64 click = -1;    // a click on a file, until the event loop ran again
    qint64 selectAll = -1; // Ctrl+A, until the event loop ran again
    qint64 accepted = -1; // 開く pressed
    qint64 closed = -1;   // the dialog left the screen
    qint64 painted = -1;  // the main window's first paint after that
    qint64 listed2 = -1;  // the files are on the join list
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 32767;
    // How long to watch the listed folder before selecting, in ms: the dialog may go on working.
    const qint64 watch = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLongLong() : 0;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    for (int i = 0; i < count; ++i) {
        QFile piece(folder.filePath(QStringLiteral("data.%1").arg(i, 3, 10, QLatin1Char('0'))));
        if (!piece.open(QIODevice::WriteOnly) || piece.write("x", 1) != 1)
            return 1;
    }
    QDir::setCurrent(folder.path());

    platform::QtMessageBoxService boxes;
    platform::setMessageBoxService(&boxes);
    platform::QtFileDialogService dialogs;
    platform::setFileDialogService(&dialogs);

    QElapsedTimer clock;
    Times times;
    MainWindow window;
    window.show();
    window.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lstPaste"));
    PaintWatch paints;
    paints.clock = &clock;
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // Ticks every 10 ms while the dialog is up; a late tick is a pause of the event loop.
    QTimer probe;
    probe.setInterval(10);
    qint64 lastTick = -1;
    qint64 calmSince = -1;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 pause = lastTick < 0 ? 0 : now - lastTick;
        lastTick = now;
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (times.shown < 0 && dialog->isVisible())
            times.shown = now;
        auto *model = dialog->findChild<QFileSystemModel *>();
        if (times.listed < 0) {
            if (model && model->rowCount(model->index(folder.path())) >= count) {
                times.listed = now;
                calmSince = now;
            }
            return;
        }
        if (times.ready < 0 || now - times.listed < watch) {
            times.longest = qMax(times.longest, pause);
            if (pause >= 100) {
                calmSince = now;
                times.ready = -1;
                ++times.pauses;
            } else if (times.ready < 0 && now - calmSince >= 1000) {
                times.ready = calmSince;
            }
            return;
        }
        // The details view, or the list where the dialog shows that.
        QAbstractItemView *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view || !view->isVisible())
            view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        if (times.click < 0) {
            // A click on a file: the dialog puts its name into the name box.
            const QModelIndex tenth = view->model()->index(10, 0, view->rootIndex());
            const qint64 start = clock.elapsed();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(tenth).center());
            QCoreApplication::processEvents();
            times.click = clock.elapsed() - start;
            return;
        }
        if (times.selectAll < 0) {
            view->setFocus();
            const qint64 start = clock.elapsed();
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            QCoreApplication::processEvents();
            times.selectAll = clock.elapsed() - start;
            return;
        }
        if (times.accepted < 0) {
            times.accepted = clock.elapsed();
            window.installEventFilter(&paints);
            dialog->installEventFilter(&paints);
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(QDialogButtonBox::Open)->click();
        }
    });
    probe.start();
    clock.start();
    QTimer::singleShot(0, [&] {
        // The click runs the dialog's own loop; once 追加 has returned the files are listed, and
        // the window paints when the event loop runs again.
        window.findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        times.listed2 = clock.elapsed();
        while (paints.firstPaint < 0 && clock.elapsed() < 600000)
            QTest::qWait(1);
        times.painted = paints.firstPaint;
        times.closed = paints.hidden;
        app.quit();
    });
    app.exec();
    platform::setFileDialogService(nullptr);
    platform::setMessageBoxService(nullptr);
    const auto after = [&](qint64 at) { return at < 0 ? -1 : at - times.accepted; };
    std::printf("files %d shown %lld listed %lld ready %lld longest-pause %lld pauses %d click %lld select-all %lld | "
                "after 開く: closed %lld painted %lld on-the-list %lld (ms)\n",
                list->count(), times.shown, times.listed, times.ready, times.longest, times.pauses, times.click,
                times.selectAll, after(times.closed), after(times.painted), after(times.listed2));
    return list->count() == count ? 0 : 1;
}
