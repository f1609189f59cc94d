#include "core/FileHash.h"

#include "core/AnalysisProgress.h"
#include "core/NativePath.h"

#include <QFile>

#include <openssl/evp.h>

#include <atomic>
#include <barrier>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1024 * 1024;

std::atomic<int> threadStartFails = -1;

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
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// Reads the file once, in fixed-size chunks through two buffers: while every digest works on
// one chunk on a thread of its own, the next chunk is read into the other buffer. MD5 and SHA-1
// together then take about as long as MD5 alone.
bool feedDigests(int fd, const std::vector<MdCtx>& contexts)
{
    std::vector<unsigned char> buffers[2] = {std::vector<unsigned char>(kBufferSize),
                                             std::vector<unsigned char>(kBufferSize)};
    size_t filled[2] = {0, 0};
    std::atomic<bool> failed = false;

    const auto readChunk = [&](int slot) {
        for (;;) {
            const ssize_t n = ::read(fd, buffers[slot].data(), kBufferSize);
            if (n >= 0) {
                filled[slot] = static_cast<size_t>(n);
                return;
            }
            if (errno != EINTR) {
                failed = true;
                filled[slot] = 0;
                return;
            }
        }
    };

    // One phase per chunk: a digest thread arrives when it has finished the previous chunk, the
    // reader when it has filled the next one; neither touches the other's buffer in between.
    std::barrier sync(static_cast<std::ptrdiff_t>(contexts.size() + 1));
    std::vector<std::jthread> digesters;
    digesters.reserve(contexts.size());
    for (size_t i = 0; i < contexts.size(); ++i) {
        try {
            if (threadStartFails.load() == static_cast<int>(i))
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            digesters.emplace_back([&, c = contexts[i].get()] {
                for (int slot = 0;; slot ^= 1) {
                    sync.arrive_and_wait();
                    if (filled[slot] == 0)
                        return;
                    if (EVP_DigestUpdate(c, buffers[slot].data(), filled[slot]) != 1)
                        failed = true;
                }
            });
        } catch (const std::exception&) {
            // The threads already started wait for every digest at the first chunk: the missing
            // ones leave the barrier, and an empty first chunk sends the others home.
            for (size_t missing = i; missing < contexts.size(); ++missing)
                sync.arrive_and_drop();
            sync.arrive_and_wait();
            return false;
        }
    }
    const AnalysisProgress::ScopedStage stage(AnalysisProgress::Stage::FileReading);
    for (int slot = 0;; slot ^= 1) {
        readChunk(slot);
        AnalysisProgress::advance();
        sync.arrive_and_wait();
        if (filled[slot] == 0)
            break;
    }
    digesters.clear();
    return !failed;
}

} // namespace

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

void FileHash::_failThreadStart(int index)
{
    threadStartFails = index;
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
