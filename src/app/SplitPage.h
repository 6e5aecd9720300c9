#pragma once

#include "PageStatus.h"

#include "common/SplitRequest.h"
#include "platform/FileDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;
class SplitProgressDialog;
class StreamChecksums;
class FolderChooser;

namespace platform {
class FolderLock;
class WorkerThread;
} // namespace platform

namespace Ui {
class MainWindow;
}

// The split page: the file to split, the piece size, the plan (the names of the pieces the
// split will write, in the page's list) and the split command with everything its run holds,
// down to the batch file and the checksum file written after it. While a split runs the page's
// commands and its list's drops are off; the page alone knows whether it runs.
class SplitPage : public QObject {
    Q_OBJECT

public:
    // window: the main window, whose layout (ui) holds the page's controls; the page is its child
    // and its dialogs are the window's.
    SplitPage(QWidget *window, Ui::MainWindow *windowUi);
    ~SplitPage() override;

    // The page's own main menu; the window shows it while the page is shown.
    QMenuBar *menuBar() const { return m_menuBar; }
    PageStatus status() const;
    // From the start of a split until its completion has been handled.
    bool isRunning() const { return m_run != nullptr; }
    // The session is ending: a running split stops after the piece in progress, as with the
    // abort button.
    void stop();
    // A file named on the command line becomes the source, as if chosen with the open command.
    void openFile(const QString &file);

Q_SIGNALS:
    // What the status bar shows for this page has changed.
    void statusChanged();
    // A split's completion has been handled: the page is idle again.
    void finished();

private Q_SLOTS:
    void chooseSource();
    void choosePreset(int index);
    void chooseCustomSize();
    void markCurrentSize();
    void popUpSizeMenu();
    void split();

private:
    // What a split holds from its start until its completion has been handled; its files include
    // what the members are when they go.
    struct Run {
        // The page's hold on the folder it writes (common/RunExclusion.h), until its checksum and
        // batch files are written too.
        std::unique_ptr<platform::FolderLock> folderLock;
        // The pieces' sums, when the checksum file is asked for.
        std::unique_ptr<StreamChecksums> sums;
        // On the screen while the worker runs; gone before the completion asks anything.
        std::unique_ptr<SplitProgressDialog> progress;
        // The checksum file just written, which the batch file must not replace.
        QString checksumFile;
    };

    void createMenus();
    void setSource(const QString &file);
    void makePlan();
    void takeDrop();
    void updateCommands();

    // The split command's steps (SplitPageRun.cpp).
    bool checkSource();
    std::unique_ptr<platform::FolderLock> lockDestination(const QString &folder, bool *removable);
    void start(const QString &folder, bool removable, std::unique_ptr<platform::FolderLock> lock);
    // The completion, on the main thread while the worker waits.
    void splitFinished(platform::WorkerThread *worker);
    void writeChecksums(const QString &folder, const QStringList &pieceNames, bool removable);
    void writeBatchFile(const QString &folder, const QStringList &pieceNames);
    QString chooseBatchFile(const QString &folder, const QStringList &pieceNames);

    QWidget *m_window;
    Ui::MainWindow *ui;

    QMenuBar *m_menuBar = nullptr; // a child of the window
    QMenu *m_sizeMenu = nullptr;   // in the menu bar
    QMenu *m_sizePopup = nullptr;  // under the size button; a child of the window
    QActionGroup *m_sizeMarks = nullptr;
    QActionGroup *m_popupSizeMarks = nullptr;

    // The dialogs' settings; each keeps what the user chose last, as the dialogs did.
    platform::OpenDialogRequest m_openRequest;
    platform::SaveDialogRequest m_batchRequest;
    FolderChooser *m_folderChooser = nullptr; // a child of the window

    // Nothing of it is saved.
    QString m_sourceFile;
    qint32 m_pieceSize = DefaultSplitSize;

    std::unique_ptr<Run> m_run;
};
