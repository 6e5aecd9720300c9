#include "FileNames.h"

QString extractFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString changeFileExt(const QString &name, const QString &ext)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? name.left(dot) : name) + ext;
}

QString pieceNameFor(const QString &sourceFile, int index)
{
    const QString name = extractFileName(sourceFile);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? name.left(dot) : name) + QString::asprintf(".%.3d", index);
}
