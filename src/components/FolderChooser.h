#pragma once

#include "platform/Places.h"

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class FolderChooserDialog;
struct FolderItem;

// Where the chooser's window goes on its work area: centred across, its top at a third of the
// free height. Measured from the screen's origin: the work area's own left and top are not
// added. Integer division truncates toward zero, so a window larger than the work area gets
// small negative coordinates.
QPoint centerOnWorkAreaPos(const QRect &workArea, const QSize &window);
// Moves window there on the primary screen's work area, counting the frame the window manager
// puts around it. A window that is not framed yet opens where its owner's frame says it will fit
// and is placed once more, once only, when its own frame is known.
void centerOnWorkArea(QWidget *window);
// Moves window's top-left corner to the top-left of owner's client area.
void moveToOwnerClientArea(QWidget *owner, QWidget *window);

// A folder chooser: a modal window with the instruction text above a tree of folders, where the
// user picks the folder to work in. Where the tree starts and what it selects first come from a
// small table of special places (or from a path); a handler sees every change of selection and
// may put a text into the status line and switch the OK button.
class FolderChooser : public QObject {
    Q_OBJECT

public:
    // Where the window goes when it comes up: where the window system opens it, centred on the
    // work area (centerOnWorkArea), or on the owner's client area (moveToOwnerClientArea).
    enum class ShowStyle : quint8 { AsOpened, CenterOnWorkArea, OwnerClientArea };

    // Special places, as initial folder and as root of the tree. What each one is on this system:
    //
    //   Desktop     the namespace root "デスクトップ": it stands for the user's desktop folder
    //               (XDG_DESKTOP_DIR) and holds "コンピュータ", the home folder ("ホーム") and the
    //               desktop folder's own subfolders. Without a desktop folder it stands for the
    //               home folder and is called "ホーム"
    //   Manual      the folder named by setInitialFolderPath / setRootFolderPath; Desktop when it
    //               names no existing folder
    //   Drives      "コンピュータ": the mounted volumes, that is "/" and whatever is mounted under
    //               /media, /mnt and /run/media/$USER. It has no path of its own
    //   DesktopDir  the desktop folder itself (XDG_DESKTOP_DIR)
    //   Favorites   nothing: the desktops keep bookmarks in a file, not in a folder
    //   Programs    the user's application entries, $XDG_DATA_HOME/applications
    //   Recent      the folder of links to recent documents, $XDG_DATA_HOME/RecentDocuments (the
    //               recently-used list itself is a file)
    //   SendTo      the file manager's scripts for selected files, $XDG_DATA_HOME/nautilus/scripts
    //   StartMenu   $XDG_DATA_HOME/applications, where menu entries of the user live
    //   Startup     $XDG_CONFIG_HOME/autostart
    //   Templates   XDG_TEMPLATES_DIR
    //
    // A place that does not exist here is "nothing": as the initial folder the tree starts on its
    // root, as the root exec returns false without showing anything.
    using SpecialFolder = platform::SpecialPlace;

    // DontGoBelowDomain and ReturnFileSystemAncestors are kept for callers that set them; with no
    // network neighbourhood in the tree and every item but "コンピュータ" a folder, they change
    // nothing.
    enum class Option {
        DontGoBelowDomain = 0x01,
        ReturnFileSystemAncestors = 0x02,
        ReturnOnlyFolders = 0x04,     // an item without a path cannot be confirmed
        StatusTextAndShowPath = 0x08, // a status line that shows the selected folder's path
        StatusText = 0x10,            // a status line for the handler's text
    };
    Q_DECLARE_FLAGS(Options, Option)

    // What a selection handler does with the OK button.
    enum class OkButtonState : quint8 { Unchanged, Enabled, Disabled };

    // chooser is the one whose window shows, window that window, path the file-system path of the
    // new selection (empty for an item without one). statusText becomes the status line; the OK
    // button is left alone, enabled or disabled as okButton says.
    using SelectionHandler = std::function<void(FolderChooser *chooser, QWidget *window, const QString &path,
                                                QString &statusText, OkButtonState &okButton)>;

    // owner: the window the chooser belongs to; it parents the chooser's window and anchors
    // ShowStyle::OwnerClientArea.
    explicit FolderChooser(QObject *owner = nullptr);
    ~FolderChooser() override;

    // Shows the chooser and waits. True when the user confirmed an item: folderPath is its path
    // (empty for an item without one) and displayName its name. False when cancelled or when the
    // root is nothing, with both empty.
    virtual bool exec();

    void setInitialFolder(SpecialFolder folder) { m_initialFolder = folder; }
    void setInitialFolderPath(const QString &path) { m_initialFolderPath = path; }
    void setRootFolder(SpecialFolder folder) { m_rootFolder = folder; }
    void setRootFolderPath(const QString &path) { m_rootFolderPath = path; }
    // The instruction text above the tree; none when empty.
    void setCaption(const QString &caption) { m_caption = caption; }
    void setOptions(Options options) { m_options = options; }
    void setShowStyle(ShowStyle style) { m_showStyle = style; }
    void setSelectionHandler(SelectionHandler handler) { m_selectionHandler = std::move(handler); }

    const QString &folderPath() const { return m_folderPath; }
    const QString &displayName() const { return m_displayName; }

protected:
    // Called on every change of selection while the window shows; calls the handler.
    virtual void handleSelectionChange(QWidget *window, const QString &path, QString &statusText,
                                       OkButtonState &okButton);

private:
    std::unique_ptr<FolderItem> itemOfInitialFolder() const;
    std::unique_ptr<FolderItem> itemOfRootFolder() const;
    void windowShown(FolderChooserDialog &dialog, const FolderItem *initial);
    void selectionChanged(FolderChooserDialog &dialog, const QString &path, bool showPathInStatus);

    SpecialFolder m_initialFolder = SpecialFolder::Drives;
    QString m_initialFolderPath;
    SpecialFolder m_rootFolder = SpecialFolder::Desktop;
    QString m_rootFolderPath;
    QString m_caption;
    Options m_options = Option::ReturnOnlyFolders;
    ShowStyle m_showStyle = ShowStyle::OwnerClientArea;
    SelectionHandler m_selectionHandler;
    QString m_folderPath;
    QString m_displayName;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FolderChooser::Options)
