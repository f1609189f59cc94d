#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures for summaries and previews, from any format Qt's readers know plus HEIF and AVIF
// through the image engine's HEIF decoder. Any thread.
namespace ImageThumbnails {

// A picture at most maxPixels on its longer side, orientation applied. Null QImage when the
// source cannot be decoded.
QImage thumbnailedImageFromURL(const QString& path, int maxPixels);
QImage thumbnailedImageFromData(const QByteArray& bytes, int maxPixels);
// The bytes themselves when they decode to at most maxPixels on the longer side, otherwise the
// picture downscaled and encoded (Utilities::encodedPicture); the bytes unchanged when they do
// not decode at all.
QByteArray boundedPictureData(const QByteArray& bytes, int maxPixels);

} // namespace ImageThumbnails
