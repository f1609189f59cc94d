/*
 * Turns what the image engine read from a file into the two parts of a result, the summary and the
 * detailed record. prepareExiv2General has to run first, because prepareExiv2Data takes the
 * format, the image size and the file rows from the summary it fills. The record is built by
 * sorting metadata entries into named sections, whose order of creation is the order of display;
 * appendSection then writes each section to the tree, the data and the export keys together.
 * Lookups return std::optional, so that a missing tag stays distinct from an empty one.
 */
#include "analysis/ImageAssembly.h"

#include "core/NativePath.h"

#include "analysis/FileInfoAssembly.h"

#include "core/Utilities.h"
#include "engines/image/ImageThumbnails.h"
#include "engines/image/oEXIV2.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// Used both to match an entry's ifd and to pick the grouped layout in _splitIfdItems, so the two
// must stay the same text. sectionDisplayName spells the name out again and has to follow a change
// here.
const QString kMakernote = QStringLiteral("Makernote");

// Size of the summary picture of an image.
constexpr int kCoverPixels = 256;

// An absent tag gives nullopt, while a tag that is present with no text gives an empty string.
// Callers rely on the difference to decide whether to fall back.
std::optional<QString> exifValue(const ImageRecord& r, const char* key)
{
    if (const ExifEntry* e = r.exif.find(QString::fromLatin1(key)))
        return e->value;
    return std::nullopt;
}

std::optional<QString> xmpValue(const ImageRecord& r, const char* key)
{
    // The table of summary lines passes a null key where a line has no XMP counterpart, and
    // QString::fromLatin1 must not be asked to look that up.
    if (!key)
        return std::nullopt;
    if (const XmpEntry* e = r.xmp.find(QString::fromLatin1(key)))
        return e->value;
    return std::nullopt;
}

// Presence decides, not content: an EXIF tag with an empty value is returned as it is, and the XMP
// key is then not looked at.
std::optional<QString> exifOrXmp(const ImageRecord& r, const char* exifKey, const char* xmpKey)
{
    if (auto v = exifValue(r, exifKey))
        return v;
    return xmpValue(r, xmpKey);
}

std::optional<QString> trimmed(const std::optional<QString>& v)
{
    // Absent stays absent, but a value made of blanks becomes an empty string, so a caller that
    // wants no blank line still has to test for that.
    return v ? std::optional<QString>(v->trimmed()) : std::nullopt;
}

// The IFD0 tags that the computed lines of "Image" already describe.
const QSet<QString>& describedImageTags()
{
    // Full keys, compared as they come from the engine. Only IFD0 entries are checked against this
    // set, so a tag listed here is still shown when it belongs to the Exif or GPS section.
    static const QSet<QString> tags = {
        QStringLiteral("Exif.Image.ImageWidth"),          QStringLiteral("Exif.Image.ImageLength"),
        QStringLiteral("Exif.Image.BitsPerSample"),       QStringLiteral("Exif.Image.Compression"),
        QStringLiteral("Exif.Image.Orientation"),         QStringLiteral("Exif.Image.XResolution"),
        QStringLiteral("Exif.Image.YResolution"),         QStringLiteral("Exif.Image.ResolutionUnit"),
        QStringLiteral("Exif.Image.SamplesPerPixel"),     QStringLiteral("Exif.Image.PhotometricInterpretation"),
        QStringLiteral("Exif.Image.NewSubfileType"),      QStringLiteral("Exif.Image.RowsPerStrip"),
        QStringLiteral("Exif.Image.PlanarConfiguration"), QStringLiteral("Exif.Image.YCbCrPositioning"),
        QStringLiteral("Exif.Image.ExtraSamples"),        QStringLiteral("Exif.Image.SampleFormat"),
        QStringLiteral("Exif.Image.TileWidth"),           QStringLiteral("Exif.Image.TileLength"),
        QStringLiteral("Exif.Image.YCbCrSubSampling")};
    return tags;
}

