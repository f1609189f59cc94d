#include "core/FileHash.h"

#include <QFile>

#include <openssl/evp.h>

#include <atomic>
#include <barrier>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1024 * 1024;

struct FdCloser {
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

const EVP_MD* digestFor(HashAlgorithm a)
{
    switch (a) {
    case HashAlgorithm::MD5:
        return EVP_md5();
    case HashAlgorithm::SHA1:
        return EVP_sha1();
    case HashAlgorithm::SHA512:
        return EVP_sha512();
    }
    return nullptr;
}

// Opens without blocking (a FIFO would block in open), then insists on a regular file.
int openRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

// Reads the file once in fixed-size chunks. With several digests, each digest after the first
// runs on its own thread over the same chunk while the calling thread computes the first, so
// MD5 and SHA-1 together take about as long as the slower of the two.
bool feedDigests(int fd, const std::vector<MdCtx>& contexts)
{
    std::vector<unsigned char> buffer(kBufferSize);
    size_t filled = 0;
    bool finished = false;
    std::atomic<bool> failed = false;

    const auto update = [&](const MdCtx& ctx) {
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), filled) != 1)
            failed = true;
    };
    const auto readChunk = [&] {
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n >= 0) {
                filled = static_cast<size_t>(n);
                finished = n == 0;
                return;
            }
            if (errno != EINTR) {
                failed = true;
                finished = true;
                return;
            }
        }
    };

    // Two phases per chunk: "chunk ready" and "chunk consumed".
    std::barrier sync(static_cast<std::ptrdiff_t>(contexts.size()));
    std::vector<std::jthread> helpers;
    for (size_t i = 1; i < contexts.size(); ++i) {
        helpers.emplace_back([&, i] {
            for (;;) {
                sync.arrive_and_wait();
                if (finished)
                    return;
                update(contexts[i]);
                sync.arrive_and_wait();
            }
        });
    }
    for (;;) {
        readChunk();
        sync.arrive_and_wait();
        if (finished)
            break;
        update(contexts[0]);
        sync.arrive_and_wait();
    }
    helpers.clear();
    return !failed;
}

}  // namespace

std::optional<QStringList> FileHash::hashesOfFileAtPath(const QString& path, const QList<HashAlgorithm>& algorithms)
{
    FdCloser file{openRegularFile(path)};
    if (file.fd < 0)
        return std::nullopt;

    std::vector<MdCtx> contexts;
    for (HashAlgorithm a : algorithms) {
        MdCtx ctx(EVP_MD_CTX_new());
        if (!ctx || EVP_DigestInit_ex(ctx.get(), digestFor(a), nullptr) != 1)
            return std::nullopt;
        contexts.push_back(std::move(ctx));
    }

    if (!feedDigests(file.fd, contexts))
        return std::nullopt;

    QStringList digests;
    for (const MdCtx& ctx : contexts) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx.get(), md, &length) != 1)
            return std::nullopt;
        digests.append(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), length).toHex()));
    }
    return digests;
}

std::optional<QString> FileHash::hashOfFileAtPath(const QString& path, HashAlgorithm algorithm)
{
    const auto digests = hashesOfFileAtPath(path, {algorithm});
    if (!digests)
        return std::nullopt;
    return digests->constFirst();
}

std::optional<QString> FileHash::md5HashOfFileAtPath(const QString& path)
{
    return hashOfFileAtPath(path, HashAlgorithm::MD5);
}

std::optional<QString> FileHash::sha1HashOfFileAtPath(const QString& path)
{
    return hashOfFileAtPath(path, HashAlgorithm::SHA1);
}

std::optional<QString> FileHash::sha512HashOfFileAtPath(const QString& path)
{
    return hashOfFileAtPath(path, HashAlgorithm::SHA512);
}
