#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// One SHA-256 sum, through OpenSSL (which uses the processor's SHA instructions where it has
// them). Should the library fail (no memory, or a configuration that leaves it no SHA-256), the
// digest is empty: a sum nobody can trust must never pass for one, so callers refuse on it.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 count);
    // The digest in lower-case hex, empty when the library failed; starts a new sum.
    QString finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Two SHA-256 sums over one stream of bytes that either may restart at any point: a split sums
// each piece and the whole source from the same bytes. Where the processor has SHA instructions,
// both sums go through them side by side in one pass: the rounds of one sum fill the waits of
// the other, so both together cost little more than one. Elsewhere, and when told not to, two
// sums of the library's (whose digests are empty should it fail, as Sha256's).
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

    // The two sums behind this front: the processor's lanes (Sha256Lanes.cpp) or the library's.
    class Sums;

private:
    std::unique_ptr<Sums> m_sums;
    bool m_interleave;
};
