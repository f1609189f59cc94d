/*
 * Picks what to show for a file by trying sources in turn and keeping the first that gives a
 * non-null image. The file itself is decoded first if it is an image or has no result yet, then
 * come pictures carried by the file or its result, then a video frame. Text is the fallback when
 * none of them works.
 */
#include "pipeline/PreviewContent.h"

#include "engines/image/ImageThumbnails.h"
#include "engines/media/oMediaInfo.h"

namespace {

// Only ever shrinks: with maxPixels 1000, a 4000 by 3000 image becomes 1000 by 750, while an 800
// by 600 one is returned as it is.
QImage fitted(const QImage& image, int maxPixels)
{
    if (image.width() > maxPixels || image.height() > maxPixels)
        return image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage embeddedPicture(const QString& path, const VeltrixData& data, int maxPixels, const VideoPicture::Options* video)
{
    // The result keeps at most a small copy of the cover (none without the slow thumbnail
    // option); the panel wants it at its own size.
    if (data.hasCover() || data.isAudio() || data.isVideo())
        if (const std::optional<QByteArray> bytes = oMediaInfo::firstCoverOrThumbnailOfFile(path))
            if (QImage image = ImageThumbnails::thumbnailedImageFromData(*bytes, maxPixels); !image.isNull())
                return image;
    // Reached when the file gave no decodable cover. The result's copy is held either as encoded
    // bytes or as a finished image, so both forms are tried.
    const GeneralInfo* general = data.generalInfo();
    if (general) {
        if (const auto* bytes = std::get_if<QByteArray>(&general->coverData))
            if (QImage image = ImageThumbnails::thumbnailedImageFromData(*bytes, maxPixels); !image.isNull())
                return image;
        if (const auto* image = std::get_if<QImage>(&general->coverData); image && !image->isNull())
            return fitted(*image, maxPixels);
    }
    // A null picture passes through fitted unchanged and sends forFile on to the summary.
    if (video && data.isVideo())
        return fitted(VideoPicture::pictureOf(path, *video), maxPixels);
    return {};
}

QString summaryOf(const VeltrixData* data)
{
    if (!data || !data->generalInfo())
        return QStringLiteral("Not analysed yet.");
    QStringList lines;
    const GeneralInfo& general = *data->generalInfo();
    if (general.fileKind && !general.fileKind->isEmpty())
        lines.append(QStringLiteral("Kind: %1").arg(*general.fileKind));
    if (general.filesize && !general.filesize->isEmpty())
        lines.append(QStringLiteral("Size: %1").arg(*general.filesize));
    lines.append(data->stringForExportGeneral());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

PreviewContent PreviewContent::forFile(const QString& path, const VeltrixDataPtr& data, int maxPixels,
                                       const VideoPicture::Options* video)
{
    PreviewContent content;
    if (!data || data->isImage()) {
        content.image = ImageThumbnails::thumbnailedImageFromURL(path, maxPixels);
        if (!content.image.isNull()) {
            content.kind = Kind::Picture;
            return content;
        }
    }
    // An image that could not be decoded above also comes here, so its embedded preview can still
    // be shown.
    if (data) {
        content.image = embeddedPicture(path, *data, maxPixels, video);
        if (!content.image.isNull()) {
            content.kind = Kind::EmbeddedPicture;
            return content;
        }
    }
    content.kind = Kind::Summary;
    content.text = summaryOf(data.get());
    return content;
}
