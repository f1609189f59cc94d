#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The image record: what the image engine read from one still image or camera raw file, as the
// image data assembly and the exports consume it. Plain values, copyable, no library types.
//
// Keys are the image library's full keys, family.group.tag ("Exif.Photo.ExposureTime",
// "Iptc.Application2.Keywords", "Xmp.dc.creator"). Texts are Unicode: an IPTC or Exif value that was
// not UTF-8 in the file is decoded from the encoding it declares, else from the legacy encoding the
// reader was given, and says so in decodedFrom.

// One Exif tag. "ifd" is the library's IFD name ("IFD0", "Exif", "GPSInfo", "Iop", "IFD1",
// "SubImage1", ...), or "Makernote" for every maker-note tag.
struct ExifEntry {
    QString value; // the library's interpreted value, or "(Binary data, N bytes)"
    QString label; // display label; the tag name when the library has none
    QString ifd;
    QString decodedFrom = {}; // the legacy encoding the value was read in; empty for UTF-8 and UTF-16
    bool operator==(const ExifEntry&) const = default;
};

// One IPTC dataset; repeated datasets (keywords) are joined as "a, b".
struct IptcEntry {
    QString label;
    QString value;
    QString decodedFrom = {}; // as for ExifEntry; set when any joined dataset needed it
    bool operator==(const IptcEntry&) const = default;
};

// One XMP property; "group" is the namespace prefix ("dc", "xmp", "exif", "crs", "GPano", ...).
struct XmpEntry {
    QString value;
    QString label;
    QString group;
    bool operator==(const XmpEntry&) const = default;
};

// Entries in the library's order, addressed by key. keys may hold a key twice when the library
// reported it twice (Exif only); entries then holds the later one. Every key of keys has an entry.
template <typename Entry> struct OrderedEntries {
    QStringList keys;
    QHash<QString, Entry> entries;

    bool isEmpty() const { return keys.isEmpty(); }
    bool contains(const QString& key) const { return entries.contains(key); }
    // Null when the key has no entry.
    const Entry* find(const QString& key) const
    {
        auto it = entries.constFind(key);
        return it == entries.constEnd() ? nullptr : &*it;
    }
    void append(const QString& key, Entry entry)
    {
        keys.append(key);
        entries.insert(key, std::move(entry));
    }
};

// Values derived from the Exif data for the summary and the map.
struct EasyAccess {
    std::optional<QString> lensName;
    std::optional<QString> GPS;          // e.g. "55°45'21"N 37°37'3"E"
    std::optional<double> GPS_Latitude;  // signed decimal degrees, south negative
    std::optional<double> GPS_Longitude; // west negative

    bool isEmpty() const { return !lensName && !GPS && !GPS_Latitude && !GPS_Longitude; }
    bool operator==(const EasyAccess&) const = default;
};

// An absent optional, or an empty entry list, is a key the record does not have.
struct ImageRecord {
    std::optional<QString> mimeType;                // absent for files read by the HEIF reader
    std::optional<QString> imageType;               // "JPEG", "NEF", "DNG", "HEIF", "AVIF", ...
    std::optional<QString> imageWidth;              // decimal text
    std::optional<QString> imageHeight;             // decimal text
    std::optional<QString> imageOrientationDegrees; // "0°", "180° CW", "270° CW", "90° CW"
    OrderedEntries<ExifEntry> exif;                 // "exifKeys" / "exifData"
    EasyAccess easyAccess;
    OrderedEntries<IptcEntry> iptc;                   // "iptcKeys" / "iptcData"
    OrderedEntries<XmpEntry> xmp;                     // "xmpKeys" / "xmpData"
    std::optional<QString> ICCProfileColorSpaceModel; // "Gray", "RGB", "CMYK" or "LAB"
    std::optional<QString> ICCProfileColorSpace;      // the profile's description
    std::optional<QString> thumbCount;                // number of embedded previews, decimal text ("0" when
                                                      // the preview step failed before counting)
    std::optional<QStringList> previews;              // one description per preview
    std::optional<QByteArray> thumb;                  // bytes of the chosen preview (never for HEIF)
    std::optional<int> thumbHeight;                   // its pixel height
    std::optional<QString> imageCount;                // HEIF only: top-level images, decimal text
};
