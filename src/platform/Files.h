#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The file calls the rest of the program makes, in the few shapes it needs them. Above this
// layer a file is a path, a FileDescriptor or a PendingFile (TempFiles.h); only the platform
// calls the system, so flags and error handling are chosen in one place (a test keeps it so).
namespace platform {

// One open descriptor with one owner, closed when the owner goes on whatever way out. It moves
// but never copies, so no descriptor is closed twice.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over without closing it.
    int release();
    // Closes it now. For a file we wrote the result counts: a delayed write error shows here
    // (false, errno set). An interrupted close has still closed the descriptor and succeeds.
    bool close();

private:
    int m_fd = -1;
};

// What the program asks about a file.
struct FileStatus {
    bool isFolder = false;
    bool isRegular = false;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 modified = 0; // the last write to its content, in nanoseconds since the epoch
    // Bytes the file takes on its disk; less than size where it has holes.
    qint64 allocated = 0;

    // Two names, one file: a link, a second hard link, or the same path.
    bool sameFileAs(const FileStatus &other) const { return device == other.device && inode == other.inode; }
    // Nobody wrote to the file since earlier was taken, as far as the system tells: a reader
    // that found it otherwise read bytes that are neither the old content nor the new.
    bool unchangedSince(const FileStatus &earlier) const
    {
        return sameFileAs(earlier) && size == earlier.size && modified == earlier.modified;
    }
};

// Each returns false with errno set when the file cannot be looked at (gone, not allowed, ...).
// Links are followed, as opening the file would follow them...
bool statusOf(const QString &path, FileStatus *out);
bool statusOf(const QByteArray &path, FileStatus *out);
bool statusOf(const FileDescriptor &file, FileStatus *out);
// ...except here, which looks at a link itself.
bool linkStatusOf(const QString &path, FileStatus *out);
// True when both names are there and lead to one file.
bool isSameFile(const QString &a, const QString &b);
// Whether anything is at path, or a regular file is, links followed; false when it cannot be
// looked at.
bool exists(const QString &path);
bool isRegularFile(const QString &path);

// Opens path for reading; errno tells why when the result is not open.
FileDescriptor openForReading(const QString &path);
// The same without waiting for a writer at the other end: a FIFO among the names opens at once
// instead of holding the program. A regular file reads the same either way (the flag means nothing
// to it), so a reader that refuses every other kind need not call makeBlocking.
FileDescriptor openForReadingNoWait(const QString &path);
// Opens path for writing, creating it (0666 less the umask) if it is not there and keeping what
// it holds; nothing waits for a reader (a FIFO without one fails with ENXIO).
FileDescriptor openForWritingNoWait(const QString &path);
// Reads and writes on file wait again, as a regular file's do anyway. For a descriptor opened by
// one of the two calls above, which set no other flag it could clear.
bool makeBlocking(const FileDescriptor &file);
bool truncateToEmpty(const FileDescriptor &file);

// Removes the name path (never a folder); false with errno set.
bool removeFile(const QString &path);

// Writes all size bytes to fd, going on after a short write or an interrupted call. A write that
// takes nothing counts as a full disk (ENOSPC). False with errno set on failure.
bool writeAll(int fd, const char *data, qint64 size);

// The system's reason for errno, in the user's language where the system has it.
QString systemErrorText(int errorNumber);

// The three standard streams, for the questions a terminal program asks about them.
enum class StandardStream { Input = 0, Output = 1, Error = 2 };
bool isTerminal(StandardStream stream);
// What the stream is connected to: a regular file it was redirected to, a pipe, a terminal.
bool statusOf(StandardStream stream, FileStatus *out);
// The width of the terminal behind stream in columns, or 0 when it is no terminal or does not say.
int terminalColumns(StandardStream stream);
// One read of an answer, unbuffered, so that a signal interrupts the wait: the bytes read, 0 at
// its end, or -1 with errno set (EINTR after a signal). Answers come from standard input, or from
// the controlling terminal once takeAnswersFromTerminal moved them there.
qint64 readStandardInput(char *buffer, qint64 size);
// For a run whose standard input carries its data (a split from a pipe): the answers to its
// questions are read from the controlling terminal instead. False when there is none; then
// nobody can answer, and answerInputIsTerminal says so.
bool takeAnswersFromTerminal();
// Whether a person answers: the answers' input is a terminal.
bool answerInputIsTerminal();
// The descriptor answers are read from, for a wait on it; -1 when nobody can answer.
int answerInput();

} // namespace platform
