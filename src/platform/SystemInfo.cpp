/*
 * Collects the kernel, distribution, user and memory facts of the running machine from uname,
 * os-release, the password database and /proc/meminfo. osNames and memoryStatus only choose a
 * path; readSmallFile fetches the bytes, and osNamesFrom and memoryStatusFrom parse them without
 * touching the system. A file that cannot be opened reaches the parser as empty bytes, so it ends
 * as an empty list or as false. The one shared state is the memory file's path, looked up afresh
 * on each memoryStatus call.
 */
#include "SystemInfo.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// Keeps its value until the next setMemInfoFile, so a test that redirected it restores the default
// by setting an empty path.
QString g_memInfoFile;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    // /proc files report a size of 0, so read until the end rather than by size.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// os-release values follow shell quoting: "…" with backslash escapes, '…' taken literally, or a
// bare word.
QString unquote(const QByteArray &raw)
{
    const QString value = QString::fromUtf8(raw.trimmed());
    if (value.size() >= 2 && value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\''))
        return value.mid(1, value.size() - 2);
    // A backslash goes only before one of the four characters listed below: inner text a\$b\n
    // becomes a$b\n, its second backslash kept. The size test leaves a lone quote as it is.
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"')) {
        QString out;
        const QString inner = value.mid(1, value.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()
                && QStringLiteral("\"\\$`").contains(inner[i + 1]))
                ++i;
            out += inner[i];
        }
        return out;
    }
    return value;
}

} // namespace

bool kernelVersion(KernelVersion *out)
{
    struct utsname names;
    // On failure out keeps what it held before, unlike memoryStatusFrom, which clears it first.
    if (uname(&names) != 0)
        return false;
    out->name = QString::fromLocal8Bit(names.sysname);
    out->release = QString::fromLocal8Bit(names.release);
    return true;
}

QString platformText(const KernelVersion &kernel)
{
    // Anchored at the start, so "6.1.0-18-amd64" captures 6 and 1 and ignores the rest. Being
    // static, it is built once.
    static const QRegularExpression majorMinor(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = majorMinor.match(kernel.release);
    if (!m.hasMatch())
        return kernel.name;
    // Through numbers, so "06.01" reads as 6.1 as it would in any version line.
    return QStringLiteral("%1 %2.%3")
        .arg(kernel.name)
        .arg(m.captured(1).toULongLong())
        .arg(m.captured(2).toULongLong());
}

QStringList osNamesFrom(const QByteArray &osRelease)
{
    QString pretty, name, versionId;
    const QList<QByteArray> lines = osRelease.split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // The first '=' divides the line, so a value may contain more of them; a line with no key
        // before it is skipped.
        const int eq = trimmed.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = trimmed.left(eq);
        const QString value = unquote(trimmed.mid(eq + 1)).simplified();
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION_ID")
            versionId = value;
    }
    QStringList names;
    // Without both NAME and VERSION_ID the middle candidate is empty and drops out below.
    for (const QString &candidate :
         {pretty, versionId.isEmpty() || name.isEmpty() ? QString() : name + QLatin1Char(' ') + versionId, name}) {
        if (!candidate.isEmpty() && !names.contains(candidate))
            names << candidate;
    }
    return names;
}

QStringList osNames()
{
    // The file moved to /usr/lib on some systems; /etc wins where both exist.
    for (const QString &path : {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}) {
        if (QFile::exists(path))
            return osNamesFrom(readSmallFile(path));
    }
    return {};
}

QString userName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    // The strings in entry point into this buffer, so it must live until the name has been
    // converted.
    std::vector<char> buffer(size_t(size), '\0');
    struct passwd entry;
    struct passwd *found = nullptr;
    // Names from a network directory can outgrow the suggested buffer; grow it and ask again.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null, so the
    // pointer decides here.
    if (!found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

bool memoryStatusFrom(const QByteArray &meminfo, MemoryStatus *out)
{
    *out = MemoryStatus();
    // -1 means not seen, which keeps a genuine 0 kB apart from a missing line.
    qint64 totalKb = -1, availableKb = -1, freeKb = -1;
    const QList<QByteArray> lines = meminfo.split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        QByteArray value = line.mid(colon + 1).trimmed();
        // Some lines are plain counts without a unit, so the suffix is optional.
        if (value.endsWith(" kB"))
            value.chop(3);
        bool ok = false;
        const qint64 kb = value.trimmed().toLongLong(&ok);
        if (!ok || kb < 0)
            continue;
        if (key == "MemTotal")
            totalKb = kb;
        else if (key == "MemAvailable")
            availableKb = kb;
        else if (key == "MemFree")
            freeKb = kb;
    }
    // Kernels before 3.14 have no MemAvailable; free memory is the nearest they tell.
    if (availableKb < 0)
        availableKb = freeKb;
    if (totalKb < 0 || availableKb < 0)
        return false;
    // The kernel's kB is 1024 bytes: 2048 kB becomes 2097152.
    out->totalBytes = quint64(totalKb) * 1024;
    out->availableBytes = quint64(availableKb) * 1024;
    return true;
}

void setMemInfoFile(const QString &path)
{
    g_memInfoFile = path;
}

bool memoryStatus(MemoryStatus *out)
{
    const QString path = g_memInfoFile.isEmpty() ? QStringLiteral("/proc/meminfo") : g_memInfoFile;
    return memoryStatusFrom(readSmallFile(path), out);
}

} // namespace platform
