#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The rules the Exif step and the preview step apply to what the library reports, kept apart
// from the library so that they can be checked on their own. Stateless; any thread.
namespace ImageRules {

// "0°", "180° CW", "270° CW", "90° CW" for the Exif orientations 1, 3, 6, 8; null for the
// mirrored ones and anything else.
std::optional<QString> orientationDegrees(long orientation);

// The position text from the interpreted coordinates and the first letters of their references:
// "deg" becomes "°" and the coordinates lose their spaces.
QString gpsText(const QString& latitude, QChar latitudeRef, const QString& longitude, QChar longitudeRef);

// Signed decimal degrees of degrees/minutes/seconds; 0 unless there are exactly three components.
double gpsDecimal(const QList<float>& components, QChar ref);

// "(Binary data, N bytes)" for an integer or undefined value of 33 bytes or more whose text is
// longer than its byte count; null otherwise (the value stays as it is).
std::optional<QString> binarySummary(bool integerOrUndefined, long sizeInBytes, const QString& value);

struct PreviewFacts {
    unsigned height = 0;
    QString mimeType;
};
// Index of the preview to keep as the thumbnail: the first JPEG at least 256 pixels high, else the
// first preview at least 256 high, else the last one; -1 without previews.
qsizetype choosePreview(const QList<PreviewFacts>& previews);

// The Exif group that describes the main image of a TIFF-based file. newSubfileType answers the
// first component of "Exif.<group>.NewSubfileType" (null when absent or empty); hasJpegOffset
// whether "Exif.<group>.JPEGInterchangeFormat" exists. An uncompressed full-size image wins; a
// JPEG-compressed one is the last choice; "Image" when none is marked full-size.
QString tiffPrimaryGroup(const std::function<std::optional<long>(const QString&)>& newSubfileType,
                         const std::function<bool(const QString&)>& hasJpegOffset);

// Whether the major brand of an ISO base media file names a still image the image engine reads.
bool isStillImageBrand(const QByteArray& majorBrand);

} // namespace ImageRules
