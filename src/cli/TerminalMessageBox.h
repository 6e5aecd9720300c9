#pragma once

#include "platform/MessageBox.h"

#include <QString>

#include <functional>

namespace cli {

// The terminal's answer to the program's message boxes. Errors and warnings go to stderr as
// "zorvik-cli: ..." lines, information only without --quiet. A question is answered on stdin;
// without a terminal there nobody can answer, so it gets its refusing answer (No, Cancel) —
// except that assumeYes answers every Yes/No question with Yes, which is how a script allows
// overwrites, and an "a" answer does the same for the rest of the run. A question whose No is
// its default (No is the safe answer: "are these all the pieces?") is always put to the person
// at the terminal, and answered No without one. Installs itself as the
// message-box service while it lives.
class TerminalMessageBox : public platform::MessageBoxService {
public:
    explicit TerminalMessageBox(bool assumeYes = false);
    ~TerminalMessageBox() override;

    TerminalMessageBox(const TerminalMessageBox &) = delete;
    TerminalMessageBox &operator=(const TerminalMessageBox &) = delete;

    // Names the file that the next Yes/No question is about; the window's text does not.
    void setSubject(std::function<QString()> subject) { m_subject = std::move(subject); }

    platform::Answer show(const QString &text, const QString &caption, platform::Buttons buttons, platform::Icon icon,
                          platform::DefaultButton defaultButton) override;
    // A failure gets the terminal's one line (common/FailureText.h), not the box's layout.
    platform::Answer showFailure(const platform::Failure &failure, const QString &text, const QString &caption,
                                 platform::Buttons buttons, platform::Icon icon,
                                 platform::DefaultButton defaultButton) override;

private:
    platform::Answer askYesNoBox(const QString &body);
    platform::Answer askPerson(const QString &body);
    platform::Answer askOkCancelBox(const QString &caption, const QString &body);
    bool m_assumeYes;
    bool m_allAnswered = false; // the user answered "a": yes from now on
    std::function<QString()> m_subject;
    platform::MessageBoxService *m_previous;
};

} // namespace cli
