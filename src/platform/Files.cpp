#include "Files.h"
#include "Paths.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// result is that of the stat call that filled st.
bool take(int result, const struct stat &st, FileStatus *out)
{
    if (result != 0)
        return false;
    out->isFolder = S_ISDIR(st.st_mode);
    out->isRegular = S_ISREG(st.st_mode);
    out->size = qint64(st.st_size);
    out->device = quint64(st.st_dev);
    out->inode = quint64(st.st_ino);
    out->modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out->allocated = qint64(st.st_blocks) * 512;
    return true;
}

FileDescriptor openWith(const QString &path, int flags, mode_t mode = 0)
{
    return FileDescriptor(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode));
}

} // namespace

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool FileDescriptor::close()
{
    const int fd = release();
    // Linux frees the number even when close is interrupted; trying again could close a
    // descriptor another thread has opened since.
    return fd < 0 || ::close(fd) == 0 || errno == EINTR;
}

bool statusOf(const QString &path, FileStatus *out)
{
    return statusOf(QFile::encodeName(path), out);
}

bool statusOf(const QByteArray &path, FileStatus *out)
{
    struct stat st {};
    return take(::stat(path.constData(), &st), st, out);
}

bool statusOf(const FileDescriptor &file, FileStatus *out)
{
    struct stat st {};
    return take(::fstat(file.fd(), &st), st, out);
}

bool linkStatusOf(const QString &path, FileStatus *out)
{
    struct stat st {};
    return take(::lstat(QFile::encodeName(path).constData(), &st), st, out);
}

bool exists(const QString &path)
{
    FileStatus st;
    return statusOf(path, &st);
}

bool isRegularFile(const QString &path)
{
    FileStatus st;
    return statusOf(path, &st) && st.isRegular;
}

bool isSameFile(const QString &a, const QString &b)
{
    FileStatus first, second;
    return statusOf(a, &first) && statusOf(b, &second) && first.sameFileAs(second);
}

FileDescriptor openForReading(const QString &path)
{
    return openWith(path, O_RDONLY);
}

FileDescriptor openForReadingNoWait(const QString &path)
{
    return openWith(path, O_RDONLY | O_NONBLOCK);
}

FileDescriptor openForWritingNoWait(const QString &path)
{
    return openWith(path, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
}

bool makeBlocking(const FileDescriptor &file)
{
    // O_NONBLOCK is the only flag F_SETFL could change on the descriptors we open, so setting none
    // clears it without first asking for the others: one call less for every file a join reads.
    return ::fcntl(file.fd(), F_SETFL, 0) == 0;
}

bool truncateToEmpty(const FileDescriptor &file)
{
    return ::ftruncate(file.fd(), 0) == 0;
}

bool removeFile(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool statusOf(StandardStream stream, FileStatus *out)
{
    struct stat st {};
    return take(::fstat(int(stream), &st), st, out);
}

bool isTerminal(StandardStream stream)
{
    return ::isatty(int(stream)) == 1;
}

int terminalColumns(StandardStream stream)
{
    winsize size{};
    if (::ioctl(int(stream), TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

namespace {
// Where answers are read; -1 while standard input carries its data and no terminal answers.
int g_answerInput = STDIN_FILENO;
} // namespace

qint64 readStandardInput(char *buffer, qint64 size)
{
    if (g_answerInput < 0) {
        errno = EBADF;
        return -1;
    }
    return ::read(g_answerInput, buffer, size_t(size));
}

bool takeAnswersFromTerminal()
{
    // Kept open for the rest of the run; O_NOCTTY so that a program without one does not gain it.
    g_answerInput = ::open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return g_answerInput >= 0;
}

int answerInput()
{
    return g_answerInput;
}

bool answerInputIsTerminal()
{
    return g_answerInput >= 0 && ::isatty(g_answerInput) == 1;
}

} // namespace platform
