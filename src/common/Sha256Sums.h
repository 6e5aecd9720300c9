#pragma once

// Inside Sha256Pair only: the two ways it sums, behind one interface.

#include "Sha256.h"

class Sha256Pair::Sums {
public:
    virtual ~Sums() = default;
    virtual void addBoth(const char *data, qint64 count) = 0;
    // which: 0 for the first sum, 1 for the second.
    virtual void add(int which, const char *data, qint64 count) = 0;
    virtual QString finish(int which) = 0;
};

// Whether this processor has the SHA instructions the lanes need; false where no lanes are built.
bool laneSumsAvailable();

// Both sums through the processor's SHA instructions, side by side; null where it has none (or is
// no x86-64 processor, where no such code is built), and Sha256Pair falls back to the library.
std::unique_ptr<Sha256Pair::Sums> makeLaneSums();
