/*
 * Gives read access to a range of a file, through mmap where that works and otherwise through a
 * buffer filled by pread. Either way m_data and m_size describe the range, and release() undoes
 * whichever was used. ReadMapped guards the reading: its SIGBUS handler jumps back through a
 * thread-local pointer, so a fault lands in the call of the thread that caused it.
 */
#include "MappedFile.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

MappedRange::~MappedRange() { release(); }

// The member initializers have already emptied this object, so the release() in the assignment
// finds nothing to free.
MappedRange::MappedRange(MappedRange &&other) noexcept { *this = std::move(other); }

MappedRange &MappedRange::operator=(MappedRange &&other) noexcept
{
    if (this != &other) {
        release();
        m_map = other.m_map;
        m_mapLength = other.m_mapLength;
        m_buffer = other.m_buffer;
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_map = nullptr;
        other.m_mapLength = 0;
        other.m_buffer = nullptr;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

void MappedRange::release()
{
    if (m_map)
        ::munmap(m_map, m_mapLength);
    delete[] m_buffer;
    m_map = nullptr;
    m_mapLength = 0;
    m_buffer = nullptr;
    m_data = nullptr;
    m_size = 0;
}

bool MappedRange::open(int fd, qint64 offset, qint64 count)
{
    release();
    if (count <= 0)
        return true;
    // A view starts on a page boundary; the bytes before offset are mapped but never read.
    static const qint64 page = ::sysconf(_SC_PAGESIZE);
    // With pages of 4096 bytes, offset 5000 and count 100 give start 4096, length 1004 and data
    // 904 bytes into the map.
    const qint64 start = offset - offset % page;
    const size_t length = size_t(offset - start + count);
    void *map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, start);
    if (map != MAP_FAILED) {
        m_map = map;
        m_mapLength = length;
        m_data = static_cast<const char *>(map) + (offset - start);
        m_size = count;
        return true;
    }
    // Some file systems map nothing: read the bytes instead.
    m_buffer = new char[size_t(count)];
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, m_buffer + done, size_t(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENODATA;
            // The cleanup in release() may change errno, and the caller is to see the error of the
            // read.
            const int saved = errno;
            release();
            errno = saved;
            return false;
        }
        done += n;
    }
    m_data = m_buffer;
    m_size = count;
    return true;
}

namespace {

thread_local sigjmp_buf *t_readingMapped = nullptr;

void onBusError(int signal, siginfo_t *, void *)
{
    if (sigjmp_buf *reading = t_readingMapped) {
        // Cleared before the jump, so that a SIGBUS outside ReadMapped takes the default action.
        t_readingMapped = nullptr;
        siglongjmp(*reading, 1);
    }
    // Not ours: the default action, as if no handler had been there.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

bool ReadMapped(const std::function<void()> &read)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // SA_NODEFER leaves SIGBUS unblocked in the handler, so the raise there takes effect at
        // once.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, nullptr);
    });
    sigjmp_buf landing;
    // Gives 0 when the landing is set and 1 when onBusError jumps to it, with the signal mask
    // restored.
    if (sigsetjmp(landing, 1) != 0) {
        errno = ENODATA;
        return false;
    }
    t_readingMapped = &landing;
    read();
    t_readingMapped = nullptr;
    return true;
}

} // namespace platform
