#pragma once

// Internal to the image engine: the seams between the Exiv2, libheif and Little CMS translation
// units. No library type appears here, so only the files that need a library include its headers.

#include "engines/image/oEXIV2.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct oEXIV2Private {
    // True only for an existing regular file (symbolic links followed): FIFOs, sockets and
    // devices are never opened, a FIFO would block the worker for good.
    static bool isRegularFile(const QString& path);
    // Up to maxBytes from the start of a regular file; null when it cannot be read.
    static std::optional<QByteArray> readHead(const QString& path, qint64 maxBytes);

    // The thumbnails of a HEIF, HEIC or AVIF file's primary image through libheif, each decoded
    // and written as "<base> #n.jpg" (".png" when it has alpha) under a name no file has yet;
    // files receives the paths written. Absent when libheif cannot read the file; false when a
    // thumbnail could not be decoded or written (the ones before it stay).
    static std::optional<bool> saveHeifThumbnails(const QString& path, const QString& base, QStringList& files);

    // Opens bytes (a TIFF structure cut from a HEIF Exif block, or an XMP packet) as an
    // in-memory image and runs the Exif or the XMP step into record. Adds nothing when the
    // library recognises no image; a library failure while opening is logged by the caller's
    // message ("HEIF: failed to decode Exif" / "... XMP").
    enum class MemoryStep { Exif, Xmp };
    static void runStepOnMemory(oEXIV2& object, ImageRecord& record, const QByteArray& bytes, MemoryStep step,
                                const QString& legacyEncoding);

    // initWithHeifFilePath's reading, without its bookkeeping.
    static std::unique_ptr<oEXIV2> readHeifFile(const QString& path, const QString& legacyEncoding);

    static void setRaw(oEXIV2& object, bool raw) { object.m_isRaw = raw; }
    static void setIsImage(oEXIV2& object, bool image) { object.m_isImage = image; }
    static void setData(oEXIV2& object, ImageRecord record) { object.m_data = std::move(record); }
    static std::unique_ptr<oEXIV2> create() { return std::unique_ptr<oEXIV2>(new oEXIV2); }
};
