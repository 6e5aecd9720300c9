#pragma once

#include "platform/Failure.h"

#include <QString>

namespace platform {
class FileDescriptor;
struct FileStatus;
class WriteWatch;
} // namespace platform

// A file read from its start to its end must have stayed as it was meanwhile: a piece or a joined
// file made while someone wrote to it holds neither the old content nor the new, yet nothing else
// would tell. Empty when file is as atStart found it; otherwise the failure on path, read from
// file, and why it is not as it was. A write that watch saw counts as a change even where the
// size and the time of last write stayed as they were.
platform::Failure changeWhileRead(const platform::FileDescriptor &file, const platform::FileStatus &atStart,
                                  const QString &path, platform::WriteWatch *watch = nullptr);
