#include "LargeBuffer.h"

#include <cstdlib>

#include <sys/mman.h>

namespace platform {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
} // namespace

void FreeLargeBuffer::operator()(char *buffer) const
{
    std::free(buffer);
}

LargeBuffer allocateLargeBuffer(size_t size)
{
    void *memory = nullptr;
    if (posix_memalign(&memory, kHugePage, size) != 0)
        return LargeBuffer();
    // Only a wish: a system without huge pages, or with them switched off, declines it and the
    // buffer works all the same.
    madvise(memory, size, MADV_HUGEPAGE);
    return LargeBuffer(static_cast<char *>(memory));
}

} // namespace platform
