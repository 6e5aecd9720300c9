#pragma once

#include <QtGlobal>

#include <functional>

namespace platform {

// A read-only view of count bytes of an open file from offset, straight from the page cache:
// a reader that follows a kernel copy (a checksum) sees the same pages the copy moves, without
// a copy of its own. Where the file system cannot map files, the bytes are read into memory
// instead. Move-only; the view goes with the object.
class MappedRange {
public:
    MappedRange() = default;
    ~MappedRange();
    MappedRange(MappedRange &&other) noexcept;
    MappedRange &operator=(MappedRange &&other) noexcept;
    MappedRange(const MappedRange &) = delete;
    MappedRange &operator=(const MappedRange &) = delete;

    // False with errno set when the bytes can be neither mapped nor read (or the file is shorter).
    bool open(int fd, qint64 offset, qint64 count);

    const char *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    void release();

    void *m_map = nullptr;
    size_t m_mapLength = 0;
    char *m_buffer = nullptr;
    const char *m_data = nullptr;
    qint64 m_size = 0;
};

// Runs read, which reads from mapped views. A file cut short under its view makes the next read
// of the lost part fault (SIGBUS) instead of failing; here that ends read early and gives false,
// so a file changed during a run is an error, not a crash. read must hold nothing that needs
// undoing: whatever it was computing is to be thrown away on false.
bool ReadMapped(const std::function<void()> &read);

} // namespace platform
