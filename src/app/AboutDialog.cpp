/*
 * Builds and runs a fixed-size dialog that shows the program's name, the system, the user, the
 * memory and two clickable addresses. The constructor fills the labels in one pass; after that
 * only the timer, which rewrites the memory line each second, and the mouse on the links change
 * what is shown. The links are plain labels: the dialog filters their events, colours them while
 * pressed, and opens the address on a complete click. The band and memory helpers take their
 * inputs as arguments, so they work without a dialog.
 */
#include "AboutDialog.h"

#include "common/Texts.h"
#include "ui_AboutDialog.h"

#include "OpenAddress.h"
#include "PaintBox.h"
#include "TextLabel.h"

#include "components/ProgramLook.h"
#include "common/Version.h"
#include "platform/MessageBox.h"
#include "platform/QtWindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// Works on a copy of the label's palette and hands it back, so the label's other colours stay as
// they were.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
    // This replaces the whole set of flags, so a title bar button not named here is not asked for.
    // It has to come before the dialog is shown, because changing the flags hides a visible
    // window.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(349, 259);

    ui->PaintBox1->setPainter([this](QPainter &canvas) { paintNameBand(canvas); });
    // The OK button is both the default and the cancel button: Enter and Esc both close.
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Mouse events on both labels now pass through eventFilter() before the labels see them.
    for (QLabel *link : {ui->lblMailto, ui->lblURL})
        link->installEventFilter(this);

    m_memoryTimer = new QTimer(this);
    m_memoryTimer->setInterval(1000);
    connect(m_memoryTimer, &QTimer::timeout, this, &AboutDialog::refreshMemory);

    // This order matters: showNameAndNotice() sets the dialog's font, and showSystem() then
    // measures the distribution's name in the font its label has by that time.
    showNameAndNotice();
    showSystem();
    showLinks();
    ui->OKButton->setFocus();
    m_memoryTimer->start();
}

// Defined here because unique_ptr needs the complete Ui::AboutDialog to delete it, and the header
// only declares that type.
AboutDialog::~AboutDialog() = default;

void AboutDialog::showNameAndNotice()
{
    const QFont font = programFont();
    setFont(font);
    QFont bold = font;
    bold.setBold(true);
    ui->ProductName->setFont(bold);
    setTextColor(ui->ProductName, Qt::black);
    ui->ProductName->setText(texts::AboutProductName.arg(QStringLiteral(ZORVIK_VERSION)));

    QFont sign(QStringLiteral("Arial"));
    sign.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    sign.setPixelSize(12);
    ui->Label7->setFont(sign);
    ui->Label7->setText(texts::AboutCopyrightSign);

    ui->Label8->setText(texts::AboutNotice);
    // Comes after the sign's font and text are set, since both are measured to find the sign's
    // place.
    placeCopyright();

    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = programIcon();
    ui->imgBitmap->setPixmap(icon.pixmap(ui->imgBitmap->size(), devicePixelRatio()));
}

void AboutDialog::showSystem()
{
    // Platform: the kernel and its version, then the distribution as it names itself.
    ui->lblPlatform->setText(texts::AboutPlatform);
    // Stays empty when the kernel version cannot be read; the platform line then keeps its general
    // text.
    ui->lblCSDVersion->clear();
    platform::KernelVersion kernel;
    if (platform::kernelVersion(&kernel)) {
        ui->lblPlatform->setText(platform::platformText(kernel));
        // The fullest name of the distribution that fits the line; the last one shortened if
        // even that is too long.
        const QStringList names = platform::osNames();
        const QFontMetrics metrics(ui->lblCSDVersion->font());
        const int room = ui->lblCSDVersion->width();
        // With 200 pixels of room and names 300 and 180 wide, the first is passed over and the
        // second is shown. If the second were 250 wide it would still be taken, as the last, and
        // cut in the middle.
        for (int i = 0; i < names.size(); ++i) {
            QString line = QStringLiteral("(%1)").arg(names[i]);
            if (metrics.horizontalAdvance(line) <= room || i == names.size() - 1) {
                if (metrics.horizontalAdvance(line) > room)
                    line = metrics.elidedText(line, Qt::ElideMiddle, room);
                ui->lblCSDVersion->setText(line);
                break;
            }
        }
    }

    ui->lblUserName->setText(platform::userName());
    // Filled now, because the timer's first tick comes only after a second.
    ui->lblMemory->setText(memoryLine());
}

void AboutDialog::showLinks()
{
    struct Link {
        TextLabel *label;
        QString caption;
        QString hint;
    };
    for (const Link &link : {Link{ui->lblMailto, texts::AboutMailto, texts::AboutMailtoHint},
                             Link{ui->lblURL, texts::AboutUrl, texts::AboutUrlHint}}) {
        QFont underlined = programFont();
        underlined.setUnderline(true);
        link.label->setFont(underlined);
        link.label->setText(link.caption);
        link.label->setToolTip(link.hint);
        link.label->setCursor(Qt::PointingHandCursor);
        setTextColor(link.label, Qt::blue);
        // Both links sit centred under the notice; the box follows the address's own width.
        const QRect place = link.label->geometry();
        const int width = link.label->textWidth() + 1;
        // Keeps the old centre: a box at x 50, 100 wide, has its centre at 99, so a new width of
        // 61 puts it at 99 - 30 = 69.
        link.label->setGeometry(place.center().x() - width / 2, place.y(), width, place.height());
    }
}

