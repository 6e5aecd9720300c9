#include "FolderChooser.h"

#include "FolderChooserDialog.h"
#include "FolderModel.h"

#include "platform/MessageBox.h"
#include "platform/Places.h"

#include <QApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>

namespace {

// The item a place stands for in the chooser's tree; none for a place this system lacks.
std::unique_ptr<FolderItem> itemOf(const platform::Place &place)
{
    switch (place.kind) {
    case platform::Place::Desktop:
        return std::make_unique<FolderItem>(FolderItem{FolderItem::Desktop, place.path});
    case platform::Place::Drives:
        return std::make_unique<FolderItem>(FolderItem{FolderItem::Drives, QString()});
    case platform::Place::Folder:
        return std::make_unique<FolderItem>(FolderItem{FolderItem::Folder, place.path});
    case platform::Place::Nothing:
        break;
    }
    return nullptr;
}

} // namespace

QPoint centerOnWorkAreaPos(const QRect &workArea, const QSize &window)
{
    // C++ integer division truncates toward zero, as the placement wants.
    return QPoint((workArea.width() - window.width()) / 2, (workArea.height() - window.height()) / 3);
}

namespace {

// The frame the window manager put around the window. None until the window is on the screen:
// before that the system answers with what it has, which is not yet the frame the window gets.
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

QRect workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves a framed window so that its frame stands where the placement puts it.
void placeFrame(QWindow *handle)
{
    const QPoint at = centerOnWorkAreaPos(workArea(), handle->frameGeometry().size());
    // Usually the guess of the frame was right and the window stays where it opened.
    if (handle->framePosition() != at)
        handle->setFramePosition(at);
}

// A window is placed when it is about to be shown, but the window manager frames it only once
// it is on the screen, and until then its frame is no larger than its inside: the title bar would
// be left out of the height the placement divides. This places the window once more when its
// frame is known, then goes away, so that where the user moves it afterwards stays.
class PlaceWhenFramed : public QObject {
public:
    explicit PlaceWhenFramed(QWidget *window) : QObject(window) { window->installEventFilter(this); }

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
        placeFrame(window->windowHandle());
        return false;
    }
};

} // namespace

void centerOnWorkArea(QWidget *window)
{
    if (!window || !QGuiApplication::primaryScreen())
        return;
    if (!frameOf(window).isNull()) {
        placeFrame(window->windowHandle());
        return;
    }
    // Not framed yet: its owner's frame is the best guess of the one it will get. The inside is
    // put where that frame would leave it (what a window system makes of a frame position before
    // the frame exists differs), so that the window usually opens where it stays.
    const QMargins guess = frameOf(window->parentWidget() ? window->parentWidget()->window() : nullptr);
    const QSize framed = window->size() + QSize(guess.left() + guess.right(), guess.top() + guess.bottom());
    const QPoint inside = centerOnWorkAreaPos(workArea(), framed) + QPoint(guess.left(), guess.top());
    window->setGeometry(QRect(inside, window->size()));
    new PlaceWhenFramed(window);
}

void moveToOwnerClientArea(QWidget *owner, QWidget *window)
{
    if (owner && window)
        window->move(owner->mapToGlobal(QPoint(0, 0)));
}

FolderChooser::FolderChooser(QObject *owner) : QObject(owner) {}

FolderChooser::~FolderChooser() = default;

std::unique_ptr<FolderItem> FolderChooser::itemOfInitialFolder() const
{
    return itemOf(platform::placeOf(m_initialFolder, m_initialFolderPath, platform::userPlaceFolders()));
}

std::unique_ptr<FolderItem> FolderChooser::itemOfRootFolder() const
{
    return itemOf(platform::placeOf(m_rootFolder, m_rootFolderPath, platform::userPlaceFolders()));
}

bool FolderChooser::exec()
{
    bool result = false;
    m_folderPath.clear();
    m_displayName.clear();
    // The session is ending: nobody will choose, so the picker does not come up at all.
    if (platform::nobodyAnswers())
        return false;

    const std::unique_ptr<FolderItem> initial = itemOfInitialFolder();
    const std::unique_ptr<FolderItem> root = itemOfRootFolder();
    if (!root)
        return false;

    const bool showPathInStatus = m_options.testFlag(Option::StatusTextAndShowPath);
    const bool statusLine = showPathInStatus || m_options.testFlag(Option::StatusText);

    QWidget *ownerWidget = qobject_cast<QWidget *>(parent());
    QWidget *appWindow = ownerWidget ? ownerWidget->window() : QApplication::activeWindow();
    {
        FolderChooserDialog dialog(*root, m_caption, statusLine, m_options.testFlag(Option::ReturnOnlyFolders),
                                   appWindow);
        dialog.setWindowModality(Qt::ApplicationModal);
        connect(&dialog, &FolderChooserDialog::shown, this,
                [this, &dialog, item = initial.get()] { windowShown(dialog, item); });
        connect(&dialog, &FolderChooserDialog::selectionChanged, this,
                [this, &dialog, showPathInStatus](const QString &path) {
                    selectionChanged(dialog, path, showPathInStatus);
                });
        auto restore = qScopeGuard([appWindow] {
            if (appWindow) {
                appWindow->raise();
                appWindow->activateWindow();
            }
        });
        if (dialog.exec() == QDialog::Accepted) {
            result = true;
            m_displayName = dialog.chosenName();
            m_folderPath = dialog.chosenPath();
        }
    }
    return result;
}

void FolderChooser::handleSelectionChange(QWidget *window, const QString &path, QString &statusText,
                                          OkButtonState &okButton)
{
    if (m_selectionHandler)
        m_selectionHandler(this, window, path, statusText, okButton);
}

void FolderChooser::windowShown(FolderChooserDialog &dialog, const FolderItem *initial)
{
    if (initial)
        dialog.selectItem(*initial);
    switch (m_showStyle) {
    case ShowStyle::CenterOnWorkArea:
        centerOnWorkArea(&dialog);
        break;
    case ShowStyle::OwnerClientArea: {
        // Only a window that is on the screen has a client area to go to.
        QWidget *owner = qobject_cast<QWidget *>(parent());
        if (owner && owner->isWindow() && owner->isVisible())
            moveToOwnerClientArea(owner, &dialog);
        break;
    }
    case ShowStyle::AsOpened:
        break;
    }
    // Nothing is selected yet, so the status line starts empty and the OK button as it is.
    dialog.setStatusText(QString());
}

void FolderChooser::selectionChanged(FolderChooserDialog &dialog, const QString &path, bool showPathInStatus)
{
    QString statusText;
    OkButtonState okButton = OkButtonState::Unchanged;
    handleSelectionChange(&dialog, path, statusText, okButton);
    if (showPathInStatus)
        statusText = path;
    dialog.setStatusText(statusText);
    if (okButton != OkButtonState::Unchanged)
        dialog.setOkEnabled(okButton == OkButtonState::Enabled);
}
