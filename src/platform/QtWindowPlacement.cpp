#include "QtWindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

QPointer<QWidget> g_mainWindow;

const char *const PlacerName = "zorvik_placeWhenFramed";

// Moves a framed window so that its frame stands where the rule puts it.
void moveFrame(QWindow *handle, const PlacementRule &rule)
{
    const QPoint at = rule(handle->frameGeometry().size());
    // Usually the guess of the frame was right and the window stays where it opened.
    if (handle->framePosition() != at)
        handle->setFramePosition(at);
}

// Places the window once more when its frame is known, then goes away. The frame is known by the
// first of these events after the window manager has framed the window.
class PlaceWhenFramed : public QObject {
public:
    PlaceWhenFramed(QWidget *window, PlacementRule rule) : QObject(window), m_rule(std::move(rule))
    {
        setObjectName(QLatin1String(PlacerName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        auto *window = static_cast<QWidget *>(watched);
        if (frameOf(window).isNull())
            return false;
        window->removeEventFilter(this);
        deleteLater();
        moveFrame(window->windowHandle(), m_rule);
        return false;
    }

private:
    PlacementRule m_rule;
};

// The frame the window will most likely get: the one its owner or the main window has.
QMargins guessedFrame(const QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QMargins ownerFrame = owner ? frameOf(owner) : QMargins();
    if (!ownerFrame.isNull())
        return ownerFrame;
    return g_mainWindow && g_mainWindow != window ? frameOf(g_mainWindow) : QMargins();
}

} // namespace

void setMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QWidget *mainWindow()
{
    return g_mainWindow;
}

QScreen *mainScreen()
{
    if (g_mainWindow && g_mainWindow->screen())
        return g_mainWindow->screen();
    return QGuiApplication::primaryScreen();
}

QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return QMargins();
    const QMargins frame = handle->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return QMargins();
    return frame;
}

QPoint centredOn(const QRect &area, const QSize &frame)
{
    // Moved in from the far edge first, so that what does not fit at all sticks out beyond the
    // far edge, not beyond the near one where the title bar and the first words are.
    const auto place = [](int start, int length, int size) {
        return qMax(start, qMin(start + (length - size) / 2, start + length - size));
    };
    return QPoint(place(area.x(), area.width(), frame.width()), place(area.y(), area.height(), frame.height()));
}

void placeFrame(QWidget *window, const PlacementRule &rule)
{
    if (!window)
        return;
    // A window placed again (shown once more) starts over: one placer at a time.
    delete window->findChild<QObject *>(QLatin1String(PlacerName), Qt::FindDirectChildrenOnly);
    if (!frameOf(window).isNull()) {
        moveFrame(window->windowHandle(), rule);
        return;
    }
    // The inside is put where the guessed frame would leave it (setGeometry places the inside,
    // move the frame): what a window system makes of a frame position before the frame exists
    // differs from one to the next.
    const QMargins guess = guessedFrame(window);
    const QSize framed = window->size().grownBy(guess);
    window->setGeometry(QRect(rule(framed) + QPoint(guess.left(), guess.top()), window->size()));
    new PlaceWhenFramed(window, rule);
}

void centreOnMainScreen(QWidget *window)
{
    placeFrame(window, [](const QSize &frame) {
        const QScreen *screen = mainScreen();
        return screen ? centredOn(screen->availableGeometry(), frame) : QPoint();
    });
}

} // namespace platform
