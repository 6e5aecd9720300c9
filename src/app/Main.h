#pragma once

#include "platform/FileDialogs.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QAction;
class QActionGroup;
class QCloseEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QPainter;
class QStyleOptionViewItem;
class JoinVerifier;
class StreamChecksums;
class TDragListBox;
class ImageList;
class ListWidgetRows;
class TSHBrowseForFolderEx;
class SplitProgressDialog;
class JoinProgressDialog;

namespace platform {
class FolderLock;
class TThread;
} // namespace platform

namespace Ui {
class TfrmMain;
}

// The main window: the split page and the join page, each with its list, its buttons and its
// own main menu, and the status bar that reports on the active page. Everything else is
// reached through the window itself: its controls by name, its commands by their buttons and
// menus.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The help page beside the program, or where an install puts it; empty when there is none.
    static QString findHelpFile(const QString &programDir);

    // Files named on the command line ("Open with Zorvik"), as the bytes they are: one file
    // becomes the split source, as if chosen with the open command; several go onto the join
    // list, whose page is shown. Names that are no file, and names whose bytes are not UTF-8
    // (refused as drops refuse them), are left out and said so; nothing given changes nothing.
    void openCommandLineFiles(const QList<QByteArray> &files);

public Q_SLOTS:
    // The session is ending (logout, kill): from now on nobody answers. Running workers stop
    // after the piece or file in progress, as with their abort buttons; every box, dialog and
    // menu open is closed as if cancelled, and later ones answer themselves; the window closes
    // and the event loop ends as soon as both pages are idle. A split cut off mid-piece would
    // leave a short piece that looks whole.
    void endSession();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    // The window itself
    void PageControlChange();
    void mnuCutExitClick();
    void SearchforHelpOnClick();
    void AboutClick();

    // Split source and plan
    void btnCutOpenClick();
    void mnuCutSizeClick();
    void mnu144Click();
    void mnu125Click();
    void mnu720Click();
    void mnu000Click();
    void btnCutSizeClick();

    // Split command
    void btnCutClick();

    // Join list and join command
    void btnAddClick();
    void btnDelClick();
    void btnUpClick();
    void btnDownClick();
    void btnSortClick();
    void btnPasteClick();

private:
    void FormCreate();
    void UpdateStatusBar();
    bool isJoinPageActive() const;
    void StatusBarDrawPanel(QPainter &canvas, QLabel *panel, const QRect &rect);
    void DrawItem(TDragListBox *control, int index, QPainter &canvas, const QRect &rect);
    int itemHeight() const;
    void WMGetMinMaxInfo();
    void FormCloseQuery(bool &canClose);
    void MakeCutList();

    // Completion handlers, called on the main thread while their worker waits
    void CutThreadTerminate(platform::TThread *sender);
    void PasteThreadTerminate(platform::TThread *sender);
    void MakeBatchFile(const QString &destFolder, const QStringList &pieceNames);
    void writeCutChecksums(const QString &destFolder, const QStringList &pieceNames, bool removable);

    // Files dropped onto the lists
    void lstCutDropFiles(TDragListBox *sender, int x, int y, bool inClient);
    void lstPasteDropFiles(TDragListBox *sender, int x, int y, bool inClient);
    // A running page's commands and drops are off until it is idle again.
    void setCutCommandsEnabled(bool enabled);
    void setJoinCommandsEnabled(bool enabled);

    // Shows the error box for the first name that may stand for a file whose name is not UTF-8
    // (see platform/Paths.h) and returns true; such a name is never acted on.
    bool refuseLookAlike(const QStringList &names);
    void showUndecodableName(const QString &shown);
    // How many names a box may list and still fit on the window's screen.
    int namesThatFitInABox() const;
    void closeOpenDialogs();

    void createMenus();
    void createStatusPanels();
    void showMenu(QMenuBar *menu);

    // Every control of the window's layout, by the names the handlers use (ui->lstCut, ...).
    std::unique_ptr<Ui::TfrmMain> ui;

    // The two main menus; only the active page's one is shown, and with it its shortcuts. All
    // of them are the window's children.
    QMenuBar *mmCut = nullptr;
    QMenuBar *mmPaste = nullptr;
    QMenu *mnuCutFile = nullptr;
    QMenu *mnuCutSize = nullptr;
    QMenu *Help2 = nullptr;
    QMenu *mnuFilePaste = nullptr;
    QMenu *KS4 = nullptr;
    QMenu *Help1 = nullptr;
    QMenu *popSize = nullptr;

    std::unique_ptr<ImageList> imlDoc;

    // The dialogs' settings; each keeps what the user chose last, as the dialogs did.
    platform::OpenDialogRequest dlgCut;
    platform::OpenDialogRequest dlgAdd;
    platform::SaveDialogRequest dlgPaste;
    platform::SaveDialogRequest dlgSaveBat;
    TSHBrowseForFolderEx *dlgFolder = nullptr; // a child of the window
    // On the screen while its page runs; gone when the page is idle.
    std::unique_ptr<SplitProgressDialog> dlgNowCut;
    std::unique_ptr<JoinProgressDialog> dlgNowPaste;
    // The join worker's view of the join list, for the run in progress only.
    std::unique_ptr<ListWidgetRows> m_pasteSources;
    // The sums of the run in progress: the split's pieces when its checksum file is asked for,
    // and the join's files when a checksum file is in use.
    std::unique_ptr<StreamChecksums> m_cutSums;
    std::unique_ptr<JoinVerifier> m_pasteVerifier;
    // The checksum file the split just wrote, which its batch file must not replace.
    QString m_cutChecksumFile;
    // Each page's hold on the folders it writes or reads (common/RunExclusion.h), from its checks
    // until its run is done: the split's until its checksum and batch files are written too.
    std::unique_ptr<platform::FolderLock> m_cutFolder;
    std::unique_ptr<platform::FolderLock> m_pasteFolders;

    // State of the two pages; nothing of it is saved.
    bool FHasHelp = false;
    QString m_helpFile;
    qint64 FPasteTotalSize = 0;
    QString FSourceFile;
    qint32 FSplitSize = 1457664;
    // Set when the session ends while a page runs: its completion then closes the window.
    bool m_quitWhenIdle = false;

    QLabel *m_statusPanels[3] = {nullptr, nullptr, nullptr};
    QActionGroup *m_sizeGroup = nullptr;
    QActionGroup *m_popSizeGroup = nullptr;
    int m_rowHeight = 14;
};
