#include "TerminalMessageBox.h"

#include "Cli.h"
#include "platform/WinConsts.h"

namespace cli {

TerminalMessageBox::TerminalMessageBox(bool assumeYes)
    : m_assumeYes(assumeYes), m_previous(platform::messageBoxService())
{
    platform::setMessageBoxService(this);
}

TerminalMessageBox::~TerminalMessageBox() { platform::setMessageBoxService(m_previous); }

int TerminalMessageBox::show(const QString &text, const QString &caption, unsigned flags)
{
    // The boxes' line breaks are CR LF; a terminal wants plain LF.
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString message = QStringLiteral("[") + caption + QStringLiteral("] ") + body;

    switch (flags & platform::MB_TYPEMASK) {
    case platform::MB_YESNO:
        if (m_assumeYes) {
            printError(message + QStringLiteral(" [y/n] y (--yes 指定のため)"));
            return platform::IDYES;
        }
        if (!stdinIsTerminal()) {
            printError(message
                       + QStringLiteral(" [y/n] n (端末がないため確認できません。許可するには --yes を指定してください)"));
            return platform::IDNO;
        }
        return askYesNo(message) ? platform::IDYES : platform::IDNO;
    case platform::MB_OKCANCEL: {
        if (!stdinIsTerminal()) {
            printError(message + QStringLiteral("\n(端末がないため応答できません。キャンセルしました)"));
            return platform::IDCANCEL;
        }
        printError(message);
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
        printError(message);
        return platform::IDOK;
    }
}

} // namespace cli
