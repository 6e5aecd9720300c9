#include "Descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
bool g_closedAtStart[3] = {false, false, false};
}

void openStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        g_closedAtStart[fd] = true;
        // The lowest free number is taken, and the ones below fd are open by now: this is fd.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool wasClosedAtStart(int fd)
{
    return fd >= 0 && fd <= 2 && g_closedAtStart[fd];
}

} // namespace platform
