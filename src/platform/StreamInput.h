#pragma once

#include "FileCopy.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform {

// Bytes whose length nobody knows until they end: standard input from a pipe (tar c DIR | ...),
// a FIFO, a device. A split takes them a piece at a time and must know before each piece
// whether another one is coming at all, and, where it can, how long it will be; so before each
// piece up to a fixed number of bytes are read ahead and held. Nothing else is held: memory stays
// the same whatever the stream's length.
class StreamInput {
public:
    // fd is not owned. stopped is asked while the stream keeps the reader waiting, so that a
    // stop does not hang on a writer that has gone quiet.
    StreamInput(int fd, qint64 lookahead, std::function<bool()> stopped);
    ~StreamInput();
    StreamInput(const StreamInput &) = delete;
    StreamInput &operator=(const StreamInput &) = delete;

    enum class State {
        More,    // at least one more byte
        Ended,   // the stream ended where the last piece did
        Failed,  // a read failed; errno tells why
        Stopped, // a stop came while the stream had nothing to give
    };
    // Reads ahead until the held bytes fill the lookahead or the stream ends.
    State lookAhead();
    // After lookAhead gave More: the bytes left in the stream, when its end lies within the
    // lookahead; -1 when more than that may follow.
    qint64 knownLeft() const { return m_ended ? m_held : -1; }
    // Copies up to count bytes to outFd, the held ones first; *copied tells how many. Fewer than
    // count only where the stream ended (Ok) or on a failure; with ReadFailed and errno EINTR
    // a stop came while the stream had nothing to give.
    CopyResult copyTo(int outFd, qint64 count, qint64 *copied, CopyObserver *observer);
    // Whether the stream has ended: a read gave 0 bytes.
    bool ended() const { return m_ended; }

private:
    // Waits until the stream has bytes, has ended or failed (true), or a stop came (false).
    bool waitForBytes();
    // One read of at most size bytes into buffer: the count, 0 at the end, -1 with errno.
    qint64 readSome(char *buffer, qint64 size);

    int m_fd;
    qint64 m_lookahead;
    std::function<bool()> m_stopped;
    std::unique_ptr<char[]> m_buffer; // the held bytes, from its start
    qint64 m_held = 0;
    std::unique_ptr<char[]> m_block; // where bytes past the held ones pass through
    bool m_ended = false;
};

} // namespace platform
