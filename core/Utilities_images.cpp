/*
 * Looks up the usual file extension of a MIME type and encodes pictures in memory.
 */
#include "core/Utilities.h"

#include <QBuffer>
#include <QMimeDatabase>

std::optional<QString> Utilities::fileExtensionFromMimeType(const QString& mimeType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid() || type.preferredSuffix().isEmpty())
        return std::nullopt;
    return type.preferredSuffix();
}

QByteArray Utilities::encodedPicture(const QImage& image)
{
    if (image.isNull())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // JPEG cannot store transparency, so an image with an alpha channel goes to PNG, even if each
    // of its pixels is opaque.
    if (image.hasAlphaChannel())
        image.save(&buffer, "PNG");
    else
        image.save(&buffer, "JPG", 90);
    return buffer.data();
}