QString sectionDisplayName(const QString& section)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("Exif"), QStringLiteral("EXIF")},
        {QStringLiteral("GPSInfo"), QStringLiteral("GPS")},
        {QStringLiteral("Makernote"), QStringLiteral("MakerNote")},
        {QStringLiteral("XMP/crs"), QStringLiteral("Camera Raw Settings (XMP)")},
        {QStringLiteral("XMP/GPano"), QStringLiteral("Photo Sphere Metadata (XMP)")},
    };
    // A section without an entry is shown under its own name, so a new XMP group needs no change
    // here.
    return names.value(section, section);
}

// Named item lists in creation order.
class Sections {
public:
    // Creates the list on first use and notes its place in the order; the contains test must come
    // before m_items[name], which inserts the name itself. The reference holds only until another
    // new name is added, because QHash may move its values when it grows.
    QList<SourceItem>& operator[](const QString& name)
    {
        if (!m_items.contains(name))
            m_order.append(name);
        return m_items[name];
    }
    const QStringList& order() const { return m_order; }
    // Looks up without creating: an unknown name gives an empty list and leaves the order alone.
    const QList<SourceItem> items(const QString& name) const { return m_items.value(name); }

private:
    // Holds each name once, in the order of first use, since a QHash has no dependable order of
    // its own.
    QStringList m_order;
    QHash<QString, QList<SourceItem>> m_items;
};

// Makes a row whose key is a name chosen here rather than a metadata key. Key and label are read
// as Latin-1, so keep both to plain ASCII.
SourceItem computed(const char* key, const char* label, const QString& value)
{
    return {QString::fromLatin1(key), QString::fromLatin1(label), value};
}

} // namespace

// Text that is no number converts to 0, which gives the plain size. For example, 4000 and 3000
// make 12,000,000 pixels and "4000 x 3000 (12.0 MP)", whereas 640 and 400 make 0.256 megapixels
// and stay "640 x 400".
QString ImageAssembly::imageSizeMP(const QString& width, const QString& height)
{
    const QString size = QStringLiteral("%1 x %2").arg(width, height);
    // A file may claim any dimensions: a product beyond 64 bits gives no megapixel figure.
    qint64 pixels = 0;
    if (__builtin_mul_overflow(width.toLongLong(), height.toLongLong(), &pixels))
        return size;
    const double megapixels = static_cast<double>(pixels) / 1000000.0;
    return megapixels > 0.3 ? QString::asprintf("%s (%.1f MP)", qUtf8Printable(size), megapixels) : size;
}

GeneralInfo ImageAssembly::prepareExiv2General(const QString& filename, const AnalysisOptions& options,
                                               const oEXIV2& image)
{
    const ImageRecord& r = image.data();
    // An empty canonical path means that none could be found; the name as given is then used, so
    // that the suffix and the picture loader still have something to work on.
    const QString canonical = NativePath::canonical(filename);
    const QString path = canonical.isEmpty() ? filename : canonical;

    GeneralInfo g;
    // The file's suffix stands in when the engine names no type, so "photo.jpg" gives "JPG".
    g.format = r.imageType ? *r.imageType : QFileInfo(path).suffix().toUpper();
    // An image has neither of these. The fields are optional, and an empty string is stored on
    // purpose instead of leaving them to whatever they held.
    g.duration = QString();
    g.bitrate = QString();
    FileInfoAssembly::getFileInfo(filename, options, g);
    if (r.imageWidth && r.imageHeight) {
        g.imageSize = QStringLiteral("%1 x %2").arg(*r.imageWidth, *r.imageHeight);
        g.imageSizeMP = imageSizeMP(*r.imageWidth, *r.imageHeight);
    }

    // Downscaled pictures are kept encoded: thousands of results stay in memory with the list.
    if (r.thumb && r.thumbHeight.value_or(0) >= kCoverPixels + 1) {
        // Reached from a height of 257 pixels. A preview of 256 or less, or one of unknown height,
        // which counts as 0, is not scaled and goes on to the next choices.
        const QImage scaled = ImageThumbnails::thumbnailedImageFromData(*r.thumb, kCoverPixels);
        if (!scaled.isNull())
            g.coverData = Utilities::encodedPicture(scaled);
    } else if (options.useSlowThumbProcessing) {
        // Loads the picture from the file instead of the embedded preview, so it needs the option
        // and happens only when no preview is tall enough.
        const QImage scaled = ImageThumbnails::thumbnailedImageFromURL(path, kCoverPixels);
        if (!scaled.isNull())
            g.coverData = Utilities::encodedPicture(scaled);
    }
    // The last choice keeps the embedded preview's bytes unchanged. It also covers a scaling
    // attempt above that returned a null image.
    if (!g.hasCoverData() && r.thumb)
        g.coverData = *r.thumb;

    g.thumbCount = r.thumbCount;
    // Fills g.streams and, when the image has a position, the coordinates.
    detail::_dataFillImageGeneralStreams(image, g);
    return g;
}

