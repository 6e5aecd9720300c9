#include "Checksums.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

#include <openssl/evp.h>

struct Sha256::State {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

// OpenSSL's digest uses the processor's SHA instructions where it has them; hashing then keeps
// up with a copy in the page cache.
Sha256::Sha256() : m_state(new State)
{
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::add(const char *data, qint64 count)
{
    EVP_DigestUpdate(m_state->context, data, size_t(count));
}

QString Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context, digest, &length);
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

StreamChecksums::StreamChecksums(qint64 pieceSize) : m_pieceSize(pieceSize) {}

StreamChecksums::StreamChecksums(const QList<qint64> &fileSizes) : m_fileSizes(fileSizes) {}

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

void StreamChecksums::closeFile()
{
    m_fileDigests << m_file.finish();
    m_inFile = 0;
}

// On the files' worker (or on the copying thread once the workers are idle).
void StreamChecksums::sumFiles(const char *data, qint64 count)
{
    // Empty files in a join end before any of their bytes pass.
    while (sizeOf(int(m_fileDigests.size())) == 0)
        closeFile();
    while (count > 0) {
        const qint64 size = sizeOf(int(m_fileDigests.size()));
        const qint64 take = size < 0 ? count : qMin(count, size - m_inFile);
        m_file.add(data, take);
        m_inFile += take;
        data += take;
        count -= take;
        if (size >= 0 && m_inFile == size) {
            closeFile();
            while (sizeOf(int(m_fileDigests.size())) == 0)
                closeFile();
        }
    }
}

// On the copying thread with both workers idle: tells of the files closed since last time.
void StreamChecksums::report()
{
    while (m_reported < m_fileDigests.size()) {
        const int index = m_reported++;
        // A list of files is whole once its last one ends: the sum over all is known before
        // anyone acts on the result.
        if (m_pieceSize == 0 && m_reported == m_fileSizes.size() && m_wholeDigest.isEmpty())
            m_wholeDigest = m_whole.finish();
        if (onFileDone)
            onFileDone(index, m_fileDigests.at(index));
    }
}

void StreamChecksums::startWorkers()
{
    m_workers.emplace_back(&StreamChecksums::work, this, Stream::Files);
    m_workers.emplace_back(&StreamChecksums::work, this, Stream::Whole);
}

// The sums per file and the sum over all each take a core, apart from the copy: the three
// overlap, which keeps a split with checksums near the speed of a plain one. One pair of
// threads for the whole run; starting one per block would cost more than summing it.
void StreamChecksums::work(Stream stream)
{
    quint64 done = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_blockReady.wait(lock, [&] { return m_stopping || m_blockNumber != done; });
        if (m_blockNumber == done)
            return;
        done = m_blockNumber;
        const char *data = m_block;
        const qint64 count = m_blockSize;
        lock.unlock();
        if (stream == Stream::Files)
            sumFiles(data, count);
        else
            m_whole.add(data, count);
        lock.lock();
        if (--m_busy == 0)
            m_blockDone.notify_one();
    }
}

void StreamChecksums::copied(const char *data, qint64 count)
{
    if (!data)
        return;
    settle();
    if (m_workers.empty())
        startWorkers();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_block = data;
        m_blockSize = count;
        m_busy = 2;
        ++m_blockNumber;
    }
    m_blockReady.notify_all();
}

void StreamChecksums::settle()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_blockDone.wait(lock, [this] { return m_busy == 0; });
    }
    report();
}

void StreamChecksums::finish()
{
    settle();
    if (m_finished)
        return;
    m_finished = true;
    while (sizeOf(int(m_fileDigests.size())) == 0)
        closeFile();
    if (m_inFile > 0)
        closeFile();
    report();
    if (m_wholeDigest.isEmpty())
        m_wholeDigest = m_whole.finish();
}

namespace {

// sha256sum marks a line whose name holds a backslash or a line break with a leading
// backslash and escapes both; the same here, so "sha256sum -c" reads every name back.
QString escapedLine(const ChecksumEntry &entry)
{
    QString name = entry.second;
    if (!name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('\n')))
        return entry.first + QStringLiteral("  ") + name + QLatin1Char('\n');
    name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\\') + entry.first + QStringLiteral("  ") + name + QLatin1Char('\n');
}

} // namespace

bool WriteChecksumFile(const QString &path, const QList<ChecksumEntry> &entries, int *errorNumber)
{
    QByteArray bytes;
    for (const ChecksumEntry &entry : entries)
        bytes += QFile::encodeName(escapedLine(entry));
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *errorNumber = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool ReadChecksumFile(const QString &path, QList<ChecksumEntry> *entries, int *errorNumber)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        *errorNumber = errno ? errno : EIO;
        return false;
    }
    static const QRegularExpression line(QStringLiteral("^(\\\\?)([0-9a-fA-F]{64}) [ *](.+)$"));
    entries->clear();
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        if (raw.endsWith('\n'))
            raw.chop(1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QRegularExpressionMatch match = line.match(QFile::decodeName(raw));
        if (!match.hasMatch())
            continue;
        QString name = match.captured(3);
        if (!match.captured(1).isEmpty()) {
            QString plain;
            for (int i = 0; i < name.size(); ++i) {
                if (name.at(i) == QLatin1Char('\\') && i + 1 < name.size()) {
                    ++i;
                    plain += name.at(i) == QLatin1Char('n') ? QLatin1Char('\n') : name.at(i);
                } else {
                    plain += name.at(i);
                }
            }
            name = plain;
        }
        entries->append({match.captured(2).toLower(), name});
    }
    return true;
}
