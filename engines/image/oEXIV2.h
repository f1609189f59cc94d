#pragma once

#include "engines/image/ImageRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct oEXIV2Private;

// oEXIV2: the image engine. Reads a still image or camera raw file with Exiv2 (HEIF, HEIC and
// AVIF containers with libheif) into an ImageRecord, and offers the tag tables, previews,
// diagnostic dumps and metadata removal as class operations.
//
// Ownership: an oEXIV2 holds only its record and four plain fields. Every library image, libheif
// context and colour profile is opened, read and released inside the creating operation, so the
// object keeps no open file and no library handle. Callers own the object (unique_ptr).
//
// Threads: setupLibrary runs once on the main thread at start-up, before any analysis. After
// that, one object per analysis, created and read on that analysis's worker thread; several
// workers create objects in parallel. The class operations keep no state and may run on any
// thread. The tables are built once on first use, safely under concurrent first use.
//
// Failures: no exception and no library type ever leaves this class. Creating operations answer
// null for a file they do not read as an image (logged nowhere); a reading step that fails part
// way logs its fixed message and leaves in the record what it had collected. Paths that are not
// regular files (FIFOs, sockets, devices) are never opened.
class oEXIV2 {
public:
    ~oEXIV2();
    oEXIV2(const oEXIV2&) = delete;
    oEXIV2& operator=(const oEXIV2&) = delete;

    // Library set-up, once at start-up: the XMP parser (with the lock that lets several workers
    // use it) and Apple's face-information namespace ("apple-fi"), then ISO base media (HEIF,
    // AVIF, CR3) support.
    static void setupLibrary();
    // "0.27.6" and "1.15.1": the versions of the Exiv2 and libheif libraries loaded; any thread.
    static QString libVersion();
    static QString heifVersion();
    static bool initializeXmpParser();

    // The file as an image, or null when this engine does not read it: not a regular file, an
    // ISO base media file whose major brand is not a still-image brand (those never reach the
    // library), a file the library does not recognise or fails on, or one it reports as
    // "image/generic", "video/…" or "audio/…" (left to the media engine).
    // When data().mimeType is "image/heic", "image/heif" or "image/avif", the caller drops the
    // object and reads the file again with initWithHeifFilePath.
    // legacyEncoding decodes IPTC and Exif text that is neither UTF-8 nor declared otherwise
    // (a name LegacyText knows; empty or unknown: its default).
    // failure (when given) receives the library's message when it took the file for an image of a
    // type it knows and then failed on it (a damaged file); it stays untouched otherwise.
    static std::unique_ptr<oEXIV2> initWithFilename(const QString& path, const QString& legacyEncoding = {},
                                                    QString* failure = nullptr);
    // The same from bytes, without the brand and MIME checks; filepath stays absent.
    static std::unique_ptr<oEXIV2> initWithMemData(const QByteArray& bytes, const QString& legacyEncoding = {});
    // HEIF, HEIC and AVIF through libheif; null on any libheif error ("libheif: %s" is logged, and
    // given to failure when asked for).
    static std::unique_ptr<oEXIV2> initWithHeifFilePath(const QString& path, const QString& legacyEncoding = {},
                                                        QString* failure = nullptr);

    // The major brand, then the compatible brands in file order; null when the file cannot be
    // read or is shorter than 12 bytes.
    static std::optional<QStringList> compatibleBrandsInFile(const QString& path);
    // "AVIF" when the brands include "avif", else null.
    static std::optional<QString> imageFormatInFile(const QString& path);
    // The container-brand check: false for an ISO base media file ("ftyp" at offset 4) whose
    // major brand is not a still-image brand; true for anything else.
    static bool passesContainerBrandCheck(const QString& path);

    const ImageRecord& data() const { return m_data; }
    bool isImage() const { return m_isImage; }
    bool isRaw() const { return m_isRaw; }
    const std::optional<QString>& tiffPrimaryGroup() const { return m_tiffPrimaryGroup; }
    void setTiffPrimaryGroup(const std::optional<QString>& group) { m_tiffPrimaryGroup = group; }
    const std::optional<QString>& filepath() const { return m_filepath; }
    void setFilepath(const std::optional<QString>& path) { m_filepath = path; }

    // The record's "Xmp.video.Make", "Xmp.video.Model" and "Xmp.video.Software" entries, or null
    // when it has none of them.
    std::optional<QHash<QString, XmpEntry>> someVideoData() const;

    // Adds ICCProfileColorSpaceModel and ICCProfileColorSpace (Little CMS) from ICC bytes; adds
    // nothing when the bytes are not a profile.
    static void _prepareColorProfileWithData(const QByteArray& icc, ImageRecord& record);

    // --- Tag tables -------------------------------------------------------------------------

    // Display name of a maker-note group ("CanonCs" → "Camera Settings"); the group itself when
    // the table has none.
    static QString makernoteGroupName(const QString& group);
    // True when an Exif entry stays out of the record (offsets, byte counts, embedded blobs).
    static bool skipExifTag(const QString& tagName, const QString& ifdName, const QString& key);
    struct RawInfo {
        bool isRaw = false;
        QString imageType;
        bool operator==(const RawInfo&) const = default;
    };
    // The format table: short format name and camera-raw flag from the library's MIME type;
    // hasDngVersion tells whether the Exif data holds "Exif.Image.DNGVersion".
    static RawInfo rawInfoForMimeType(const QString& mimeType, bool hasDngVersion);

    // --- Metadata removal -------------------------------------------------------------------

    struct _oEXIV2Metadata {
        bool exif = false;      // identifying and capture Exif data
        bool makernote = false; // maker notes, except in camera raw files
        bool gps = false;       // position data in Exif and XMP
        bool iptc = false;      // all IPTC data
        bool xmp = false;       // all XMP data
    };
    // Removes the chosen groups from the image in place. True when the file was processed
    // (also when nothing had to be removed); false when it is not an image this library reads
    // or anything failed, logged as "exception in removeMetadata(): %s, file: %s" (the message
    // also goes to reason, when given). A copy is rewritten and its content then put into the
    // same file in place (InPlaceRewrite), so hard links see the change, extended attributes,
    // permissions, owner and group stay, and a failure, a full disk or a kill leaves the old
    // content or the new, never a mix (after InPlaceRewrite::recover for a kill). A read-only
    // file is refused, a file in a read-only folder is not; a symbolic link is followed and kept.
    static bool removeMetadata(const _oEXIV2Metadata& options, const QString& path, QString* reason = nullptr);

    // --- Previews and dumps -----------------------------------------------------------------

    // Writes every embedded preview to "<folder>/<name> #n.<ext>". True when all were written;
    // written (when given) receives the paths written, in preview order, also after a failure.
    // When the library recognises no image, the result is false and written is left untouched.
    static bool savePreviewsOfFile(const QString& path, const QString& folder, QStringList* written = nullptr);
    // Every Exif, IPTC and XMP entry as text; null when the file cannot be read.
    static std::optional<QString> outputOnFile(const QString& path);
    // The library's recursive structure print; "Exiv2 exception: <message>" on a library error.
    static std::optional<QString> structureOfFile(const QString& path);
    // The raw XMP packet ("" without one); "Exiv2 exception: <message>" on a library error.
    static std::optional<QString> rawXmpOfFile(const QString& path);

private:
    oEXIV2() = default;
    friend struct oEXIV2Private;

    ImageRecord m_data;
    bool m_isImage = false;
    bool m_isRaw = false;
    std::optional<QString> m_tiffPrimaryGroup;
    std::optional<QString> m_filepath;
};
