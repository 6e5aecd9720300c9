#include "Sha256Sums.h"

// The processor's SHA instructions, two sums side by side. Built only for x86-64 with a compiler
// that can target those instructions; everywhere else there are no lanes at all, and
// Sha256Pair takes the library's sums.
#if defined(__x86_64__) && defined(__GNUC__)

#include <QByteArray>

#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace {

// One sum: its state, the bytes of a block not yet whole, and how many bytes it has taken.
struct Lane {
    uint32_t state[8];
    unsigned char pending[64];
    int filled = 0;
    quint64 length = 0;
};

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

alignas(16) constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

void resetLane(Lane &lane)
{
    std::memcpy(lane.state, kInitial, sizeof kInitial);
    lane.filled = 0;
    lane.length = 0;
}

#define SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// The instructions keep the eight words of the state as two registers, A B E F and C D G H.
struct Registers {
    __m128i abef;
    __m128i cdgh;
};

SHA_TARGET inline Registers loadState(const uint32_t *state)
{
    const __m128i badc = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(state)), 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4)), 0x1B);
    return {_mm_alignr_epi8(badc, hgfe, 8), _mm_blend_epi16(hgfe, badc, 0xF0)};
}

SHA_TARGET inline void storeState(uint32_t *state, const Registers &r)
{
    const __m128i feba = _mm_shuffle_epi32(r.abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(r.cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// The message words of one block, as big-endian 32-bit words.
SHA_TARGET inline void loadBlock(const unsigned char *block, __m128i words[4])
{
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i)), swap);
}

// Words 4g .. 4g+3 of the schedule from the sixteen before them, kept in words[] round robin.
SHA_TARGET inline __m128i nextWords(__m128i words[4], int g)
{
    __m128i next = _mm_sha256msg1_epu32(words[g % 4], words[(g + 1) % 4]);
    next = _mm_add_epi32(next, _mm_alignr_epi8(words[(g + 3) % 4], words[(g + 2) % 4], 4));
    next = _mm_sha256msg2_epu32(next, words[(g + 3) % 4]);
    words[g % 4] = next;
    return next;
}

SHA_TARGET inline void fourRounds(Registers &r, __m128i words, int g)
{
    __m128i wk = _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i *>(kRound + 4 * g)));
    r.cdgh = _mm_sha256rnds2_epu32(r.cdgh, r.abef, wk);
    wk = _mm_shuffle_epi32(wk, 0x0E);
    r.abef = _mm_sha256rnds2_epu32(r.abef, r.cdgh, wk);
}

SHA_TARGET void compress(uint32_t *state, const unsigned char *blocks, size_t count)
{
    Registers r = loadState(state);
    for (; count > 0; --count, blocks += 64) {
        const Registers before = r;
        __m128i w[4];
        loadBlock(blocks, w);
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g)
            fourRounds(r, g < 4 ? w[g] : nextWords(w, g), g);
        r.abef = _mm_add_epi32(r.abef, before.abef);
        r.cdgh = _mm_add_epi32(r.cdgh, before.cdgh);
    }
    storeState(state, r);
}

// Two sums of count blocks each, the rounds of one between those of the other.
SHA_TARGET void compressTwo(uint32_t *stateA, const unsigned char *a, uint32_t *stateB, const unsigned char *b,
                            size_t count)
{
    Registers ra = loadState(stateA);
    Registers rb = loadState(stateB);
    for (; count > 0; --count, a += 64, b += 64) {
        const Registers beforeA = ra;
        const Registers beforeB = rb;
        __m128i wa[4];
        __m128i wb[4];
        loadBlock(a, wa);
        loadBlock(b, wb);
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            const __m128i nextA = g < 4 ? wa[g] : nextWords(wa, g);
            const __m128i nextB = g < 4 ? wb[g] : nextWords(wb, g);
            fourRounds(ra, nextA, g);
            fourRounds(rb, nextB, g);
        }
        ra.abef = _mm_add_epi32(ra.abef, beforeA.abef);
        ra.cdgh = _mm_add_epi32(ra.cdgh, beforeA.cdgh);
        rb.abef = _mm_add_epi32(rb.abef, beforeB.abef);
        rb.cdgh = _mm_add_epi32(rb.cdgh, beforeB.cdgh);
    }
    storeState(stateA, ra);
    storeState(stateB, rb);
}

