// Work directly on a file with Exiv2: metadata removal, preview extraction and text dumps.
#include "engines/image/Exiv2Support.h"

#include "core/Log.h"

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
    std::vector<std::string> exifKeys;
    std::vector<std::string> xmpKeys;

    if (options.exif && !exif.empty()) {
        exifKeys = {"Exif.Image.DateTime", "Exif.Image.ImageDescription"};
        // Nikon's raw converters need make and model to read their own files.
        if (mime != "image/x-nikon-nef")
            exifKeys.insert(exifKeys.end(), {"Exif.Image.Make", "Exif.Image.Model"});
        exifKeys.insert(exifKeys.end(), {"Exif.Image.Software", "Exif.Image.Artist", "Exif.Image.Copyright",
                                         "Exif.Image.DateTimeOriginal"});
        for (const Exiv2::Exifdatum& datum : exif)
            if (datum.ifdName() == std::string("Exif") && datum.key() != "Exif.Photo.MakerNote")
                exifKeys.push_back(datum.key());
    }
    if (options.gps) {
        if (!exif.empty())
            for (const Exiv2::Exifdatum& datum : exif)
                if (datum.ifdName() == std::string("GPSInfo") && datum.key() != "Exif.GPSInfo.GPSVersionID")
                    exifKeys.push_back(datum.key());
        if (!options.xmp)
            for (const Exiv2::Xmpdatum& datum : xmp)
                if (datum.key().rfind("Xmp.exif.GPS", 0) == 0)
                    xmpKeys.push_back(datum.key());
    }
    if (options.makernote && !exif.empty()) {
        const bool hasDng = exif.findKey(Exiv2::ExifKey("Exif.Image.DNGVersion")) != exif.end();
        // Raw converters read the maker notes of raw files: those keep them.
        if (!oEXIV2::rawInfoForMimeType(QString::fromStdString(mime), hasDng).isRaw) {
            exifKeys.insert(exifKeys.end(), {"Exif.Photo.MakerNote", "Exif.Image.DNGPrivateData"});
            for (const Exiv2::Exifdatum& datum : exif)
                if (datum.ifdName() == std::string("Makernote"))
                    exifKeys.push_back(datum.key());
        }
    }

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
    bool changed = !exifKeys.empty() || !xmpKeys.empty();
    if (options.iptc && !image.iptcData().empty()) {
        image.clearIptcData();
        changed = true;
    }
    if (options.xmp && !xmp.empty()) {
        image.clearXmpData();
        image.clearXmpPacket();
        return true;
    }
    return changed;
}

// A copy of the user's file in the same folder, deleted unless it replaces the original.
class ReplacementCopy {
public:
    explicit ReplacementCopy(const QString& original) : m_original(original) {}
    ~ReplacementCopy()
    {
        if (!m_path.isEmpty() && !m_committed)
            QFile::remove(m_path);
    }
    ReplacementCopy(const ReplacementCopy&) = delete;
    ReplacementCopy& operator=(const ReplacementCopy&) = delete;

    const QString& path() const { return m_path; }

    // Empty on success, else the reason.
    QString create()
    {
        const QFileInfo info(m_original);
        QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            return file.errorString();
        m_path = file.fileName();
        QFile source(m_original);
        if (!source.open(QIODevice::ReadOnly))
            return source.errorString();
        QByteArray chunk;
        while (!(chunk = source.read(1 << 20)).isEmpty())
            if (file.write(chunk) != chunk.size())
                return file.errorString();
        if (source.error() != QFileDevice::NoError)
            return source.errorString();
        if (!file.flush())
            return file.errorString();
        return {};
    }

