#pragma once

#include <QString>

namespace platform {
class FileDescriptor;
struct FileStatus;
} // namespace platform

// A file read from its start to its end must have stayed as it was meanwhile: a piece or a joined
// file made while someone wrote to it holds neither the old content nor the new, yet nothing else
// would tell. Empty when file is as atStart found it; otherwise why it is not, for the line that
// follows texts::FileChangedWhileRead and the file's name.
QString changeWhileRead(const platform::FileDescriptor &file, const platform::FileStatus &atStart);