void AboutDialog::placeCopyright()
{
    // Spaces open a gap after the first word just wide enough for the sign, which then sits in it
    // on the same baseline as the words around it.
    const QFontMetrics text(ui->Label6->font());
    const QFontMetrics sign(ui->Label7->font());
    const int signWidth = sign.horizontalAdvance(ui->Label7->text());
    QString gap = QStringLiteral(" ");
    // For a sign 9 pixels wide and spaces of 4, the gap grows to four spaces, 16 pixels, the first
    // width not below 13. The sign then starts (16 - 9) / 2 = 3 pixels into it.
    while (text.horizontalAdvance(gap) < signWidth + 4)
        gap += QLatin1Char(' ');
    ui->Label6->setText(texts::AboutCopyrightWord + gap + texts::AboutCopyrightRest);

    // Reckons with centred text in Label6, and is measured only after the widened text has been
    // set.
    const int lineStart = ui->Label6->x() + (ui->Label6->width() - ui->Label6->textWidth()) / 2;
    const int gapStart = lineStart + text.horizontalAdvance(texts::AboutCopyrightWord);
    const int signX = gapStart + (text.horizontalAdvance(gap) - signWidth) / 2;
    ui->Label7->setGeometry(signX, ui->Label6->y(), signWidth + 1, ui->Label7->height());
}

// ---------------------------------------------------------------------------------------------

void AboutDialog::paintBand(QPainter &canvas, const QSize &size, int bitsPerPixel)
{
    // With a palette of 256 colours or fewer the steps would band badly; the panel shows plain.
    if (bitsPerPixel <= 8)
        return;
    // The grey climbs one step per column to the middle and falls again: 200 columns start at 128,
    // reach 228 at column 100 and end at 129.
    int level = 128;
    const int width = size.width();
    for (int x = 0; x < width; ++x) {
        canvas.setPen(QColor(level, level, level));
        canvas.drawLine(x, 0, x, size.height());
        if (x < width / 2)
            ++level;
        else
            --level;
    }
}

void AboutDialog::paintNameBand(QPainter &canvas)
{
    QScreen *display = ui->PaintBox1->screen();
    if (!display)
        display = QGuiApplication::primaryScreen();
    // Without any screen the depth counts as 0, which leaves the band plain.
    paintBand(canvas, ui->PaintBox1->size(), display ? display->depth() : 0);
}

// ---------------------------------------------------------------------------------------------

QString AboutDialog::memoryLine(const platform::MemoryStatus &status, const QLocale &locale)
{
    // "#,##0" always groups, also in locales (like C) that leave grouping off by default.
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // Whole KB, rounded down: 8589934592 bytes read 8,388,608KB where the locale groups with
    // commas.
    return grouped.toString(qulonglong(status.availableBytes / 1024)) + QStringLiteral("KB / ")
        + grouped.toString(qulonglong(status.totalBytes / 1024)) + QStringLiteral("KB");
}

QString AboutDialog::memoryLine()
{
    platform::MemoryStatus status;
    platform::memoryStatus(&status);
    return memoryLine(status, QLocale());
}

void AboutDialog::refreshMemory()
{
    ui->lblMemory->setText(memoryLine());
}

// ---------------------------------------------------------------------------------------------

void AboutDialog::openLink(QLabel *link)
{
    // The label's text is itself the address. On failure the dialog stays open behind the message;
    // on success it closes.
    if (!openAddress(link->text())) {
        platform::messageBox(texts::NoBrowser, texts::CaptionError, platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    accept();
}

void AboutDialog::showLinkPressed(QLabel *link)
{
    setTextColor(link, Qt::red);
}

void AboutDialog::showLinkReleased(QLabel *link)
{
    setTextColor(link, Qt::blue);
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *link = qobject_cast<QLabel *>(watched);
    if (!link || (link != ui->lblMailto && link != ui->lblURL))
        return QDialog::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it has to count as a press too.
    case QEvent::MouseButtonDblClick:
        m_pressedLink = link;
        showLinkPressed(link);
        return true;
    case QEvent::MouseButtonRelease: {
        // Qt sends the release to the label that was pressed even when the pointer has left it, so
        // the colour is restored wherever the button is let go.
        showLinkReleased(link);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click is a press and a release on the same link; letting go elsewhere launches nothing.
        const bool click = m_pressedLink == link && link->rect().contains(mouse->position().toPoint());
        // Cleared before the link opens, so no press is left pending while a message box is up.
        m_pressedLink = nullptr;
        if (click)
            openLink(link);
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------------------------------------

void AboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each show event, so a dialog that was moved and hidden comes back centred.
    platform::centreOnMainScreen(this);
}
