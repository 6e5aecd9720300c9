/*
 * Runs a modal folder picker from start to finish. exec turns the configured places into tree
 * items, opens the dialog on them and copies the confirmed path and name back into the chooser.
 * While the dialog runs, it drives the chooser through two signals: one leads to the first
 * selection and the window's placement, the other asks the handler for a status text and an OK
 * state and passes them back. Places, caption and options are read before the dialog opens, so set
 * them before calling exec.
 */
#include "FolderChooser.h"

#include "FolderChooserDialog.h"
#include "FolderModel.h"

#include "platform/MessageBox.h"
#include "platform/Places.h"
#include "platform/QtWindowPlacement.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScreen>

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
    // exec treats null differently by role: a null root ends it with false, a null initial item
    // only skips the first selection.
    return nullptr;
}

} // namespace

// A 400x300 window on a 1920x1080 area goes to (760, 260). A window 4 pixels too tall gets y = -4
// / 3 = -1, not -2.
QPoint centerOnWorkAreaPos(const QRect &workArea, const QSize &window)
{
    // C++ integer division truncates toward zero, as the placement wants.
    return QPoint((workArea.width() - window.width()) / 2, (workArea.height() - window.height()) / 3);
}

void centerOnWorkArea(QWidget *window)
{
    if (!QGuiApplication::primaryScreen())
        return;
    // The work area of the primary screen, as the chooser has always gone by.
    platform::placeFrame(window, [](const QSize &frame) {
        // Looked up again because this callback can run later, once the frame is known, and the
        // screen may be gone by then.
        const QScreen *screen = QGuiApplication::primaryScreen();
        return centerOnWorkAreaPos(screen ? screen->availableGeometry() : QRect(), frame);
    });
}

void moveToOwnerClientArea(QWidget *owner, QWidget *window)
{
    // move places the window's frame, while mapToGlobal gives the point below the owner's title
    // bar, so that bar stays visible.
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
    // Cleared before the early returns, so a false result never leaves an earlier choice behind.
    m_folderPath.clear();
    m_displayName.clear();
    // The session is ending: nobody will choose, so the picker does not come up at all.
    if (platform::nobodyAnswers())
        return false;

    // Both items are declared outside the dialog's block because the shown handler keeps a raw
    // pointer to the initial one.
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
        // Runs after a confirm and a cancel alike, and before the dialog is destroyed, since it is
        // declared later.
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
        // An owner that is a child widget also fails this test, and the dialog stays where it
        // opened.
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
    // The path replaces the handler's text, but the handler is still called first because it may
    // switch the OK button.
    if (showPathInStatus)
        statusText = path;
    dialog.setStatusText(statusText);
    // Unchanged keeps the state left by earlier selections, so a handler that disabled the button
    // must enable it again itself.
    if (okButton != OkButtonState::Unchanged)
        dialog.setOkEnabled(okButton == OkButtonState::Enabled);
}
