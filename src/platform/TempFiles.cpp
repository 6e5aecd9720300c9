#include "TempFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString GetTempPath()
{
    for (const char *name : {"TMP", "TEMP", "TMPDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("/tmp");
}

QString GetTempFileName(const QString &folder, const QString &prefix)
{
    if (folder.isEmpty())
        return QString();
    const QString dir = QDir(folder).absolutePath();
    // A random start keeps two programs from walking the same names in step; the hexadecimal
    // counter of the classic scheme still decides the name.
    quint32 unique = QRandomGenerator::global()->bounded(1u, 0xFFFFu);
    for (int attempt = 0; attempt < 0xFFFF; ++attempt, unique = unique % 0xFFFFu + 1) {
        const QString path = dir + QLatin1Char('/') + prefix
            + QString::number(unique, 16).toUpper() + QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

} // namespace platform
