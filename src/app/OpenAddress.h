#pragma once

#include <QString>

// Opens an address (mailto:, https:, a local file's file: address) in the program the desktop
// has for it, showing the hourglass while the launcher decides: it may take a few seconds to say
// whether it found one. True when it did. The About links and the help page both go this way,
// so a test's stand-in for the launcher (platform/Shell.h) sees every address the window opens.
bool openAddress(const QString &address);
