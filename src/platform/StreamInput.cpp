#include "StreamInput.h"
#include "Files.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

// A pipe hands over at most its buffer (64 KiB) per read; a redirected file gives what is asked.
constexpr qint64 kBlockSize = 256 * 1024;
// How often a reader kept waiting looks whether it was told to stop.
constexpr int kStopLookMs = 100;

} // namespace

StreamInput::StreamInput(int fd, qint64 lookahead, std::function<bool()> stopped)
    : m_fd(fd), m_lookahead(qMax<qint64>(lookahead, 1)), m_stopped(std::move(stopped)),
      m_buffer(new char[size_t(m_lookahead)])
{}

StreamInput::~StreamInput() = default;

bool StreamInput::waitForBytes()
{
    for (;;) {
        pollfd watch{m_fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, kStopLookMs);
        // Readable, ended, failed, or a descriptor poll cannot watch: the read tells which.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
        if (m_stopped && m_stopped())
            return false;
    }
}

qint64 StreamInput::readSome(char *buffer, qint64 size)
{
    for (;;) {
        if (!waitForBytes()) {
            errno = EINTR;
            return -1;
        }
        const ssize_t got = ::read(m_fd, buffer, size_t(size));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
}

StreamInput::State StreamInput::lookAhead()
{
    while (!m_ended && m_held < m_lookahead) {
        const qint64 got = readSome(m_buffer.get() + m_held, m_lookahead - m_held);
        if (got < 0)
            return errno == EINTR ? State::Stopped : State::Failed;
        if (got == 0)
            m_ended = true;
        m_held += got;
    }
    return m_held > 0 ? State::More : State::Ended;
}

CopyResult StreamInput::copyTo(int outFd, qint64 count, qint64 *copied, CopyObserver *observer)
{
    *copied = 0;
    if (m_held > 0) {
        const qint64 take = qMin(count, m_held);
        if (!writeAll(outFd, m_buffer.get(), take))
            return CopyResult::WriteFailed;
        if (observer)
            observer->copied(m_buffer.get(), take);
        // Rarely more than one piece's worth is held (pieces smaller than the lookahead).
        std::memmove(m_buffer.get(), m_buffer.get() + take, size_t(m_held - take));
        m_held -= take;
        *copied = take;
    }
    while (*copied < count && !m_ended) {
        // An observer that reads the bytes lends the block, so they are not copied once more.
        qint64 room = 0;
        char *block = observer ? observer->lendBlock(&room) : nullptr;
        if (!block) {
            if (!m_block)
                m_block.reset(new char[size_t(kBlockSize)]);
            block = m_block.get();
            room = kBlockSize;
        }
        const qint64 got = readSome(block, qMin(room, count - *copied));
        if (got < 0)
            return CopyResult::ReadFailed;
        if (got == 0) {
            m_ended = true;
            break;
        }
        if (!writeAll(outFd, block, got))
            return CopyResult::WriteFailed;
        if (observer)
            observer->copied(block, got);
        *copied += got;
    }
    return CopyResult::Ok;
}

} // namespace platform
