#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AboutDialog.h"
#include "ImageList.h"
#include "JoinPage.h"
#include "ListRowDelegate.h"
#include "NameChecks.h"
#include "OpenAddress.h"
#include "PaintedLabel.h"
#include "ProgressDialog.h"
#include "SplitPage.h"

#include "common/FileQueries.h"
#include "common/PieceOrder.h"
#include "common/SplitRequest.h"
#include "common/Texts.h"
#include "components/FileDropList.h"
#include "components/ProgramLook.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/QtWindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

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

// The widths are those of the original layout, measured for its own font. With a fallback font
// the text may run wider, so the panel grows to show all of it rather than cut it off.
void setPanelMinimumWidth(QLabel *panel, int width)
{
    panel->setMinimumWidth(width);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>())
{
    loadProgramPictures();
    ui->setupUi(this);
    // The boxes and dialogs stand on this window's screen and give the focus back to it.
    platform::setMainWindow(this);
    setFont(programFont());
    setWindowIcon(programIcon());

    m_glyphs =
        std::make_unique<ImageList>(12, 12,
                                    QStringList{QStringLiteral(":/glyphs/doc.svg"), QStringLiteral(":/glyphs/cut.svg"),
                                                QStringLiteral(":/glyphs/join.svg")});

    m_splitPage = new SplitPage(this, ui.get());
    m_joinPage = new JoinPage(this, ui.get());
    showPageMenu();
    createStatusPanels();
    for (FileDropList *list : {ui->lstCut, ui->lstPaste}) {
        list->setItemDelegate(new ListRowDelegate(
            list, [this, list](int index, QPainter &canvas, const QRect &rect) { drawRow(list, index, canvas, rect); },
            [this] { return m_rowHeight; }));
    }

    for (QAction *item : {ui->Exit2, ui->mnuCutExit})
        connect(item, &QAction::triggered, this, &QWidget::close);
    for (QAction *item : {ui->SearchforHelpOn1, ui->SearchforHelpOn2})
        connect(item, &QAction::triggered, this, &MainWindow::showHelp);
    for (QAction *item : {ui->About1, ui->About2})
        connect(item, &QAction::triggered, this, &MainWindow::showAbout);
    connect(m_splitPage, &SplitPage::statusChanged, this, &MainWindow::updateStatusBar);
    connect(m_joinPage, &JoinPage::statusChanged, this, &MainWindow::updateStatusBar);
    connect(m_splitPage, &SplitPage::finished, this, &MainWindow::pageFinished);
    connect(m_joinPage, &JoinPage::finished, this, &MainWindow::pageFinished);

    m_helpFile = findHelpFile(QCoreApplication::applicationDirPath());
    setUpRows();
    updateStatusBar();
    connect(ui->PageControl, &QTabWidget::currentChanged, this, &MainWindow::showPage);

    // The layout's size is that of the client area; the menu bar comes on top of it.
    resize(474, 378 + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

// Out of line, where the types the members own are complete.
MainWindow::~MainWindow() = default;

QString MainWindow::findHelpFile(const QString &programDir)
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

bool MainWindow::isJoinPageShown() const
{
    return ui->PageControl->tabText(ui->PageControl->currentIndex()) == texts::JoinPage;
}

bool MainWindow::isAnyPageRunning() const
{
    return m_splitPage->isRunning() || m_joinPage->isRunning();
}

void MainWindow::showPage()
{
    showPageMenu();
    updateStatusBar();
}

// Only the shown menu bar's shortcuts are live, so Ctrl+G runs the shown page's command.
// The window's own menu-bar slot would delete the bar it replaces; both bars live as long as
// the window, so they are swapped in the layout directly.
void MainWindow::showPageMenu()
{
    QMenuBar *shown = isJoinPageShown() ? m_joinPage->menuBar() : m_splitPage->menuBar();
    QMenuBar *hidden = isJoinPageShown() ? m_splitPage->menuBar() : m_joinPage->menuBar();
    if (layout()->menuBar() == shown)
        return;
    hidden->hide();
    layout()->setMenuBar(shown);
    shown->show();
}

void MainWindow::createStatusPanels()
{
    auto *glyphPanel = new PaintedLabel(texts::JoinPage, ui->StatusBar);
    glyphPanel->setPainter(
        [this](QPainter &canvas, QLabel *panel, const QRect &rect) { drawStatusGlyph(canvas, panel, rect); });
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
    // The layout's 19 pixels hold the design's font. The one we get has a taller line, and at a
    // scale of 1.5 or 2 its rounding takes off the bottom of the text, so the bar is as high as
    // its panels need, never lower than the layout's height.
    ui->StatusBar->setMinimumHeight(qMax(ui->StatusBar->minimumHeight(), ui->StatusBar->sizeHint().height()));
}

void MainWindow::updateStatusBar()
{
    m_statusPanels[0]->setText(ui->PageControl->tabText(ui->PageControl->currentIndex()));
    m_statusPanels[0]->update();
    const PageStatus status = isJoinPageShown() ? m_joinPage->status() : m_splitPage->status();
    setPanelMinimumWidth(m_statusPanels[1], status.summaryWidth);
    m_statusPanels[1]->setText(status.summary);
    m_statusPanels[2]->setText(status.detail);
}

void MainWindow::drawStatusGlyph(QPainter &canvas, QLabel *panel, const QRect &rect)
{
    canvas.fillRect(rect, canvas.brush());
    m_glyphs->draw(canvas, rect.left() + 8, rect.top() + (rect.height() - m_glyphs->height()) / 2,
                   panel->text() == texts::JoinPage ? GlyphJoinPage : GlyphSplitPage);
}

// Both lists' rows are one character high with a margin, and no lower than the glyph.
void MainWindow::setUpRows()
{
    m_rowHeight = qMax(2 + characterHeight(ui->lstPaste->font()), m_glyphs->height() + 2);
    ui->lstCut->doItemsLayout();
    ui->lstPaste->doItemsLayout();
}

void MainWindow::drawRow(const FileDropList *list, int index, QPainter &canvas, const QRect &rect)
{
    canvas.fillRect(rect, canvas.brush());
    m_glyphs->draw(canvas, rect.left() + 2, rect.top() + (m_rowHeight - m_glyphs->height()) / 2, GlyphDocument);

    // The text is placed by its character height, as the rows were measured. Japanese fonts
    // carry a line height well above that; the baseline goes where it sits within the
    // character cell, so the characters stay centred in the row.
    const QFontMetrics metrics(canvas.font());
    const int textHeight = characterHeight(canvas.font());
    const int top = rect.top() + (m_rowHeight - textHeight) / 2;
    const int lineHeight = qMax(1, metrics.ascent() + metrics.descent());
    const int baseline = top + (textHeight * metrics.ascent() + lineHeight / 2) / lineHeight;
    if (const QListWidgetItem *item = list->item(index))
        canvas.drawText(rect.left() + m_glyphs->width() + 4, baseline, item->text());
}

// The limit counts the whole window with its frame; Qt limits only the inside, so the frame
// the window manager added is taken off. Before the window is framed the frame counts as none.
void MainWindow::keepMinimumSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize minimum = QSize(370, 300) - frame;
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    keepMinimumSize();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    keepMinimumSize();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    keepMinimumSize();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!isAnyPageRunning()) {
        event->accept();
        return;
    }
    platform::messageBox(texts::CannotCloseWhileWorking, texts::CaptionError, platform::Buttons::Ok,
                         platform::Icon::Error);
    event->ignore();
}

