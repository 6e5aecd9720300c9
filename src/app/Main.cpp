#include "Main.h"

#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "ui_Main.h"

#include "common/JoinRules.h"
#include "common/NumberText.h"
#include "components/DragList.h"
#include "components/ProgramLook.h"
#include "components/SHBFFEX.h"
#include "ImageList.h"
#include "ListRowDelegate.h"
#include "ListWidgetRows.h"
#include "SplitProgressDialog.h"
#include "JoinProgressDialog.h"
#include "PaintedLabel.h"
#include "platform/Thread.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"

#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>

namespace {

const int GlyphDocument = 0;
const int GlyphSplitPage = 1;
const int GlyphJoinPage = 2;

// The height a font's characters are asked for. The window's font is given in pixels; a font
// given in points (a user's own setting) counts by its line height.
int characterHeight(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>())
{
    loadProgramPictures();
    ui->setupUi(this);
    setFont(programFont());
    setWindowIcon(programIcon());

    imlDoc =
        std::make_unique<ImageList>(12, 12,
                                    QStringList{QStringLiteral(":/glyphs/doc.svg"), QStringLiteral(":/glyphs/cut.svg"),
                                                QStringLiteral(":/glyphs/join.svg")});

    createMenus();
    createStatusPanels();
    for (TDragListBox *list : {ui->lstCut, ui->lstPaste}) {
        list->setItemDelegate(new ListRowDelegate(
            list, [this, list](int index, QPainter &canvas, const QRect &rect) { DrawItem(list, index, canvas, rect); },
            [this] { return itemHeight(); }));
    }

    dlgCut.title = texts::OpenSourceTitle;
    dlgCut.filter = texts::AllFilesFilter;
    dlgAdd.title = texts::AddFilesTitle;
    dlgAdd.filter = texts::AllFilesFilter;
    dlgAdd.multiSelect = true;
    dlgPaste.filter = texts::AllFilesFilter;
    dlgPaste.overwritePrompt = true;
    dlgSaveBat.filter = texts::BatchFilesFilter;
    dlgSaveBat.defaultExt = QStringLiteral("bat");
    dlgSaveBat.overwritePrompt = true;
    dlgFolder = new TSHBrowseForFolderEx(this);
    dlgFolder->setObjectName(QStringLiteral("dlgFolder"));
    dlgFolder->Caption = texts::DestFolderCaption;
    dlgFolder->ShowStyle = ssCenterScreen;

    // Split page
    connect(ui->btnCutOpen, &QPushButton::clicked, this, &TfrmMain::btnCutOpenClick);
    connect(ui->mnuCutOpen, &QAction::triggered, this, &TfrmMain::btnCutOpenClick);
    connect(ui->btnCutSize, &QPushButton::clicked, this, &TfrmMain::btnCutSizeClick);
    connect(ui->btnCut, &QPushButton::clicked, this, &TfrmMain::btnCutClick);
    connect(ui->mnuCut, &QAction::triggered, this, &TfrmMain::btnCutClick);
    connect(ui->Exit2, &QAction::triggered, this, &TfrmMain::mnuCutExitClick);
    connect(mnuCutSize, &QMenu::aboutToShow, this, &TfrmMain::mnuCutSizeClick);
    connect(popSize, &QMenu::aboutToShow, this, &TfrmMain::mnuCutSizeClick);
    for (QAction *item : {ui->mnu144, ui->pop144})
        connect(item, &QAction::triggered, this, &TfrmMain::mnu144Click);
    for (QAction *item : {ui->mnu125, ui->pop125})
        connect(item, &QAction::triggered, this, &TfrmMain::mnu125Click);
    for (QAction *item : {ui->mnu720, ui->pop720})
        connect(item, &QAction::triggered, this, &TfrmMain::mnu720Click);
    for (QAction *item : {ui->mnu000, ui->pop000})
        connect(item, &QAction::triggered, this, &TfrmMain::mnu000Click);

    // Join page
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmMain::btnAddClick);
    connect(ui->mnuAdd, &QAction::triggered, this, &TfrmMain::btnAddClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &TfrmMain::btnDelClick);
    connect(ui->mnuDel, &QAction::triggered, this, &TfrmMain::btnDelClick);
    connect(ui->btnUp, &QPushButton::clicked, this, &TfrmMain::btnUpClick);
    connect(ui->mnuUp, &QAction::triggered, this, &TfrmMain::btnUpClick);
    connect(ui->btnDown, &QPushButton::clicked, this, &TfrmMain::btnDownClick);
    connect(ui->mnuDown, &QAction::triggered, this, &TfrmMain::btnDownClick);
    connect(ui->btnSort, &QPushButton::clicked, this, &TfrmMain::btnSortClick);
    connect(ui->mnuSort, &QAction::triggered, this, &TfrmMain::btnSortClick);
    connect(ui->btnPaste, &QPushButton::clicked, this, &TfrmMain::btnPasteClick);
    connect(ui->mnuPaste, &QAction::triggered, this, &TfrmMain::btnPasteClick);
    connect(ui->mnuCutExit, &QAction::triggered, this, &TfrmMain::mnuCutExitClick);

