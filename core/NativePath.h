#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QUrl>

// File paths as the file system gives them. A path is any byte string, not always UTF-8 (disks
// written by older systems hold Latin-1 names), yet the program carries paths as QString. The
// QString is a lossless encoding of the bytes: UTF-8 sequences decode as usual and every other
// byte B becomes the unpaired surrogate U+DC00+B (B >= 0x80, Python's "surrogateescape"). These
// two functions are the only conversions between the two; Qt's own (QFile::encodeName and every
// QFile, QFileInfo or QDir call that touches the disk) replace such bytes and open another path.
QString pathFromNative(QByteArrayView bytes);
QByteArray nativePath(const QString& path);

namespace NativePath {

// Whether the text holds a byte that is not UTF-8.
bool hasUndecodableBytes(const QString& text);
// For display: each byte that is not UTF-8 becomes U+FFFD.
QString displayed(const QString& text);
// For text that is written out: each byte that is not UTF-8 becomes "\xHH" (lower-case hex).
QString escapedBytes(const QString& text);
// The lossless written form of a path: escapedBytes, and a backslash that stands before an "x" or
// another backslash is doubled, so that "\xff" in a name is told from the byte 0xFF. Reading
// it back: "\\" is a backslash, "\xHH" a byte, any other backslash itself.
QString escapedPath(const QString& path);
// The reverse of escapedPath.
QString unescapedPath(const QString& written);

// Absolute, cleaned, symbolic links kept as named; the working folder read as bytes too.
QString absolute(const QString& path);
// A local file's URL and back, the percent-encoded bytes of its path kept as they are (Qt reads
// them as UTF-8 and replaces the others).
QUrl toUrl(const QString& path);
QString fromUrl(const QUrl& url);
// The real path, symbolic links resolved; empty when there is none.
QString canonical(const QString& path);
// Whether it names a regular file (links followed).
bool isRegularFile(const QString& path);
// Opens the file by its bytes for reading into `file`, which then owns the descriptor.
bool openForReading(QFile& file, const QString& path);
// A folder and its missing parents, like mkdir -p.
bool makeFolders(const QString& path);

} // namespace NativePath

// A name an engine can be given for a file whose own name it cannot take: the media engine
// turns its wide-character names into bytes through the locale, ExifTool reads its arguments a
// line each. Where `needed`, a symbolic link with a plain name (the file's extension kept, which
// the engines read as a hint) is made in a private folder of the process and removed again
// with this object; otherwise path() is the file's own path.
class PathStandIn {
public:
    PathStandIn(const QString& path, bool needed);
    ~PathStandIn();
    PathStandIn(const PathStandIn&) = delete;
    PathStandIn& operator=(const PathStandIn&) = delete;

    const QString& path() const { return m_link.isEmpty() ? m_path : m_link; }
    bool isStandingIn() const { return !m_link.isEmpty(); }
    // An engine's report with the link's path, folder and name put back as the file's own.
    QString restored(const QString& report) const { return restored(report, m_link, m_path); }
    static QString restored(QString report, const QString& link, const QString& path);

    // Names a line-oriented argument list cannot carry, or bytes that are not UTF-8.
    static bool isAwkward(const QString& path);

private:
    QString m_path;
    QString m_link;
};
