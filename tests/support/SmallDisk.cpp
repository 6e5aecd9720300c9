#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set in the environment of the test run again inside its namespace, so it enters only once.
const char InsideVariable[] = "ZORVIK_TEST_OWN_MOUNT_SPACE";

bool &diskRefused()
{
    static bool refused = false;
    return refused;
}

// Whether "unshare -rm" works here at all: missing, or refused by the kernel (no unprivileged
// user namespaces), the test runs as it is and its small-disk cases skip.
bool unshareWorks()
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execlp("unshare", "unshare", "-rm", "true", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

SmallDisk::SmallDisk(const QString &path, const char *options) : m_path(QFile::encodeName(path))
{
    QDir().mkpath(path);
    m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options) == 0;
    m_error = m_mounted ? 0 : errno;
    if (!m_mounted)
        diskRefused() = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_path.constData(), MNT_DETACH);
}

QString SmallDisk::why() const
{
    return QStringLiteral("no small disk: mounting a tmpfs needs root or a user namespace (unshare -rm), "
                          "and neither is allowed here (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(m_error)));
}

void SmallDisk::enterOwnMountSpace(char **argv)
{
    if (::geteuid() == 0 || std::getenv(InsideVariable) || !unshareWorks())
        return;
    ::setenv(InsideVariable, "1", 1);
    int count = 0;
    while (argv[count])
        ++count;
    char **args = new char *[count + 4];
    args[0] = const_cast<char *>("unshare");
    args[1] = const_cast<char *>("-rm");
    args[2] = const_cast<char *>("--");
    for (int i = 0; i < count; ++i)
        args[3 + i] = argv[i];
    args[3 + count] = nullptr;
    ::execvp("unshare", args);
    // Could not run it after all: go on without, as if it were missing.
    ::unsetenv(InsideVariable);
    delete[] args;
}

int SmallDisk::exitStatus(int testResult)
{
    return testResult == 0 && diskRefused() ? 77 : testResult;
}
