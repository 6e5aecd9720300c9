#include "QtMessageBox.h"

#include "QtWindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

// The boxes on the screen now, the latest last.
QList<QMessageBox *> g_shownBoxes;

// Where a line may break: after a Japanese comma or full stop, a closing bracket, a space, or a
// slash of a path. Anywhere else would cut a word ("指定してく / ださい。").
bool breaksAfter(QChar c)
{
    return QStringView(u"、。，．）」』 /").contains(c);
}

// A line too wide for width, broken after the last place in each stretch where it may break.
// A stretch without such a place is left whole for the label to wrap as it can.
QString wrapLine(const QString &line, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString rest = line;
    while (metrics.horizontalAdvance(rest) > width) {
        qsizetype cut = -1;
        for (qsizetype i = 0; i + 1 < rest.size() && metrics.horizontalAdvance(rest.left(i + 1)) <= width; ++i) {
            if (breaksAfter(rest.at(i)))
                cut = i + 1;
        }
        if (cut < 0)
            break;
        lines << rest.left(cut);
        rest = rest.mid(cut);
    }
    lines << rest;
    return lines.join(QLatin1Char('\n'));
}

// Qt wraps a box's text at half the screen or 500 pixels, and Japanese text, which has no spaces
// between its words, then breaks in the middle of one ("実行すれ / ばファイル"). The system's own
// boxes grow wider first; so does this one: the text is given the width of its longest line, up
// to what Qt lets a box take on the main window's screen, and breaks only where it has its own
// line breaks. A line too long even for that breaks after a comma or full stop; only one without
// any is wrapped where it must.
void setTextAndWidth(QMessageBox &box, QString text)
{
    // The program's texts break lines with CR LF or a lone CR; Qt wants LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QScreen *screen = mainScreen();
    if (!label || !screen)
        return;
    const QFontMetrics metrics(label->font());
    const int screenWidth = screen->availableGeometry().width();
    // Qt's own limit for a box, less the icon, the spacing and the margins beside the text.
    const int boxLimit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    const int textLimit = boxLimit - 120;
    QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (QString &line : lines) {
        line = wrapLine(line, metrics, textLimit);
        for (const QString &part : line.split(QLatin1Char('\n')))
            widest = qMax(widest, metrics.horizontalAdvance(part));
    }
    box.setText(lines.join(QLatin1Char('\n')));
    label->setMinimumWidth(qMin(widest + 2, textLimit));
}

// The focus goes back where it was: to the window that was active if it is still up, else to the
// main window, on the control that had the focus there (a progress dialog that went away leaves
// it to the main window). Without it no control has the focus and keys such as Ctrl+Tab do
// nothing until the user clicks or presses Tab.
void restoreFocus(const QPointer<QWidget> &activeBefore)
{
    QWidget *window = activeBefore && activeBefore->isVisible() ? activeBefore.data() : mainWindow();
    if (!window || !window->isVisible())
        return;
    // A modal window that came up meanwhile keeps the focus it has.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window)
        return;
    QWidget *focus = window->focusWidget();
    if (!focus || !focus->isVisible() || !focus->isEnabled()) {
        focus = nullptr;
        for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                focus = w;
                break;
            }
        }
    }
    window->activateWindow();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Two boxes never stand one over the other: a box due while another is up waits until that one
// is answered. The other choice, closing the open box as if cancelled, would answer for the user
// a question not read yet, or take away a message before it was read. Waiting only delays: the
// open box's own caller goes on once the later box is answered too.
void waitForShownBoxes()
{
    while (!g_shownBoxes.isEmpty() && !nobodyAnswers()) {
        QEventLoop wait;
        QObject::connect(g_shownBoxes.last(), &QDialog::finished, &wait, &QEventLoop::quit);
        QObject::connect(g_shownBoxes.last(), &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

// A box on the main window's screen, with Esc and the close box answering only where the box has
// a choice that cancels: a Yes/No question has none, so the user has to choose.
class Box : public QMessageBox {
public:
    Box(QWidget *parent, bool canCancel) : QMessageBox(parent), m_canCancel(canCancel)
    {
        if (!canCancel)
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The box takes its final size in its own showEvent.
        QMessageBox::showEvent(event);
        centreOnMainScreen(this);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!m_canCancel && event->key() == Qt::Key_Escape)
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_canCancel && event->spontaneous()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool m_canCancel;
};

QMessageBox::Icon iconFor(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer QtMessageBoxService::show(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                                 DefaultButton defaultButton)
{
    waitForShownBoxes();
    if (nobodyAnswers())
        return cancelAnswerFor(buttons);
    const QPointer<QWidget> activeBefore = QApplication::activeWindow();
    Box box(activeBefore ? activeBefore.data() : mainWindow(), buttons != Buttons::YesNo);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    setTextAndWidth(box, text);
    box.setIcon(iconFor(icon));

    QAbstractButton *first = nullptr;
    QAbstractButton *second = nullptr;
    QAbstractButton *escape = nullptr;
    struct Choice {
        QAbstractButton *button;
        Answer answer;
    };
    QList<Choice> choices;
    auto add = [&](const QString &label, QMessageBox::ButtonRole role, Answer answer) {
        QPushButton *b = box.addButton(label, role);
        choices.append({b, answer});
        if (!first)
            first = b;
        else if (!second)
            second = b;
        return b;
    };
    switch (buttons) {
    case Buttons::YesNo:
        // No escape button: a question without a cancelling choice is answered by a choice.
        add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, Answer::Yes);
        add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, Answer::No);
        break;
    case Buttons::OkCancel:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, Answer::Ok);
        escape = add(QStringLiteral("キャンセル"), QMessageBox::RejectRole, Answer::Cancel);
        break;
    case Buttons::Ok:
        escape = add(QStringLiteral("OK"), QMessageBox::AcceptRole, Answer::Ok);
        break;
    }
    // The first button is the default one, as users of these boxes expect, unless the box asks
    // for its second.
    box.setDefaultButton(static_cast<QPushButton *>(defaultButton == DefaultButton::Second && second ? second : first));
    box.setEscapeButton(escape);
    g_shownBoxes.append(&box);
    QObject::connect(&box, &QDialog::finished, [&box] { g_shownBoxes.removeOne(&box); });
    box.exec();
    g_shownBoxes.removeOne(&box);
    restoreFocus(activeBefore);

    for (const Choice &c : choices)
        if (box.clickedButton() == c.button)
            return c.answer;
    return cancelAnswerFor(buttons);
}

} // namespace platform
