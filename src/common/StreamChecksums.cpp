#include "StreamChecksums.h"

#include <QThread>

#include <cstring>
#include <new>
#include <utility>

namespace {

// A hole's zeros are summed from here, never read from the disk nor laid in the ring: the sums
// cost what they cost, the disk and the memory nothing.
const char kZeros[64 * 1024] = {};

// Calls take(data, n) over the count bytes of a block, or of a hole (block null) from kZeros.
template <typename Take>
void forEachRun(const char *block, qint64 count, Take take)
{
    if (block) {
        take(block, count);
        return;
    }
    while (count > 0) {
        const qint64 n = qMin(count, qint64(sizeof kZeros));
        take(kZeros, n);
        count -= n;
    }
}

} // namespace

// Up to two cores, one worker summing both chains at once in the processor's lanes costs least:
// a worker for each chain, tried on two cores, took more CPU and no less time, since the copy
// itself wants a core.
StreamChecksums::Workers StreamChecksums::defaultWorkers()
{
    return Sha256Pair::canInterleave() && QThread::idealThreadCount() < 3 ? Workers::One : Workers::Two;
}

StreamChecksums::StreamChecksums(qint64 pieceSize, bool interleave, Workers workers, CopySums copySums)
    : m_pieceSize(pieceSize), m_workerCount(workers), m_copySums(copySums),
      m_sums(interleave)
{}

StreamChecksums::StreamChecksums(const QList<qint64> &fileSizes, bool interleave, Workers workers, CopySums copySums)
    : m_fileSizes(fileSizes), m_workerCount(workers), m_copySums(copySums),
      m_sums(interleave)
{}

StreamChecksums::~StreamChecksums()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_blockReady.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

qint64 StreamChecksums::sizeOf(int index) const
{
    if (m_pieceSize > 0)
        return m_pieceSize;
    return index < m_fileSizes.size() ? m_fileSizes.at(index) : -1;
}

// Cuts count bytes at the files' ends. As the first bytes of a file pass, owns(index) tells
// whether this walk sums it; empty files end before any of their bytes pass, summed or not as
// emptySums says. add(data, n, sums) takes every run inside one file, and a file the walk sums
// gets its digest from digest() as it ends.
template <typename Owns, typename Add, typename Digest>
void StreamChecksums::walkFiles(FileWalk &walk, const char *data, qint64 count, bool emptySums, Owns owns, Add add,
                                Digest digest)
{
    for (;;) {
        const qint64 size = sizeOf(walk.index);
        if (size == 0) {
            walk.sums = emptySums;
            endFile(walk, digest);
            continue;
        }
        if (count == 0)
            return;
        if (walk.inFile == 0)
            walk.sums = owns(walk.index);
        const qint64 take = size < 0 ? count : qMin(count, size - walk.inFile);
        add(data, take, walk.sums);
        walk.inFile += take;
        data += take;
        count -= take;
        if (size >= 0 && walk.inFile == size)
            endFile(walk, digest);
    }
}

template <typename Digest>
void StreamChecksums::endFile(FileWalk &walk, Digest digest)
{
    if (walk.sums) {
        const QString done = digest();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_newDigests.insert(walk.index, done);
    }
    walk = FileWalk{walk.index + 1, 0, false};
}

bool StreamChecksums::takenByCopy(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index < int(m_takenByCopy.size()) && m_takenByCopy[size_t(index)];
}

// The worker's walk: each file's sum, and with withWhole the whole's too, over the same bytes.
// A file the copying thread sums gets only the whole's. On the worker that sums the files (or on
// the copying thread once the workers are idle).
void StreamChecksums::sumFiles(const char *data, qint64 count, bool withWhole)
{
    walkFiles(
        m_workerWalk, data, count, true, [this](int index) { return !takenByCopy(index); },
        [this, withWhole](const char *run, qint64 n, bool sums) {
            if (!sums) {
                if (withWhole)
                    m_sums.addSecond(run, n);
            } else if (withWhole) {
                m_sums.addBoth(run, n);
            } else {
                m_sums.addFirst(run, n);
            }
        },
        [this] { return m_sums.finishFirst(); });
}

// The sums run beside the copy, on a core of their own: a split with checksums then takes about
// as long as a plain one. Where both sums need a core each, each gets a worker. One set of
// workers for the whole run; starting one per block would cost more than summing it.
void StreamChecksums::work(Stream stream)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_blockReady.wait(lock, [&] { return m_stopping || m_summed[stream] != m_published; });
        if (m_summed[stream] == m_published)
            return;
        const int slot = int(m_summed[stream] % kBlocks);
        const char *data = m_blockZeros[slot] ? nullptr : m_ring.get() + slot * kBlockSize;
        const qint64 count = m_blockSizes[slot];
        lock.unlock();
        forEachRun(data, count, [this, stream](const char *run, qint64 n) {
            if (stream == Whole)
                m_sums.addSecond(run, n);
            else
                sumFiles(run, n, stream == Both);
        });
        lock.lock();
        ++m_summed[stream];
        m_blockFree.notify_all();
    }
}

