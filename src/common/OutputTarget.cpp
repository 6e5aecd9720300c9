#include "OutputTarget.h"

#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cerrno>

platform::Failure whyNotWritable(const QString &path, platform::LinkHandling links)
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
    // Nothing there is the one answer that lets a new file be made; any other (a name too long
    // for the file system, a folder that cannot be searched) would only come back at its end.
    if (errno != ENOENT)
        return platform::Failure{texts::CannotCreateFile, path, errno};
    // Something under the name, yet nothing where it leads: a link to nothing.
    platform::FileStatus link;
    if (links == platform::LinkHandling::WriteThrough && platform::linkStatusOf(path, &link))
        return platform::Failure{texts::CannotWriteFile, path, 0, texts::DanglingLink};
    platform::FileStatus folder;
    if (!platform::statusOf(platform::folderOf(real), &folder))
        return platform::Failure{texts::CannotCreateFile, path, errno};
    if (!folder.isFolder)
        return platform::Failure{texts::CannotCreateFile, path, ENOTDIR};
    return {};
}
