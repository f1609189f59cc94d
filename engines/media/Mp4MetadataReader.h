#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// One metadata item of an MP4/QuickTime file, named the way the platform's media framework names
// it on macOS, so the debug dump reads the same there and here.
struct Mp4MetadataItem {
    // "com.apple.quicktime.udta" (QuickTime user data), "com.apple.itunes" (iTunes item list),
    // "com.apple.quicktime.mdta" (QuickTime metadata keys).
    QString format;
    // Key space and key, the key's bytes outside printable ASCII as "%XX": "udta/%A9nam",
    // "itsk/%A9too", "itlk/com.apple.iTunes:iTunSMPB", "mdta/com.apple.quicktime.location.ISO6709".
    QString identifier;
    // "com.apple.metadata.datatype.UTF-8", "public.png", "com.apple.metadata.datatype.raw-data", …
    QString dataType;
    // ISO 639 language ("eng", "en"), "" when the file names none.
    QString locale;
    // The full byte length of the value; data holds at most kMaxValueBytes of it.
    qint64 length = 0;
    QByteArray data;
    // The value as text: text types decoded, numbers written out; absent for pictures and bytes.
    std::optional<QString> stringValue;
};

struct Mp4Metadata {
    QList<Mp4MetadataItem> items; // in file order
    QStringList problems;         // what was malformed and skipped, one line each
};

// Reads the movie-level metadata boxes of an MP4/QuickTime file: moov/udta (©xxx text atoms and
// the other user-data atoms), moov/udta/meta/ilst (iTunes items, freeform "----" items) and
// moov/meta with keys + ilst (QuickTime metadata keys). Plain QtCore, no media library.
//
// Hostile files: every box size is checked against its parent before anything is read; sizes 0
// (to the end of the parent), 1 (64-bit size) and below the header are handled; a box reaching
// beyond its parent is cut at the parent's end and noted. Only the fixed box paths above are
// walked, so nesting cannot recurse, every step moves forward by at least 8 bytes, and the number
// of items and the bytes kept per value are capped: any input ends in bounded time and memory.
//
// Threads: class operations without state, on any thread. Failures: nothing throws; a file that
// cannot be opened or does not start like an ISO base media/QuickTime file answers absent.
class Mp4MetadataReader {
public:
    Mp4MetadataReader() = delete;

    static constexpr qint64 kMaxValueBytes = 1 << 20;
    static constexpr int kMaxItems = 4096;

    static std::optional<Mp4Metadata> readFile(const QString& path);
    // The same from an open, seekable device (a QBuffer in tests); reads from offset 0 to its size.
    static std::optional<Mp4Metadata> readDevice(QIODevice& device);

    // "Metadata Formats:" then, per format in order of first appearance, its name, a rule, one
    // line per item ("identifier=…, dataType=…, locale=…, length=…, str=…"), the first 200 bytes
    // in hexadecimal for raw data, the value as text when it is valid UTF-8, and an empty line.
    static QString dumpText(const Mp4Metadata& metadata);
    // readFile and dumpText in one; absent when the file is not read.
    static std::optional<QString> metadataDumpOfFile(const QString& path);
};
