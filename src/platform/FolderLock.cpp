#include "FolderLock.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform {

namespace {

// A wait that a caught signal interrupts ends with EINTR: the signal is the user's stop.
bool lockFolder(int fd, FolderLock::Mode mode, bool wait)
{
    const int operation = (mode == FolderLock::Mode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    for (;;) {
        if (::flock(fd, operation) == 0)
            return true;
        if (errno != EINTR || wait)
            return false;
    }
}

} // namespace

FolderLock::Result FolderLock::lockAll(const QStringList &folders, Mode mode)
{
    release();
    std::vector<struct stat> seen;
    for (const QString &folder : folders) {
        FileDescriptor file(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (!file.isOpen() || ::fstat(file.fd(), &st) != 0)
            continue; // not ours to read (or gone): the run goes on unlocked here
        const bool twice = std::any_of(seen.begin(), seen.end(), [&st](const struct stat &other) {
            return other.st_dev == st.st_dev && other.st_ino == st.st_ino;
        });
        if (twice)
            continue;
        seen.push_back(st);
        if (lockFolder(file.fd(), mode, false)) {
            m_held.push_back(std::move(file));
            continue;
        }
        if (errno != EWOULDBLOCK)
            continue; // no locks on this file system: unlocked, as above
        m_busyFolder = folder;
        m_busy = std::move(file);
        release();
        return Result::Busy;
    }
    return Result::Held;
}

FolderLock::Result FolderLock::tryLock(const QStringList &folders, Mode mode)
{
    m_busyFolder.clear();
    const Result result = lockAll(folders, mode);
    m_busy.close();
    return result;
}

bool FolderLock::lock(const QStringList &folders, Mode mode, const std::function<void(const QString &)> &waiting)
{
    m_busyFolder.clear();
    bool told = false;
    while (lockAll(folders, mode) == Result::Busy) {
        if (!told && waiting)
            waiting(m_busyFolder);
        told = true;
        // Waited for while nothing else is held, so that no run can be waiting for us meanwhile;
        // then let go again, and every folder is tried anew.
        const bool interrupted = !lockFolder(m_busy.fd(), mode, true) && errno == EINTR;
        m_busy.close();
        if (interrupted)
            return false;
    }
    return true;
}

void FolderLock::release()
{
    // Closing the descriptor lets go of its lock.
    m_held.clear();
}

} // namespace platform
