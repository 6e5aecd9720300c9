#include "JoinPage.h"
#include "ui_MainWindow.h"

#include "JoinProgressDialog.h"
#include "ListWidgetRows.h"
#include "NameChecks.h"
#include "PageMenus.h"

#include "common/FailureText.h"
#include "common/FileQueries.h"
#include "common/JoinRules.h"
#include "common/NumberText.h"
#include "common/PieceOrder.h"
#include "common/Texts.h"
#include "components/FileDropList.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Redrawing is held back while rows move, so the list repaints once per command however many
// rows moved; it resumes on every way out.
class SuspendRedraw {
public:
    explicit SuspendRedraw(QWidget *widget) : m_widget(widget), m_was(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~SuspendRedraw() { m_widget->setUpdatesEnabled(m_was); }

private:
    QWidget *m_widget;
    bool m_was;
};

// Moves the row at from to to, keeping it selected and, if it had the keyboard focus, keeping
// the focus on it.
void moveSelectedRow(QListWidget *list, int from, int to)
{
    const bool wasCurrent = list->currentRow() == from;
    QListWidgetItem *item = list->takeItem(from);
    list->insertItem(to, item);
    item->setSelected(true);
    if (wasCurrent)
        list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
}

} // namespace

JoinPage::JoinPage(QWidget *window, Ui::MainWindow *windowUi) : QObject(window), m_window(window), ui(windowUi)
{
    createMenus();

    m_addRequest.title = texts::AddFilesTitle;
    m_addRequest.filter = texts::AllFilesFilter;
    m_addRequest.multiSelect = true;
    m_targetRequest.filter = texts::AllFilesFilter;
    m_targetRequest.overwritePrompt = true;

    connect(ui->btnAdd, &QPushButton::clicked, this, &JoinPage::add);
    connect(ui->mnuAdd, &QAction::triggered, this, &JoinPage::add);
    connect(ui->btnDel, &QPushButton::clicked, this, &JoinPage::removeSelected);
    connect(ui->mnuDel, &QAction::triggered, this, &JoinPage::removeSelected);
    connect(ui->btnUp, &QPushButton::clicked, this, &JoinPage::moveUp);
    connect(ui->mnuUp, &QAction::triggered, this, &JoinPage::moveUp);
    connect(ui->btnDown, &QPushButton::clicked, this, &JoinPage::moveDown);
    connect(ui->mnuDown, &QAction::triggered, this, &JoinPage::moveDown);
    connect(ui->btnSort, &QPushButton::clicked, this, &JoinPage::sort);
    connect(ui->mnuSort, &QAction::triggered, this, &JoinPage::sort);
    connect(ui->btnPaste, &QPushButton::clicked, this, &JoinPage::join);
    connect(ui->mnuPaste, &QAction::triggered, this, &JoinPage::join);
    connect(ui->lstPaste, &FileDropList::filesDropped, this, &JoinPage::takeDrop);
}

// Out of line, where the types the run holds are complete.
JoinPage::~JoinPage() = default;

void JoinPage::createMenus()
{
    m_menuBar = new QMenuBar(m_window);
    m_menuBar->setObjectName(QStringLiteral("mmPaste"));
    QMenu *file = addNamedMenu(m_menuBar, "mnuFilePaste", texts::MenuFile);
    file->addActions({ui->mnuAdd, ui->mnuDel});
    file->addSeparator();
    file->addAction(ui->mnuPaste);
    file->addSeparator();
    file->addAction(ui->mnuCutExit);
    QMenu *order = addNamedMenu(m_menuBar, "KS4", texts::MenuSort);
    order->addActions({ui->mnuUp, ui->mnuDown});
    order->addSeparator();
    order->addAction(ui->mnuSort);
    QMenu *help = addNamedMenu(m_menuBar, "Help1", texts::MenuHelp);
    help->addAction(ui->SearchforHelpOn1);
    help->addSeparator();
    help->addAction(ui->About1);
}

PageStatus JoinPage::status() const
{
    return PageStatus{texts::StatusFiles.arg(groupDigits(ui->lstPaste->count())), 80,
                      texts::StatusJoinSize.arg(texts::Bytes.arg(groupDigits(m_totalSize)))};
}

void JoinPage::stop()
{
    if (m_run && m_run->progress)
        m_run->progress->stopWorker();
}

