// Reading an image with Exiv2 into the image record: the creating operations and the Exif, IPTC,
// XMP, colour-profile and preview steps.
#include "engines/image/Exiv2Support.h"
#include "engines/image/ImageRules.h"
#include "engines/image/LegacyText.h"

#include "core/AnalysisProgress.h"
#include "core/Log.h"

#include <QStringDecoder>

#include <mutex>
#include <sstream>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using exiv2support::utf8;

namespace {

bool isIntegerOrUndefined(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::undefined:
        return true;
    default:
        return false;
    }
}

// Absence shows as exif.end(), so callers compare with it before they dereference. ExifKey throws
// on a key or group name the library does not know, which is why the Reader steps call this inside
// their try blocks.
Exiv2::ExifData::const_iterator findExif(const Exiv2::ExifData& exif, const std::string& key)
{
    return exif.findKey(Exiv2::ExifKey(key));
}

// A null QChar stands for an empty value. Only the first byte counts: a reference of "N" gives
// 'N'.
QChar firstCharacter(const Exiv2::Exifdatum& datum)
{
    const std::string text = datum.toString();
    return text.empty() ? QChar() : QChar::fromLatin1(text[0]);
}

// Each component becomes a float, rationals being divided out: 48/1, 51/1, 30/1 gives {48, 51,
// 30}. The list is as long as the entry's count, so it can be empty or hold fewer than three
// numbers.
QList<float> components(const Exiv2::Exifdatum& datum)
{
    QList<float> values;
    for (long i = 0; i < datum.count(); ++i)
        values.append(datum.toFloat(i));
    return values;
}

// A value's text and the legacy encoding it was decoded from (empty for Unicode text).
struct DecodedText {
    QString text;
    QString decodedFrom;
};

