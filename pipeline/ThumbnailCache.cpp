/*
 * The file's URI ties everything together: its MD5 names the PNG, and the same URI is stored
 * inside beside the source's modification time. Reading accepts a picture only when both stored
 * texts match the file as it is now, so entries of a changed file lapse without being deleted.
 * Writing takes the modification time first, then passes each picture through one routine that
 * makes the folders, sets the texts and commits. Failures are stored as pictures too, in a folder
 * of their own, so one freshness check serves both.
 */
#include "pipeline/ThumbnailCache.h"

#include "core/NativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>

#include <sys/stat.h>

namespace ThumbnailCache {

namespace {

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");

// Bytes a path keeps unescaped in GLib's g_filename_to_uri besides letters and digits.
bool keptInPath(char c)
{
    // Bytes of 0x80 and above match no range and get escaped; so does a literal percent sign, as
    // %25.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!$&'()*+,-./:=@_~").contains(c);
}

std::optional<qint64> mtimeOf(const QString& path)
{
    struct stat status {};
    if (::stat(nativePath(path).constData(), &status) != 0)
        return std::nullopt;
    return static_cast<qint64>(status.st_mtime);
}

QString nameOf(const QString& path)
{
    // The digest is taken over the escaped URI, not the raw path; its 16 bytes give a name of 32
    // lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(uriOf(path).toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

// Whether the picture at file was made from path as the file is now.
QImage freshPicture(const QString& file, const QString& path)
{
    if (!QFileInfo::exists(file))
        return {};
    const std::optional<qint64> mtime = mtimeOf(path);
    if (!mtime)
        return {};
    QImageReader reader(file, "png");
    const QImage picture = reader.read();
    // A PNG without these texts yields empty strings, which match neither the URI nor the number,
    // so it counts as absent.
    if (picture.isNull() || picture.text(kUriKey) != uriOf(path) || picture.text(kMTimeKey) != QString::number(*mtime))
        return {};
    return picture;
}

// Creates the missing folders of dir, each 0700 as the standard asks.
bool ensureFolder(const QString& dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    // Parents come first: with only /a present, /a/b/c makes /a/b, then /a/b/c. The root is its
    // own parent, which ends the recursion.
    if (parent != dir && !ensureFolder(parent))
        return false;
    // EEXIST is success because another process may create the folder after the check above.
    return ::mkdir(nativePath(dir).constData(), 0700) == 0 || errno == EEXIST;
}

bool save(const QString& file, const QImage& picture, const QString& path, qint64 mtime)
{
    if (!ensureFolder(QFileInfo(file).absolutePath()))
        return false;
    // QSaveFile writes beside the target and renames on commit: a reader never sees half a file.
    QSaveFile out(file);
    // Permissions are set before any picture data is written, and the rename carries them to the
    // target.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    // The keys go on the image: QImageWriter's own texts would split "Thumb::URI" at its colon.
    QImage keyed = picture;
    keyed.setText(kUriKey, uriOf(path));
    keyed.setText(kMTimeKey, QString::number(mtime));
    keyed.setText(QStringLiteral("Software"), QStringLiteral("Veltrix"));
    QImageWriter writer(&out, "png");
    if (!writer.write(keyed)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

int pixelsOf(Size size)
{
    switch (size) {
    case Size::Normal:
        return 128;
    case Size::Large:
        return 256;
    case Size::XLarge:
        break;
    }
    return 512;
}

QString folderName(Size size)
{
    switch (size) {
    case Size::Normal:
        return QStringLiteral("normal");
    case Size::Large:
        return QStringLiteral("large");
    case Size::XLarge:
        break;
    }
    return QStringLiteral("x-large");
}

QString uriOf(const QString& path)
{
    const QByteArray bytes = nativePath(NativePath::absolute(path));
    QByteArray uri("file://");
    for (const char c : bytes) {
        if (keptInPath(c)) {
            uri.append(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            // A plain char may be signed; without the cast, bytes from 0x80 up would give negative
            // table indexes. Byte 0xC3 splits into 12 and 3, giving %C3.
            const auto byte = static_cast<unsigned char>(c);
            uri.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0xf]);
        }
    }
    return QString::fromLatin1(uri);
}

QString root()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value is ignored like an unset one, so the cache never depends on the working
    // folder.
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

QString thumbnailPath(const QString& path, Size size)
{
    return root() + QLatin1Char('/') + folderName(size) + QLatin1Char('/') + nameOf(path);
}

QString failurePath(const QString& path)
{
    return root() + QStringLiteral("/fail/veltrix/") + nameOf(path);
}

QImage read(const QString& path)
{
    for (const Size size : {Size::XLarge, Size::Large, Size::Normal})
        if (QImage picture = freshPicture(thumbnailPath(path, size), path); !picture.isNull())
            return picture;
    return {};
}

bool hasFailure(const QString& path)
{
    return !freshPicture(failurePath(path), path).isNull();
}

bool write(const QString& path, const QImage& picture)
{
    const std::optional<qint64> mtime = mtimeOf(path);
    if (!mtime || picture.isNull())
        return false;
    bool saved = false;
    for (const Size size : {Size::Large, Size::XLarge}) {
        const int pixels = pixelsOf(size);
        // A 400x300 picture is saved as 256x192 in large and unscaled in x-large.
        const QImage fitted = picture.width() > pixels || picture.height() > pixels
                                  ? picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  : picture;
        // The call stands before the || so that the second size is still tried after the first
        // succeeded.
        saved = save(thumbnailPath(path, size), fitted, path, *mtime) || saved;
    }
    return saved;
}

bool writeFailure(const QString& path)
{
    const std::optional<qint64> mtime = mtimeOf(path);
    if (!mtime)
        return false;
    // One pixel is needed because a null image would read back as no entry at all.
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return save(failurePath(path), empty, path, *mtime);
}

} // namespace ThumbnailCache
