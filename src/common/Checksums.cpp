#include "Checksums.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <future>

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
    // A list of files is whole once its last one ends: the sum over all is known before anyone
    // acts on the result.
    if (m_pieceSize == 0 && m_fileDigests.size() == m_fileSizes.size() && m_wholeDigest.isEmpty())
        m_wholeDigest = m_whole.finish();
    if (onFileDone)
        onFileDone(int(m_fileDigests.size()) - 1, m_fileDigests.last());
}

void StreamChecksums::copied(const char *data, qint64 count)
{
    if (!data)
        return;
    // The sum over all runs on the second core while this thread sums the pieces: both see the
    // same block, which stays untouched until both are done with it. That keeps a split with
    // checksums near the speed of a plain one.
    std::future<void> whole = std::async(std::launch::async, [this, data, count] { m_whole.add(data, count); });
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
            // Closing a file may close the list and with it the sum over all, which must have
            // taken this block first. Once per file, so the two cores still overlap.
            whole.wait();
            closeFile();
            while (sizeOf(int(m_fileDigests.size())) == 0)
                closeFile();
        }
    }
    whole.wait();
}

void StreamChecksums::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    while (sizeOf(int(m_fileDigests.size())) == 0)
        closeFile();
    if (m_inFile > 0)
        closeFile();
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
