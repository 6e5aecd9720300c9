#pragma once

namespace platform {

class FileDescriptor;

// Writes to one open file, as the kernel reports them (inotify) while they are made, by any
// program on this machine and through any name of the file. A reader needs it where the file
// system keeps no trace of a write that leaves the size alone: fusefat (FUSE FAT) never updates a
// file's time of last write or of last change, and the kernel's FAT driver keeps the time in
// steps of two seconds. Not seen: writes from another machine to a network file system, and
// writes through a memory map; there the time of last write is all there is.
class WriteWatch {
public:
    // Watches the file open as file, from now on. Without inotify (no /proc, the user's limit of
    // watches reached) it watches nothing, and written() stays false.
    explicit WriteWatch(const FileDescriptor &file);
    ~WriteWatch();
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;

    bool watching() const { return m_fd >= 0; }
    // True once a write to the file since the watch began has been reported; it stays true.
    bool written();

private:
    int m_fd = -1;
    bool m_written = false;
};

} // namespace platform
