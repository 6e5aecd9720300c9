#pragma once

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called first thing in main:
// a program started with them closed would otherwise hand those numbers to the first files it
// opens, and a message meant for stderr would land in one of them (the stop-signal pipe, say,
// where it reads as Ctrl+C, or a piece being written).
void openStandardDescriptors();

} // namespace platform
