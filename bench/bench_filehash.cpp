// Prints the MD5 and SHA-1 of one file, read once by FileHash; timed by bench/filehash.sh.

#include "core/FileHash.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_filehash FILE\n");
        return 2;
    }
    const auto digests =
        FileHash::hashesOfFileAtPath(QString::fromLocal8Bit(argv[1]), {HashAlgorithm::MD5, HashAlgorithm::SHA1});
    if (!digests) {
        std::fprintf(stderr, "bench_filehash: cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%s  %s\n", qPrintable(digests->at(0)), qPrintable(digests->at(1)));
    return 0;
}
