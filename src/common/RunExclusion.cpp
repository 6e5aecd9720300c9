/*
 * Collects the folders a join reads from, in order of first mention, and builds the failure
 * reported when a folder is held by another run.
 */
#include "RunExclusion.h"

#include "common/Texts.h"
#include "platform/Paths.h"

#include <QSet>

QStringList foldersReadByJoin(const QStringList &files, const QString &checksumFile)
{
    QStringList folders;
    QSet<QString> seen;
    const auto add = [&](const QString &file) {
        const QString folder = platform::folderPart(file);
        // The set only spots repeats; the list keeps first-seen order.
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    };
    for (const QString &file : files)
        add(file);
    if (!checksumFile.isEmpty())
        add(checksumFile);
    return folders;
}

platform::Failure folderInUse(const QString &folder)
{
    return platform::Failure{texts::FolderInUse, folder, 0, texts::TryAgainLater};
}
