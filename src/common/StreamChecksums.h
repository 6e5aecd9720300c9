#pragma once

#include "Sha256.h"
#include "platform/FileCopy.h"
#include "platform/LargeBuffer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// SHA-256 checksums of pieces, computed while a split or a join copies the bytes (never in a
// second read). What is done with them, the checksum file, is ChecksumFile.h.

// Follows a copy of consecutive files: a digest for each file and one for all of them together.
// The files' lengths are either listed (a join) or all pieceSize but the last (a split, whose
// last piece is closed by finish()). It lends the copy a ring of blocks and sums them behind it
// on threads of its own, so the copy only waits when it runs a full ring ahead; beside a single
// worker the copying thread sums some files itself. onFileDone runs on the copying thread, in
// the files' order, from copied(), settle() or finish(), some blocks after the file's last byte
// was copied; settle() and finish() report every file summed by then.
class StreamChecksums : public platform::CopyObserver {
public:
    // Who sums: one worker both sums at once (which needs the processor's SHA instructions), or
    // a worker each. On one core, one worker that sums both at once costs least; wherever there
    // is a second core, a worker each, so the sum of the whole never waits for the pieces'.
    enum class Workers { One, Two };
    static Workers defaultWorkers();
    // With one worker, the copy is the quicker of the two: it sums a file itself when the worker
    // is behind as the file begins, and the worker sums only the whole over it. Always: every
    // file, which tests use to walk that path for certain. With two workers the copy sums none.
    enum class CopySums { Never, WhenBehind, Always };

    explicit StreamChecksums(qint64 pieceSize, bool interleave = Sha256Pair::canInterleave(),
                             Workers workers = defaultWorkers(), CopySums copySums = CopySums::WhenBehind);
    explicit StreamChecksums(const QList<qint64> &fileSizes, bool interleave = Sha256Pair::canInterleave(),
                             Workers workers = defaultWorkers(), CopySums copySums = CopySums::WhenBehind);
    ~StreamChecksums() override;
    StreamChecksums(const StreamChecksums &) = delete;
    StreamChecksums &operator=(const StreamChecksums &) = delete;

    bool needsBytes() const override { return true; }
    char *lendBlock(qint64 *size) override;
    void copied(const char *data, qint64 count) override;
    void copiedZeros(qint64 count) override;
    void settle() override;

    // Closes a file cut short and the sum over all; call once the copy is over.
    void finish();

    const QStringList &fileDigests() const { return m_fileDigests; }
    QString wholeDigest() const { return m_wholeDigest; }

    std::function<void(int index, const QString &digest)> onFileDone;

private:
    // What a worker sums: the files, the whole, or both at once.
    enum Stream { Files, Whole, Both, StreamCount };
    static constexpr int kBlocks = 8;
    static constexpr qint64 kBlockSize = 1024 * 1024;

    // One walk through the files, the worker's or the copying thread's: where it stands, and
    // whether it sums the file it is in.
    struct FileWalk {
        int index = 0;
        qint64 inFile = 0;
        bool sums = false;
    };

    qint64 sizeOf(int index) const;
    template <typename Owns, typename Add, typename Digest>
    void walkFiles(FileWalk &walk, const char *data, qint64 count, bool emptySums, Owns owns, Add add, Digest digest);
    template <typename Digest>
    void endFile(FileWalk &walk, Digest digest);
    void sumFiles(const char *data, qint64 count, bool withWhole);
    bool copyTakes(int index);
    bool takenByCopy(int index);
    void copySumsFiles(const char *data, qint64 count);
    quint64 slowestWorker() const;
    void publish(qint64 count, bool zeros);
    void drain();
    void report();
    void work(Stream stream);

    qint64 m_pieceSize = 0;
    QList<qint64> m_fileSizes;
    Workers m_workerCount;
    CopySums m_copySums;
    bool m_finished = false;
    QString m_wholeDigest;

    // The copying thread's own: what it has told of, its walk and its sum of the files it took.
    QStringList m_fileDigests;
    FileWalk m_copyWalk;
    Sha256 m_copySum;

    // The workers' own while they run (the copying thread's once they are idle). The first sum
    // is the current file's, the second the whole's; one worker may feed each.
    Sha256Pair m_sums;
    FileWalk m_workerWalk;

    // Guarded by m_mutex: the ring's hand-off and the digests not yet told of.
    std::mutex m_mutex;
    std::condition_variable m_blockReady; // for the workers
    std::condition_variable m_blockFree;  // for the copy
    platform::LargeBuffer m_ring;
    qint64 m_blockSizes[kBlocks] = {};
    bool m_blockZeros[kBlocks] = {}; // a hole's zeros, which lie in no slot
    char *m_lent = nullptr;
    quint64 m_published = 0;
    std::vector<Stream> m_streams;
    quint64 m_summed[StreamCount] = {};
    std::vector<bool> m_takenByCopy;
    QMap<int, QString> m_newDigests;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
