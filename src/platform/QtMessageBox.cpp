#include "QtMessageBox.h"
#include "WinConsts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

int QtMessageBoxService::show(const QString &text, const QString &caption, unsigned flags)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    // The program's texts break lines with CR LF or a lone CR; Qt wants LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);

    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }

    QAbstractButton *first = nullptr;
    QAbstractButton *escape = nullptr;
    struct Choice {
        QAbstractButton *button;
        int id;
    };
    QList<Choice> choices;
    auto add = [&](const QString &label, QMessageBox::ButtonRole role, int id) {
        QPushButton *b = box.addButton(label, role);
        choices.append({b, id});
        if (!first)
            first = b;
        return b;
    };
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
        add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, IDYES);
        escape = add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, IDNO);
        break;
    case MB_OKCANCEL:
        add(QStringLiteral("OK"), QMessageBox::AcceptRole, IDOK);
        escape = add(QStringLiteral("キャンセル"), QMessageBox::RejectRole, IDCANCEL);
        break;
    default:
        escape = add(QStringLiteral("OK"), QMessageBox::AcceptRole, IDOK);
        break;
    }
    // The first button is the default one, as users of these boxes expect.
    box.setDefaultButton(static_cast<QPushButton *>(first));
    box.setEscapeButton(escape);
    box.exec();

    for (const Choice &c : choices)
        if (box.clickedButton() == c.button)
            return c.id;
    return cancelAnswerFor(flags);
}

} // namespace platform
