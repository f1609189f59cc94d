// The image engine's fixed vocabulary: the Exif filter, the format table and the maker-note
// group names. Built once, read-only afterwards.
#include "engines/image/oEXIV2.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace {

// The table is written from display name to groups, as it is easier to maintain, and turned round
// here into group to display name for the lookup in makernoteGroupName. The map lives until the
// program ends, so the reference stays valid.
const QHash<QString, QString>& makernoteGroupNames()
{
    // A function-local static: its construction is safe when two workers ask first together.
    static const QHash<QString, QString> names = [] {
        // An array, not nested initializer lists: their inner arrays would not outlive this statement.
        static const std::pair<const char*, std::vector<const char*>> table[] = {
            {"Nikon Tags", {"Nikon1", "Nikon2", "Nikon3"}},
            {"Vibration Reduction", {"NikonVr"}},
            {"Picture Control", {"NikonPc"}},
            {"World Time", {"NikonWt"}},
            {"ISO Info", {"NikonIi"}},
            {"Auto Focus", {"NikonAf", "NikonAf2"}},
            {"AF Fine Tune", {"NikonAFT"}},
            {"File Info", {"NikonFi", "CanonFi"}},
            {"Multi Exposure", {"NikonMe"}},
            {"Flash Info", {"NikonFl1", "NikonFl2", "NikonFl3"}},
            {"Shot Info", {"NikonSiD80", "NikonSiD40", "NikonSiD300a", "NikonSiD300b", "NikonSi02xx", "CanonSi"}},
            {"Color Balance", {"NikonCb1", "NikonCb2", "NikonCb2a", "NikonCb2b", "NikonCb3", "NikonCb4"}},
            {"Lens Data", {"NikonLd1", "NikonLd2", "NikonLd3"}},
            {"Canon Tags", {"Canon"}},
            {"Camera Settings",
             {"CanonCs", "MinoltaCsNew", "MinoltaCs5D", "MinoltaCs7D", "OlympusCs", "Sony1Cs", "Sony1Cs2",
              "Sony1MltCsOld", "Sony1MltCsNew", "Sony1MltCs7D", "Sony1MltCsA100"}},
            {"Panorama", {"CanonPa"}},
            {"Custom Function", {"CanonCf"}},
            {"Picture Info", {"CanonPi"}},
            {"Time Info", {"CanonTi"}},
            {"Fujifilm Tags", {"Fujifilm"}},
            {"Minolta Tags", {"Minolta"}},
            {"Olympus Tags", {"Olympus"}},
            {"Equipment", {"OlympusEq"}},
            {"Raw Development", {"OlympusRd", "OlympusRd2"}},
            {"Image Processing", {"OlympusIp"}},
            {"Focus Info", {"OlympusFi"}},
            {"FE", {"OlympusFe1"}},
            {"Raw Info", {"OlympusRi"}},
            {"Panasonic Tags", {"Panasonic"}},
            {"Pentax Tags", {"Pentax", "PentaxDng"}},
            {"Samsung Tags", {"Samsung2"}},
            {"Sigma/Foveon Tags", {"Sigma"}},
            {"Sony Tags", {"Sony1"}},
            {"Sony Minolta Tags", {"SonyMinolta"}},
        };
        // insert replaces an earlier value, so a group put in two rows would keep only the later
        // display name. Several groups may share one: NikonFi and CanonFi both give "File Info".
        QHash<QString, QString> map;
        for (const auto& [display, groups] : table)
            for (const char* group : groups)
                map.insert(QString::fromLatin1(group), QString::fromLatin1(display));
        return map;
    }();
    return names;
}

// These are bare tag names without their group, so an entry applies in every directory except the
// maker notes, which skipExifTag handles before it looks here. Matching is exact, including case.
const QSet<QString>& skippedTagNames()
{
    static const QSet<QString> names = {
        QStringLiteral("ExifTag"),           QStringLiteral("PrintImageMatching"), QStringLiteral("MakerNote"),
        QStringLiteral("StripOffsets"),      QStringLiteral("StripByteCounts"),    QStringLiteral("XMLPacket"),
        QStringLiteral("InterColorProfile"), QStringLiteral("TileOffsets"),        QStringLiteral("TileByteCounts"),
        QStringLiteral("JPEGTables"),        QStringLiteral("DNGPrivateData"),     QStringLiteral("GPSTag"),
        QStringLiteral("SubIFDs"),
    };
    return names;
}

} // namespace

QString oEXIV2::makernoteGroupName(const QString& group)
{
    // The group serves as its own fallback: "NikonVr" becomes "Vibration Reduction", while a group
    // not in the table comes back unchanged.
    return makernoteGroupNames().value(group, group);
}

// key counts only for maker notes, and tagName only outside them. A tag named "StripOffsets" is
// thus skipped in an image directory but kept in a maker note.
bool oEXIV2::skipExifTag(const QString& tagName, const QString& ifdName, const QString& key)
{
    // Maker notes keep every tag (their own "MakerNote" and offset names mean something else
    // there) except the library's bookkeeping offset.
    if (ifdName == QLatin1String("Makernote"))
        return key == QLatin1String("Exif.MakerNote.Offset");
    return skippedTagNames().contains(tagName);
}

// The raw flag is more than a label: applyRemoval asks for it and leaves the maker notes of raw
// files in place. Changing it in a row changes what removeMetadata deletes.
oEXIV2::RawInfo oEXIV2::rawInfoForMimeType(const QString& mimeType, bool hasDngVersion)
{
    struct Row {
        const char* mime;
        const char* type;
        bool raw;
    };
    // Plain pointers and flags, constant at compile time, so nothing has to be built or locked at
    // the first call.
    static constexpr Row rows[] = {
        {"image/jpeg", "JPEG", false},
        {"image/x-exv", "EXV", false},
        {"image/heif", "HEIF", false},
        {"image/heic", "HEIF", false},
        {"image/avif", "AVIF", false},
        {"image/x-canon-cr2", "CR2", true},
        {"image/x-canon-cr3", "CR3", true},
        {"image/x-canon-crw", "CRW", true},
        {"image/x-minolta-mrw", "MRW", true},
        {"image/x-nikon-nef", "NEF", true},
        {"image/x-pentax-pef", "PEF", true},
        {"image/x-panasonic-rw2", "RW2", true},
        {"image/x-samsung-srw", "SRW", true},
        {"image/x-olympus-orf", "ORF", true},
        {"image/png", "PNG", false},
        {"image/pgf", "PGF", false},
        {"image/x-fuji-raf", "RAF", true},
        {"image/x-photoshop", "PSD", false},
        {"application/postscript", "EPS", false},
        {"application/rdf+xml", "XMP", false},
        {"image/jp2", "JP2", false},
    };
    // The comparison is exact, and several types may share a label, as image/heif and image/heic
    // do.
    for (const Row& row : rows)
        if (mimeType == QLatin1String(row.mime))
            return {row.raw, QString::fromLatin1(row.type)};
    // TIFF is not in the table because its MIME type does not decide alone: a DNG file has the
    // same one, and only its version tag marks it as raw.
    if (mimeType == QLatin1String("image/tiff"))
        return hasDngVersion ? RawInfo{true, QStringLiteral("DNG")} : RawInfo{false, QStringLiteral("TIFF")};
    // An unknown type becomes its own label and counts as not raw, so its maker notes can be
    // removed.
    return {false, mimeType};
}