    // Both help menus
    for (QAction *item : {ui->SearchforHelpOn1, ui->SearchforHelpOn2})
        connect(item, &QAction::triggered, this, &TfrmMain::SearchforHelpOnClick);
    for (QAction *item : {ui->About1, ui->About2})
        connect(item, &QAction::triggered, this, &TfrmMain::AboutClick);

    ui->lstCut->OnDropFiles = [this](TDragListBox *sender, int x, int y, bool inClient) {
        lstCutDropFiles(sender, x, y, inClient);
    };
    ui->lstPaste->OnDropFiles = [this](TDragListBox *sender, int x, int y, bool inClient) {
        lstPasteDropFiles(sender, x, y, inClient);
    };

    FormCreate();
    connect(ui->PageControl, &QTabWidget::currentChanged, this, &TfrmMain::PageControlChange);

    // The layout's size is that of the client area; the menu bar comes on top of it.
    resize(474, 378 + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

// Out of line, where the types the members own are complete.
TfrmMain::~TfrmMain() = default;

QString TfrmMain::findHelpFile(const QString &programDir)
{
    const QString name = QStringLiteral("zorvik.html");
    const QStringList places = {
        programDir,
        programDir + QStringLiteral("/../share/zorvik"),
#ifdef ZORVIK_DATADIR
        QStringLiteral(ZORVIK_DATADIR),
#endif
    };
    for (const QString &place : places) {
        const QString page = platform::joinPath(place, name);
        if (platform::isRegularFile(page))
            return platform::absolutePath(page);
    }
    return QString();
}

void TfrmMain::createMenus()
{
    auto separator = [](QMenu *menu, const char *name = nullptr) {
        QAction *line = menu->addSeparator();
        if (name)
            line->setObjectName(QLatin1String(name));
    };
    auto menu = [this](QMenuBar *bar, const char *name, const QString &title) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    mmCut = new QMenuBar(this);
    mmCut->setObjectName(QStringLiteral("mmCut"));
    mnuCutFile = menu(mmCut, "mnuCutFile", texts::MenuFile);
    mnuCutFile->addAction(ui->mnuCutOpen);
    separator(mnuCutFile);
    mnuCutFile->addAction(ui->mnuCut);
    // Off at every start: the program keeps no settings.
    mnuCutFile->addAction(ui->mnuChecksum);
    separator(mnuCutFile);
    mnuCutFile->addAction(ui->Exit2);
    mnuCutSize = menu(mmCut, "mnuCutSize", texts::MenuSplitSize);
    mnuCutSize->addActions({ui->mnu144, ui->mnu125, ui->mnu720});
    separator(mnuCutSize, "N3");
    mnuCutSize->addAction(ui->mnu000);
    Help2 = menu(mmCut, "Help2", texts::MenuHelp);
    Help2->addAction(ui->SearchforHelpOn2);
    separator(Help2);
    Help2->addAction(ui->About2);

    mmPaste = new QMenuBar(this);
    mmPaste->setObjectName(QStringLiteral("mmPaste"));
    mnuFilePaste = menu(mmPaste, "mnuFilePaste", texts::MenuFile);
    mnuFilePaste->addActions({ui->mnuAdd, ui->mnuDel});
    separator(mnuFilePaste);
    mnuFilePaste->addAction(ui->mnuPaste);
    separator(mnuFilePaste);
    mnuFilePaste->addAction(ui->mnuCutExit);
    KS4 = menu(mmPaste, "KS4", texts::MenuSort);
    KS4->addActions({ui->mnuUp, ui->mnuDown});
    separator(KS4);
    KS4->addAction(ui->mnuSort);
    Help1 = menu(mmPaste, "Help1", texts::MenuHelp);
    Help1->addAction(ui->SearchforHelpOn1);
    separator(Help1);
    Help1->addAction(ui->About1);
    mmPaste->hide();

    popSize = new QMenu(this);
    popSize->setObjectName(QStringLiteral("popSize"));
    popSize->addActions({ui->pop144, ui->pop125, ui->pop720});
    separator(popSize, "N8");
    popSize->addAction(ui->pop000);

    // One mark per menu; the marks follow FSplitSize whenever a size menu opens.
    m_sizeGroup = new QActionGroup(this);
    for (QAction *item : {ui->mnu144, ui->mnu125, ui->mnu720, ui->mnu000})
        m_sizeGroup->addAction(item);
    m_popSizeGroup = new QActionGroup(this);
    for (QAction *item : {ui->pop144, ui->pop125, ui->pop720, ui->pop000})
        m_popSizeGroup->addAction(item);

    showMenu(mmCut);
}

// Only the shown menu bar's shortcuts are live, so Ctrl+G runs the active page's command.
// The window's own menu-bar slot would delete the bar it replaces; both bars live as long as
// the window, so they are swapped in the layout directly.
void TfrmMain::showMenu(QMenuBar *menu)
{
    QMenuBar *other = menu == mmCut ? mmPaste : mmCut;
    if (layout()->menuBar() == menu)
        return;
    other->hide();
    layout()->setMenuBar(menu);
    menu->show();
}

// The widths are those of the original layout, measured for its own font. With a fallback font
// the text may run wider, so the panel grows to show all of it rather than cut it off.
static void setPanelMinimumWidth(QLabel *panel, int width)
{
    panel->setMinimumWidth(width);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TfrmMain::createStatusPanels()
{
    auto *glyphPanel = new PaintedLabel(texts::JoinPage, ui->StatusBar);
    glyphPanel->setPainter(
        [this](QPainter &canvas, QLabel *panel, const QRect &rect) { StatusBarDrawPanel(canvas, panel, rect); });
    glyphPanel->setFixedWidth(32);
    m_statusPanels[0] = glyphPanel;
    m_statusPanels[1] = new QLabel(texts::StatusFiles.arg(0), ui->StatusBar);
    setPanelMinimumWidth(m_statusPanels[1], 80);
    m_statusPanels[2] = new QLabel(texts::StatusJoinSize.arg(texts::Bytes.arg(0)), ui->StatusBar);
    // A long path must not widen the window: the last panel shows what fits.
    m_statusPanels[2]->setMinimumWidth(1);
    m_statusPanels[2]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setTextFormat(Qt::PlainText);
        if (i > 0) {
            m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            m_statusPanels[i]->setIndent(2);
        }
        ui->StatusBar->addWidget(m_statusPanels[i], i == 2 ? 1 : 0);
    }
}

void TfrmMain::FormCreate()
{
    m_helpFile = findHelpFile(QCoreApplication::applicationDirPath());
    FHasHelp = !m_helpFile.isEmpty();
    FPasteTotalSize = 0;
    int rowHeight = 2 + characterHeight(ui->lstPaste->font());
    if (rowHeight < imlDoc->height() + 2)
        rowHeight = imlDoc->height() + 2;
    FSplitSize = 1457664;
    m_rowHeight = rowHeight;
    ui->lstCut->doItemsLayout();
    ui->lstPaste->doItemsLayout();
    showMenu(isJoinPageActive() ? mmPaste : mmCut);
    UpdateStatusBar();
}

bool TfrmMain::isJoinPageActive() const
{
    return ui->PageControl->tabText(ui->PageControl->currentIndex()) == texts::JoinPage;
}

void TfrmMain::PageControlChange()
{
    showMenu(isJoinPageActive() ? mmPaste : mmCut);
    UpdateStatusBar();
}

void TfrmMain::UpdateStatusBar()
{
    m_statusPanels[0]->setText(ui->PageControl->tabText(ui->PageControl->currentIndex()));
    m_statusPanels[0]->update();
    if (isJoinPageActive()) {
        setPanelMinimumWidth(m_statusPanels[1], 80);
        m_statusPanels[1]->setText(texts::StatusFiles.arg(IntToStrComma(ui->lstPaste->count())));
        m_statusPanels[2]->setText(texts::StatusJoinSize.arg(texts::Bytes.arg(IntToStrComma(FPasteTotalSize))));
        return;
    }
    setPanelMinimumWidth(m_statusPanels[1], 150);
    QString size = texts::Bytes.arg(IntToStrComma(FSplitSize));
    for (const SplitPreset &preset : splitPresets())
        if (preset.size == FSplitSize)
            size = preset.label;
    m_statusPanels[1]->setText(texts::StatusSplitSize.arg(size));
    m_statusPanels[2]->setText(texts::StatusSource.arg(FSourceFile));
}

void TfrmMain::StatusBarDrawPanel(QPainter &canvas, QLabel *panel, const QRect &rect)
{
    canvas.fillRect(rect, canvas.brush());
    imlDoc->draw(canvas, rect.left() + 8, rect.top() + (rect.height() - imlDoc->height()) / 2,
                 panel->text() == texts::JoinPage ? GlyphJoinPage : GlyphSplitPage);
}

int TfrmMain::itemHeight() const
{
    return m_rowHeight;
}

void TfrmMain::DrawItem(TDragListBox *control, int index, QPainter &canvas, const QRect &rect)
{
    canvas.fillRect(rect, canvas.brush());
    const int rowHeight = itemHeight();
    imlDoc->draw(canvas, rect.left() + 2, rect.top() + (rowHeight - imlDoc->height()) / 2, GlyphDocument);

    // The text is placed by its character height, as the rows were measured. Japanese fonts
    // carry a line height well above that; the baseline goes where it sits within the
    // character cell, so the characters stay centred in the row.
    const QFontMetrics metrics(canvas.font());
    const int textHeight = characterHeight(canvas.font());
    const int top = rect.top() + (rowHeight - textHeight) / 2;
    const int lineHeight = qMax(1, metrics.ascent() + metrics.descent());
    const int baseline = top + (textHeight * metrics.ascent() + lineHeight / 2) / lineHeight;
    const QListWidgetItem *item = control->item(index);
    if (item)
        canvas.drawText(rect.left() + imlDoc->width() + 4, baseline, item->text());
}

// The limit counts the whole window with its frame; Qt limits only the inside, so the frame
// the window manager added is taken off. Before the window is framed the frame counts as none.
void TfrmMain::WMGetMinMaxInfo()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize minimum = QSize(370, 300) - frame;
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    WMGetMinMaxInfo();
}

void TfrmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    WMGetMinMaxInfo();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    WMGetMinMaxInfo();
}

