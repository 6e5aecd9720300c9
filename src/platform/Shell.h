#pragma once

#include <QString>
#include <functional>

namespace platform {

// Opens an address (mailto:, https:, a file:) in the program the desktop has for it: the mail
// program, the browser. True when the desktop found a program for the address and started it;
// false when it has none (xdg-open fails) or the address is not a whole one.
bool shellOpen(const QString &address);

// Who does the opening. Tests install a fake; with none installed the address goes to xdg-open,
// the freedesktop launcher, whose exit status tells a failed launch.
using ShellOpener = std::function<bool(const QString &address)>;
void setShellOpener(ShellOpener opener);
const ShellOpener &shellOpener();

} // namespace platform
