#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Memory for megabytes of file data that pass through it again and again. It is laid on huge
// pages where the system grants them: the kernel's copy into it from the page cache, and every
// pass over it after, then walk one page-table entry per 2 MiB instead of one per 4 KiB. Where
// huge pages are not to be had, it is ordinary memory.
struct FreeLargeBuffer {
    void operator()(char *buffer) const;
};
using LargeBuffer = std::unique_ptr<char[], FreeLargeBuffer>;

// Null only when the memory cannot be had at all.
LargeBuffer allocateLargeBuffer(size_t size);

} // namespace platform