// Builds the readable lines of the summary in a fixed order. A line is left out when its value is
// absent, so an image without metadata ends up with an empty list.
void ImageAssembly::detail::_dataFillImageGeneralStreams(const oEXIV2& image, GeneralInfo& g)
{
    StreamSummary summary;
    ExtTreeItemList& lines = summary.content;
    const ImageRecord& r = image.data();
    const auto add = [&lines](const char* name, const StyledText& value) {
        lines.append(ExtTreeItem::itemWithName(QString::fromUtf8(name), value));
    };

    // The model carries the line: a make without a model shows nothing, and a model without a make
    // is shown alone.
    const auto model = trimmed(exifOrXmp(r, "Exif.Image.Model", "Xmp.tiff.Model"));
    const auto make = exifOrXmp(r, "Exif.Image.Make", "Xmp.tiff.Make");
    if (model)
        add("Device", make ? QStringLiteral("%1 (%2)").arg(*model, make->trimmed()) : *model);

    // The lens name worked out by the engine wins over the XMP text.
    if (const auto lens = r.easyAccess.lensName ? r.easyAccess.lensName : xmpValue(r, "Xmp.aux.Lens"))
        add("Lens", *lens);
    if (const auto date = trimmed(exifOrXmp(r, "Exif.Photo.DateTimeOriginal", "Xmp.exif.DateTimeOriginal")))
        add("Photo Date", *date);

    if (auto focal = exifOrXmp(r, "Exif.Photo.FocalLength", "Xmp.exif.FocalLength")) {
        // The equivalent is added only when its text differs, as repeating the same length says
        // nothing. "35.0 mm" with "52.0 mm" gives "35.0 mm (35 mm equivalent: 52.0 mm)".
        const auto film = exifValue(r, "Exif.Photo.FocalLengthIn35mmFilm");
        if (film && *film != *focal)
            focal = QStringLiteral("%1 (35 mm equivalent: %2)").arg(*focal, *film);
        add("Focal Length", focal->trimmed());
    }

    const auto fNumber = exifOrXmp(r, "Exif.Photo.FNumber", "Xmp.exif.FNumber");
    if (fNumber && *fNumber != QLatin1String("(0/0)")) {
        StyledText aperture;
        // The value comes with a leading F, which turns into the slash: "F2.8" is shown as
        // "ƒ/2.8".
        aperture.append(QStringLiteral("ƒ"), true)
            .append(QString(*fNumber).replace(QLatin1Char('F'), QLatin1Char('/')));
        add("Aperture", aperture);
    }

    if (auto iso = exifOrXmp(r, "Exif.Photo.ISOSpeedRatings", "Xmp.exif.ISOSpeedRatings")) {
        // 65535 means "too high for this tag"; cameras then give the real figure elsewhere.
        const auto standard = exifValue(r, "Exif.Photo.StandardOutputSensitivity");
        if (*iso == QLatin1String("65535") && standard)
            iso = standard;
        add("ISO", *iso);
    }

    // The rows are in display order. Flash has no XMP key, which xmpValue accepts as null.
    static const struct {
        const char* line;
        const char* exif;
        const char* xmp;
    } table[] = {
        {"Exposure Time", "Exif.Photo.ExposureTime", "Xmp.exif.ShutterSpeedValue"},
        {"Exposure Bias", "Exif.Photo.ExposureBiasValue", "Xmp.exif.ExposureBiasValue"},
        {"Exposure Program", "Exif.Photo.ExposureProgram", "Xmp.exif.ExposureProgram"},
        {"Metering Mode", "Exif.Photo.MeteringMode", "Xmp.exif.MeteringMode"},
        {"Flash", "Exif.Photo.Flash", nullptr},
        {"Exposure Mode", "Exif.Photo.ExposureMode", "Xmp.exif.ExposureMode"},
        {"White Balance", "Exif.Photo.WhiteBalance", "Xmp.exif.WhiteBalance"},
        {"Creator", "Exif.Image.Artist", "Xmp.dc.Creator"},
        {"Copyright", "Exif.Image.Copyright", "Xmp.dc.Rights"},
    };
    for (const auto& row : table) {
        const auto value = trimmed(exifOrXmp(r, row.exif, row.xmp));
        // Drops blank values and "(0/0)", a fraction with no meaning that stands for an unset
        // number.
        if (value && !value->isEmpty() && *value != QLatin1String("(0/0)"))
            add(row.line, *value);
    }

    if (r.easyAccess.GPS) {
        lines.append(ExtTreeItem::locationItemWithName(QStringLiteral("Location"), *r.easyAccess.GPS));
        g.latitude = r.easyAccess.GPS_Latitude;
        g.longitude = r.easyAccess.GPS_Longitude;
    }
    // The lines reference points into summary, so nothing may be added after this move.
    g.streams = std::move(summary);
}

