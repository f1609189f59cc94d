// Work directly on a file with Exiv2: metadata removal, preview extraction and text dumps.
#include "engines/image/Exiv2Support.h"

#include "core/FileWriting.h"
#include "core/InPlaceRewrite.h"
#include "core/Log.h"
#include "core/NativePath.h"
#include "engines/image/ImageRules.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using exiv2support::utf8;

namespace {

// Deletes the chosen entries in the open image's metadata. True when the metadata must be
// written back.
bool applyRemoval(const oEXIV2::_oEXIV2Metadata& options, Exiv2::Image& image)
{
    Exiv2::ExifData& exif = image.exifData();
    Exiv2::XmpData& xmp = image.xmpData();
    const std::string mime = image.mimeType();
    // Keys are collected first and erased later: erasing inside the loops over exif and xmp would
    // invalidate the iterators they run on.
    std::vector<std::string> exifKeys;
    std::vector<std::string> xmpKeys;

    if (options.exif && !exif.empty()) {
        // These tags belong to the Image group, which the loop below does not reach, so they are
        // named one by one.
        exifKeys = {"Exif.Image.DateTime", "Exif.Image.ImageDescription"};
        // Nikon's raw converters need make and model to read their own files.
        if (mime != "image/x-nikon-nef")
            exifKeys.insert(exifKeys.end(), {"Exif.Image.Make", "Exif.Image.Model"});
        exifKeys.insert(exifKeys.end(), {"Exif.Image.Software", "Exif.Image.Artist", "Exif.Image.Copyright",
                                         "Exif.Image.DateTimeOriginal"});
        // The maker note is itself a tag of the Exif group. It is left out here so that the
        // makernote option alone decides about it.
        for (const Exiv2::Exifdatum& datum : exif)
            if (datum.ifdName() == std::string("Exif") && datum.key() != "Exif.Photo.MakerNote")
                exifKeys.push_back(datum.key());
    }
    if (options.gps) {
        if (!exif.empty())
            for (const Exiv2::Exifdatum& datum : exif)
                if (datum.ifdName() == std::string("GPSInfo") && datum.key() != "Exif.GPSInfo.GPSVersionID")
                    exifKeys.push_back(datum.key());
        // Needless when the xmp option clears all properties further down. rfind with position 0
        // tests for a prefix: "Xmp.exif.GPSLatitude" matches, "Xmp.exif.ExposureTime" does not.
        if (!options.xmp)
            for (const Exiv2::Xmpdatum& datum : xmp)
                if (datum.key().rfind("Xmp.exif.GPS", 0) == 0)
                    xmpKeys.push_back(datum.key());
    }
    if (options.makernote && !exif.empty()) {
        // Looked up before anything is erased, because this tag is what tells a DNG from an
        // ordinary TIFF.
        const bool hasDng = exif.findKey(Exiv2::ExifKey("Exif.Image.DNGVersion")) != exif.end();
        // Raw converters read the maker notes of raw files: those keep them.
        if (!oEXIV2::rawInfoForMimeType(QString::fromStdString(mime), hasDng).isRaw) {
            exifKeys.insert(exifKeys.end(), {"Exif.Photo.MakerNote", "Exif.Image.DNGPrivateData"});
            for (const Exiv2::Exifdatum& datum : exif)
                if (datum.ifdName() == std::string("Makernote"))
                    exifKeys.push_back(datum.key());
        }
    }

    // Each key is looked up afresh, since an erase invalidates older iterators, and an absent key
    // is passed over. A key that occurs twice in the data was listed twice by the loops above, so
    // both entries go.
    for (const std::string& key : exifKeys) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end())
            exif.erase(it);
    }
    for (const std::string& key : xmpKeys) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            xmp.erase(it);
    }
    // Counts the keys listed, not the entries erased: with the exif option and any Exif data
    // present this is true.
    bool changed = !exifKeys.empty() || !xmpKeys.empty();
    if (options.iptc && !image.iptcData().empty()) {
        image.clearIptcData();
        changed = true;
    }
    if (options.xmp && !xmp.empty()) {
        // Both forms of the XMP must go, the parsed properties and the raw packet text.
        image.clearXmpData();
        image.clearXmpPacket();
        return true;
    }
    return changed;
}

} // namespace

