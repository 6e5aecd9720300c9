/*
 * Answers questions about paths and free space, folding failures into plain values; a false from
 * hasDiskSpace can also mean a failed query, which diskSpaceUnknownReason repeats to get the
 * reason.
 */
#include "FileQueries.h"

#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/TempFiles.h"

#include <cerrno>

qint64 fileSize(const QString &path)
{
    platform::FileStatus st;
    if (path.isEmpty() || !platform::statusOf(path, &st))
        return 0;
    return st.isFolder ? 0 : st.size;
}

bool folderExists(const QString &path)
{
    platform::FileStatus st;
    return !path.isEmpty() && platform::statusOf(path, &st) && st.isFolder;
}

bool hasDiskSpace(const QString &root, qint64 count)
{
    platform::DiskFreeSpace space;
    if (!platform::diskFreeSpace(root, &space))
        return false;
    if (count <= 0)
        return true;
    const quint64 clusterSize = space.sectorsPerCluster * space.bytesPerSector;
    if (clusterSize == 0)
        return false;
    // Rounds up to whole clusters: with 4096-byte clusters, 4097 bytes need (4097 + 4095) / 4096 =
    // 2.
    const quint64 needed = (quint64(count) + clusterSize - 1) / clusterSize;
    return needed <= space.freeClusters;
}

int diskSpaceUnknownReason(const QString &root)
{
    platform::DiskFreeSpace space;
    errno = 0;
    if (platform::diskFreeSpace(root, &space))
        return 0;
    // EIO covers a failure that left errno at 0, which callers would read as space known.
    return errno ? errno : EIO;
}

QString makeTempFileName(const QString &folder)
{
    return platform::createTempFile(folder, QStringLiteral("tmp"));
}
