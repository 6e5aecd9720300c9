// Where the program's boxes and dialogs stand: centred on the screen of the main window with
// their frames counted, and wholly on it. ctest runs this twice: offscreen, where no window has a
// frame, and as test_WindowPlacement_framed on an X screen under a window manager, which frames
// windows only once they are on the screen, as a desktop does.
#include "app/AboutDialog.h"
#include "app/JoinProgressDialog.h"
#include "app/MainWindow.h"
#include "app/PieceSizeDialog.h"
#include "app/SplitProgressDialog.h"

#include "platform/QtMessageBox.h"
#include "platform/QtWindowPlacement.h"
#include "platform/WorkerThread.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

using namespace platform;

namespace {

// Never started: the progress dialogs only ever ask it to stop.
class IdleThread : public WorkerThread {
protected:
    void run() override {}
};

bool underWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Why the window's frame does not stand centred on area and wholly on it; empty when it does.
// The centre may be half a pixel off: an odd difference cannot be split evenly.
QString misplacement(const QRect &frame, const QRect &area)
{
    const QPoint offset = frame.center() - area.center();
    const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
    if (!area.contains(frame) && fits)
        return QStringLiteral("not wholly on the screen");
    if (frame.width() <= area.width() && qAbs(offset.x()) > 1)
        return QStringLiteral("%1 px right of the centre").arg(offset.x());
    if (frame.height() <= area.height() && qAbs(offset.y()) > 1)
        return QStringLiteral("%1 px below the centre").arg(offset.y());
    if (frame.width() > area.width() && frame.left() != area.left())
        return QStringLiteral("wider than the screen but not at its left edge");
    return QString();
}

// Waits until window is framed (under a window manager) and stands where it belongs; returns
// why not after a while, or nothing.
QString awaitPlacement(QWidget *window, QRect *frameSeen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const bool ok = QTest::qWaitFor(
        [&] {
            if (underWindowManager() && frameOf(window).isNull())
                return false;
            return misplacement(window->frameGeometry(), area).isEmpty();
        },
        5000);
    *frameSeen = window->frameGeometry();
    if (ok)
        return QString();
    if (underWindowManager() && frameOf(window).isNull())
        return QStringLiteral("never framed");
    return misplacement(*frameSeen, area);
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_main;

private Q_SLOTS:
    void initTestCase()
    {
        // The main window stands at the top left, so that a box centred over it (as boxes
        // were) is told apart from one centred on the screen.
        m_main = std::make_unique<MainWindow>();
        m_main->move(0, 0);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(QTest::qWaitFor([&] { return !underWindowManager() || !frameOf(m_main.get()).isNull(); }));
    }
    void cleanupTestCase() { m_main.reset(); }

    void dialogsStandCentred_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("About") << "about";
        QTest::newRow("分割サイズ指定") << "size";
        QTest::newRow("split progress") << "split";
        QTest::newRow("join progress") << "join";
    }
    void dialogsStandCentred()
    {
        QFETCH(QString, kind);
        IdleThread worker;
        std::unique_ptr<QDialog> dialog;
        if (kind == QLatin1String("about"))
            dialog = std::make_unique<AboutDialog>(m_main.get());
        else if (kind == QLatin1String("size"))
            dialog = std::make_unique<PieceSizeDialog>(m_main.get());
        else if (kind == QLatin1String("split"))
            dialog = std::make_unique<SplitProgressDialog>(&worker, m_main.get());
        else
            dialog = std::make_unique<JoinProgressDialog>(&worker, m_main.get());
        dialog->show();
        QRect frame;
        const QString why = awaitPlacement(dialog.get(), &frame);
        qInfo("%s: frame %d,%d %dx%d, centre offset %d,%d", qPrintable(kind), frame.x(), frame.y(), frame.width(),
              frame.height(), frame.center().x() - QGuiApplication::primaryScreen()->availableGeometry().center().x(),
              frame.center().y() - QGuiApplication::primaryScreen()->availableGeometry().center().y());
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // The boxes of every width: a short one, a checksum error with a long path (635 px and more
    // once framed, where it stood at x = 1), and one wider than any box may be.
    void boxesStandCentred_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << "指定したファイルが見つかりません。";
        QTest::newRow("checksum error with a long path")
            << "チェックサムが一致しません。\r\n/home/user/ダウンロード/受け取ったファイル/2026年12月/"
               "プロジェクトの資料一式/report-final.001\r\nチェックサムファイル report-final.sha256 の 2 行目";
        QTest::newRow("wider than any box") << QString(400, QChar(0x5206));
    }
    void boxesStandCentred()
    {
        QFETCH(QString, text);
        QtMessageBoxService boxes;
        QString why = QStringLiteral("no box came up");
        QRect frame;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            why = awaitPlacement(box, &frame);
            box->done(QDialog::Accepted);
        });
        poll.start();
        boxes.show(text, QStringLiteral("エラー"), Buttons::Ok, Icon::Error, DefaultButton::First);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        qInfo("box %dx%d at %d,%d: centre offset %d,%d", frame.width(), frame.height(), frame.x(), frame.y(),
              frame.center().x() - area.center().x(), frame.center().y() - area.center().y());
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(frame.width() <= area.width(), "a box wider than the screen");
    }

    // The rule itself, where no window system is needed to see it.
    void centredOnTheArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("centred") << QRect(0, 0, 1024, 768) << QSize(300, 100) << QPoint(362, 334);
        QTest::newRow("on a second screen with a panel above")
            << QRect(1024, 30, 1280, 994) << QSize(300, 100) << QPoint(1514, 477);
        QTest::newRow("wider than the screen: from its left edge")
            << QRect(0, 0, 1024, 768) << QSize(1100, 100) << QPoint(0, 334);
    }
    void centredOnTheArea()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, frame);
        QFETCH(QPoint, at);
        QCOMPARE(centredOn(area, frame), at);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_WindowPlacement.moc"
