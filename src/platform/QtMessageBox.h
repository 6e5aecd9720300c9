#pragma once

#include "MessageBox.h"

namespace platform {

// The desktop program's message boxes: application-modal, with the caption, icon and buttons
// asked for and Japanese button texts; centred on the main window's screen (QtWindowPlacement.h),
// one at a time, and giving the focus back to where it was when answered.
class QtMessageBoxService : public MessageBoxService {
public:
    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                DefaultButton defaultButton) override;
};

} // namespace platform
