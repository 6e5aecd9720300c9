/*
 * Answers file and disk questions through the platform layer and builds number and name text by
 * plain string work. A failed size query gives 0, so callers cannot tell a missing file from an
 * empty one.
 */
#include "MyData.h"

#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/TempFiles.h"

qint64 FileSizeOf(const QString &path)
{
    platform::FileStatus st;
    if (path.isEmpty() || !platform::statusOf(path, &st))
        return 0;
    return st.isFolder ? 0 : st.size;
}

QString MakeTempFileName(const QString &folder)
{
    return platform::GetTempFileName(folder, QStringLiteral("tmp"));
}

bool HasDiskSpace(const QString &root, qint64 count)
{
    platform::DiskFreeSpace space;
    if (!platform::GetDiskFreeSpace(root, &space))
        return false;
    if (count <= 0)
        return true;
    const quint64 clusterSize = space.sectorsPerCluster * space.bytesPerSector;
    if (clusterSize == 0)
        return false;
    // Rounds up to whole clusters: 4097 bytes at 4096 per cluster need 2. Unsigned arithmetic
    // keeps the addition from overflowing near the largest count.
    const quint64 needed = (quint64(count) + clusterSize - 1) / clusterSize;
    return needed <= space.freeClusters;
}

bool FolderExists(const QString &path)
{
    platform::FileStatus st;
    return !path.isEmpty() && platform::statusOf(path, &st) && st.isFolder;
}

QString IntToStrComma(qint64 value)
{
    const QString digits = QString::number(value);
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    int position = 0;
    for (int i = digits.size() - 1; i >= 0; --i) {
        ++position;
        const QChar c = digits.at(i);
        // The digit test keeps a minus sign from gaining a comma: -123 stays -123, not -,123.
        if (position > 1 && position % 3 == 1 && c.isDigit())
            result.prepend(QLatin1Char(','));
        result.prepend(c);
    }
    return result;
}

QString ExtractFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ChangeFileExt(const QString &name, const QString &ext)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // A dot before the last slash belongs to a folder, so "a.b/c" keeps its whole path.
    return (dot > slash ? name.left(dot) : name) + ext;
}

QString pieceNameFor(const QString &sourceFile, int index)
{
    const QString name = ExtractFileName(sourceFile);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Three digits are a minimum: index 7 gives .007, index 1000 gives .1000.
    return (dot >= 0 ? name.left(dot) : name) + QString::asprintf(".%.3d", index);
}
