#include "TerminalMessageBox.h"

#include "Cli.h"
#include "common/FailureText.h"
#include "platform/Paths.h"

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

platform::Answer TerminalMessageBox::show(const QString &text, const QString &caption, platform::Buttons buttons,
                                          platform::Icon icon, platform::DefaultButton defaultButton)
{
    // No button takes Enter on a terminal: a yes/no question wants a word, and a bare Enter at
    // the disk question means the disk is in, which is the usual answer there.
    // The boxes' line breaks are CR LF; a terminal wants one line per message.
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String(": "));

    switch (buttons) {
    case platform::Buttons::YesNo:
        return defaultButton == platform::DefaultButton::Second ? askPerson(body) : askYesNoBox(body);
    case platform::Buttons::OkCancel:
        return askOkCancelBox(caption, body);
    case platform::Buttons::Ok:
        break;
    }
    if (icon == platform::Icon::Information)
        printInfo(body);
    else
        printError(body);
    return platform::Answer::Ok;
}

// The overwrite question: --yes, an earlier "a" or the person at the terminal answers it.
platform::Answer TerminalMessageBox::askYesNoBox(const QString &body)
{
    // --yes was the answer, given before the question: a script's log need not hold one
    // line per replaced file. After an interactive "a" the lines stay, so the person who
    // answered sees what is replaced.
    if (m_assumeYes && !m_allAnswered)
        return platform::Answer::Yes;
    const QString subject = m_subject ? platform::shownName(m_subject()) : QString();
    const QString question =
        QStringLiteral("zorvik-cli: ") + body + (subject.isEmpty() ? QString() : QStringLiteral(": ") + subject);
    if (m_assumeYes) {
        if (!quiet())
            printPrompt(question + QStringLiteral(" [y/n/a] y (a)\n"));
        return platform::Answer::Yes;
    }
    if (!stdinIsTerminal()) {
        printPrompt(
            question
            + QStringLiteral(" [y/n/a] n (端末がないため確認できません。許可するには --yes を指定してください)\n"));
        return platform::Answer::No;
    }
    switch (askYesNo(question, true)) {
    case Reply::All:
        m_assumeYes = true;
        m_allAnswered = true;
        return platform::Answer::Yes;
    case Reply::Yes:
        return platform::Answer::Yes;
    case Reply::No:
        return platform::Answer::No;
    }
    return platform::Answer::No;
}

// A question --yes does not answer: what it asks is no permission given in advance.
platform::Answer TerminalMessageBox::askPerson(const QString &body)
{
    const QString question = QStringLiteral("zorvik-cli: ") + body;
    if (!stdinIsTerminal()) {
        printPrompt(question + QStringLiteral(" [y/n] n (端末がないため確認できません)\n"));
        return platform::Answer::No;
    }
    return askYesNo(question, false) == Reply::Yes ? platform::Answer::Yes : platform::Answer::No;
}

// The disk question: OK when the next disk is in, cancel to stop.
platform::Answer TerminalMessageBox::askOkCancelBox(const QString &caption, const QString &body)
{
    const QString message = QStringLiteral("[") + caption + QStringLiteral("] ") + body;
    if (!stdinIsTerminal()) {
        printError(message + QStringLiteral("\n(端末がないため応答できません。キャンセルしました)"));
        return platform::Answer::Cancel;
    }
    printPrompt(message + QLatin1Char('\n'));
    // The same answers as the overwrite question, and Enter for the usual one: the disk is in.
    for (;;) {
        printPrompt(QStringLiteral("[Enter/y = OK、n/q = キャンセル] "));
        QString line;
        if (!readAnswerLine(&line)) {
            // End the prompt's line, so that what follows does not write over it.
            printPrompt(QStringLiteral("\n"));
            return platform::Answer::Cancel;
        }
        if (line.isEmpty() || readAnswer(line) == Reply::Yes)
            return platform::Answer::Ok;
        if (line.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0 || readAnswer(line) == Reply::No)
            return platform::Answer::Cancel;
    }
}

platform::Answer TerminalMessageBox::showFailure(const platform::Failure &failure, const QString &text,
                                                 const QString &caption, platform::Buttons buttons, platform::Icon icon,
                                                 platform::DefaultButton defaultButton)
{
    Q_UNUSED(text);
    Q_UNUSED(caption);
    Q_UNUSED(buttons);
    Q_UNUSED(icon);
    Q_UNUSED(defaultButton);
    printError(lineText(failure));
    return platform::Answer::Ok;
}

} // namespace cli