// Tops the lane's pending block up from the bytes; returns how many it took.
qint64 topUp(Lane &lane, const unsigned char *data, qint64 count)
{
    if (lane.filled == 0)
        return 0;
    const qint64 take = qMin<qint64>(count, 64 - lane.filled);
    std::memcpy(lane.pending + lane.filled, data, size_t(take));
    lane.filled += int(take);
    if (lane.filled == 64) {
        compress(lane.state, lane.pending, 1);
        lane.filled = 0;
    }
    return take;
}

// Keeps what is left after the whole blocks for the next call; the lane holds nothing pending.
void keepRest(Lane &lane, const unsigned char *data, qint64 count)
{
    std::memcpy(lane.pending, data, size_t(count));
    lane.filled = int(count);
}

void addToLane(Lane &lane, const unsigned char *data, qint64 count)
{
    lane.length += quint64(count);
    const qint64 taken = topUp(lane, data, count);
    data += taken;
    count -= taken;
    const qint64 blocks = count / 64;
    compress(lane.state, data, size_t(blocks));
    if (count % 64 != 0)
        keepRest(lane, data + blocks * 64, count % 64);
}

QString finishLane(Lane &lane)
{
    const quint64 bits = lane.length * 8;
    unsigned char tail[128] = {};
    std::memcpy(tail, lane.pending, size_t(lane.filled));
    tail[lane.filled] = 0x80;
    const int size = lane.filled < 56 ? 64 : 128;
    for (int i = 0; i < 8; ++i)
        tail[size - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    compress(lane.state, tail, size_t(size / 64));
    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 32; ++i)
        digest[i] = char(lane.state[i / 4] >> (24 - 8 * (i % 4)));
    resetLane(lane);
    return QString::fromLatin1(digest.toHex());
}

// Both sums in lanes of the processor's own.
class LaneSums : public Sha256Pair::Sums {
public:
    LaneSums()
    {
        resetLane(m_lanes[0]);
        resetLane(m_lanes[1]);
    }

    void addBoth(const char *data, qint64 count) override
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(data);
        Lane &a = m_lanes[0];
        Lane &b = m_lanes[1];
        a.length += quint64(count);
        b.length += quint64(count);
        // Each lane completes its pending block first; after that both take whole blocks straight
        // from the bytes, each from where its own blocks begin, side by side as far as both go.
        const qint64 takenA = topUp(a, bytes, count);
        const qint64 takenB = topUp(b, bytes, count);
        const qint64 blocksA = (count - takenA) / 64;
        const qint64 blocksB = (count - takenB) / 64;
        const qint64 together = qMin(blocksA, blocksB);
        compressTwo(a.state, bytes + takenA, b.state, bytes + takenB, size_t(together));
        compress(a.state, bytes + takenA + together * 64, size_t(blocksA - together));
        compress(b.state, bytes + takenB + together * 64, size_t(blocksB - together));
        if ((count - takenA) % 64 != 0)
            keepRest(a, bytes + takenA + blocksA * 64, (count - takenA) % 64);
        if ((count - takenB) % 64 != 0)
            keepRest(b, bytes + takenB + blocksB * 64, (count - takenB) % 64);
    }

    void add(int which, const char *data, qint64 count) override
    {
        addToLane(m_lanes[which], reinterpret_cast<const unsigned char *>(data), count);
    }

    QString finish(int which) override { return finishLane(m_lanes[which]); }

private:
    Lane m_lanes[2];
};

} // namespace

bool laneSumsAvailable()
{
    return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
}

std::unique_ptr<Sha256Pair::Sums> makeLaneSums()
{
    if (!laneSumsAvailable())
        return nullptr;
    return std::make_unique<LaneSums>();
}

#else

bool laneSumsAvailable()
{
    return false;
}

std::unique_ptr<Sha256Pair::Sums> makeLaneSums()
{
    return nullptr;
}

#endif