// True also when there is nothing to remove, in which case the file is not written at all. reason
// is set through the failure helper only, so it stays as it was when the file is not recognised as
// an image.
bool oEXIV2::removeMetadata(const _oEXIV2Metadata& options, const QString& path, QString* reason)
{
    const QString name = QFileInfo(path).fileName();
    // Returns false so that an error exit can log, report and leave in one statement.
    auto failure = [&](const QString& message) {
        VLOG("exception in removeMetadata(): %s, file: %s", qUtf8Printable(message), qUtf8Printable(name));
        if (reason)
            *reason = message;
        return false;
    };
    try {
        // First pass on the original, read only: is there anything to write at all?
        {
            // The removal here changes only this object in memory; writeMetadata is not called on
            // it, and the block ends its life before the rewrite starts.
            Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
            if (!image.get())
                return false;
            image->readMetadata();
            if (!applyRemoval(options, *image))
                return true;
        }
        // The library rewrites a file by truncating it first: a failure half way would leave a
        // damaged file. So it rewrites a copy, whose content then goes into the very same file
        // (hard links, extended attributes, owner and mode stay) through a journal that undoes a
        // rewrite cut short.
        const QString target = NativePath::canonical(path);
        if (::access(nativePath(target).constData(), W_OK) != 0)
            return failure(QString::fromLocal8Bit(std::strerror(errno)));
        // A file marked read-only stays as it is, also for a user whom access() lets through.
        struct stat info {};
        // 0222 covers the write bits of owner, group and others. Mode 0444 gives 0 and is refused,
        // 0644 gives 0200 and goes on.
        if (::stat(nativePath(target).constData(), &info) != 0 || (info.st_mode & 0222) == 0)
            return failure(QString::fromLocal8Bit(std::strerror(EACCES)));
        // Success and failure travel as text: an empty string means the rewrite went through,
        // anything else is the message for the caller.
        const QString problem = InPlaceRewrite::rewrite(target, [&options](const QString& workCopy) {
            // Library exceptions stay inside: the rewrite then cleans up and leaves the file alone.
            try {
                Exiv2::Image::AutoPtr image = exiv2support::openGuarded(workCopy);
                if (!image.get())
                    return QStringLiteral("The copy of the file is no longer an image");
                image->readMetadata();
                // The result is not needed, as the first pass has already found that there is
                // something to write.
                applyRemoval(options, *image);
                image->writeMetadata();
                return QString();
            } catch (const std::exception& error) {
                return QString::fromLocal8Bit(error.what());
            } catch (...) {
                return QStringLiteral("unknown error");
            }
        });
        if (!problem.isEmpty())
            return failure(problem);
        return true;
    } catch (const std::exception& error) {
        return failure(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return failure(QStringLiteral("unknown error"));
    }
}

bool oEXIV2::savePreviewsOfFile(const QString& path, const QString& folder, QStringList* written)
{
    QStringList files;
    try {
        // completeBaseName drops the last suffix only: "a.b.jpg" gives the base "a.b" and names
        // such as "a.b #1.jpg".
        const QString base = QDir(folder).filePath(QFileInfo(path).completeBaseName());
        // Exiv2 knows no previews in HEIF containers (HEIC, AVIF): their thumbnails come from libheif.
        const std::optional<QByteArray> head = oEXIV2Private::readHead(path, 12);
        // All 12 bytes must be there, "ftyp" at 4 and the brand at 8. A container whose brand is
        // not a still image goes on to Exiv2 below.
        if (head && head->size() == 12 && head->mid(4, 4) == "ftyp" && ImageRules::isStillImageBrand(head->mid(8, 4))) {
            const std::optional<bool> saved = oEXIV2Private::saveHeifThumbnails(path, base, files);
            // A saved value of false still hands over the files written so far. When libheif could
            // not read the file, written stays untouched; both cases return false.
            if (written && saved)
                *written = files;
            return saved.value_or(false);
        }
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return false;
        image->readMetadata();
        Exiv2::PreviewManager manager(*image);
        // A file without previews skips the loop and returns true with an empty list.
        long number = 1;
        for (const Exiv2::PreviewProperties& property : manager.getPreviewProperties()) {
            const Exiv2::PreviewImage preview = manager.getPreviewImage(property);
            // Not through printf's bytes: the name may hold bytes that are not UTF-8.
            const QString file =
                base + QStringLiteral(" #%1").arg(number++) + QString::fromStdString(preview.extension());
            // Never over an existing file (a second extraction, a namesake from another folder),
            // and never a partial one.
            const QByteArray bytes(reinterpret_cast<const char*>(preview.pData()),
                                   static_cast<qsizetype>(preview.size()));
            int error = 0;
            const std::optional<QString> target = FileWriting::createUnderUniqueName(file, bytes, &error);
            if (!target) {
                VLOG("The preview %s could not be written: %s", qUtf8Printable(file),
                     qUtf8Printable(FileWriting::describe(error)));
                // Previews written before the failure stay on disk, so their paths are reported
                // even though the result is false; the catch block below does the same.
                if (written)
                    *written = files;
                return false;
            }
            files.append(*target);
        }
    } catch (...) {
        if (written)
            *written = files;
        return false;
    }
    if (written)
        *written = files;
    return true;
}

std::optional<QString> oEXIV2::outputOnFile(const QString& path)
{
    try {
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        QStringList lines;
        // The length is passed along so that a zero byte inside a value does not cut the text
        // short.
        auto text = [](const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
        const Exiv2::ExifData& exif = image->exifData();
        if (!exif.empty()) {
            lines.append(QStringLiteral("Exif\n================"));
            // print receives all the Exif data because some values can only be interpreted with
            // the help of other tags. The four-argument arg() replaces in one pass, so a "%1"
            // inside a value stays as it is.
            for (const Exiv2::Exifdatum& datum : exif)
                lines.append(QStringLiteral("[%1] %2 (%3): %4")
                                 .arg(text(datum.ifdName()), text(datum.key()), text(datum.tagLabel()),
                                      text(datum.print(&exif))));
        }
        if (!image->iptcData().empty()) {
            // Together with the newlines that join adds on both sides this makes three in a row,
            // two blank lines between sections. The first section gets none.
            if (!lines.isEmpty())
                lines.append(QStringLiteral("\n"));
            lines.append(QStringLiteral("IPTC\n================"));
            for (const Exiv2::Iptcdatum& datum : image->iptcData())
                lines.append(
                    QStringLiteral("%1 (%2) : %3").arg(text(datum.tagLabel()), text(datum.key()), text(datum.print())));
        }
        if (!image->xmpData().empty()) {
            if (!lines.isEmpty())
                lines.append(QStringLiteral("\n"));
            lines.append(QStringLiteral("XMP\n================"));
            for (const Exiv2::Xmpdatum& datum : image->xmpData())
                lines.append(
                    QStringLiteral("%1: %2 (%3) : %4")
                        .arg(text(datum.groupName()), text(datum.tagLabel()), text(datum.key()), text(datum.print())));
        }
        // An image without metadata gives an empty string; null is kept for a file that is not
        // recognised or fails to read.
        return lines.join(QLatin1Char('\n'));
    } catch (const Exiv2::AnyError& error) {
        VLOG("Exiv2 exception: %s", error.what());
    } catch (const std::exception& error) {
        VLOG("%s", error.what());
    } catch (...) {
    }
    return std::nullopt;
}

// Unlike outputOnFile, an Exiv2 error comes back as the text itself, so a returned value does not
// prove that the file was read.
std::optional<QString> oEXIV2::structureOfFile(const QString& path)
{
    try {
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        std::ostringstream stream;
        // Descends into nested structures, starting at depth 0, and writes into memory rather than
        // to the console.
        image->printStructure(stream, Exiv2::kpsRecursive, 0);
        return utf8(stream.str());
    } catch (const Exiv2::AnyError& error) {
        return QStringLiteral("Exiv2 exception: %1").arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return std::nullopt;
    }
}

// Follows the error convention of structureOfFile: Exiv2's message as text, null for any other
// failure.
std::optional<QString> oEXIV2::rawXmpOfFile(const QString& path)
{
    try {
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        // The packet text held by the image, not one rebuilt from the parsed properties; empty
        // when there is none.
        return utf8(image->xmpPacket());
    } catch (const Exiv2::AnyError& error) {
        return QStringLiteral("Exiv2 exception: %1").arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return std::nullopt;
    }
}

QString oEXIV2::libVersion()
{
    return QString::fromStdString(Exiv2::versionString());
}
