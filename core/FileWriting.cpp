/*
 * Writes byte arrays to files and reports each failure as an errno value. replaceAtomically and
 * createNew send their bytes through writeAndClose, which relies on writeAll for the loop over
 * partial writes; devices and FIFOs get writeAll alone. createUnderUniqueName repeats createNew
 * with fresh names. errno is copied into a local or returned right after the failing call, because
 * a later close or unlink could overwrite it.
 */
#include "core/FileWriting.h"

#include "core/NativePath.h"
#include "core/Utilities.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWriting {

int writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A zero result sets no errno and makes no progress, so it ends the loop as EIO instead of
        // spinning.
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

namespace {

// Writes, flushes to disk and closes; the first failure wins.
int writeAndClose(int fd, const QByteArray& bytes)
{
    int error = writeAll(fd, bytes.constData(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The close happens even after a failed write, so the descriptor never leaks; its own error
    // counts only when nothing failed earlier.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

int replaceAtomically(const QString& requested, const QByteArray& bytes)
{
    // A symbolic link stays and its target gets the content; a device or a FIFO ("-o /dev/stdout")
    // is written to directly, never replaced by a file.
    QString path = requested;
    struct stat linkStatus {};
    if (::lstat(nativePath(requested).constData(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        if (const QString resolved = NativePath::canonical(requested); !resolved.isEmpty())
            path = resolved;
    }
    struct stat target {};
    if (::stat(nativePath(path).constData(), &target) == 0 && !S_ISREG(target.st_mode)) {
        const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        // No fsync here: pipes and many devices reject it with EINVAL, which would turn a good
        // write into a failure.
        int error = writeAll(fd, bytes.constData(), bytes.size());
        if (::close(fd) != 0 && error == 0)
            error = errno;
        return error;
    }
    const QFileInfo info(path);
    // Created with 0666 so that the umask applies as to any new file; a replaced file's own mode
    // is put back below.
    QByteArray temporary;
    int fd = -1;
    // Only a name collision (EEXIST) is worth another random suffix; other errors would come back
    // the same.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = nativePath(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                               QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    struct stat existing {};
    // The mask drops the file type bits from st_mode: 0100640 becomes 0640.
    if (::stat(nativePath(path).constData(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    // Runs even when fchmod failed, since it is also what closes fd.
    const int written = writeAndClose(fd, bytes);
    if (error == 0)
        error = written;
    if (error == 0 && ::rename(temporary.constData(), nativePath(path).constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

int createNew(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = nativePath(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    const int error = writeAndClose(fd, bytes);
    // O_EXCL guarantees that this call created the file, so the unlink cannot remove somebody
    // else's.
    if (error != 0)
        ::unlink(name.constData());
    return error;
}

std::optional<QString> createUnderUniqueName(const QString& path, const QByteArray& bytes, int* error)
{
    // Starts as EEXIST to enter the loop; after ten lost races that same value is what the caller
    // gets.
    int failure = EEXIST;
    for (int attempt = 0; attempt < 10 && failure == EEXIST; ++attempt) {
        const QString candidate = Utilities::uniqueFilename(path);
        failure = createNew(candidate, bytes);
        if (failure == 0) {
            if (error)
                *error = 0;
            return candidate;
        }
    }
    if (error)
        *error = failure;
    return std::nullopt;
}

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace FileWriting
