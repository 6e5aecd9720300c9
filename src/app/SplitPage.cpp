#include "SplitPage.h"
#include "ui_MainWindow.h"

#include "NameChecks.h"
#include "PageMenus.h"
#include "PieceSizeDialog.h"
#include "SplitProgressDialog.h"

#include "common/FailureText.h"
#include "common/FileNames.h"
#include "common/FileQueries.h"
#include "common/NumberText.h"
#include "common/SplitRequest.h"
#include "common/StreamChecksums.h"
#include "common/Texts.h"
#include "components/FileDropList.h"
#include "components/FolderChooser.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
// The presets in the menus' order: 2HD(1.44MB), 2HD(1.25MB), 2DD(720KB).
const qint32 Size144 = splitPresets().at(0).size;
const qint32 Size125 = splitPresets().at(1).size;
const qint32 Size720 = splitPresets().at(2).size;
} // namespace

SplitPage::SplitPage(QWidget *window, Ui::MainWindow *windowUi) : QObject(window), m_window(window), ui(windowUi)
{
    createMenus();

    m_openRequest.title = texts::OpenSourceTitle;
    m_openRequest.filter = texts::AllFilesFilter;
    m_batchRequest.filter = texts::BatchFilesFilter;
    m_batchRequest.defaultExt = QStringLiteral("bat");
    m_batchRequest.overwritePrompt = true;
    m_folderChooser = new FolderChooser(window);
    m_folderChooser->setObjectName(QStringLiteral("dlgFolder"));
    m_folderChooser->setCaption(texts::DestFolderCaption);
    m_folderChooser->setShowStyle(FolderChooser::ShowStyle::CenterOnWorkArea);

    connect(ui->btnCutOpen, &QPushButton::clicked, this, &SplitPage::chooseSource);
    connect(ui->mnuCutOpen, &QAction::triggered, this, &SplitPage::chooseSource);
    connect(ui->btnCutSize, &QPushButton::clicked, this, &SplitPage::popUpSizeMenu);
    connect(ui->btnCut, &QPushButton::clicked, this, &SplitPage::split);
    connect(ui->mnuCut, &QAction::triggered, this, &SplitPage::split);
    connect(m_sizeMenu, &QMenu::aboutToShow, this, &SplitPage::markCurrentSize);
    connect(m_sizePopup, &QMenu::aboutToShow, this, &SplitPage::markCurrentSize);
    const QList<QAction *> presetItems[] = {
        {ui->mnu144, ui->pop144}, {ui->mnu125, ui->pop125}, {ui->mnu720, ui->pop720}};
    for (int index = 0; index < 3; ++index) {
        for (QAction *item : presetItems[index])
            connect(item, &QAction::triggered, this, [this, index] { choosePreset(index); });
    }
    for (QAction *item : {ui->mnu000, ui->pop000})
        connect(item, &QAction::triggered, this, &SplitPage::chooseCustomSize);
    connect(ui->lstCut, &FileDropList::filesDropped, this, &SplitPage::takeDrop);
}

// Out of line, where the types the run holds are complete.
SplitPage::~SplitPage() = default;

void SplitPage::createMenus()
{
    m_menuBar = new QMenuBar(m_window);
    m_menuBar->setObjectName(QStringLiteral("mmCut"));
    QMenu *file = addNamedMenu(m_menuBar, "mnuCutFile", texts::MenuFile);
    file->addAction(ui->mnuCutOpen);
    file->addSeparator();
    file->addAction(ui->mnuCut);
    // Off at every start: the program keeps no settings.
    file->addAction(ui->mnuChecksum);
    file->addSeparator();
    file->addAction(ui->Exit2);
    m_sizeMenu = addNamedMenu(m_menuBar, "mnuCutSize", texts::MenuSplitSize);
    m_sizeMenu->addActions({ui->mnu144, ui->mnu125, ui->mnu720});
    addNamedSeparator(m_sizeMenu, "N3");
    m_sizeMenu->addAction(ui->mnu000);
    QMenu *help = addNamedMenu(m_menuBar, "Help2", texts::MenuHelp);
    help->addAction(ui->SearchforHelpOn2);
    help->addSeparator();
    help->addAction(ui->About2);

    m_sizePopup = new QMenu(m_window);
    m_sizePopup->setObjectName(QStringLiteral("popSize"));
    m_sizePopup->addActions({ui->pop144, ui->pop125, ui->pop720});
    addNamedSeparator(m_sizePopup, "N8");
    m_sizePopup->addAction(ui->pop000);

    // One mark per menu; the marks follow the piece size whenever a size menu opens.
    m_sizeMarks = new QActionGroup(this);
    for (QAction *item : {ui->mnu144, ui->mnu125, ui->mnu720, ui->mnu000})
        m_sizeMarks->addAction(item);
    m_popupSizeMarks = new QActionGroup(this);
    for (QAction *item : {ui->pop144, ui->pop125, ui->pop720, ui->pop000})
        m_popupSizeMarks->addAction(item);
}

PageStatus SplitPage::status() const
{
    QString size = texts::Bytes.arg(groupDigits(m_pieceSize));
    for (const SplitPreset &preset : splitPresets())
        if (preset.size == m_pieceSize)
            size = preset.label;
    return PageStatus{texts::StatusSplitSize.arg(size), 150, texts::StatusSource.arg(m_sourceFile)};
}

