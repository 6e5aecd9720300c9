/*
 * Passes a box on to the installed service and returns the service's answer. Without a service, or
 * while nobodyAnswers() is true, the answer comes from cancelAnswerFor and the service is not
 * called. Both settings are plain globals without a lock.
 */
#include "MessageBox.h"

namespace platform {

namespace {
MessageBoxService *g_messageBoxes = nullptr;
bool g_nobodyAnswers = false;
} // namespace

void setNobodyAnswers(bool nobody)
{
    g_nobodyAnswers = nobody;
}

bool nobodyAnswers()
{
    return g_nobodyAnswers;
}

void setMessageBoxService(MessageBoxService *service)
{
    g_messageBoxes = service;
}

MessageBoxService *messageBoxService()
{
    return g_messageBoxes;
}

Answer cancelAnswerFor(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
        return Answer::Cancel;
    // A box with a single button has nothing to cancel with, so its dismissal counts as Ok,
    // returned below the switch.
    case Buttons::Ok:
        break;
    }
    return Answer::Ok;
}

Answer messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon, DefaultButton defaultButton)
{
    if (!g_messageBoxes || g_nobodyAnswers)
        return cancelAnswerFor(buttons);
    return g_messageBoxes->show(text, caption, buttons, icon, defaultButton);
}

Answer failureBox(const Failure &failure, const QString &text, const QString &caption, Buttons buttons, Icon icon,
                  DefaultButton defaultButton)
{
    if (!g_messageBoxes || g_nobodyAnswers)
        return cancelAnswerFor(buttons);
    return g_messageBoxes->showFailure(failure, text, caption, buttons, icon, defaultButton);
}

} // namespace platform
