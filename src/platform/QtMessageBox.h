#pragma once

#include "MessageBox.h"

namespace platform {

// The desktop program's message boxes: application-modal, over the active window, with the
// caption, icon and buttons asked for and Japanese button texts.
class QtMessageBoxService : public MessageBoxService {
public:
    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                DefaultButton defaultButton) override;
};

} // namespace platform
