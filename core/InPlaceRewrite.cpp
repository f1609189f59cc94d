#include "core/InPlaceRewrite.h"

#include "core/FileWriting.h"
#include "core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <posixutil/UniqueFd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using posixutil::UniqueFd;

namespace {

constexpr qsizetype kChunk = 1 << 20;

QString systemError(int error)
{
    return FileWriting::describe(error);
}

// One file's names in the journal folder, from its device and inode.
struct Entry {
    QString journal;
    QString backup;
    QString work;
};

Entry entryFor(const struct stat& info)
{
    const QDir folder(InPlaceRewrite::journalFolder());
    const QString stem = QStringLiteral("%1-%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
    return {folder.filePath(stem + QStringLiteral(".journal")), folder.filePath(stem + QStringLiteral(".old")),
            folder.filePath(stem + QStringLiteral(".new"))};
}

int syncFolder(const QString& folder)
{
    const UniqueFd fd(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// Copies all of from (read from its start) into to, from offset 0; answers 0 or errno. observer,
// when set, runs once after the first chunk.
int copyContent(int from, int to, const std::function<void()>& afterFirstChunk = {})
{
    std::vector<char> chunk(static_cast<size_t>(kChunk));
    off_t offset = 0;
    bool first = true;
    for (;;) {
        const ssize_t n = ::pread(from, chunk.data(), chunk.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, chunk.data() + done, static_cast<size_t>(n - done), offset + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : EIO;
            done += w;
        }
        offset += n;
        if (first && afterFirstChunk)
            afterFirstChunk();
        first = false;
    }
    return 0;
}

// Puts content (a file of the journal folder) in place of target's content: written over it from
// its start, cut to its length, flushed.
int overwrite(int target, const QString& content, const std::function<void()>& afterFirstChunk = {})
{
    const UniqueFd source(::open(nativePath(content).constData(), O_RDONLY | O_CLOEXEC));
    if (!source)
        return errno;
    struct stat info {};
    if (::fstat(source.get(), &info) != 0)
        return errno;
    if (const int error = copyContent(source.get(), target, afterFirstChunk); error != 0)
        return error;
    if (::ftruncate(target, info.st_size) != 0 || ::fsync(target) != 0)
        return errno;
    return 0;
}

// A new private file in the journal folder with a copy of source's content, flushed.
int makeCopy(int source, const QString& path)
{
    ::unlink(nativePath(path).constData()); // a left-over of an earlier, failed rewrite
    const UniqueFd copy(::open(nativePath(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy)
        return errno;
    if (const int error = copyContent(source, copy.get()); error != 0)
        return error;
    return ::fsync(copy.get()) == 0 ? 0 : errno;
}

void removeEntry(const Entry& entry)
{
    for (const QString& path : {entry.journal, entry.backup, entry.work})
        ::unlink(nativePath(path).constData());
}

// The journal entry: the file's path, then the backup's length; durable once this answers 0.
int writeJournal(const Entry& entry, const QString& path, qint64 backupSize)
{
    const QByteArray text = nativePath(path) + '\n' + QByteArray::number(backupSize) + '\n';
    if (const int error = FileWriting::replaceAtomically(entry.journal, text); error != 0)
        return error;
    return syncFolder(InPlaceRewrite::journalFolder());
}

} // namespace

QString InPlaceRewrite::journalFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/veltrix/rewrites");
}

std::optional<bool> InPlaceRewrite::recover(const QString& path)
{
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return false;
    const Entry entry = entryFor(info);
    QFile journal(entry.journal);
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    struct stat backup {};
    // A journal entry is written only once its backup is complete: one that does not match is not
    // this file's (or is damaged), and is left alone.
    if (lines.size() < 2 || ::stat(nativePath(entry.backup).constData(), &backup) != 0 ||
        backup.st_size != lines[1].toLongLong())
        return std::nullopt;
    const UniqueFd target(::open(nativePath(path).constData(), O_WRONLY | O_CLOEXEC));
    if (!target || overwrite(target.get(), entry.backup) != 0)
        return std::nullopt;
    removeEntry(entry);
    return true;
}

QString InPlaceRewrite::rewrite(const QString& path, const Transform& transform, const StepObserver& observer)
{
    const auto mark = [&observer](Step step) {
        if (observer)
            observer(step);
    };
    if (!QDir().mkpath(journalFolder()))
        return QStringLiteral("the folder %1 cannot be made").arg(journalFolder());
    ::chmod(nativePath(journalFolder()).constData(), 0700);
    if (!recover(path))
        return QStringLiteral("an earlier rewrite of the file could not be undone");

    const UniqueFd target(::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC));
    if (!target)
        return systemError(errno);
    struct stat info {};
    if (::fstat(target.get(), &info) != 0)
        return systemError(errno);
    if (!S_ISREG(info.st_mode))
        return systemError(EINVAL);
    const Entry entry = entryFor(info);
    const auto failed = [&entry](const QString& reason) {
        removeEntry(entry);
        return reason;
    };

    if (const int error = makeCopy(target.get(), entry.backup); error != 0)
        return failed(systemError(error));
    mark(Step::BackupWritten);
    if (const int error = makeCopy(target.get(), entry.work); error != 0)
        return failed(systemError(error));
    if (const QString problem = transform(entry.work); !problem.isEmpty())
        return failed(problem);
    {
        // The transformation may have replaced the work copy by a file of its own: flushed by name.
        const UniqueFd work(::open(nativePath(entry.work).constData(), O_RDONLY | O_CLOEXEC));
        if (!work || ::fsync(work.get()) != 0)
            return failed(systemError(errno));
    }
    mark(Step::WorkCopyWritten);
    if (const int error = writeJournal(entry, path, info.st_size); error != 0)
        return failed(systemError(error));
    mark(Step::JournalWritten);

    if (const int error = overwrite(target.get(), entry.work, [&] { mark(Step::Overwriting); }); error != 0) {
        // The old content goes back the same way; the journal entry stays until it is in place.
        if (overwrite(target.get(), entry.backup) != 0)
            return QStringLiteral("%1; the old content could not be put back yet, it is kept in %2")
                .arg(systemError(error), entry.backup);
        return failed(systemError(error));
    }
    mark(Step::Overwritten);
    ::unlink(nativePath(entry.journal).constData());
    syncFolder(journalFolder());
    mark(Step::Committed);
    removeEntry(entry);
    return {};
}
