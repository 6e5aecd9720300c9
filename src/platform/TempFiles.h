#pragma once

#include <QString>

namespace platform {

// The temporary folder as the environment names it: TMP, then TEMP, then TMPDIR, then /tmp.
// Returned as given (not checked); callers test that it is a folder.
QString GetTempPath();

// Creates a new, empty file "<prefix>XXXX.tmp" in folder under a name nobody used (O_EXCL), and
// returns its full path; empty when no file could be created there.
QString GetTempFileName(const QString &folder, const QString &prefix);

} // namespace platform
