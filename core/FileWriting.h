#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes that tell the truth: every byte is checked, and a write that fails leaves no partial file
// behind (or the previous file as it was). Failures answer an errno value (0 = success) that
// describe() turns into the system's message; nothing throws. Any thread.
//
// A process that may hit a file-size limit should ignore SIGXFSZ, so that such a write fails with
// EFBIG here instead of ending the process.
namespace FileWriting {

// Writes all of size bytes to fd, resuming after partial writes and interruptions.
int writeAll(int fd, const char* data, qsizetype size);

// Replaces path with bytes all at once: a temporary file beside it, written, flushed to disk and
// renamed over it. A new file gets the permissions the umask allows, a replaced one keeps its own.
// A symbolic link is followed (its target gets the content); a path that is not a regular file
// (a device, a FIFO) is written to directly.
int replaceAtomically(const QString& path, const QByteArray& bytes);

// Creates path, which must not exist (EEXIST), and writes bytes; removed again when the write fails.
int createNew(const QString& path, const QByteArray& bytes);

// createNew under path, or under the first "name (n).ext" no file has yet when path is taken (also
// when another writer takes a name first). Answers the path written, or absent with error set.
std::optional<QString> createUnderUniqueName(const QString& path, const QByteArray& bytes, int* error);

QString describe(int error);

} // namespace FileWriting
