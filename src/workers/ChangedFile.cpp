/*
 * Compares an open file's present status with the one taken before reading, adds what the watch
 * reported, and turns a difference into a failure with its reason.
 */
#include "ChangedFile.h"

#include "common/NumberText.h"
#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/WriteWatch.h"

#include <cerrno>

platform::Failure changeWhileRead(const platform::FileDescriptor &file, const platform::FileStatus &atStart,
                                  const QString &path, platform::WriteWatch *watch)
{
    const bool written = watch && watch->written();
    platform::FileStatus now;
    // A file that cannot be looked at any more cannot vouch for what was read from it.
    if (!platform::statusOf(file, &now))
        return platform::Failure{texts::FileChangedWhileRead, path, errno};
    if (now.unchangedSince(atStart) && !written)
        return {};
    // A changed size is told in preference to a seen write: 1000 bytes grown to 1500 gives both
    // figures.
    if (now.size != atStart.size)
        return platform::Failure{texts::FileChangedWhileRead, path, 0,
                                 texts::FileSizeChanged.arg(groupDigits(atStart.size), groupDigits(now.size))};
    // The sizes are equal here, so there are no figures to show.
    return platform::Failure{texts::FileChangedWhileRead, path, 0, texts::FileRewritten};
}
