#include "ChangedFile.h"

#include "common/NumberText.h"
#include "common/Texts.h"
#include "platform/Files.h"

#include <cerrno>

QString changeWhileRead(const platform::FileDescriptor &file, const platform::FileStatus &atStart)
{
    platform::FileStatus now;
    // A file that cannot be looked at any more cannot vouch for what was read from it.
    if (!platform::statusOf(file, &now))
        return platform::systemErrorText(errno);
    if (now.unchangedSince(atStart))
        return QString();
    if (now.size != atStart.size)
        return texts::FileSizeChanged.arg(IntToStrComma(atStart.size), IntToStrComma(now.size));
    return texts::FileRewritten;
}