void TfrmMain::FormCloseQuery(bool &canClose)
{
    canClose = ui->btnCut->isEnabled() && ui->btnPaste->isEnabled();
    if (!canClose)
        platform::messageBox(texts::CannotCloseWhileWorking, texts::CaptionError,
                             platform::MB_ICONERROR | platform::MB_OK);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmMain::mnuCutExitClick()
{
    close();
}

void TfrmMain::endSession()
{
    m_quitWhenIdle = true;
    platform::setNobodyAnswers(true);
    if (dlgNowCut)
        dlgNowCut->stopWorker();
    if (dlgNowPaste)
        dlgNowPaste->stopWorker();
    closeOpenDialogs();
    // Otherwise the completion handlers call again once their worker is done.
    if (!ui->btnCut->isEnabled() || !ui->btnPaste->isEnabled())
        return;
    close();
    // The window may be hidden already, or a box may have been the last window shown; the
    // event loop ends all the same. (Before it runs, main does not start it.)
    QCoreApplication::quit();
}

// Each dialog's own loop ends as if it was cancelled, so the code that opened it goes on, finds
// nobody answering and winds down. The progress dialogs stay: their workers still run and
// their completion handlers take them away.
void TfrmMain::closeOpenDialogs()
{
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible() && dialog != dlgNowCut.get() && dialog != dlgNowPaste.get())
            dialog->reject();
    }
}

void TfrmMain::SearchforHelpOnClick()
{
    if (FHasHelp)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpFile));
}

bool TfrmMain::refuseLookAlike(const QStringList &names)
{
    for (const QString &name : names) {
        QString shown;
        if (platform::hasLookAlike(name, &shown)) {
            showUndecodableName(shown);
            return true;
        }
    }
    return false;
}

void TfrmMain::showUndecodableName(const QString &shown)
{
    platform::messageBox(texts::NameLine.arg(shown) + platform::undecodableNameReason(), texts::CaptionError,
                         platform::MB_ICONERROR | platform::MB_OK);
}

int TfrmMain::namesThatFitInABox() const
{
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const int height = shownOn ? shownOn->availableGeometry().height() : 480;
    // The caption, the first line of text and the button row take about six lines of their own.
    return qMax(3, height / qMax(1, QFontMetrics(QApplication::font()).lineSpacing()) - 6);
}
