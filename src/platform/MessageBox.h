#pragma once

#include <QString>

namespace platform {

struct Failure;

// The buttons a box offers. The first of each pair confirms; the second (Cancel, No) is the
// answer of a box dismissed without a choice.
enum class Buttons { Ok, OkCancel, YesNo };
// The picture beside the text; None shows none.
enum class Icon { None, Error, Question, Warning, Information };
// The button the user pressed, or the one a box dismissed without a choice stands for.
enum class Answer { Ok, Cancel, Yes, No };
// The button Enter takes. Second (No, Cancel) where Enter pressed by habit must not start what
// the box warns about.
enum class DefaultButton { First, Second };

// The application's modal message box: text, caption, buttons and icon in, the answer out. Who
// answers depends on the front end: Qt boxes in the desktop program, a terminal prompt in
// zorvik-cli, a scripted responder in tests. Callers never know which; they only call messageBox.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                        DefaultButton defaultButton) = 0;
    // A box that tells of failure, with text the window's wording of it. A front end that words
    // failures its own way (the terminal's one line) takes the failure itself.
    virtual Answer showFailure(const Failure &failure, const QString &text, const QString &caption, Buttons buttons,
                               Icon icon, DefaultButton defaultButton)
    {
        Q_UNUSED(failure);
        return show(text, caption, buttons, icon, defaultButton);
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

// Must be called on the main thread; workers reach it through runOnMainThread.
Answer messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                  DefaultButton defaultButton = DefaultButton::First);
// The same for a box about failure (common/FailureText.h words it and calls this).
Answer failureBox(const Failure &failure, const QString &text, const QString &caption, Buttons buttons, Icon icon,
                  DefaultButton defaultButton = DefaultButton::First);

// The answer a box gives when it is dismissed without a choice (Esc, close box, no terminal).
Answer cancelAnswerFor(Buttons buttons);

} // namespace platform