std::optional<ResultRecord> ImageAssembly::prepareExiv2Data(const QString& path, const oEXIV2& image,
                                                            const GeneralInfo& g)
{
    if (!image.isImage())
        return std::nullopt;
    const ImageRecord& r = image.data();
    Sections sections;
    // Created first so that the file rows lead the record.
    sections[QStringLiteral("File")] = FileInfoAssembly::prepareFileStream(path, g);

    // Use this reference only until the next new section is created, which may move the list. The
    // EXIF loop below therefore looks "Image" up again by name each time.
    QList<SourceItem>& imageItems = sections[QStringLiteral("Image")];
    imageItems.append(computed("Format", "Format", g.format.value_or(QString())));
    imageItems.append(computed("ImageSize", "Image size", g.imageSize.value_or(QString())));
    if (r.imageCount && *r.imageCount != QLatin1String("1"))
        imageItems.append(computed("ImageCount", "Number of images", *r.imageCount));
    if (g.format != QLatin1String("CR2")) {
        // The tags are read from the group that describes the main picture, with "Image" as the
        // default, which gives keys such as "Exif.Image.XResolution".
        const QString group = image.tiffPrimaryGroup().value_or(QStringLiteral("Image"));
        const auto tag = [&](const char* name) {
            const ExifEntry* e = r.exif.find(QStringLiteral("Exif.%1.%2").arg(group, QLatin1String(name)));
            return e ? std::optional<QString>(e->value) : std::nullopt;
        };
        const auto unit = tag("ResolutionUnit");
        const auto x = tag("XResolution");
        const auto y = tag("YResolution");
        // Two numbers without a unit, or a unit alone, would mislead, so all three tags are
        // required. 300, 300 and "inch" give "300 x 300 dpi"; an unfamiliar unit is shown as
        // written.
        if (unit && x && y) {
            const QString shown = *unit == QLatin1String("inch") ? QStringLiteral("dpi")
                                  : *unit == QLatin1String("cm") ? QStringLiteral("dpcm")
                                                                 : *unit;
            imageItems.append(
                computed("ImageResolution", "Image resolution", QStringLiteral("%1 x %2 %3").arg(*x, *y, shown)));
        }
        if (const auto compression = tag("Compression"))
            imageItems.append(computed("Compression", "Compression", *compression));
        if (const auto bits = tag("BitsPerSample")) {
            // One figure per channel is stored, and the first speaks for all of them: "8 8 8"
            // becomes "8 bit".
            const QStringList words = bits->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            imageItems.append(computed("ColorFormat", "Color Format",
                                       QStringLiteral("%1 bit").arg(words.isEmpty() ? *bits : words.front())));
        }
    }
    if (const auto orientation = exifValue(r, "Exif.Image.Orientation")) {
        const QString text = r.imageOrientationDegrees
                                 ? QStringLiteral("%1 (%2)").arg(*orientation, *r.imageOrientationDegrees)
                                 : *orientation;
        imageItems.append(computed("ImageOrientation", "Orientation", text));
    }
    imageItems.append(computed("ThumbCount", "Number of previews", r.thumbCount.value_or(QString())));
    if (r.previews) {
        for (qsizetype n = 0; n < r.previews->size(); ++n) {
            imageItems.append(
                {QStringLiteral("Preview%1").arg(n + 1), QStringLiteral("Preview #%1").arg(n + 1), r.previews->at(n)});
        }
    }
    if (r.ICCProfileColorSpace)
        imageItems.append(computed("ICCProfileColorSpace", "ICC Profile", *r.ICCProfileColorSpace));
    if (r.ICCProfileColorSpaceModel)
        imageItems.append(
            computed("ICCProfileColorSpaceModel", "ICC Profile Color Space", *r.ICCProfileColorSpaceModel));

    // Follows the key list to keep the engine's order. Entries of an ifd other than the four
    // handled below go to no section.
    for (const QString& key : r.exif.keys) {
        const ExifEntry* entry = r.exif.find(key);
        if (!entry)
            continue;
        SourceItem item{key, entry->label, entry->value};
        item.decodedFrom = entry->decodedFrom;
        if (entry->ifd == QLatin1String("IFD0")) {
            if (!describedImageTags().contains(key))
                sections[QStringLiteral("Image")].append(item);
        } else if (entry->ifd == QLatin1String("Exif") || entry->ifd == QLatin1String("GPSInfo") ||
                   entry->ifd == kMakernote) {
            sections[entry->ifd].append(item);
        }
    }

    if (!r.iptc.isEmpty()) {
        QList<SourceItem>& iptc = sections[QStringLiteral("IPTC")];
        // The four false values only hold the places before decodedFrom, so this line depends on
        // the order of the fields in SourceItem.
        for (const QString& key : r.iptc.keys)
            if (const IptcEntry* entry = r.iptc.find(key))
                iptc.append({key, entry->label, entry->value, false, false, false, false, entry->decodedFrom});
    }

    if (!r.xmp.isEmpty()) {
        QStringList groupOrder;
        QHash<QString, QStringList> keysByGroup;
        for (const QString& key : r.xmp.keys) {
            const XmpEntry* entry = r.xmp.find(key);
            if (!entry)
                continue;
            // Has to be tested before the next statement, which creates the group. Only keys with
            // an entry are collected, which is why the loops below may dereference find without a
            // test.
            if (!keysByGroup.contains(entry->group))
                groupOrder.append(entry->group);
            keysByGroup[entry->group].append(key);
        }
        static const QStringList mainGroups = {QStringLiteral("xmp"),  QStringLiteral("photoshop"),
                                               QStringLiteral("dc"),   QStringLiteral("tiff"),
                                               QStringLiteral("exif"), QStringLiteral("aux")};
        // The six common groups share one "XMP" section in the fixed order of mainGroups, whatever
        // their order in the file.
        QList<SourceItem> main;
        for (const QString& group : mainGroups) {
            for (const QString& key : keysByGroup.value(group)) {
                const XmpEntry& entry = *r.xmp.find(key);
                // This entry only announces a structure; its members arrive as entries of their
                // own.
                if (entry.label == QLatin1String("Flash") && entry.value == QLatin1String("type=\"Struct\""))
                    continue;
                if ((group == QLatin1String("tiff") || group == QLatin1String("exif")) &&
                    entry.label == QLatin1String("NativeDigest"))
                    continue;
                QString label = entry.label;
                // Members of the flash structure get a readable label: "Flash/exif:Fired" becomes
                // "Flash Fired".
                const QStringList parts = label.split(QLatin1Char('/'));
                if (parts.size() == 2 && parts.front() == QLatin1String("Flash"))
                    label.replace(QStringLiteral("/exif:"), QStringLiteral(" "));
                main.append({key, label, entry.value});
            }
        }
        if (!main.isEmpty())
            sections[QStringLiteral("XMP")] = main;
        // The other groups in the order they first appear in the file: stable from run to run.
        for (const QString& group : groupOrder) {
            if (mainGroups.contains(group))
                continue;
            // The prefix forms the names that sectionDisplayName knows, such as "XMP/crs".
            QList<SourceItem>& items = sections[QStringLiteral("XMP/") + group];
            for (const QString& key : keysByGroup.value(group)) {
                const XmpEntry& entry = *r.xmp.find(key);
                items.append({key, entry.label, entry.value});
            }
        }
    }

    ResultRecord record;
    for (const QString& section : sections.order())
        appendSection(record, sections.items(section), section, sectionDisplayName(section));
    return record;
}

