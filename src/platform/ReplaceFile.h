#pragma once

#include <QString>

namespace platform {

// Replaces target by the finished file at source so that target is never seen half written:
// rename when both are on one file system, otherwise a copy into a hidden file beside the target
// that is then renamed over it. The data is on the disk before the name changes.
//
// - A target that is a symbolic link is replaced where the link points, as writing to it would.
// - An existing target that the user may not write is refused (EACCES), not silently swapped.
// - The result gets ordinary permissions: those of the file it replaces (without set-id bits), or
//   0666 less the umask for a new one; its owner and group are kept where the system lets us.
//
// source is gone afterwards on success; on failure target is untouched, source is still there
// and no hidden file is left. errorText names what failed, on which file, and the system's reason.
bool ReplaceFileWith(const QString &source, const QString &target, QString *errorText = nullptr);

} // namespace platform
