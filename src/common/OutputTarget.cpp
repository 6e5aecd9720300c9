#include "OutputTarget.h"

#include "common/Texts.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/WinConsts.h"

#include <cerrno>

QString whyNotWritable(const QString &path, bool *exists)
{
    if (exists)
        *exists = false;
    int err = 0;
    const QByteArray real = platform::resolveLinks(path, &err);
    if (real.isEmpty())
        return platform::systemErrorText(err);
    platform::FileStatus st;
    if (platform::statusOf(real, &st)) {
        if (exists)
            *exists = true;
        if (st.isFolder)
            return platform::systemErrorText(EISDIR);
        if (!st.isRegular)
            return texts::NotARegularFile;
        return QString();
    }
    platform::FileStatus folder;
    if (!platform::statusOf(platform::folderOf(real), &folder))
        return platform::systemErrorText(errno);
    if (!folder.isFolder)
        return platform::systemErrorText(ENOTDIR);
    return QString();
}

Refusal checkJoinTarget(const QString &target)
{
    bool exists = false;
    const QString reason = whyNotWritable(target, &exists);
    if (reason.isEmpty())
        return {};
    const QString what = exists ? texts::CannotWriteFile : texts::CannotCreateFile;
    // The name goes with the reason, so the window's box shows it too.
    return Refusal{
        what, texts::CaptionError, platform::MB_ICONERROR, {}, 0, platform::describeFailure(QString(), target, reason)};
}