    // Makes the written copy durable with the original's permissions, then puts it in its place.
    QString commit()
    {
        struct stat original {};
        if (::stat(QFile::encodeName(m_original).constData(), &original) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        // The library may have replaced the copy by a file of its own: work on the name.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        QString problem;
        if (::fchmod(fd, original.st_mode & 07777) != 0 || ::fsync(fd) != 0)
            problem = QString::fromLocal8Bit(std::strerror(errno));
        if (::geteuid() == 0 && problem.isEmpty())
            (void)!::fchown(fd, original.st_uid, original.st_gid);
        ::close(fd);
        if (!problem.isEmpty())
            return problem;
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_original).constData()) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        m_committed = true;
        return {};
    }

private:
    QString m_original;
    QString m_path;
    bool m_committed = false;
};

} // namespace

bool oEXIV2::removeMetadata(const _oEXIV2Metadata& options, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    auto failure = [&](const QString& message) {
        VLOG("exception in removeMetadata(): %s, file: %s", qUtf8Printable(message), qUtf8Printable(name));
        return false;
    };
    try {
        // First pass on the original, read only: is there anything to write at all?
        {
            Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
            if (!image.get())
                return false;
            image->readMetadata();
            if (!applyRemoval(options, *image))
                return true;
        }
        // The library rewrites a file in place, truncating it first: a failure half way would
        // leave a damaged file. So it writes a copy, which replaces the original only when done.
        const QString target = QFileInfo(path).canonicalFilePath();
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
            return failure(QString::fromLocal8Bit(std::strerror(errno)));
        // A file marked read-only stays as it is, also for a user whom access() lets through.
        struct stat info {};
        if (::stat(QFile::encodeName(target).constData(), &info) != 0 || (info.st_mode & 0222) == 0)
            return failure(QString::fromLocal8Bit(std::strerror(EACCES)));
        ReplacementCopy copy(target);
        if (const QString problem = copy.create(); !problem.isEmpty())
            return failure(problem);
        {
            Exiv2::Image::AutoPtr image = exiv2support::openGuarded(copy.path());
            if (!image.get())
                return failure(QStringLiteral("The copy of the file is no longer an image"));
            image->readMetadata();
            applyRemoval(options, *image);
            image->writeMetadata();
        }
        if (const QString problem = copy.commit(); !problem.isEmpty())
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
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return false;
        image->readMetadata();
        const QString base = QDir(folder).filePath(QFileInfo(path).completeBaseName());
        Exiv2::PreviewManager manager(*image);
        long number = 1;
        for (const Exiv2::PreviewProperties& property : manager.getPreviewProperties()) {
            const Exiv2::PreviewImage preview = manager.getPreviewImage(property);
            const QString file = QString::asprintf("%s #%ld", qUtf8Printable(base), number++);
            preview.writeFile(QFile::encodeName(file).toStdString());
            files.append(file + QString::fromStdString(preview.extension()));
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
        auto text = [](const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
        const Exiv2::ExifData& exif = image->exifData();
        if (!exif.empty()) {
            lines.append(QStringLiteral("Exif\n================"));
            for (const Exiv2::Exifdatum& datum : exif)
                lines.append(QStringLiteral("[%1] %2 (%3): %4")
                                 .arg(text(datum.ifdName()), text(datum.key()), text(datum.tagLabel()),
                                      text(datum.print(&exif))));
        }
        if (!image->iptcData().empty()) {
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
        return lines.join(QLatin1Char('\n'));
    } catch (const Exiv2::AnyError& error) {
        VLOG("Exiv2 exception: %s", error.what());
    } catch (const std::exception& error) {
        VLOG("%s", error.what());
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<QString> oEXIV2::structureOfFile(const QString& path)
{
    try {
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        std::ostringstream stream;
        image->printStructure(stream, Exiv2::kpsRecursive, 0);
        return utf8(stream.str());
    } catch (const Exiv2::AnyError& error) {
        return QStringLiteral("Exiv2 exception: %1").arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> oEXIV2::rawXmpOfFile(const QString& path)
{
    try {
        Exiv2::Image::AutoPtr image = exiv2support::openGuarded(path);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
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
