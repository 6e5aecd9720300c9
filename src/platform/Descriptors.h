#pragma once

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called first thing in main:
// a program started with them closed would otherwise hand those numbers to the first files it
// opens, and a message meant for stderr would land in one of them (the stop-signal pipe, say,
// where it reads as Ctrl+C, or a piece being written).
void openStandardDescriptors();

// Whether descriptor fd (0, 1 or 2) was closed when openStandardDescriptors ran, and now leads
// to /dev/null only as a stopgap. Output the user asked for there (the joined bytes, --help)
// has gone nowhere, which is a failure, as writing to the closed descriptor would have been.
bool wasClosedAtStart(int fd);

} // namespace platform
