/*
 * Computes SHA-256 digests through OpenSSL and runs two sums behind one front. Sha256Pair picks
 * its Sums once, at construction, and its later calls pass through to that choice. Finishing a sum
 * also starts the next, so adding and finishing can alternate.
 */
#include "Sha256.h"

#include "Sha256Sums.h"

#include <QByteArray>

#include <openssl/evp.h>

struct Sha256::State {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Once a call fails the sum is lost until the next start: nothing more goes in.
    bool failed = false;
    ~State() { EVP_MD_CTX_free(context); }

    void start() { failed = !context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1; }
};

Sha256::Sha256() : m_state(new State)
{
    m_state->start();
}

Sha256::~Sha256() = default;

void Sha256::add(const char *data, qint64 count)
{
    if (!m_state->failed && EVP_DigestUpdate(m_state->context, data, size_t(count)) != 1)
        m_state->failed = true;
}

QString Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The chain stops at the first failure, so a sum that has already failed is not finalised.
    const bool whole = !m_state->failed && EVP_DigestFinal_ex(m_state->context, digest, &length) == 1 && length == 32;
    // Restarts before the result is checked, so a failed sum also gets a fresh try; without a
    // context it stays failed.
    m_state->start();
    if (!whole)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

namespace {

// Two sums of the library's over the same bytes.
class LibrarySums : public Sha256Pair::Sums {
public:
    void addBoth(const char *data, qint64 count) override
    {
        m_sums[0].add(data, count);
        m_sums[1].add(data, count);
    }
    void add(int which, const char *data, qint64 count) override { m_sums[which].add(data, count); }
    QString finish(int which) override { return m_sums[which].finish(); }

private:
    Sha256 m_sums[2];
};

} // namespace

bool Sha256Pair::canInterleave()
{
    static const bool has = laneSumsAvailable();
    return has;
}

Sha256Pair::Sha256Pair(bool interleave)
{
    if (interleave)
        m_sums = makeLaneSums();
    // Must be read before the fallback fills m_sums: true means lanes were really made, not just
    // asked for.
    m_interleave = m_sums != nullptr;
    if (!m_sums)
        m_sums = std::make_unique<LibrarySums>();
}

Sha256Pair::~Sha256Pair() = default;

void Sha256Pair::addBoth(const char *data, qint64 count)
{
    // A negative count must not get through: cast to size_t it would become a huge length.
    if (count > 0)
        m_sums->addBoth(data, count);
}

void Sha256Pair::addFirst(const char *data, qint64 count)
{
    if (count > 0)
        m_sums->add(0, data, count);
}

void Sha256Pair::addSecond(const char *data, qint64 count)
{
    if (count > 0)
        m_sums->add(1, data, count);
}

QString Sha256Pair::finishFirst()
{
    return m_sums->finish(0);
}

QString Sha256Pair::finishSecond()
{
    return m_sums->finish(1);
}