void SplitPage::stop()
{
    if (m_run && m_run->progress)
        m_run->progress->stopWorker();
}

// The split page's commands, buttons and menu items alike; none of them may change the source,
// the size or the checksum choice under a running split. Nor may a drop, which would also change
// the batch file's target.
void SplitPage::updateCommands()
{
    const bool enabled = !isRunning();
    for (QAction *item : {ui->mnuCutOpen, ui->mnuCut, ui->mnuChecksum})
        item->setEnabled(enabled);
    m_sizeMenu->setEnabled(enabled);
    for (QPushButton *button : {ui->btnCutOpen, ui->btnCut, ui->btnCutSize})
        button->setEnabled(enabled);
    ui->lstCut->setAcceptingDrops(enabled);
}

void SplitPage::chooseSource()
{
    const QStringList chosen = platform::getOpenFileNames(m_window, m_openRequest);
    if (chosen.isEmpty())
        return;
    const QString file = chosen.first();
    m_openRequest.fileName = file;
    if (refuseLookAlike({file}))
        return;
    if (fileSize(file) == 0) {
        platform::messageBox(texts::SourceEmpty, texts::CaptionWarning, platform::Buttons::Ok, platform::Icon::Warning);
        return;
    }
    setSource(file);
}

void SplitPage::openFile(const QString &file)
{
    if (fileSize(file) == 0) {
        platform::messageBox(texts::SourceEmpty, texts::CaptionWarning, platform::Buttons::Ok, platform::Icon::Warning);
        return;
    }
    m_openRequest.fileName = file;
    setSource(file);
}

// The plan is made before the status bar names the new source, so a refusal of the plan shows
// over the source it replaces.
void SplitPage::setSource(const QString &file)
{
    m_sourceFile = file;
    makePlan();
    Q_EMIT statusChanged();
}

void SplitPage::takeDrop()
{
    // A drop that raced the start of a split must not change the source under it.
    if (isRunning())
        return;

    // The files usually come from a file manager in front of us; the user wants to see the plan.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();

    bool refused = false;
    for (const QString &file : usableDroppedFiles(*ui->lstCut, &refused)) {
        if (fileSize(file) != 0) {
            setSource(file);
            return;
        }
    }
    // The user has just been told why; a second box would say less.
    if (refused)
        return;
    platform::messageBox(texts::DropNotSplittable, texts::CaptionError, platform::Buttons::Ok, platform::Icon::Error);
}

void SplitPage::markCurrentSize()
{
    QAction *item = ui->mnu000;
    QAction *popupItem = ui->pop000;
    if (m_pieceSize == Size720) {
        item = ui->mnu720;
        popupItem = ui->pop720;
    } else if (m_pieceSize == Size125) {
        item = ui->mnu125;
        popupItem = ui->pop125;
    } else if (m_pieceSize == Size144) {
        item = ui->mnu144;
        popupItem = ui->pop144;
    }
    item->setChecked(true);
    popupItem->setChecked(true);
}

// A new size is shown before it is planned, so a refusal of the plan shows under the new size.
void SplitPage::choosePreset(int index)
{
    m_pieceSize = splitPresets().at(index).size;
    Q_EMIT statusChanged();
    makePlan();
}

void SplitPage::chooseCustomSize()
{
    PieceSizeDialog dialog(m_window);

    // Shown in the smallest unit whose number fits the box; what is below that unit is dropped.
    qint64 number = m_pieceSize;
    int unit = 0;
    while (number > PieceSizeDialog::MaxNumber && unit < 2) {
        number /= 1024;
        ++unit;
    }
    dialog.setSize(int(number), unit);

    if (dialog.exec() != QDialog::Accepted)
        return;

    const qint64 size = qint64(dialog.number()) << (10 * dialog.unit());
    // The box already stops at the largest whole number of MB that fits; this only guards it.
    m_pieceSize = qint32(qBound(qint64(1), size, MaxWindowSplitSize));
    Q_EMIT statusChanged();
    makePlan();
}

void SplitPage::popUpSizeMenu()
{
    const QPoint corner(ui->btnCutSize->x(), ui->btnCutSize->y() + ui->btnCutSize->height());
    m_sizePopup->popup(ui->pnlCut->mapToGlobal(corner));
}

void SplitPage::makePlan()
{
    if (m_pieceSize <= 0)
        return;
    const qint64 size = fileSize(m_sourceFile);
    const qint64 count = pieceCount(size, m_pieceSize);
    ui->lstCut->clear();
    const platform::Failure refusal = checkPieceCount(size, m_pieceSize);
    if (refusal.failed()) {
        showFailureBox(refusal, BoxLayout::FixedText);
        return;
    }
    QStringList names;
    names.reserve(int(count));
    for (int i = 0; i < int(count); ++i)
        names.append(pieceNameFor(m_sourceFile, i));
    // One batch with drawing held back: 32767 names one by one would keep the window busy.
    ui->lstCut->setUpdatesEnabled(false);
    ui->lstCut->addItems(names);
    ui->lstCut->setUpdatesEnabled(true);
}
