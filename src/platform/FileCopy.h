#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {

// Copies count bytes from the current offset of inFd to the current offset of outFd, advancing
// both. Between regular files the kernel moves the bytes (copy_file_range); where it refuses,
// or where an observer must see the bytes, they pass through blocks in memory of a fixed size,
// so memory stays flat whatever the size. A short write is retried; a write that takes nothing
// counts as a full disk. Holes of a sparse source stay holes when the output is a regular file
// being appended to, also where an observer reads the bytes (it takes a hole's zeros without
// their being read); the bytes read back the same. On failure errno tells why.
enum class CopyResult {
    Ok,
    ReadFailed,  // errno tells why; a source that ended early gives ENODATA
    WriteFailed, // errno tells why; a write that took nothing gives ENOSPC
};

// Someone who follows a copy as it goes: a progress display counts the bytes, a checksum reads
// them. It is called on the copying thread after each block has been written.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    // True when copied must see the bytes themselves; the copy then passes every byte through
    // a block in memory instead of letting the kernel move them, so nothing is read twice.
    virtual bool needsBytes() const = 0;
    // An observer that reads the bytes on threads of its own lends the copy the block to read
    // the next bytes into (*size: its length) and takes it back through copied(); it reuses the
    // block once it is done with it, so the copy runs ahead without waiting, across files too.
    // Null: the copy reads into a buffer of its own, and copied() must be done with it on return.
    virtual char *lendBlock(qint64 *size)
    {
        Q_UNUSED(size);
        return nullptr;
    }
    // data is null unless needsBytes.
    virtual void copied(const char *data, qint64 count) = 0;
    // A hole of a sparse source: count zero bytes that stay a hole in the output, neither read
    // nor written. An observer that reads the bytes still takes them as zeros; by default they
    // come to copied() from a block of zeros.
    virtual void copiedZeros(qint64 count);
    // Returns once every byte copied so far has been seen. A copy does not wait for it; whoever
    // acts on what the observer found (a join about to replace its target) calls it first.
    virtual void settle() {}
};

// source: what the caller has just learned of inFd (statusOf), so that the copy need not ask the
// system again whether it has holes; null to let the copy find out.
struct FileStatus;
CopyResult copyBytes(int inFd, int outFd, qint64 count, CopyObserver *observer = nullptr,
                     const FileStatus *source = nullptr);

// What a run did to the disk that decides what survives a crash, in the order it happened.
enum class DiskEvent {
    FileSynced,     // a file's data forced to disk
    FolderSynced,   // a folder's entries forced to disk
    Linked,         // an unnamed or hidden file got a name
    Renamed,        // a finished file renamed over its final name
    WrittenInPlace, // a finished result copied over an existing file
};
// Tests watch these through a hook; the program itself sets none. Set it before a run starts.
// The syncs are noted by syncFile and syncFolder of the drive service (Drives.h).
using DiskEventHook = std::function<void(DiskEvent event, const QString &path)>;
void setDiskEventHook(DiskEventHook hook);
void noteDiskEvent(DiskEvent event, const QString &path);

} // namespace platform
