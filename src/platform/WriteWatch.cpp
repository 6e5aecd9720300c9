#include "WriteWatch.h"

#include "Files.h"

#include <QByteArray>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

WriteWatch::WriteWatch(const FileDescriptor &file)
{
    if (!file.isOpen())
        return;
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    // Through the descriptor, not the name: the file watched is the one being read, even if its
    // name has been given to another file since it was opened.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd());
    if (::inotify_add_watch(m_fd, self.constData(), IN_MODIFY) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

WriteWatch::~WriteWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WriteWatch::written()
{
    if (m_written || m_fd < 0)
        return m_written;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return m_written; // EAGAIN: nothing (more) reported
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A queue that overflowed may have lost the write it was full of.
            if (event->mask & (IN_MODIFY | IN_Q_OVERFLOW))
                m_written = true;
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
        if (m_written)
            return true;
    }
}

} // namespace platform
