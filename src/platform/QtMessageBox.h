#pragma once

#include "MessageBox.h"

namespace platform {

// The desktop program's message boxes: application-modal, over the active window, with the
// caption, icon and buttons the flags ask for and Japanese button texts.
class QtMessageBoxService : public MessageBoxService {
public:
    int show(const QString &text, const QString &caption, unsigned flags) override;
};

} // namespace platform
