/*
 * Produces size-limited pictures from a file or from bytes in memory. The first bytes decide the
 * route: data that may be HEIF or AVIF goes to libheif first, and everything else, or whatever
 * libheif fails to decode, goes to Qt's image reader. Both routes end in the same scaling step,
 * which enforces the limit and never enlarges. The function that returns encoded bytes first looks
 * at the size Qt reports and goes through the decoding route when that does not show a fit.
 */
#include "engines/image/ImageThumbnails.h"

#include "core/NativePath.h"

#include "core/Utilities.h"
#include "engines/image/HeifSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

bool looksLikeHeif(const QByteArray& head)
{
    // An ISO base media file starts with a four-byte box size, "ftyp" and the four-byte major
    // brand, so fewer than 12 bytes cannot name a brand.
    if (head.size() < 12)
        return false;
    const heif_filetype_result r =
        heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), static_cast<int>(head.size()));
    // "maybe" is common for short heads; the decode attempt settles it.
    return r == heif_filetype_yes_supported || r == heif_filetype_maybe;
}

QImage scaledToFit(const QImage& image, int maxPixels)
{
    // A null image passes through as null, so callers need not check whether decoding worked
    // before scaling.
    if (image.isNull() || maxPixels <= 0)
        return {};
    if (std::max(image.width(), image.height()) <= maxPixels)
        return image;
    // The box is square, so the longer side becomes maxPixels: 4000 x 3000 with a limit of 256
    // gives 256 x 192.
    return image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The primary image with its rotation and mirroring applied (libheif does both on decode).
QImage decodeHeif(const QByteArray& bytes)
{
    // The owners are declared in the order context, handle, image and so are released in reverse
    // on every return. Each raw pointer gets its owner after its call has succeeded, so a failed
    // call leaves nothing to release.
    const HeifContext ctx(heif_context_alloc());
    if (!ctx)
        return {};
    // libheif reads straight from the caller's array here, so bytes must stay alive and unchanged
    // as long as the context. It does, since the context ends with this function.
    if (heif_context_read_from_memory_without_copy(ctx.get(), bytes.constData(), static_cast<size_t>(bytes.size()),
                                                   nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code != heif_error_Ok)
        return {};
    const HeifHandle handle(rawHandle);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return {};
    const HeifImage image(rawImage);
    // Rows in libheif's plane may be padded, so the reported stride goes to QImage; assuming 4 * w
    // bytes per row would skew such a picture.
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0)
        return {};
    // copy() detaches from libheif's buffer, which dies with the image handle.
    return QImage(plane, w, h, stride, QImage::Format_RGBA8888).copy();
}

QImage thumbnailFromDevice(QIODevice* device, int maxPixels)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // This is the stored size, before the orientation is applied. Since the box is square, a
    // quarter turn cannot break the limit: 4000 x 3000 is read at 256 x 192 and may turn into 192
    // x 256. Scaling during the read can spare a decoder the full-size picture. An invalid size
    // skips this step and leaves the work to scaledToFit.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > maxPixels)
        reader.setScaledSize(size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    // Some decoders ignore the scaled size; scaledToFit makes the bound hold regardless.
    return scaledToFit(reader.read(), maxPixels);
}

} // namespace

QImage ImageThumbnails::thumbnailedImageFromURL(const QString& path, int maxPixels)
{
    QFile file;
    if (maxPixels <= 0 || !NativePath::openForReading(file, path))
        return {};
    // peek() leaves the read position at the start, so a file that does not look like HEIF reaches
    // Qt's reader untouched and is not loaded whole.
    if (looksLikeHeif(file.peek(64))) {
        const QImage image = decodeHeif(file.readAll());
        if (!image.isNull())
            return scaledToFit(image, maxPixels);
        // readAll() moved the position to the end; without going back, Qt's reader would find no
        // data.
        file.seek(0);
    }
    return thumbnailFromDevice(&file, maxPixels);
}

QImage ImageThumbnails::thumbnailedImageFromData(const QByteArray& bytes, int maxPixels)
{
    if (maxPixels <= 0 || bytes.isEmpty())
        return {};
    if (looksLikeHeif(bytes.left(64))) {
        const QImage image = decodeHeif(bytes);
        if (!image.isNull())
            return scaledToFit(image, maxPixels);
    }
    QBuffer buffer;
    // The data has to be set before open(), because QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return thumbnailFromDevice(&buffer, maxPixels);
}

QByteArray ImageThumbnails::boundedPictureData(const QByteArray& bytes, int maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Asks for the size without decoding the pixels, so a picture that already fits is returned
    // without a new encoding. An invalid size also leads to the decode below, which can try
    // libheif.
    const QSize size = QImageReader(&buffer).size();
    if (size.isValid() && std::max(size.width(), size.height()) <= maxPixels)
        return bytes;
    const QImage scaled = thumbnailedImageFromData(bytes, maxPixels);
    // A maxPixels of 0 or less gives a null picture above, so in that case too the caller gets the
    // original bytes back.
    return scaled.isNull() ? bytes : Utilities::encodedPicture(scaled);
}
