/*
 * Converts file names between the system's raw bytes and QString, and offers path operations built
 * on that conversion. A byte outside well-formed UTF-8 is carried in the string as one code unit
 * from 0xDC80 to 0xDCFF; pathFromNative creates these units and nativePath turns them back into
 * bytes. Strings therefore pass through nativePath before a system call, and names that come back
 * pass through pathFromNative. PathStandIn goes another way: it gives a file a plainly named
 * symbolic link and later puts the real name back into report text.
 */
#include "core/NativePath.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <sys/stat.h>

namespace {

// Added to the byte value: 0xE9 is carried as 0xDCE9.
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(char16_t c)
{
    // The range starts at 0x80 because smaller bytes are ASCII and decode by themselves.
    return c >= 0xDC80 && c <= 0xDCFF;
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes[i] (Unicode table 3-7), 0 when none.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype i)
{
    // The cast matters: where char is signed, bytes from 0x80 up would compare as negative
    // numbers.
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    const qsizetype left = bytes.size() - i;
    if (b < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. The length
    // is tested before the next byte is read, so a sequence cut off at the end answers 0.
    if (b >= 0xC2 && b <= 0xDF)
        return left >= 2 && isContinuation(at(i + 1)) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)))
            return 0;
        if ((b == 0xE0 && at(i + 1) < 0xA0) || (b == 0xED && at(i + 1) > 0x9F))
            return 0; // overlong, or an encoded surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)) || !isContinuation(at(i + 3)))
            return 0;
        // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would
        // pass U+10FFFF.
        if ((b == 0xF0 && at(i + 1) < 0x90) || (b == 0xF4 && at(i + 1) > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

QString replacedBytes(const QString& text, bool forPath)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isEscapedByte(c)) {
            out += QStringLiteral("\\x%1").arg(unsigned(c - kEscapeBase), 2, 16, QLatin1Char('0'));
        } else if (forPath && c == u'\\' && i + 1 < text.size() &&
                   (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('\\'))) {
            out += QLatin1String("\\\\");
        } else {
            out += text[i];
        }
    }
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString pathFromNative(QByteArrayView bytes)
{
    // Runs of well-formed UTF-8 are decoded at once; each byte between them is escaped.
    QString out;
    // run is the start of the decoded text not yet appended. For the bytes 'a', 0xFF, 'b' the loop
    // appends "a" and 0xDCFF and sets run to 2; the "b" follows after the loop.
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        if (out.isEmpty())
            out.reserve(bytes.size());
        out += QString::fromUtf8(bytes.sliced(run, i - run));
        out += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        run = ++i;
    }
    // An escape leaves run at 1 or more, so 0 means that the whole input was well formed.
    if (run == 0)
        return QString::fromUtf8(bytes);
    out += QString::fromUtf8(bytes.sliced(run));
    return out;
}

QByteArray nativePath(const QString& path)
{
    if (!NativePath::hasUndecodableBytes(path))
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size() + 8);
    qsizetype start = 0;
    // Goes one step past the end so that the text after the last escaped unit is flushed as well.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscapedByte(path[i].unicode()))
            continue;
        out += QStringView(path).sliced(start, i - start).toUtf8();
        if (i < path.size())
            out += static_cast<char>(path[i].unicode() - kEscapeBase);
        start = i + 1;
    }
    return out;
}

bool NativePath::hasUndecodableBytes(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isEscapedByte(c.unicode()); });
}

QString NativePath::displayed(const QString& text)
{
    if (!hasUndecodableBytes(text))
        return text;
    // Replaces unit for unit, so the length stays the same, but the original bytes cannot be
    // recovered from the result.
    QString out = text;
    for (QChar& c : out)
        if (isEscapedByte(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    return out;
}

QString NativePath::escapedBytes(const QString& text)
{
    // Backslashes already in the text stay single, so this form is for reading; escapedPath is the
    // one that unescapedPath parses.
    return hasUndecodableBytes(text) ? replacedBytes(text, false) : text;
}

QString NativePath::escapedPath(const QString& path)
{
    if (!hasUndecodableBytes(path) && !path.contains(QLatin1Char('\\')))
        return path;
    return replacedBytes(path, true);
}

QString NativePath::unescapedPath(const QString& written)
{
    if (!written.contains(QLatin1Char('\\')))
        return written;
    QString out;
    out.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] == QLatin1Char('\\') && i + 1 < written.size()) {
            if (written[i + 1] == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
            // Needs both digits to be present; a shorter tail such as "\xe" is copied as plain
            // text.
            if (written[i + 1] == QLatin1Char('x') && i + 3 < written.size()) {
                const int high = hexDigit(written[i + 2]);
                const int low = hexDigit(written[i + 3]);
                // Only values from 0x80 up are escapes, so "\x41" stays literal. For "\xe9", 14 *
                // 16 + 9 gives 0xDCE9, and i += 3 plus the loop's own step passes all four
                // characters.
                if (high >= 0 && low >= 0 && high >= 8) {
                    out += QChar(char16_t(kEscapeBase + high * 16 + low));
                    i += 3;
                    continue;
                }
            }
        }
        out += written[i];
    }
    return out;
}

