/*
 * Turns raw values read from an image's metadata into display text, signed coordinates and choices
 * between candidates. The functions don't call one another and keep nothing between calls, so they
 * can run in any order. Unsuitable input gives a fallback instead of an error: null, 0, -1 or the
 * name "Image", depending on the function. The group search reads the metadata through two
 * callbacks, while the others work on the values passed in.
 */
#include "engines/image/ImageRules.h"

namespace ImageRules {

std::optional<QString> orientationDegrees(long orientation)
{
    switch (orientation) {
    case 1:
        return QStringLiteral("0°");
    case 3:
        return QStringLiteral("180° CW");
    case 6:
        return QStringLiteral("270° CW");
    case 8:
        return QStringLiteral("90° CW");
    default:
        return std::nullopt;
    }
}

QString gpsText(const QString& latitude, QChar latitudeRef, const QString& longitude, QChar longitudeRef)
{
    // The colon holds the place of the gap between the coordinates while the spaces inside them
    // are removed, and becomes a space last; joining with a space at once would lose the gap.
    // 55deg 45' 21" with N and 37deg 37' 3" with E pass through 55°45'21"N:37°37'3"E and end as
    // 55°45'21"N 37°37'3"E. A null reference adds no letter.
    QString text = latitude;
    if (!latitudeRef.isNull())
        text += latitudeRef;
    text += QLatin1Char(':') + longitude;
    if (!longitudeRef.isNull())
        text += longitudeRef;
    text.replace(QLatin1String("deg"), QStringLiteral("°"));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(':'), QLatin1Char(' '));
    return text;
}

double gpsDecimal(const QList<float>& components, QChar ref)
{
    if (components.size() != 3)
        return 0;
    // Degrees, minutes and seconds 55, 45, 21 give 55 + 0.75 + 0.00583, about 55.7558; with S or W
    // in either case the result is negative. Any other reference, a null one included, leaves the
    // sign alone.
    double value = double(components[0]) + double(components[1]) / 60.0 + double(components[2]) / 3600.0;
    if (ref == QLatin1Char('S') || ref == QLatin1Char('W') || ref == QLatin1Char('s') || ref == QLatin1Char('w'))
        value = -value;
    return value;
}

std::optional<QString> binarySummary(bool integerOrUndefined, long sizeInBytes, const QString& value)
{
    // Both size tests must hold. 40 undefined bytes printed as numbers with spaces take at least
    // 79 characters and are summarised as "(Binary data, 40 bytes)", whereas 40 bytes shown as a
    // text of 40 characters or fewer are kept.
    if (integerOrUndefined && sizeInBytes >= 33 && value.size() > sizeInBytes)
        return QString::asprintf("(Binary data, %ld bytes)", sizeInBytes);
    return std::nullopt;
}

qsizetype choosePreview(const QList<PreviewFacts>& previews)
{
    qsizetype choice = -1;
    bool sawTall = false;
    for (qsizetype i = 0; i < previews.size(); ++i) {
        const bool tall = previews[i].height >= 256;
        if (tall && previews[i].mimeType == QLatin1String("image/jpeg"))
            return i;
        // The choice moves along until the first tall preview has been taken, then stays; a later
        // tall JPEG can still win through the return above. Heights 120, 300 and 400 without a
        // JPEG give index 1, but index 2 if the last is a JPEG. sawTall has to be updated after
        // this test, or the first tall preview would be passed over.
        if (!sawTall)
            choice = i;
        sawTall = sawTall || tall;
    }
    return choice;
}

QString tiffPrimaryGroup(const std::function<std::optional<long>(const QString&)>& newSubfileType,
                         const std::function<bool(const QString&)>& hasJpegOffset)
{
    QString primary = QStringLiteral("Image");
    // Asks about Image, then SubImage1 to SubImage9. A full-size group (type 0) with a JPEG offset
    // is remembered but the search goes on, so a later full-size group replaces it; one without
    // the offset ends the search. If SubImage1 is full-size JPEG and SubImage2 full-size without
    // it, the answer is SubImage2.
    for (int i = 0; i <= 9; ++i) {
        const QString group = i == 0 ? QStringLiteral("Image") : QStringLiteral("SubImage%1").arg(i);
        const std::optional<long> type = newSubfileType(group);
        if (!type || *type != 0)
            continue;
        primary = group;
        if (!hasJpegOffset(group))
            break;
    }
    return primary;
}

bool isStillImageBrand(const QByteArray& brand)
{
    // Brands are four bytes long and compared exactly, so the trailing space in "crx " and "JXL "
    // counts: a trimmed brand would not match. The prefix tests below accept families such as avif
    // and avis, or heic and heix.
    if (brand == "mif1" || brand == "miaf" || brand == "msf1" || brand == "crx " || brand == "JXL ")
        return true;
    return brand.size() == 4 && (brand.startsWith("avi") || brand.startsWith("hei") || brand.startsWith("hev"));
}

} // namespace ImageRules
