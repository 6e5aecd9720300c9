#pragma once

#include "platform/MessageBox.h"

namespace cli {

// The terminal's answer to the program's message boxes: the text goes to stderr, a question is
// answered on stdin. Without a terminal on stdin nobody can answer, so a question gets its
// refusing answer (No, Cancel) — except that assumeYes answers every Yes/No question with Yes,
// which is how a script allows overwrites. Error, warning and information boxes just print.
// Installs itself as the message-box service while it lives.
class TerminalMessageBox : public platform::MessageBoxService {
public:
    explicit TerminalMessageBox(bool assumeYes = false);
    ~TerminalMessageBox() override;

    TerminalMessageBox(const TerminalMessageBox &) = delete;
    TerminalMessageBox &operator=(const TerminalMessageBox &) = delete;

    int show(const QString &text, const QString &caption, unsigned flags) override;

private:
    bool m_assumeYes;
    platform::MessageBoxService *m_previous;
};

} // namespace cli
