#include "TerminalMessageBox.h"

#include "Cli.h"
#include "common/FailureText.h"
#include "platform/Paths.h"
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
        // --yes was the answer, given before the question: a script's log need not hold one
        // line per replaced file. After an interactive "a" the lines stay, so the person who
        // answered sees what is replaced.
        if (m_assumeYes && !m_allAnswered)
            return platform::IDYES;
        const QString subject = m_subject ? platform::shownName(m_subject()) : QString();
        const QString question =
            QStringLiteral("zorvik-cli: ") + body + (subject.isEmpty() ? QString() : QStringLiteral(": ") + subject);
        if (m_assumeYes) {
            if (!quiet())
                printPrompt(question + QStringLiteral(" [y/n/a] y (a)\n"));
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
        // The same answers as the overwrite question, and Enter for the usual one: the disk is in.
        for (;;) {
            printPrompt(QStringLiteral("[Enter/y = OK、n/q = キャンセル] "));
            QString line;
            if (!readAnswerLine(&line)) {
                // End the prompt's line, so that what follows does not write over it.
                printPrompt(QStringLiteral("\n"));
                return platform::IDCANCEL;
            }
            if (line.isEmpty() || readAnswer(line) == Answer::Yes)
                return platform::IDOK;
            if (line.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0 || readAnswer(line) == Answer::No)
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

int TerminalMessageBox::showFailure(const platform::Failure &failure, const QString &text, const QString &caption,
                                    unsigned flags)
{
    Q_UNUSED(text);
    Q_UNUSED(caption);
    Q_UNUSED(flags);
    printError(lineText(failure));
    return platform::IDOK;
}

} // namespace cli
