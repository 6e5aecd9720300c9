#include "TerminalMessageBox.h"

#include "Cli.h"
#include "platform/WinConsts.h"

namespace cli {

TerminalMessageBox::TerminalMessageBox(bool assumeYes)
    : m_assumeYes(assumeYes), m_previous(platform::messageBoxService())
{
    platform::setMessageBoxService(this);
}

TerminalMessageBox::~TerminalMessageBox()
{
    platform::setMessageBoxService(m_previous);
}

int TerminalMessageBox::show(const QString &text, const QString &caption, unsigned flags)
{
    // The boxes' line breaks are CR LF; a terminal wants one line per message.
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String(": "));

    switch (flags & platform::MB_TYPEMASK) {
    case platform::MB_YESNO: {
        const QString subject = m_subject ? m_subject() : QString();
        const QString question =
            QStringLiteral("zorvik-cli: ") + body + (subject.isEmpty() ? QString() : QStringLiteral(": ") + subject);
        if (m_assumeYes) {
            if (!quiet())
                printPrompt(
                    question
                    + (m_allAnswered ? QStringLiteral(" [y/n/a] y (a)\n") : QStringLiteral(" [y/n/a] y (--yes)\n")));
            return platform::IDYES;
        }
        if (!stdinIsTerminal()) {
            printPrompt(
                question
                + QStringLiteral(" [y/n/a] n (端末がないため確認できません。許可するには --yes を指定してください)\n"));
            return platform::IDNO;
        }
        switch (askYesNo(question, true)) {
        case Answer::All:
            m_assumeYes = true;
            m_allAnswered = true;
            return platform::IDYES;
        case Answer::Yes:
            return platform::IDYES;
        case Answer::No:
            return platform::IDNO;
        }
        return platform::IDNO;
    }
    case platform::MB_OKCANCEL: {
        const QString message = QStringLiteral("[") + caption + QStringLiteral("] ") + body;
        if (!stdinIsTerminal()) {
            printError(message + QStringLiteral("\n(端末がないため応答できません。キャンセルしました)"));
            return platform::IDCANCEL;
        }
        printPrompt(message + QLatin1Char('\n'));
        for (;;) {
            printPrompt(QStringLiteral("[Enter = OK、q = キャンセル] "));
            QString line;
            if (!readAnswerLine(&line))
                return platform::IDCANCEL;
            if (line.isEmpty())
                return platform::IDOK;
            if (line.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0)
                return platform::IDCANCEL;
        }
    }
    default:
        if ((flags & 0xF0) == platform::MB_ICONINFORMATION)
            printInfo(body);
        else
            printError(body);
        return platform::IDOK;
    }
}

} // namespace cli
