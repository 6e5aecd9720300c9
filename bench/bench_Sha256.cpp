// One SHA-256 sum over SIZE bytes already in memory, on this processor's fastest path (the
// library's, with the SHA instructions where it has them), nothing read or written. A split that
// writes the sum of the whole source can never take less: that sum is one chain, each block
// waiting for the one before. Prints the best of three runs in seconds. Run by bench/compare.
#include "common/Sha256.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char *argv[])
{
    const long long size = argc > 1 ? std::atoll(argv[1]) : 0;
    if (size <= 0) {
        std::fprintf(stderr, "usage: bench_Sha256 SIZE\n");
        return 2;
    }
    // A block that stays in the caches: the time is the sum's alone, not the memory's.
    std::vector<char> block(4 * 1024 * 1024);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + i / 251);
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        Sha256 sum;
        QElapsedTimer timer;
        timer.start();
        for (long long done = 0; done < size; done += qint64(block.size()))
            sum.add(block.data(), qMin<qint64>(qint64(block.size()), size - done));
        sum.finish();
        const qint64 took = timer.nsecsElapsed();
        best = best < 0 ? took : qMin(best, took);
    }
    std::printf("%.3f\n", double(best) / 1e9);
    return 0;
}
