#pragma once

#include <QString>

namespace platform {

// Replaces target by the finished file at source so that target is never seen half written:
// rename when both are on one file system, otherwise a copy into a hidden file beside the target
// that is then renamed over it. The result gets ordinary permissions: those of the file it
// replaces, or 0666 less the umask for a new one. source is gone afterwards on success; on
// failure target is untouched and no hidden file is left. errorText names what failed.
bool ReplaceFileWith(const QString &source, const QString &target, QString *errorText = nullptr);

} // namespace platform
