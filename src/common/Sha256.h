#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>

// One SHA-256 sum, through OpenSSL (which uses the processor's SHA instructions where it has them).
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

// Two SHA-256 sums over one stream of bytes that either may restart at any point: a split sums
// each piece and the whole source from the same bytes. Where the processor has SHA instructions,
// both sums go through them side by side in one pass: the rounds of one sum fill the waits of
// the other, so both together cost little more than one. Elsewhere two sums of the library's.
class Sha256Pair {
public:
    // interleave: false uses the library's sums even where the processor could do both at once.
    explicit Sha256Pair(bool interleave = canInterleave());
    ~Sha256Pair();
    Sha256Pair(const Sha256Pair &) = delete;
    Sha256Pair &operator=(const Sha256Pair &) = delete;

    // True where this processor sums two streams at once.
    static bool canInterleave();
    bool interleaves() const { return m_interleave; }

    void addBoth(const char *data, qint64 count);
    // Each sum alone: on their own threads the two may be fed at the same time.
    void addFirst(const char *data, qint64 count);
    void addSecond(const char *data, qint64 count);
    // The digest in lower-case hex; that sum starts anew.
    QString finishFirst();
    QString finishSecond();

    struct Lane {
        uint32_t state[8];
        unsigned char pending[64];
        int filled = 0;
        quint64 length = 0;
    };

private:
    bool m_interleave;
    Lane m_lanes[2];
    std::unique_ptr<Sha256> m_library[2];
};
