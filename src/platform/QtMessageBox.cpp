#include "QtMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// Qt wraps a box's text at half the screen or 500 pixels, and Japanese text, which has no spaces
// between its words, then breaks in the middle of one ("実行すれ / ばファイル"). The system's own
// boxes grow wider first; so does this one: the text is given the width of its longest line, up
// to what Qt lets a box take on this screen, and breaks only where it has its own line breaks.
// Only a line too long even for that is wrapped.
void widenForText(QMessageBox &box, const QString &text)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!label || !screen)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int screenWidth = screen->availableGeometry().width();
    // Qt's own limit for a box, less the icon, the spacing and the margins beside the text.
    const int boxLimit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    label->setMinimumWidth(qMin(widest + 2, boxLimit - 120));
}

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
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    // The program's texts break lines with CR LF or a lone CR; Qt wants LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    widenForText(box, shown);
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
        add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, Answer::Yes);
        escape = add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, Answer::No);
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
    box.exec();

    for (const Choice &c : choices)
        if (box.clickedButton() == c.button)
            return c.answer;
    return cancelAnswerFor(buttons);
}

} // namespace platform
