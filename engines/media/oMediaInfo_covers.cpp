/*
 * Turns the Base64 picture texts the library reports for a media file into image bytes, either
 * written into a folder or handed back to the caller. Saving first pairs data, types and MIME
 * types into named entries, then decodes and writes them one by one; reading decodes a single
 * picture. Both open an instance of their own and count on the process-wide cover_data option
 * already being "base64".
 */
#include "engines/media/oMediaInfo.h"
#include "engines/media/oMediaInfo_p.h"

#include "core/FileWriting.h"
#include "core/Log.h"
#include "core/Utilities.h"

#include <QDir>
#include <QFile>

using namespace mediainfo_detail;

namespace {

const QString kSeparator = QStringLiteral(" / ");

// The picture type comes from the file; it must not carry the name out of the chosen folder.
QString safeNamePart(QString text)
{
    // A type such as "Front/Back" becomes "Front_Back", so it stays one path component.
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.remove(QChar(u'\0'));
    // These two name a folder, not a file; ".." turns into "__".
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        text.fill(QLatin1Char('_'));
    return text;
}

std::optional<QByteArray> decodeBase64(const QString& text)
{
    // Strict decoding rejects whitespace too, hence the trimming. Characters outside Latin-1
    // become "?", which is no Base64 digit and fails the decoding as well.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QList<oMediaInfo::PictureEntry> oMediaInfo::_pictureEntries(const QString& coverData, const QString& coverType,
                                                            const QString& coverMime, const QString& thumbnailData)
{
    const QString defaultName = QStringLiteral("Cover.jpg");
    QList<PictureEntry> entries;
    if (!coverData.isEmpty()) {
        const QStringList data = coverData.split(kSeparator);
        const QStringList types = coverType.split(kSeparator);
        const QStringList mimes = coverMime.split(kSeparator);
        // The lists are matched by position, so their lengths must agree. A lone cover whose type
        // is "A / B" splits into one datum and two types and falls back to the default name; an
        // empty type still splits into one empty part and matches.
        if (data.size() == types.size() && data.size() == mimes.size()) {
            for (qsizetype i = 0; i < data.size(); ++i) {
                const QString ext = Utilities::fileExtensionFromMimeType(mimes[i]).value_or(QStringLiteral("jpg"));
                const QString type = types[i].isEmpty() ? QStringLiteral("Cover") : safeNamePart(types[i]);
                // Both placeholders are filled in one call, so a "%2" inside the type stays as
                // text.
                entries.append({QStringLiteral("%1.%2").arg(type, ext), data[i]});
            }
        } else {
            for (const QString& element : data)
                entries.append({defaultName, element});
        }
    }
    if (!thumbnailData.isEmpty()) {
        for (const QString& element : thumbnailData.split(kSeparator))
            entries.append({defaultName, element});
    }
    return entries;
}

bool oMediaInfo::saveCoversOfFile(const QString& path, const QString& folder, QStringList* writtenPaths)
{
    oMediaInfo info;
    if (!info.Open(path))
        return false;
    const QList<PictureEntry> entries = _pictureEntries(
        info.GetGeneral(0, QStringLiteral("Cover_Data")), info.GetGeneral(0, QStringLiteral("Cover_Type")),
        info.GetGeneral(0, QStringLiteral("Cover_Mime")), info.GetGeneral(0, QStringLiteral("Thumbnail_Data")));
    QStringList written;
    bool allWritten = true;
    for (const PictureEntry& entry : entries) {
        // An entry that does not decode is skipped without turning the result false.
        const std::optional<QByteArray> bytes = decodeBase64(entry.data);
        if (!bytes)
            continue;
        // Never over a file, also one that appears meanwhile, and never a partial one.
        int error = 0;
        if (const std::optional<QString> target =
                FileWriting::createUnderUniqueName(QDir(folder).filePath(entry.name), *bytes, &error)) {
            written.append(*target);
        } else {
            VLOG("The cover %s could not be written: %s", qUtf8Printable(entry.name),
                 qUtf8Printable(FileWriting::describe(error)));
            allWritten = false;
        }
    }
    // The slot is replaced, not appended to, and stays untouched when the file could not be
    // opened.
    if (writtenPaths)
        *writtenPaths = written;
    return allWritten;
}

std::optional<QByteArray> oMediaInfo::coverOrThumbnailAtFile(const QString& path)
{
    ensureSetUp();
    lastingOption(QStringLiteral("cover_data"), QStringLiteral("base64"));
    return firstCoverOrThumbnailOfFile(path);
}

std::optional<QByteArray> oMediaInfo::firstCoverOrThumbnailOfFile(const QString& path)
{
    oMediaInfo info;
    if (!info.Open(path))
        return std::nullopt;
    QString text = info.GetGeneral(0, QStringLiteral("Cover_Data"));
    if (text.isEmpty())
        text = info.GetGeneral(0, QStringLiteral("Thumbnail_Data"));
    if (text.isEmpty())
        return std::nullopt;
    // Only the text before the first separator is decoded; without a separator that is the whole
    // text.
    return decodeBase64(text.section(kSeparator, 0, 0));
}
