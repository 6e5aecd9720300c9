#include "MessageBox.h"
#include "WinConsts.h"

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

int cancelAnswerFor(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int messageBox(const QString &text, const QString &caption, unsigned flags)
{
    if (!g_messageBoxes || g_nobodyAnswers)
        return cancelAnswerFor(flags);
    return g_messageBoxes->show(text, caption, flags);
}

int failureBox(const Failure &failure, const QString &text, const QString &caption, unsigned flags)
{
    if (!g_messageBoxes || g_nobodyAnswers)
        return cancelAnswerFor(flags);
    return g_messageBoxes->showFailure(failure, text, caption, flags);
}

} // namespace platform
