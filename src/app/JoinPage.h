#pragma once

#include "PageStatus.h"

#include "platform/FileDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class QMenuBar;
class QWidget;
class JoinProgressDialog;
class JoinVerifier;
class ListWidgetRows;
struct JoinCheck;

namespace platform {
class FolderLock;
class WorkerThread;
} // namespace platform

namespace Ui {
class MainWindow;
}

// The join page: the list of files to join, in the order they are joined, the commands that
// fill and order it, and the join command with everything its run holds. While a join runs it
// reads the list itself, so the page's commands and its list's drops are off; the page alone
// knows whether it runs.
class JoinPage : public QObject {
    Q_OBJECT

public:
    // window: the main window, whose layout (ui) holds the page's controls; the page is its child
    // and its dialogs are the window's.
    JoinPage(QWidget *window, Ui::MainWindow *windowUi);
    ~JoinPage() override;

    // The page's own main menu; the window shows it while the page is shown.
    QMenuBar *menuBar() const { return m_menuBar; }
    PageStatus status() const;
    // From the start of a join until its completion has been handled.
    bool isRunning() const { return m_run != nullptr; }
    // The session is ending: a running join stops after the file in progress, as with the abort
    // button.
    void stop();
    // Files named on the command line go to the end of the list, in number order, and count
    // into the total.
    void addFiles(QStringList files);
    // The first piece of a split, given alone ("Open with" on NAME.000): the whole split goes on
    // the list, every piece its folder holds, in number order, as a join from NAME.000 finds them.
    // A missing piece with others behind it is said in an error box and nothing is listed, since
    // the pieces before the gap would join into a short file.
    void addSplitOf(const QString &firstPiece);

Q_SIGNALS:
    // What the status bar shows for this page has changed.
    void statusChanged();
    // A join's completion has been handled: the page is idle again.
    void finished();

private Q_SLOTS:
    void add();
    void removeSelected();
    void moveUp();
    void moveDown();
    void sort();
    void join();

private:
    // What a join holds from its start until its completion has been handled; its files include
    // what the members are when they go.
    struct Run {
        // The page's hold on the folders it reads (common/RunExclusion.h), from its checks until
        // the target is written.
        std::unique_ptr<platform::FolderLock> folderLocks;
        // The worker's view of the list.
        std::unique_ptr<ListWidgetRows> sources;
        // The files' sums against their checksum file, when one is in use.
        std::unique_ptr<JoinVerifier> verifier;
        // On the screen while the worker runs; gone before the completion says anything.
        std::unique_ptr<JoinProgressDialog> progress;
        // A lone NAME.000 on a removable disk: the later disks are asked for as the join goes.
        bool acrossDisks = false;
    };

    void createMenus();
    void takeDrop();
    void updateCommands();
    QStringList listedFiles() const;

    // The join command's steps (JoinPageRun.cpp).
    bool checkFiles(const QStringList &files, platform::FolderLock *lock, JoinCheck *check);
    bool confirmOrder(const QStringList &files);
    QString chooseTarget(const JoinCheck &check);
    void start(const QString &target, const QStringList &files, const JoinCheck &check,
               std::unique_ptr<platform::FolderLock> lock);
    // The completion, on the main thread while the worker waits.
    void joinFinished(platform::WorkerThread *worker);

    QWidget *m_window;
    Ui::MainWindow *ui;
    QMenuBar *m_menuBar = nullptr; // a child of the window

    // The dialogs' settings; each keeps what the user chose last, as the dialogs did.
    platform::OpenDialogRequest m_addRequest;
    platform::SaveDialogRequest m_targetRequest;

    // The listed files' sizes as they were counted in, less those removed; nothing of it is saved.
    qint64 m_totalSize = 0;

    std::unique_ptr<Run> m_run;
};
