/*
 * Asks on the terminal which of several disks to save to, standing in as the platform's media
 * chooser for as long as the object lives.
 */
#include "TerminalMediaChooser.h"

#include "Cli.h"

namespace cli {

TerminalMediaChooser::TerminalMediaChooser() : m_previous(platform::mediaChooserService())
{
    platform::setMediaChooserService(this);
}

TerminalMediaChooser::~TerminalMediaChooser()
{
    // Puts back the chooser found at construction, so nested ones must be destroyed in reverse
    // order.
    platform::setMediaChooserService(m_previous);
}

QString TerminalMediaChooser::chooseFolder(const QStringList &media, const QString &place)
{
    QStringList folders;
    QString list = QStringLiteral("[確認] 次のディスクの保存先を番号で選んでください。");
    for (int i = 0; i < media.size(); ++i) {
        folders << platform::folderOnMedium(media.at(i), place);
        list += QStringLiteral("\n  %1) %2").arg(i + 1).arg(folders.last());
    }
    if (!stdinIsTerminal()) {
        printError(list + QStringLiteral("\n(端末がないため選べません)"));
        return QString();
    }
    // A question, not a complaint: shown like the other questions, without our error mark.
    printPrompt(list + QLatin1Char('\n'));
    for (;;) {
        printPrompt(QStringLiteral("[番号、q = 選ばない] "));
        QString line;
        // A failed read ends the question like q does, with an empty string for no choice.
        if (!readAnswerLine(&line) || line.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0)
            return QString();
        bool ok = false;
        const int number = line.toInt(&ok);
        // With two disks, 2 gives folders.at(1); 0, 3 or a word asks again.
        if (ok && number >= 1 && number <= folders.size())
            return folders.at(number - 1);
    }
}

} // namespace cli