// The view owns nothing, so the string must outlive it. Passing a temporary is fine only while the
// view is used within the same full expression, as in the undeclaredText calls below.
QByteArrayView bytesOf(const std::string& text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// Text the file does not say the encoding of: UTF-8 when it is valid UTF-8 (most software
// writes it without saying so), else the legacy encoding.
DecodedText undeclaredText(QByteArrayView bytes, const QString& legacyEncoding)
{
    // UTF-8 is tried first because it is the strict test; a single-byte code page accepts nearly
    // any bytes. C3 A9 is valid UTF-8 and reads as "é", while a lone E9 is not and goes to the
    // legacy encoding. Plain ASCII passes as UTF-8, so its decodedFrom stays empty.
    if (std::optional<QString> text = LegacyText::utf8(bytes))
        return {*text, {}};
    return {LegacyText::withoutPadding(LegacyText::decode(bytes, legacyEncoding)), legacyEncoding};
}

// The value's bytes as the file would hold them, before the library turns them into text. The
// order matters only for types wider than one byte.
QByteArray rawBytes(const Exiv2::Exifdatum& datum, Exiv2::ByteOrder order)
{
    // size() is a signed long, so a negative result is clamped to 0 before it becomes an array
    // length. An empty value returns an empty array without calling copy.
    QByteArray raw(qsizetype(std::max(datum.size(), 0L)), '\0');
    if (!raw.isEmpty())
        datum.copy(reinterpret_cast<Exiv2::byte*>(raw.data()), order);
    return raw;
}

// Cuts at the first NUL, so "ab\0xyz" gives "ab"; without a NUL the whole view comes back. The
// result points into the caller's bytes.
QByteArrayView upToNul(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.first(nul);
}

// A comment-typed value (UserComment, GPSProcessingMethod) read by its 8-byte character-code
// header, in the library's form ("charset=Ascii text"). Null for a header the standard does not
// define: the library's text stands then.
std::optional<DecodedText> commentText(const Exiv2::Exifdatum& datum, Exiv2::ByteOrder order,
                                       const QString& legacyEncoding)
{
    const QByteArray raw = rawBytes(datum, order);
    // sliced(8) below needs at least 8 bytes. Exactly 8 is allowed and gives an empty body.
    if (raw.size() < 8)
        return std::nullopt;
    // Both views point into raw, which must stay alive and unchanged until the text has been
    // decoded into a QString.
    const QByteArrayView header(raw.constData(), 8);
    const QByteArrayView body = QByteArrayView(raw).sliced(8);
    // The explicit length 8 is needed: built from the literal alone, the view would end at the
    // first NUL and "ASCII" would never equal the 8-byte header. Text under either header goes
    // through undeclaredText, since programs also put UTF-8 or code-page text there.
    if (header == QByteArrayView("ASCII\0\0\0", 8) || header == QByteArrayView("\0\0\0\0\0\0\0\0", 8)) {
        DecodedText decoded = undeclaredText(upToNul(body), legacyEncoding);
        // A header of NULs names no character code, so only the one that starts with 'A' gets the
        // "charset=Ascii " prefix.
        if (header.front() == 'A')
            decoded.text.prepend(QStringLiteral("charset=Ascii "));
        return decoded;
    }
    if (header == QByteArrayView("UNICODE\0", 8)) {
        // A byte-order mark wins over the file's byte order.
        QStringDecoder decoder(order == Exiv2::bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        // The order decides the characters: bytes 00 41 are "A" as big-endian but U+4100 as
        // little-endian. A mark of FF FE selects little-endian and FE FF big-endian, whatever the
        // file's own order.
        if (body.startsWith("\xff\xfe"))
            decoder = QStringDecoder(QStringConverter::Utf16LE);
        else if (body.startsWith("\xfe\xff"))
            decoder = QStringDecoder(QStringConverter::Utf16BE);
        const QString text = decoder.decode(body);
        return DecodedText{QStringLiteral("charset=Unicode ") + LegacyText::withoutPadding(text), {}};
    }
    if (header == QByteArrayView("JIS\0\0\0\0\0", 8)) {
        // The header itself declares the encoding, so the user's choice plays no part, and
        // Shift_JIS is what gets reported as decodedFrom.
        const QString shiftJis = QStringLiteral("Shift_JIS");
        return DecodedText{
            QStringLiteral("charset=Jis ") + LegacyText::withoutPadding(LegacyText::decode(body, shiftJis)), shiftJis};
    }
    // exifText takes this null as the sign to fall back on the library's printed text.
    return std::nullopt;
}

// The Windows Explorer tags of IFD0 (XPTitle, XPComment, XPAuthor, XPKeywords, XPSubject): bytes
// holding UTF-16LE text.
bool isWindowsTextTag(const Exiv2::Exifdatum& datum)
{
    // The range is inclusive at both ends and covers the five tags. The type is checked too: the
    // same tag stored in another type is read like an ordinary entry.
    return datum.groupName() == "Image" && datum.tag() >= 0x9c9b && datum.tag() <= 0x9c9f &&
           datum.typeId() == Exiv2::unsignedByte;
}

// The text of an Exif entry as the record shows it; null when the library has none.
std::optional<DecodedText> exifText(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif, Exiv2::ByteOrder order,
                                    const QString& legacyEncoding)
{
    if (isWindowsTextTag(datum)) {
        // The raw bytes are decoded as UTF-16LE even in a big-endian file. Since the entry's type
        // is single bytes, the order passed here changes nothing.
        const QByteArray raw = rawBytes(datum, order);
        return DecodedText{LegacyText::withoutPadding(QStringDecoder(QStringConverter::Utf16LE).decode(raw)), {}};
    }
    // The file types these tags "undefined"; the library reads them as comment values.
    if (dynamic_cast<const Exiv2::CommentValue*>(&datum.value())) {
        // A null result is not an error: control falls through to the printed text below.
        if (std::optional<DecodedText> comment = commentText(datum, order, legacyEncoding))
            return comment;
    }
    // print gets the whole Exif data because some of the library's tag printers look at other
    // entries to interpret a value. The printed string is a temporary that lives until
    // undeclaredText has returned.
    return undeclaredText(bytesOf(datum.print(&exif)), legacyEncoding);
}

// True when the IPTC envelope declares UTF-8 (ISO 2022 "ESC % G", or one of its "ESC % /" forms).
bool iptcDeclaresUtf8(const Exiv2::IptcData& iptc)
{
    const auto charset = iptc.findKey(Exiv2::IptcKey("Iptc.Envelope.CharacterSet"));
    // Without a declaration prepareIptc tests each value separately with undeclaredText.
    if (charset == iptc.end())
        return false;
    const std::string value = charset->toString();
    // rfind with position 0 can match only at the start, so this is a "starts with" test that does
    // not search the rest of the value.
    return value.rfind("\x1b%G", 0) == 0 || value.rfind("\x1b%/", 0) == 0;
}

// One reading pass over one open image. The steps write their results into record; object receives
// only the raw flag and the TIFF primary group, and supplies the path for a log message. Both are
// references, so a Reader must not outlive them. The record may be the object's own, as in the
// creating operations, or one handed in, as in runStepOnMemory.
struct Reader {
    oEXIV2& object;
    ImageRecord& record;
    QString legacyEncoding; // for text that is neither UTF-8 nor declared

    // The position from the four GPS entries, when all four exist.
    void readPosition(const Exiv2::ExifData& exif, EasyAccess& easy)
    {
        const auto end = exif.end();
        const auto lat = findExif(exif, "Exif.GPSInfo.GPSLatitude");
        const auto latRef = findExif(exif, "Exif.GPSInfo.GPSLatitudeRef");
        const auto lon = findExif(exif, "Exif.GPSInfo.GPSLongitude");
        const auto lonRef = findExif(exif, "Exif.GPSInfo.GPSLongitudeRef");
        // All or nothing: without its hemisphere letter a coordinate has no sign, and one
        // coordinate alone is no position.
        if (lat == end || latRef == end || lon == end || lonRef == end)
            return;
        const QChar latHemisphere = firstCharacter(*latRef);
        const QChar lonHemisphere = firstCharacter(*lonRef);
        const std::optional<QString> latText = utf8(lat->print(&exif));
        const std::optional<QString> lonText = utf8(lon->print(&exif));
        // The readable text needs both coordinates as text. The decimal values below come from the
        // numeric components and are set independently of it.
        if (latText && lonText)
            easy.GPS = ImageRules::gpsText(*latText, latHemisphere, *lonText, lonHemisphere);
        easy.GPS_Latitude = ImageRules::gpsDecimal(components(*lat), latHemisphere);
        easy.GPS_Longitude = ImageRules::gpsDecimal(components(*lon), lonHemisphere);
    }

    void prepareExif(Exiv2::Image& image)
    {
        Exiv2::ExifData& exif = image.exifData();
        // An image without Exif leaves the record untouched by this step.
        if (exif.empty())
            return;
        // Entries gather in locals and move into the record after the catch, so an exception part
        // way keeps what was read up to then.
        OrderedEntries<ExifEntry> kept;
        EasyAccess easy;
        try {
            const Exiv2::ByteOrder order = image.byteOrder();
            for (const Exiv2::Exifdatum& datum : exif) {
                const std::optional<QString> key = utf8(datum.key());
                const std::optional<QString> tag = utf8(datum.tagName());
                std::optional<QString> label = utf8(datum.tagLabel());
                // The library has no label for tags it does not know, so the tag name takes its
                // place. The entry is dropped only when that is missing or empty as well.
                if (!label || label->isEmpty())
                    label = tag;
                const std::optional<QString> ifd = utf8(datum.ifdName());
                if (!key || !tag || !label || label->isEmpty() || !ifd || ifd->isEmpty())
                    continue;
                // Tested before the value is read, so that large embedded blobs are not printed
                // and decoded only to be thrown away.
                if (oEXIV2::skipExifTag(*tag, *ifd, *key))
                    continue;
                const std::optional<DecodedText> value = exifText(datum, exif, order, legacyEncoding);
                if (!value || value->text.isEmpty())
                    continue;
                // The size in bytes, not the number of components.
                const long size = datum.size();
                const std::optional<QString> summary =
                    ImageRules::binarySummary(isIntegerOrUndefined(datum.typeId()), size, value->text);
                // When a summary replaces the value, decodedFrom is cleared: the summary is not
                // text that was decoded from the file.
                kept.append(*key, ExifEntry{summary.value_or(value->text), *label, *ifd,
                                            summary ? QString() : value->decodedFrom});
            }

            // The library looks through the tags it knows to hold a lens name and answers end()
            // when none is present.
            const auto lens = Exiv2::lensName(exif);
            if (lens != exif.end())
                easy.lensName = utf8(lens->print(&exif));

            readPosition(exif, easy);

            const QString mime = QString::fromStdString(image.mimeType());
            const bool hasDng = findExif(exif, "Exif.Image.DNGVersion") != exif.end();
            const oEXIV2::RawInfo raw = oEXIV2::rawInfoForMimeType(mime, hasDng);
            oEXIV2Private::setRaw(object, raw.isRaw);
            // prepareColorProfile reads this format name later, so the Exif step has to come
            // first.
            record.imageType = raw.imageType;

            const auto orientation = findExif(exif, "Exif.Image.Orientation");
            // The count check keeps toLong from reading a component an empty entry does not have.
            // An orientation without a known angle leaves the record's degrees as they were.
            if (orientation != exif.end() && orientation->count() > 0) {
                if (std::optional<QString> degrees = ImageRules::orientationDegrees(orientation->toLong()))
                    record.imageOrientationDegrees = degrees;
            }

            // Camera raw files and TIFF can hold several images in their directories, so the main
            // one must be found. RAF is left out although it is raw, and plain TIFF is let in
            // although it need not be.
            if ((raw.isRaw && mime != QLatin1String("image/x-fuji-raf")) || mime == QLatin1String("image/tiff"))
                readTiffMainImage(exif);
        } catch (const std::exception& error) {
            // The rest of the try block is skipped: a throw in the lens lookup loses the position,
            // raw flag and main image size, while the entries already kept are still stored below.
            VLOG("exiv2 exception in Exif: %s", error.what());
        }
        // Assigned only when something was kept, so a record that already has Exif entries is not
        // overwritten with an empty list.
        if (!kept.isEmpty())
            record.exif = std::move(kept);
        if (!easy.isEmpty())
            record.easyAccess = std::move(easy);
    }

    // Finds which directory holds the main image and takes the pixel size from there. ImageRules
    // makes the choice and asks its questions through the two lambdas, which know the Exif data.
    // An exception from here ends in the catch of prepareExif.
    void readTiffMainImage(const Exiv2::ExifData& exif)
    {
        auto subfileType = [&](const QString& group) -> std::optional<long> {
            // The group is the middle part of the key: "SubImage1" gives
            // "Exif.SubImage1.NewSubfileType".
            const auto it = findExif(exif, "Exif." + group.toStdString() + ".NewSubfileType");
            if (it == exif.end() || it->count() < 1)
                return std::nullopt;
            return it->toLong(0);
        };
        auto hasJpegOffset = [&](const QString& group) {
            // Compares key strings directly instead of building an ExifKey, so a group name the
            // library does not know answers false rather than throwing.
            const std::string key = "Exif." + group.toStdString() + ".JPEGInterchangeFormat";
            for (const Exiv2::Exifdatum& datum : exif)
                if (datum.key() == key)
                    return true;
            return false;
        };
        const QString group = ImageRules::tiffPrimaryGroup(subfileType, hasJpegOffset);
        // Stored before the size is read, so the group is known even when this directory has no
        // size.
        object.setTiffPrimaryGroup(group);
        auto firstComponent = [&](const char* tag) -> std::optional<long> {
            const auto it = findExif(exif, "Exif." + group.toStdString() + "." + tag);
            return it == exif.end() || it->count() < 1 ? std::nullopt : std::optional<long>(it->toLong(0));
        };
        const std::optional<long> width = firstComponent("ImageWidth");
        const std::optional<long> height = firstComponent("ImageLength");
        // Some raw formats (RW2) keep their size elsewhere: then the library's own pixel size
        // stands, rather than a size of 0 x 0.
        if (!width && !height)
            return;
        // Setting the width here also keeps prepareData from putting the library's pixel size in
        // its place.
        record.imageWidth = QString::number(width.value_or(0));
        record.imageHeight = QString::number(height.value_or(0));
    }

    void prepareIptc(Exiv2::Image& image)
    {
        OrderedEntries<IptcEntry> kept;
        try {
            const Exiv2::IptcData& iptc = image.iptcData();
            // The declaration sits in the envelope and holds for the whole IPTC block, so it is
            // looked up once.
            const bool declaredUtf8 = iptcDeclaresUtf8(iptc);
            for (const Exiv2::Iptcdatum& datum : iptc) {
                const std::optional<QString> key = utf8(datum.key());
                const std::optional<QString> label = utf8(datum.tagLabel());
                const std::string printed = datum.print();
                // Declared text is taken at its word: a bad byte becomes U+FFFD and does not send
                // the value to the legacy encoding. Only undeclared text gets that second try.
                const DecodedText value = declaredUtf8 ? DecodedText{QString::fromUtf8(bytesOf(printed)), {}}
                                                       : undeclaredText(bytesOf(printed), legacyEncoding);
                if (!key || value.text.isEmpty() || !label || label->isEmpty())
                    continue;
                // Repeatable datasets such as keywords arrive as several entries with one key and
                // are joined: "sea", then "sun", gives "sea, sun". The new entry is built from
                // earlier before the insert, and earlier is not used after it. If any part came
                // from a legacy encoding, the joined entry keeps that encoding's name.
                if (const IptcEntry* earlier = kept.find(*key))
                    kept.entries.insert(
                        *key, IptcEntry{*label, earlier->value + QStringLiteral(", ") + value.text,
                                        value.decodedFrom.isEmpty() ? earlier->decodedFrom : value.decodedFrom});
                else
                    kept.append(*key, IptcEntry{*label, value.text, value.decodedFrom});
            }
        } catch (const std::exception& error) {
            VLOG("exiv2 exception in Iptc: %s", error.what());
        }
        if (!kept.isEmpty())
            record.iptc = std::move(kept);
    }

    void prepareXmp(Exiv2::Image& image)
    {
        Exiv2::XmpData& xmp = image.xmpData();
        if (xmp.empty())
            return;
        OrderedEntries<XmpEntry> kept;
        try {
            for (const Exiv2::Xmpdatum& datum : xmp) {
                const std::optional<QString> key = utf8(datum.key());
                // XMP is Unicode by definition, so there is no legacy decoding here, and a value
                // that utf8 cannot give is skipped.
                const std::optional<QString> value = utf8(datum.print());
                const std::optional<QString> group = utf8(datum.groupName());
                std::optional<QString> label;
                try {
                    // The label lookup can throw for a property the library cannot place. Its own
                    // try block limits the loss to this one entry, where the outer handlers would
                    // end the whole loop.
                    label = utf8(datum.tagLabel());
                } catch (const Exiv2::AnyError& error) {
                    VLOG("xmp failed %s: %s", datum.key().c_str(), error.what());
                    continue;
                }
                if (!key || !value || !group || !label || label->isEmpty())
                    continue;
                kept.append(*key, XmpEntry{*value, *label, *group});
            }
        } catch (const Exiv2::AnyError& error) {
            VLOG("exiv2 exception in XMP: %s", error.what());
        } catch (const std::exception& error) {
            VLOG("exiv2 std exception in XMP: %s", error.what());
        } catch (...) {
            VLOG("Unknown exiv2 exception in XMP");
        }
        // Runs after a failure too, so the entries read before it are kept.
        if (!kept.isEmpty())
            record.xmp = std::move(kept);
    }

    // Takes the ICC bytes from the Exif entry when there is one, otherwise, for JPEG and PNG, from
    // the file's own structure. It relies on record.imageType, which prepareExif sets.
    void prepareColorProfile(Exiv2::Image& image)
    {
        QByteArray icc;
        try {
            const Exiv2::ExifData& exif = image.exifData();
            const auto embedded = findExif(exif, "Exif.Image.InterColorProfile");
            if (embedded != exif.end() && embedded->size() > 0) {
                // The array must have its full size first, because copy writes straight into its
                // buffer.
                icc.resize(qsizetype(embedded->size()));
                embedded->copy(reinterpret_cast<Exiv2::byte*>(icc.data()), image.byteOrder());
            } else if (record.imageType == QLatin1String("JPEG") || record.imageType == QLatin1String("PNG")) {
                std::ostringstream stream;
                // With kpsIccProfile the library writes the profile's bytes to the stream instead
                // of a readable listing.
                image.printStructure(stream, Exiv2::kpsIccProfile, 0);
                const std::string bytes = stream.str();
                // The length is passed explicitly because a profile is binary and contains NULs.
                icc = QByteArray(bytes.data(), qsizetype(bytes.size()));
            }
        } catch (const std::exception& error) {
            VLOG("exiv2 exception in ColorProfile: %s", error.what());
            // Leaves at once, because icc may already have been resized without having been
            // filled.
            return;
        }
        if (!icc.isEmpty())
            oEXIV2::_prepareColorProfileWithData(icc, record);
    }

    void prepareThumbnails(Exiv2::Image& image)
    {
        // Set first, so the count reads "0" when the preview manager itself fails.
        record.thumbCount = QStringLiteral("0");
        try {
            Exiv2::PreviewManager manager(image);
            const Exiv2::PreviewPropertiesList properties = manager.getPreviewProperties();
            // Stored before any preview is loaded, so the count survives a failure in the loop
            // below.
            record.thumbCount = QString::number(properties.size());
            // Also ensures that choosePreview gets at least one entry to choose from.
            if (properties.empty())
                return;
            QStringList descriptions;
            QList<ImageRules::PreviewFacts> facts;
            for (const Exiv2::PreviewProperties& property : properties) {
                const Exiv2::PreviewImage preview = manager.getPreviewImage(property);
                // Gives, for example, "160 x 120 (image/jpeg, 8421 bytes)".
                descriptions.append(QString::asprintf("%u x %u (%s, %u bytes)", unsigned(preview.width()),
                                                      unsigned(preview.height()), preview.mimeType().c_str(),
                                                      unsigned(preview.size())));
                // One entry per property, in the same order, so the index that choosePreview
                // returns also fits properties.
                facts.append({unsigned(preview.height()), QString::fromStdString(preview.mimeType())});
            }
            record.previews = descriptions;
            const qsizetype choice = ImageRules::choosePreview(facts);
            const Exiv2::PreviewImage chosen = manager.getPreviewImage(properties[size_t(choice)]);
            if (chosen.size() != 0) {
                // Copies the bytes: the buffer belongs to chosen, which is gone at the end of this
                // block.
                record.thumb = QByteArray(reinterpret_cast<const char*>(chosen.pData()), qsizetype(chosen.size()));
                record.thumbHeight = int(chosen.height());
            }
        } catch (const std::exception& error) {
            VLOG("exiv2 exception in Thumbnails: %s (%s)", error.what(),
                 qUtf8Printable(object.filepath().value_or(QString())));
        }
    }

    // The record of an open image whose metadata has been read.
    void prepareData(Exiv2::Image& image)
    {
        // The order counts. The Exif step sets the image type that the colour profile step tests,
        // and may set the main image size, which has to be known before the fallback below.
        prepareExif(image);
        prepareIptc(image);
        prepareXmp(image);
        record.mimeType = utf8(image.mimeType());
        // Still absent unless readTiffMainImage found a size; the library's own pixel size then
        // fills both fields.
        if (!record.imageWidth) {
            record.imageWidth = QString::number(image.pixelWidth());
            record.imageHeight = QString::number(image.pixelHeight());
        }
        prepareColorProfile(image);
        prepareThumbnails(image);
    }
};

} // namespace

oEXIV2::~oEXIV2() = default;

void oEXIV2::setupLibrary()
{
    // The library's warnings about the files it reads go to the program's log, not to standard error.
    Exiv2::LogMsg::setHandler([](int level, const char* message) {
        // The library ends its messages with a line break, which the log would show as an empty
        // line.
        QString text = QString::fromUtf8(message).trimmed();
        // One step milder than the library's own levels: its errors are logged as warnings, and
        // its warnings as information.
        if (level >= Exiv2::LogMsg::error)
            qCWarning(lcEngineExiv2).noquote() << text;
        else
            qCInfo(lcEngineExiv2).noquote() << text;
    });
    initializeXmpParser();
    // Without this call the library does not recognise ISO base media files, so it has to come
    // before the first file is opened.
    Exiv2::enableBMFF(true);
}

namespace {

// The XMP toolkit is shared by every worker; it is only safe across threads behind a lock that
// the library takes around each use of it.
void lockXmpToolkit(void* data, bool lock)
{
    // The pointer is the mutex given to XmpParser::initialize. It is recursive so that a thread
    // already holding it can lock again without blocking itself; each lock needs its own unlock.
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

bool oEXIV2::initializeXmpParser()
{
    // Static because the library keeps the pointer and locks through it long after this function
    // has returned.
    static std::recursive_mutex xmpToolkitMutex;
    const bool initialized = Exiv2::XmpParser::initialize(lockXmpToolkit, &xmpToolkitMutex);
    try {
        Exiv2::XmpProperties::registerNs("http://ns.apple.com/faceinfo/1.0/", "apple-fi");
    } catch (...) {
        // Registered already, or refused: the prefix is a nicety for the labels.
    }
    // Reports on the parser only; a refused namespace does not change it.
    return initialized;
}

namespace {

QString usableEncoding(const QString& name)
{
    // Readers thus get a standard name or the default, and that name is what appears as
    // decodedFrom: "latin1" is reported as "ISO-8859-1".
    return LegacyText::canonicalName(name).value_or(LegacyText::defaultEncoding());
}

} // namespace

std::unique_ptr<oEXIV2> oEXIV2::initWithFilename(const QString& path, const QString& legacyEncoding, QString* failure)
{
    const AnalysisProgress::ScopedEngineCall call;
    try {
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return nullptr;
        std::unique_ptr<oEXIV2> object = oEXIV2Private::create();
        object->m_filepath = path;
        image->readMetadata();
        // Checked before the object is marked as an image and before any reading step runs;
        // returning here destroys the object.
        if (exiv2support::isDeclinedMimeType(image->mimeType()))
            return nullptr;
        object->m_isImage = true;
        // The Reader lives only for this statement and fills the object's own record.
        Reader{*object, object->m_data, usableEncoding(legacyEncoding)}.prepareData(*image);
        return object;
    } catch (const Exiv2::AnyError& error) {
        // Unknown or damaged files are simply not images for this engine; a damaged one is named.
        if (failure && error.code() != Exiv2::kerFileContainsUnknownImageType)
            *failure = QString::fromLocal8Bit(error.what());
        // An unknown file type and a damaged file both end here; only the message in failure tells
        // them apart.
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<oEXIV2> oEXIV2::initWithMemData(const QByteArray& bytes, const QString& legacyEncoding)
{
    try {
        const auto* data = reinterpret_cast<const Exiv2::byte*>(bytes.constData());
        // The video readers stay out of reach here too: they are the ones that crash.
        if (exiv2support::isVideoType(Exiv2::ImageFactory::getType(data, long(bytes.size()))))
            return nullptr;
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(bytes.size()));
        if (!image.get())
            return nullptr;
        std::unique_ptr<oEXIV2> object = oEXIV2Private::create();
        image->readMetadata();
        object->m_isImage = true;
        // No path is set on the object, so a preview failure is logged with an empty one.
        Reader{*object, object->m_data, usableEncoding(legacyEncoding)}.prepareData(*image);
        return object;
    } catch (...) {
        return nullptr;
    }
}

// Opens a block of bytes as an image of its own and runs just one step on it, adding the Exif or
// XMP part to a record that the caller is filling. If the bytes cannot be opened or read, the
// record stays as it was.
void oEXIV2Private::runStepOnMemory(oEXIV2& object, ImageRecord& record, const QByteArray& bytes, MemoryStep step,
                                    const QString& legacyEncoding)
{
    // Declared outside the try block because the chosen step still needs it afterwards; the steps
    // handle their own reading failures.
    Exiv2::Image::AutoPtr image;
    try {
        const auto* data = reinterpret_cast<const Exiv2::byte*>(bytes.constData());
        if (exiv2support::isVideoType(Exiv2::ImageFactory::getType(data, long(bytes.size()))))
            return;
        image = Exiv2::ImageFactory::open(data, long(bytes.size()));
        if (!image.get())
            return;
        image->readMetadata();
    } catch (...) {
        VLOG(step == MemoryStep::Exif ? "HEIF: failed to decode Exif" : "HEIF: failed to decode XMP");
        return;
    }
    Reader reader{object, record, usableEncoding(legacyEncoding)};
    if (step == MemoryStep::Exif)
        reader.prepareExif(*image);
    else
        reader.prepareXmp(*image);
}

std::optional<QHash<QString, XmpEntry>> oEXIV2::someVideoData() const
{
    QHash<QString, XmpEntry> found;
    for (const char* key : {"Xmp.video.Make", "Xmp.video.Model", "Xmp.video.Software"}) {
        // Entries are copied, so the result stays valid after the object is gone. Only keys that
        // prepareXmp kept can be found.
        if (const XmpEntry* entry = m_data.xmp.find(QString::fromLatin1(key)))
            found.insert(QString::fromLatin1(key), *entry);
    }
    if (found.isEmpty())
        return std::nullopt;
    return found;
}
