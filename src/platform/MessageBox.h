#pragma once

#include <QString>

namespace platform {

struct Failure;

// The application's modal message box: text, caption and MB_ flags in, ID answer out. Who answers
// depends on the front end: Qt boxes in the desktop program, a terminal prompt in zorvik-cli, a
// scripted responder in tests. Callers never know which; they only call messageBox.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual int show(const QString &text, const QString &caption, unsigned flags) = 0;
    // A box that tells of failure, with text the window's wording of it. A front end that words
    // failures its own way (the terminal's one line) takes the failure itself.
    virtual int showFailure(const Failure &failure, const QString &text, const QString &caption, unsigned flags)
    {
        Q_UNUSED(failure);
        return show(text, caption, flags);
    }
};

// Installs the answerer (not owned); nullptr restores the default, which answers every box with
// its cancelling button so that nothing ever blocks on a box nobody can see.
void setMessageBoxService(MessageBoxService *service);
MessageBoxService *messageBoxService();

// Once the session ends (a logout, a kill) nobody is there to answer: from then on every box and
// file dialog gives its cancelling answer at once instead of waiting for a click that never
// comes. The window program sets it when told to end; tests put it back.
void setNobodyAnswers(bool nobody);
bool nobodyAnswers();

// Must be called on the main thread; workers reach it through Synchronize.
int messageBox(const QString &text, const QString &caption, unsigned flags);
// The same for a box about failure (common/FailureText.h words it and calls this).
int failureBox(const Failure &failure, const QString &text, const QString &caption, unsigned flags);

// The answer a box gives when it is dismissed without a choice (Esc, close box, no terminal).
int cancelAnswerFor(unsigned flags);

} // namespace platform