QString NativePath::absolute(const QString& path)
{
    // An empty path stays empty instead of turning into the current folder.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path.isEmpty() ? path : QDir::cleanPath(path);
    // getcwd allocates the buffer itself, hence std::free. Its bytes go through pathFromNative, so
    // a current folder with an undecodable name survives.
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder)
        return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path);
    return QDir::cleanPath(pathFromNative(folder.get()) + QLatin1Char('/') + path);
}

QUrl NativePath::toUrl(const QString& path)
{
    if (!hasUndecodableBytes(path))
        return QUrl::fromLocalFile(path);
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // The raw bytes are percent-encoded with the slashes kept, so 0xFF becomes "%FF"; tolerant
    // mode takes these sequences as already encoded.
    url.setPath(QString::fromLatin1(nativePath(path).toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

QString NativePath::fromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return url.path();
    // The fully encoded form still shows each byte as a percent sequence; decoding to bytes first
    // lets pathFromNative escape those that are not UTF-8.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    if (!encoded.contains('%'))
        return url.toLocalFile();
    return pathFromNative(QByteArray::fromPercentEncoding(encoded));
}

QString NativePath::canonical(const QString& path)
{
    // realpath needs the path to exist; when it fails the answer is a null string, which callers
    // must test for.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(nativePath(path).constData(), nullptr), &std::free);
    return resolved ? pathFromNative(resolved.get()) : QString();
}

bool NativePath::isRegularFile(const QString& path)
{
    struct stat status {};
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool NativePath::openForReading(QFile& file, const QString& path)
{
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool NativePath::makeFolders(const QString& path)
{
    const QByteArray bytes = nativePath(absolute(path));
    // Starts at 1 to skip the root slash. "/a/b" makes "/a", then finds no further slash and makes
    // "/a/b" as the last part.
    for (qsizetype slash = 1;; ++slash) {
        slash = bytes.indexOf('/', slash);
        const QByteArray part = slash < 0 ? bytes : bytes.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the final check makes
    // sure that a folder is there.
    struct stat status {};
    return ::stat(bytes.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

// The extension when it is plain ASCII letters and digits, the only kind an engine needs.
QString plainExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Refuses a name without a dot, a dot that belongs to a folder, and a leading dot as in
    // "/a/.jpg". The limit of 16 includes the dot.
    if (dot <= slash + 1 || path.size() - dot > 16)
        return QString();
    const QString extension = path.mid(dot);
    const bool plain = std::all_of(extension.cbegin() + 1, extension.cend(),
                                   [](QChar c) { return c.unicode() < 0x80 && (c.isLetterOrNumber()); });
    return plain ? extension : QString();
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

PathStandIn::PathStandIn(const QString& path, bool needed) : m_path(path)
{
    if (!needed)
        return;
    // A folder of its own for each link: helpers end without running static destructors, so
    // nothing shared is left to clean up at exit.
    QByteArray folder = nativePath(QDir::tempPath()) + "/veltrix-names-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return;
    // m_link is set only once the link exists; otherwise it stays empty, which tells the
    // destructor that there is nothing to remove. The target is made absolute because a relative
    // one would be resolved from the link's own folder.
    const QString link = pathFromNative(folder) + QStringLiteral("/veltrix-stand-in") + plainExtension(path);
    if (::symlink(nativePath(NativePath::absolute(path)).constData(), nativePath(link).constData()) == 0)
        m_link = link;
    else
        ::rmdir(folder.constData());
}

PathStandIn::~PathStandIn()
{
    if (m_link.isEmpty())
        return;
    ::unlink(nativePath(m_link).constData());
    ::rmdir(nativePath(folderOf(m_link)).constData());
}

QString PathStandIn::restored(QString report, const QString& link, const QString& path)
{
    if (link.isEmpty())
        return report;
    const QString real = NativePath::absolute(path);
    // The whole link goes first. With the folder first, a file directly under the root would come
    // out as "//name", since its folder is "/".
    report.replace(link, real);
    report.replace(folderOf(link), folderOf(real));
    const QString linkName = nameOf(link);
    const QString realName = nameOf(real);
    report.replace(linkName, realName);
    // Reports also name the file without its extension.
    const QString extension = plainExtension(link);
    if (!extension.isEmpty()) {
        const qsizetype dot = realName.lastIndexOf(QLatin1Char('.'));
        // For photo.jpg the link's name loses its four characters ".jpg", and what remains is
        // replaced by "photo".
        report.replace(linkName.chopped(extension.size()), dot > 0 ? realName.left(dot) : realName);
    }
    return report;
}

bool PathStandIn::isAwkward(const QString& path)
{
    // Line breaks count too, although they are valid UTF-8 and nativePath passes them through
    // unchanged.
    return NativePath::hasUndecodableBytes(path) ||
           std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; });
}
