#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class HashAlgorithm { MD5, SHA1, SHA512 };

// File digests as lower-case hexadecimal. The file is streamed through a fixed buffer, so memory
// does not grow with its size. Reentrant; safe on any thread. A path that cannot be opened or
// read, or that is not a regular file, answers absent (a FIFO is never opened for reading: that
// would block). When a digest thread cannot start, the call answers absent.
class FileHash {
public:
    static std::optional<QString> hashOfFileAtPath(const QString& path, HashAlgorithm algorithm);
    static std::optional<QString> md5HashOfFileAtPath(const QString& path);
    static std::optional<QString> sha1HashOfFileAtPath(const QString& path);
    static std::optional<QString> sha512HashOfFileAtPath(const QString& path);

    // One read of the file feeding every algorithm at once; the digests in the order asked.
    // Reading is the slow part of large files, so the file information asks MD5 and SHA-1 here.
    static std::optional<QStringList> hashesOfFileAtPath(const QString& path, const QList<HashAlgorithm>& algorithms);

    // Test seam: starting the digest thread of that index (0 for the first algorithm) fails as
    // when the system has no thread to give; -1 for none.
    static void _failThreadStart(int index);
};