// With m_mutex held: how many blocks every worker is through with.
quint64 StreamChecksums::slowestWorker() const
{
    quint64 slowest = m_published;
    for (const Stream stream : m_streams)
        slowest = qMin(slowest, m_summed[stream]);
    return slowest;
}

char *StreamChecksums::lendBlock(qint64 *size)
{
    if (!m_ring) {
        m_ring = platform::allocateLargeBuffer(size_t(kBlocks * kBlockSize));
        if (!m_ring)
            throw std::bad_alloc();
        m_streams = m_sums.interleaves() && m_workerCount == Workers::One ? std::vector<Stream>{Both}
                                                                          : std::vector<Stream>{Files, Whole};
        for (const Stream stream : m_streams)
            m_workers.emplace_back(&StreamChecksums::work, this, stream);
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The next slot is free once every worker is past the block it held a ring ago.
        m_blockFree.wait(lock, [this] { return m_published - slowestWorker() < quint64(kBlocks); });
        m_lent = m_ring.get() + int(m_published % kBlocks) * kBlockSize;
    }
    *size = kBlockSize;
    return m_lent;
}

// On the copying thread as a file begins: whether it sums that file itself. Only when the
// worker is behind, so the two threads share the work however fast either is on this machine.
bool StreamChecksums::copyTakes(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool takes = m_copySums == CopySums::Always || m_published - slowestWorker() >= quint64(kBlocks / 2);
    if (takes) {
        m_takenByCopy.resize(size_t(index) + 1);
        m_takenByCopy[size_t(index)] = true;
    }
    return takes;
}

// The copying thread's walk, in step with the bytes it hands on: it sums the files it took
// before the block holding them goes to the worker. Empty files are the worker's. Only beside a
// single worker that sums both; otherwise the copy never walks the files at all.
void StreamChecksums::copySumsFiles(const char *data, qint64 count)
{
    if (m_copySums == CopySums::Never || m_streams.size() != 1)
        return;
    walkFiles(
        m_copyWalk, data, count, false, [this](int index) { return copyTakes(index); },
        [this](const char *run, qint64 n, bool sums) {
            if (sums)
                m_copySum.add(run, n);
        },
        [this] { return m_copySum.finish(); });
}

// Hands the lent block on, or in its slot's place count zeros of a hole.
void StreamChecksums::publish(qint64 count, bool zeros)
{
    forEachRun(zeros ? nullptr : m_lent, count, [this](const char *run, qint64 n) { copySumsFiles(run, n); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blockSizes[m_published % kBlocks] = count;
        m_blockZeros[m_published % kBlocks] = zeros;
        ++m_published;
        m_lent = nullptr;
    }
    m_blockReady.notify_all();
}

void StreamChecksums::copied(const char *data, qint64 count)
{
    if (!data || count <= 0)
        return;
    if (data == m_lent) {
        publish(count, false);
    } else {
        // Bytes from a buffer of the caller's: into the ring, a block at a time.
        while (count > 0) {
            qint64 room = 0;
            char *block = lendBlock(&room);
            const qint64 take = qMin(count, room);
            std::memcpy(block, data, size_t(take));
            publish(take, false);
            data += take;
            count -= take;
        }
    }
    report();
}

// A hole takes a slot of the ring like a block, so the copy runs no further ahead of the sums
// over zeros than over data.
void StreamChecksums::copiedZeros(qint64 count)
{
    while (count > 0) {
        qint64 room = 0;
        lendBlock(&room);
        const qint64 take = qMin(count, room);
        publish(take, true);
        count -= take;
    }
    report();
}

void StreamChecksums::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_blockFree.wait(lock, [this] { return slowestWorker() == m_published; });
}

// On the copying thread: tells of the files summed since last time.
void StreamChecksums::report()
{
    // Files are told of in order; the copy may finish its files ahead of the worker's.
    QStringList digests;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int next = int(m_fileDigests.size()); m_newDigests.contains(next); ++next)
            digests << m_newDigests.take(next);
    }
    for (const QString &digest : std::as_const(digests)) {
        const int index = int(m_fileDigests.size());
        m_fileDigests << digest;
        // A list of files is whole once its last one ends: the sum over all is known before
        // anyone acts on the result.
        if (m_pieceSize == 0 && index == m_fileSizes.size() - 1 && m_wholeDigest.isEmpty()) {
            drain();
            m_wholeDigest = m_sums.finishSecond();
        }
        if (onFileDone)
            onFileDone(index, digest);
    }
}

void StreamChecksums::settle()
{
    drain();
    report();
}

void StreamChecksums::finish()
{
    settle();
    if (m_finished)
        return;
    m_finished = true;
    // The workers are idle from here on: the sums are the copying thread's. What is left are
    // empty files at the end of a join and a file cut short (a split's last piece).
    sumFiles(nullptr, 0, false);
    if (m_workerWalk.inFile > 0)
        endFile(m_workerWalk, [this] { return m_sums.finishFirst(); });
    if (m_copyWalk.inFile > 0)
        endFile(m_copyWalk, [this] { return m_copySum.finish(); });
    report();
    if (m_wholeDigest.isEmpty())
        m_wholeDigest = m_sums.finishSecond();
}
