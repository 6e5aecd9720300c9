#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <memory>

class QWidget;
class BrowseDialog;

// A folder chooser: a modal window with the instruction text above a tree of folders, where the
// user picks the folder to work in. Where the tree starts and what it selects first come from a
// small table of special places (or from a path); a hook sees every change of selection and may
// put a text into the status line and switch the OK button.

enum TShowStyle : quint8 { ssNone, ssCenterScreen, ssClient };

// Special places, as initial selection and as root of the tree. What each one is on this system:
//
//   Desktop     the namespace root "デスクトップ": it stands for the user's desktop folder
//               (XDG_DESKTOP_DIR) and holds "コンピュータ", the home folder ("ホーム") and the
//               desktop folder's own subfolders. Without a desktop folder it stands for the
//               home folder and is called "ホーム"
//   Manual      the folder named by SelectFolderName / RootFolderName; Desktop when it names no
//               existing folder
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
// A place that does not exist here is "nothing": as the selection the tree starts on its root,
// as the root Execute returns false without showing anything.
enum TSelectFolder : quint8 {
    sfDesktop,
    sfManual,
    sfDrives,
    sfDesktopDir,
    sfFavorites,
    sfPrograms,
    sfRecent,
    sfSendTo,
    sfStartMenu,
    sfStartup,
    sfTemplates
};
enum TRootFolder : quint8 {
    rfDesktop,
    rfManual,
    rfDrives,
    rfDesktopDir,
    rfFavorites,
    rfPrograms,
    rfRecent,
    rfSendTo,
    rfStartMenu,
    rfStartup,
    rfTemplates
};

// sboDontGoBelowDomain and sboReturnFSAncestors are kept for callers that set them; with no
// network neighbourhood in the tree and every item but "コンピュータ" a folder, they change nothing.
enum TSHBrowseOption : quint8 {
    sboDontGoBelowDomain,
    sboReturnFSAncestors,
    sboReturnOnlyFSDirs,
    sboStatusTextAndShowPath,
    sboStatusText
};

// A set of options in one byte, bit n for option n.
class TSHBrowseOptions {
public:
    constexpr TSHBrowseOptions() = default;
    constexpr TSHBrowseOptions(std::initializer_list<TSHBrowseOption> options)
    {
        for (TSHBrowseOption o : options)
            m_bits = quint8(m_bits | bitOf(o));
    }
    constexpr bool contains(TSHBrowseOption o) const { return (m_bits & bitOf(o)) != 0; }
    TSHBrowseOptions &operator<<(TSHBrowseOption o)
    {
        m_bits = quint8(m_bits | bitOf(o));
        return *this;
    }
    TSHBrowseOptions &remove(TSHBrowseOption o)
    {
        m_bits = quint8(m_bits & ~bitOf(o));
        return *this;
    }
    constexpr quint8 toByte() const { return m_bits; }
    constexpr bool operator==(TSHBrowseOptions other) const { return m_bits == other.m_bits; }
    constexpr bool operator!=(TSHBrowseOptions other) const { return m_bits != other.m_bits; }

private:
    static constexpr quint8 bitOf(TSHBrowseOption o) { return quint8(1u << unsigned(o)); }
    quint8 m_bits = 0;
};

enum TOKButtonState : quint8 { obsNone = 0, obsEnable = 1, obsDisable = 2 };

// Sender is the chooser component, Wnd its window while it shows, Path the file-system path of
// the new selection (empty for an item without one). ShowText becomes the status line; the OK
// button is left alone (obsNone), enabled or disabled as OKButtonState says.
using TSHBrowseEvent = std::function<void(QObject *Sender, QWidget *Wnd, const QString &Path, QString &ShowText,
                                          TOKButtonState &OKButtonState)>;

// Where the chooser's window goes on its work area: centred across, its top at a third of the
// free height. Measured from the screen's origin: the work area's own left and top are not
// added. Integer division truncates toward zero, so a window larger than the work area gets
// small negative coordinates.
QPoint centerOnWorkAreaPos(const QRect &workArea, const QSize &window);
// Moves window there on the primary screen's work area, counting the frame the window manager
// puts around it. A window that is not framed yet opens where its owner's frame says it will fit
// and is placed once more, once only, when its own frame is known.
void CenterOnWorkArea(QWidget *window);
// Moves window's top-left corner to the top-left of owner's client area.
void MoveToOwnerClient(QWidget *owner, QWidget *window);

struct FolderItem;

class TSHBrowseForFolderEx : public QObject {
    Q_OBJECT

public:
    // owner: the form the chooser belongs to; it parents the window and anchors ssClient.
    explicit TSHBrowseForFolderEx(QObject *owner = nullptr);
    ~TSHBrowseForFolderEx() override;

    // Shows the chooser and waits. True when the user confirmed an item: FolderPath is its path
    // (empty for an item without one) and DisplayName its name. False when cancelled or when the
    // root is nothing, with both empty.
    virtual bool Execute();

    TSelectFolder SelectFolder = sfDrives;
    QString SelectFolderName;
    QString Caption;
    TSHBrowseOptions Options{sboReturnOnlyFSDirs};
    TSHBrowseEvent OnSelectionChanged;
    TRootFolder RootFolder = rfDesktop;
    QString RootFolderName;
    TShowStyle ShowStyle = ssClient;

    const QString &FolderPath() const { return FFolderPath; }
    const QString &DisplayName() const { return FDisplayName; }

protected:
    virtual void DoSelectionChanged(QWidget *Wnd, const QString &Path, QString &ShowText,
                                    TOKButtonState &OKButtonState);

private:
    friend class BrowseDialog;
    enum BrowseMessage { BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2 };

    std::unique_ptr<FolderItem> GetSelectionIDList() const;
    std::unique_ptr<FolderItem> GetRootIDList() const;
    void BrowseCallback(BrowseDialog *dialog, BrowseMessage message, const FolderItem *item);

    // The initial selection, only while Execute runs.
    std::unique_ptr<FolderItem> FSelectionIDList;
    bool FShowPathInStatus = false;
    QString FFolderPath;
    QString FDisplayName;
};
