/*
 * Checks the digests of files against known values and against QCryptographicHash run over the
 * same bytes in memory. One call can give several digests, in the order the algorithms were asked
 * for. A path that cannot be read as a regular file gives no value instead of an empty string, and
 * so does a call whose digest threads cannot all start. The last test switches on a process-wide
 * failure hook, which has to be switched off again before other digests are computed.
 */
#include "core/FileHash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The file is closed when the function returns, so the bytes are flushed before the path is used.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QString hex(const QByteArray& bytes, QCryptographicHash::Algorithm a)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
}

} // namespace

TEST(FileDigests, matchTheKnownDigestsOfEmptyAndSmallFiles)
{
    QTemporaryDir dir;
    const QString empty = writeFile(dir, QStringLiteral("empty"), {});
    EXPECT_EQ(FileHash::md5HashOfFileAtPath(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(FileHash::sha1HashOfFileAtPath(empty), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));

    const QString abc = writeFile(dir, QStringLiteral("abc"), "abc");
    EXPECT_EQ(FileHash::md5HashOfFileAtPath(abc), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(FileHash::sha1HashOfFileAtPath(abc), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(FileHash::sha512HashOfFileAtPath(abc),
              QStringLiteral("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                             "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));
}

TEST(FileDigests, inOnePassEqualSeparateDigestsAcrossManyChunks)
{
    QTemporaryDir dir;
    QByteArray bytes;
    // The shift varies the pattern from one 512-byte block to the next. The size, 3 * 1048576 + 17
    // = 3145745 bytes, leaves a short last piece for chunks of any power of two from 32 bytes up.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        bytes.append(static_cast<char>((i * 31) ^ (i >> 9)));
    const QString file = writeFile(dir, QStringLiteral("big"), bytes);

    const auto digests =
        FileHash::hashesOfFileAtPath(file, {HashAlgorithm::MD5, HashAlgorithm::SHA1, HashAlgorithm::SHA512});
    ASSERT_TRUE(digests.has_value());
    EXPECT_EQ(*digests, (QStringList{hex(bytes, QCryptographicHash::Md5), hex(bytes, QCryptographicHash::Sha1),
                                     hex(bytes, QCryptographicHash::Sha512)}));
}

TEST(FileDigests, areAbsentForWhatCannotBeReadAsARegularFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(FileHash::md5HashOfFileAtPath(dir.filePath(QStringLiteral("missing"))));
    // A folder exists and can be opened, yet has no digest.
    EXPECT_FALSE(FileHash::md5HashOfFileAtPath(dir.path()));

    // Opening a FIFO for reading would wait for a writer forever.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FileHash::hashesOfFileAtPath(fifo, {HashAlgorithm::MD5, HashAlgorithm::SHA1}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Root reads files whatever their mode, so mode 0 would not make this one unreadable.
    if (::geteuid() != 0) {
        const QString locked = writeFile(dir, QStringLiteral("locked"), "secret");
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        EXPECT_FALSE(FileHash::sha1HashOfFileAtPath(locked));
    }
}

TEST(FileDigests, areAbsentWithoutHangingWhenADigestThreadCannotStart)
{
    QTemporaryDir dir;
    QByteArray bytes(2 * 1024 * 1024 + 5, 'v');
    const QString file = writeFile(dir, QStringLiteral("two-chunks"), bytes);
    const QList<HashAlgorithm> three{HashAlgorithm::MD5, HashAlgorithm::SHA1, HashAlgorithm::SHA512};

    // The first, a middle and the last thread: those started before it must not wait forever.
    for (int failing : {0, 1, 2}) {
        // The argument is the index of the thread that fails to start; -1 turns the failure off.
        FileHash::_failThreadStart(failing);
        std::packaged_task<std::optional<QStringList>()> task(
            [&] { return FileHash::hashesOfFileAtPath(file, three); });
        auto answer = task.get_future();
        // The call runs on a detached thread so that a hang becomes a timeout here. A future from
        // std::async would wait in its destructor and hang the test too.
        std::thread(std::move(task)).detach();
        const bool returned = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Reset before the assertion, which may leave the test early and would otherwise pass the
        // failure on to later tests.
        FileHash::_failThreadStart(-1);
        ASSERT_TRUE(returned) << "digest thread " << failing << " failed to start and the call hung";
        EXPECT_EQ(answer.get(), std::nullopt) << failing;
    }
    // After three failed calls the same file must still give all its digests.
    EXPECT_EQ(FileHash::hashesOfFileAtPath(file, three),
              (QStringList{hex(bytes, QCryptographicHash::Md5), hex(bytes, QCryptographicHash::Sha1),
                           hex(bytes, QCryptographicHash::Sha512)}));
}