// The join page's commands, buttons and menu items alike; none of them may touch the list while
// a join reads it. Nor may a drop: the file would not be joined, and the success would then clear
// it from the list unseen.
void JoinPage::updateCommands()
{
    const bool enabled = !isRunning();
    for (QAction *item : {ui->mnuAdd, ui->mnuDel, ui->mnuUp, ui->mnuDown, ui->mnuSort, ui->mnuPaste})
        item->setEnabled(enabled);
    for (QPushButton *button : {ui->btnAdd, ui->btnDel, ui->btnUp, ui->btnDown, ui->btnSort, ui->btnPaste})
        button->setEnabled(enabled);
    ui->lstPaste->setAcceptingDrops(enabled);
}

QStringList JoinPage::listedFiles() const
{
    QStringList files;
    for (int index = 0; index < ui->lstPaste->count(); ++index)
        files << ui->lstPaste->item(index)->text();
    return files;
}

void JoinPage::addFiles(QStringList files)
{
    for (const QString &name : std::as_const(files))
        m_totalSize += fileSize(name);
    // A shell's glob (NAME.*) puts NAME.1000 before NAME.101.
    putPiecesInOrder(&files);
    ui->lstPaste->addItems(files);
    Q_EMIT statusChanged();
}

void JoinPage::addSplitOf(const QString &firstPiece)
{
    QString gap;
    QString after;
    const QStringList pieces = findSplitPieces(firstPiece, &gap, &after);
    if (!gap.isEmpty()) {
        showFailureBox(platform::Failure{texts::PieceMissing, gap, 0, texts::PieceAfterGap.arg(after)},
                       BoxLayout::FileBesideWhat);
        return;
    }
    addFiles(pieces.isEmpty() ? QStringList{firstPiece} : pieces);
}

void JoinPage::add()
{
    const QStringList chosen = platform::getOpenFileNames(m_window, m_addRequest);
    if (chosen.isEmpty())
        return;
    m_addRequest.fileName = chosen.first();
    if (refuseLookAlike(chosen))
        return;
    // The dialog returns the names in its own order, not the user's.
    QStringList added = chosen;
    putPiecesInOrder(&added);
    ui->lstPaste->addItems(added);
    for (const QString &name : chosen)
        m_totalSize += fileSize(name);
    Q_EMIT statusChanged();
}

void JoinPage::takeDrop()
{
    // The join worker reads the list while it runs; a drop that raced its start adds nothing.
    if (isRunning())
        return;

    bool refused = false;
    QStringList added = usableDroppedFiles(*ui->lstPaste, &refused);
    for (const QString &name : std::as_const(added))
        m_totalSize += fileSize(name);
    if (added.isEmpty() && refused)
        return;
    if (added.isEmpty()) {
        platform::messageBox(texts::DropNotJoinable, texts::CaptionError, platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    // A file manager hands the names over in its own order (p.1000 before p.101).
    putPiecesInOrder(&added);
    ui->lstPaste->addItems(added);
    Q_EMIT statusChanged();
}

void JoinPage::removeSelected()
{
    QListWidget *list = ui->lstPaste;
    int index = 0;
    while (index < list->count()) {
        if (list->item(index)->isSelected()) {
            m_totalSize -= fileSize(list->item(index)->text());
            delete list->takeItem(index);
        } else {
            ++index;
        }
    }
    // The total runs along with the list and counts each file as it is now, so a file that
    // grew since it was added takes away more than it brought. A total of no files, or one
    // below nothing, would only mislead: it starts again from zero.
    if (m_totalSize < 0 || list->count() == 0)
        m_totalSize = 0;
    Q_EMIT statusChanged();
}

// A selected row swaps with the unselected row above it. The scan runs downwards through the
// list, so the unselected row travels down past a whole block, and a block that starts at the
// top stays where it is.
void JoinPage::moveUp()
{
    QListWidget *list = ui->lstPaste;
    SuspendRedraw suspended(list);
    const int count = list->count();
    for (int index = 1; index < count; ++index) {
        if (list->item(index)->isSelected() && !list->item(index - 1)->isSelected())
            moveSelectedRow(list, index, index - 1);
    }
}

void JoinPage::moveDown()
{
    QListWidget *list = ui->lstPaste;
    SuspendRedraw suspended(list);
    const int count = list->count();
    for (int index = count - 2; index >= 0; --index) {
        if (list->item(index)->isSelected() && !list->item(index + 1)->isSelected())
            moveSelectedRow(list, index, index + 1);
    }
}

// Once, by the full paths, ignoring letter case. Paths that differ only in case keep the order
// they had. Afterwards the list is an ordinary list again: later files go to its end.
void JoinPage::sort()
{
    QListWidget *list = ui->lstPaste;
    SuspendRedraw suspended(list);
    QStringList names = listedFiles();
    // Numbers by their value: pieces after .999 are named .1000 on, and must follow it.
    sortNumerically(&names);
    list->clear();
    list->addItems(names);
}
