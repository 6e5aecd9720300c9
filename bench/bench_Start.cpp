// A program on the same shared libraries as zorvik-cli that starts its Qt application and ends at
// once. Loading and starting Qt and OpenSSL is a cost every run of zorvik-cli pays before its first
// byte and cat does not; bench/compare times this beside cat so that a join's distance from cat can
// be split into that start and the copy itself.
#include "common/Sha256.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Summing nothing keeps OpenSSL among the libraries loaded at start, as it is for zorvik-cli.
    Sha256 sum;
    sum.finish();
    return 0;
}
