#pragma once

#include <QString>
#include <functional>

namespace platform {

// Opens an address (mailto:, https:, a file:) in the program the desktop has for it: the mail
// program, the browser. True when the desktop took the address; whether the program it starts
// gets anywhere is beyond what anyone can tell at this point.
bool ShellOpen(const QString &address);

// Who does the opening. The desktop program installs one over Qt's desktop services; tests
// install a fake. With none installed the address goes to xdg-open, the freedesktop launcher.
using ShellOpener = std::function<bool(const QString &address)>;
void setShellOpener(ShellOpener opener);
const ShellOpener &shellOpener();

} // namespace platform
