#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Small file and list helpers the tests share.

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of a list widget's rows, in order (any class with count() and item(i)->text()).
template <class List>
QStringList itemsOf(const List *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// What a run of zorvik-cli left behind.
struct CliRun {
    int exitCode = -1; // -1: it did not end normally within two minutes
    QString out;
    QString err;
};

// Runs zorvik-cli with stdin a closed pipe, never a terminal, as a script would: nobody can answer
// a question. folder, when given, is its working folder. A run still going after waitMs is
// killed and gives the empty result.
inline CliRun runCli(const QStringList &args, const QString &folder = QString(),
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int waitMs = 120000)
{
    QProcess process;
    process.setProgram(QStringLiteral(ZORVIK_CLI_PATH));
    process.setArguments(args);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessEnvironment(env);
    process.start();
    process.closeWriteChannel();
    CliRun result;
    if (!process.waitForFinished(waitMs) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// True while process pid holds a file open in folder (unnamed files included: the kernel shows
// them as "folder/#inode (deleted)"). Tells a test that a run is in the middle of writing there.
inline bool hasFileOpenIn(qint64 pid, const QString &folder)
{
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd";
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    DIR *dir = ::opendir(fds.constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        char target[4096];
        const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (length > 0 && QByteArray(target, int(length)).startsWith(prefix)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Waits, without sleeping between looks, until pid has a file open in folder or has ended.
inline bool waitForFileOpenIn(QProcess &process, const QString &folder, int timeoutMs = 60000)
{
    if (!process.waitForStarted(timeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    const qint64 pid = process.processId();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    while (timer.elapsed() < timeoutMs && process.state() == QProcess::Running) {
        if (hasFileOpenIn(pid, folder))
            return true;
        // A process that has ended but not been waited for yet is a zombie: it opens nothing more.
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        stat.close();
        const int close = line.lastIndexOf(')');
        if (close < 0 || line.mid(close + 2, 1) == "Z")
            return false;
    }
    return false;
}

// Sets or clears the immutable flag of a folder: nobody, root included, may then add a name to it
// or take one away, while the files in it stay writable. False where the file system has no such
// flag or we may not set it (it needs root).
inline bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Locks a folder against new names for as long as it lives.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const QString &folder) : m_folder(folder), m_locked(setImmutable(folder, true)) {}
    ~ImmutableFolder()
    {
        if (m_locked)
            setImmutable(m_folder, false);
    }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;
    bool locked() const { return m_locked; }

private:
    QString m_folder;
    bool m_locked;
};
