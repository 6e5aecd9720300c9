/*
 * Cuts and rebuilds names as plain text, the last dot marking where an extension starts.
 */
#include "FileNames.h"

#include "platform/Paths.h"

QString extractFileName(const QString &path)
{
    return platform::namePart(path);
}

QString replaceSuffix(const QString &name, const QString &suffix)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // In "a.d/b" the dot (1) comes before the slash (3), so it belongs to the folder and stays.
    return (dot > slash ? name.left(dot) : name) + suffix;
}

QString pieceNameFor(const QString &sourceFile, int index)
{
    const QString name = extractFileName(sourceFile);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? name.left(dot) : name) + QString::asprintf(".%.3d", index);
}
