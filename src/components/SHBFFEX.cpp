/*
 * Runs a modal folder chooser. Execute turns the configured special places into tree items, builds
 * a BrowseDialog on the root item and keeps the chosen name and path only when the dialog is
 * accepted. BrowseCallback handles the dialog's messages: the initial one selects the starting
 * item and places the window, and a selection change goes to the handler, whose answer returns as
 * status text and OK button state. Execute sets FSelectionIDList and FShowPathInStatus before
 * building the dialog, because BrowseCallback reads both.
 */
#include "SHBFFEX.h"

#include "BrowseDialog.h"
#include "FolderModel.h"

#include "platform/MessageBox.h"
#include "platform/Places.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScreen>

// Both enumerations follow the special-place table entry for entry.
static_assert(int(platform::SpecialPlace::Templates) == sfTemplates
                  && int(platform::SpecialPlace::Templates) == rfTemplates,
              "the special places and the chooser's enumerations must stay in step");

namespace {

// The item a place stands for in the chooser's tree; none for a place this system lacks.
std::unique_ptr<TItemIDList> itemOf(const platform::Place &place)
{
    switch (place.kind) {
    case platform::Place::Desktop:
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Desktop, place.path});
    case platform::Place::Drives:
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Drives, QString()});
    case platform::Place::Folder:
        return std::make_unique<TItemIDList>(TItemIDList{TItemIDList::Folder, place.path});
    case platform::Place::Nothing:
        break;
    }
    return nullptr;
}

} // namespace

// A 400x440 window on a 1920x1040 work area goes to x = 1520 / 2 = 760 and y = 600 / 3 = 200.
QPoint CenterOnWorkAreaPos(const QRect &workArea, const QSize &window)
{
    // C++ integer division truncates toward zero, as the placement wants.
    return QPoint((workArea.width() - window.width()) / 2, (workArea.height() - window.height()) / 3);
}

void CenterOnWorkArea(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    window->move(CenterOnWorkAreaPos(screen->availableGeometry(), window->frameGeometry().size()));
}

void MoveToOwnerClient(QWidget *owner, QWidget *window)
{
    // mapToGlobal starts from the owner's client area, below its title bar, while move places the
    // window's outer frame, so the owner's title stays visible.
    if (owner && window)
        window->move(owner->mapToGlobal(QPoint(0, 0)));
}

TSHBrowseForFolderEx::TSHBrowseForFolderEx(QObject *owner) : QObject(owner) {}

TSHBrowseForFolderEx::~TSHBrowseForFolderEx() = default;

std::unique_ptr<TItemIDList> TSHBrowseForFolderEx::GetSelectionIDList() const
{
    // The cast goes by number, which holds only while both enumerations keep the same order.
    return itemOf(
        platform::placeOf(platform::SpecialPlace(SelectFolder), SelectFolderName, platform::userPlaceFolders()));
}

std::unique_ptr<TItemIDList> TSHBrowseForFolderEx::GetRootIDList() const
{
    return itemOf(platform::placeOf(platform::SpecialPlace(RootFolder), RootFolderName, platform::userPlaceFolders()));
}

bool TSHBrowseForFolderEx::Execute()
{
    bool result = false;
    // Cleared before any early return, so a cancelled or refused run never shows the previous
    // choice.
    FFolderPath.clear();
    FDisplayName.clear();
    // The session is ending: nobody will choose, so the picker does not come up at all.
    if (platform::nobodyAnswers())
        return false;

    // A null selection is no failure, unlike a null root below: BrowseCallback then selects
    // nothing. The guard drops the item on every way out.
    FSelectionIDList = GetSelectionIDList();
    auto forgetSelection = qScopeGuard([this] { FSelectionIDList.reset(); });
    const std::unique_ptr<TItemIDList> root = GetRootIDList();
    if (!root)
        return false;

    // Showing the path needs a status line, so this option brings one even without sboStatusText.
    FShowPathInStatus = Options.contains(sboStatusTextAndShowPath);
    const bool statusLine = FShowPathInStatus || Options.contains(sboStatusText);

    // The owner may be a plain QObject; the active window, possibly null, then stands in as the
    // dialog's parent.
    QWidget *ownerWidget = qobject_cast<QWidget *>(parent());
    QWidget *appWindow = ownerWidget ? ownerWidget->window() : QApplication::activeWindow();
    {
        BrowseDialog dialog(this, *root, statusLine, appWindow);
        dialog.setWindowModality(Qt::ApplicationModal);
        // Declared after dialog, so it runs before the dialog is destroyed, whether the user
        // accepted or cancelled.
        auto restore = qScopeGuard([appWindow] {
            if (appWindow) {
                appWindow->raise();
                appWindow->activateWindow();
            }
        });
        if (dialog.exec() == QDialog::Accepted) {
            result = true;
            FDisplayName = dialog.chosenName();
            FFolderPath = dialog.chosenPath();
        }
    }
    return result;
}

void TSHBrowseForFolderEx::DoSelectionChanged(QWidget *Wnd, const QString &Path, QString &ShowText,
                                              TOKButtonState &OKButtonState)
{
    if (OnSelectionChanged)
        OnSelectionChanged(this, Wnd, Path, ShowText, OKButtonState);
}

void TSHBrowseForFolderEx::BrowseCallback(BrowseDialog *dialog, BrowseMessage message, const TItemIDList *item)
{
    QString path;
    QString showText;
    TOKButtonState okState = obsNone;

    if (message == BFFM_INITIALIZED) {
        if (FSelectionIDList)
            dialog->selectItem(*FSelectionIDList);
        switch (ShowStyle) {
        case ssCenterScreen:
            CenterOnWorkArea(dialog);
            break;
        case ssClient: {
            // Only a form that is on the screen has a client area to go to.
            QWidget *owner = qobject_cast<QWidget *>(parent());
            if (owner && owner->isWindow() && owner->isVisible())
                MoveToOwnerClient(owner, dialog);
            break;
        }
        case ssNone:
            break;
        }
    } else if (message == BFFM_SELCHANGED && item) {
        path = item->path;
        DoSelectionChanged(dialog, path, showText, okState);
    }

    // The path replaces any text the handler supplied. At BFFM_INITIALIZED it is still empty, so
    // the line starts blank.
    if (FShowPathInStatus)
        showText = path;
    dialog->setStatusText(showText);
    if (okState == obsEnable)
        dialog->enableOK(true);
    else if (okState == obsDisable)
        dialog->enableOK(false);
}