void MainWindow::endSession()
{
    m_quitWhenIdle = true;
    platform::setNobodyAnswers(true);
    m_splitPage->stop();
    m_joinPage->stop();
    closeOpenDialogs();
    // Otherwise the page's completion calls again once its worker is done.
    if (isAnyPageRunning())
        return;
    close();
    // The window may be hidden already, or a box may have been the last window shown; the
    // event loop ends all the same. (Before it runs, main does not start it.)
    QCoreApplication::quit();
}

void MainWindow::pageFinished()
{
    // Queued, so the worker has let go of its completion handler before the window may close.
    if (m_quitWhenIdle)
        QTimer::singleShot(0, this, &MainWindow::endSession);
}

// Each dialog's own loop ends as if it was cancelled, so the code that opened it goes on, finds
// nobody answering and winds down. The progress dialogs stay: their workers still run and
// their pages take them away when the workers are done.
void MainWindow::closeOpenDialogs()
{
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible() && !qobject_cast<ProgressDialog *>(dialog))
            dialog->reject();
    }
}

void MainWindow::showHelp()
{
    if (!m_helpFile.isEmpty())
        openAddress(QUrl::fromLocalFile(m_helpFile).toString(QUrl::FullyEncoded));
}

void MainWindow::showAbout()
{
    // A new dialog each time, so the system, user and memory figures are read afresh.
    AboutDialog about(this);
    about.exec();
}

void MainWindow::openCommandLineFiles(const QList<QByteArray> &files, OpenAs openAs)
{
    if (files.isEmpty())
        return;
    QStringList usable;
    QStringList missing;
    QString undecodable;
    for (const QByteArray &raw : files) {
        // The same check as for drops and the terminal: the file meant by bytes that are not
        // UTF-8 cannot be named through the text Qt makes of them, which may name another.
        if (!platform::isExactName(raw)) {
            if (undecodable.isEmpty())
                undecodable = platform::escapedName(raw);
            continue;
        }
        const QString name = QString::fromUtf8(raw);
        // Joined to the working folder as typed: ".." and links stay for the kernel to follow.
        const QString path = platform::joinPath(platform::currentFolder(), name);
        (isExistingFile(path) ? usable : missing) << path;
    }
    if (!undecodable.isEmpty())
        showUndecodableName(undecodable);
    if (!missing.isEmpty())
        platform::messageBox(texts::SourceGone + QStringLiteral("\r\n") + namesForBox(missing, namesThatFitInABox()),
                             texts::CaptionError, platform::Buttons::Ok, platform::Icon::Error);
    if (usable.isEmpty())
        return;
    QString stem;
    qint64 number = -1;
    const bool firstPiece = files.size() == 1 && parsePieceName(usable.first(), &stem, &number) && number == 0;
    if (openAs == OpenAs::Split || (openAs == OpenAs::Guess && files.size() == 1 && !firstPiece)) {
        m_splitPage->openFile(usable.first());
        return;
    }
    // The join page first: a box about the split's pieces is read over the page they go to.
    ui->PageControl->setCurrentWidget(ui->tabPast);
    if (firstPiece)
        m_joinPage->addSplitOf(usable.first());
    else
        m_joinPage->addFiles(usable);
    updateStatusBar();
}

int MainWindow::namesThatFitInABox() const
{
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const int height = shownOn ? shownOn->availableGeometry().height() : 480;
    // The caption, the first line of text and the button row take about six lines of their own.
    return qMax(3, height / qMax(1, QFontMetrics(QApplication::font()).lineSpacing()) - 6);
}
