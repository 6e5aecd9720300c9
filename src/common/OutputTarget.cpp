#include "OutputTarget.h"

#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cerrno>

platform::Failure whyNotWritable(const QString &path)
{
    int err = 0;
    const QByteArray real = platform::resolveLinks(path, &err);
    if (real.isEmpty())
        return platform::Failure{texts::CannotCreateFile, path, err};
    platform::FileStatus st;
    if (platform::statusOf(real, &st)) {
        if (st.isFolder)
            return platform::Failure{texts::CannotWriteFile, path, EISDIR};
        if (!st.isRegular)
            return platform::Failure{texts::CannotWriteFile, path, 0, texts::NotARegularFile};
        return {};
    }
    platform::FileStatus folder;
    if (!platform::statusOf(platform::folderOf(real), &folder))
        return platform::Failure{texts::CannotCreateFile, path, errno};
    if (!folder.isFolder)
        return platform::Failure{texts::CannotCreateFile, path, ENOTDIR};
    return {};
}