// A section without nodes leaves no trace in the record. The tree, data and export keys all use
// displayName as their key, so two sections must not share one.
void ImageAssembly::appendSection(ResultRecord& record, const QList<SourceItem>& items, const QString& section,
                                  const QString& displayName)
{
    ExtTreeItemList nodes;
    StreamDict data;
    QStringList exportKeys;
    detail::_splitIfdItems(items, section, nodes, data, exportKeys);
    if (nodes.isEmpty())
        return;
    record.extended.append(ExtTreeItem::groupTreeWithKey(displayName, displayName, nodes, 0));
    record.data.insert(displayName, {data});
    record.exportOptions.insert(displayName, {exportKeys});
}

bool ImageAssembly::detail::_splitIfdItems(const QList<SourceItem>& items, const QString& section,
                                           ExtTreeItemList& nodes, StreamDict& data, QStringList& exportKeys)
{
    AssembledStream stream = assembleStream(items);
    // Data and export keys are taken before any grouping, so the maker-note groups change the tree
    // alone.
    data = std::move(stream.dict);
    exportKeys = std::move(stream.exportKeys);
    if (section != kMakernote) {
        nodes = std::move(stream.nodes);
        return true;
    }
    // Maker-note tags grouped by the library group in their key ("Exif.CanonCs.Macro").
    QStringList groupOrder;
    QHash<QString, ExtTreeItemList> groups;
    for (const ExtTreeItemPtr& node : stream.nodes) {
        const QStringList parts = node->key().value_or(QString()).split(QLatin1Char('.'));
        // A missing key splits into one empty part, and such a node has no group to go under.
        if (parts.size() < 2)
            continue;
        if (!groups.contains(parts[1]))
            groupOrder.append(parts[1]);
        groups[parts[1]].append(node);
    }
    for (const QString& group : groupOrder) {
        // Tags of this general group are placed directly in the section, without a heading, at the
        // point where the group first appeared.
        if (group == QLatin1String("MakerNote")) {
            nodes.append(groups.value(group));
            continue;
        }
        const QString title = oEXIV2::makernoteGroupName(group);
        nodes.append(ExtTreeItem::groupTreeWithKey(title, title, groups.value(group), 0));
    }
    return true;
}
