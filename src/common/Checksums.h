#pragma once

#include "platform/FileCopy.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// SHA-256 checksums of pieces, computed while a split or a join copies the bytes (never in a
// second read), and the checksum file in the form "sha256sum -c" reads: one line per file,
// the digest in lower-case hex, two blanks, the file name.

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 count);
    // The digest in lower-case hex; starts a new sum.
    QString finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Follows a copy of consecutive files: a digest for each file and one for all of them together.
// The files' lengths are either listed (a join) or all pieceSize but the last (a split, whose
// last piece is closed by finish()). Two threads of its own, started with the first block and
// kept for the run, sum each block while the copy moves the next one: the block must stay
// untouched until settle(), the next copied() or finish(). onFileDone runs on the copying thread,
// from those three calls, once the file's last byte has been summed.
class StreamChecksums : public platform::CopyObserver {
public:
    explicit StreamChecksums(qint64 pieceSize);
    explicit StreamChecksums(const QList<qint64> &fileSizes);
    ~StreamChecksums() override;
    StreamChecksums(const StreamChecksums &) = delete;
    StreamChecksums &operator=(const StreamChecksums &) = delete;

    bool needsBytes() const override { return true; }
    void copied(const char *data, qint64 count) override;
    void settle() override;

    // Closes a file cut short and the sum over all; call once the copy is over.
    void finish();

    const QStringList &fileDigests() const { return m_fileDigests; }
    QString wholeDigest() const { return m_wholeDigest; }

    std::function<void(int index, const QString &digest)> onFileDone;

private:
    enum class Stream { Files, Whole };

    qint64 sizeOf(int index) const;
    void closeFile();
    void sumFiles(const char *data, qint64 count);
    void report();
    void startWorkers();
    void work(Stream stream);

    qint64 m_pieceSize = 0;
    QList<qint64> m_fileSizes;
    Sha256 m_file;
    Sha256 m_whole;
    qint64 m_inFile = 0;
    bool m_finished = false;
    QStringList m_fileDigests;
    int m_reported = 0;
    QString m_wholeDigest;

    // The hand-off: one block at a time, taken by both workers; m_busy counts those not done.
    std::mutex m_mutex;
    std::condition_variable m_blockReady;
    std::condition_variable m_blockDone;
    const char *m_block = nullptr;
    qint64 m_blockSize = 0;
    quint64 m_blockNumber = 0;
    int m_busy = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

// One line of a checksum file: digest and file name.
using ChecksumEntry = QPair<QString, QString>;

// Writes the entries to path, replacing it only once the new file is whole. On failure false
// with *errorNumber set.
bool WriteChecksumFile(const QString &path, const QList<ChecksumEntry> &entries, int *errorNumber);

// Reads a checksum file; lines that are no SHA-256 line are skipped. False (with *errorNumber)
// when the file cannot be read.
bool ReadChecksumFile(const QString &path, QList<ChecksumEntry> *entries, int *errorNumber);
