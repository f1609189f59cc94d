#include "analysis/VeltrixData.h"

#include "analysis/ImageAssembly.h"
#include "analysis/MediaAssembly.h"
#include "analysis/TagToolAssembly.h"
#include "core/AnalysisProgress.h"
#include "core/Log.h"
#include "core/NativePath.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolImageInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

bool isHeifMimeType(const std::optional<QString>& mime)
{
    return mime == QLatin1String("image/heic") || mime == QLatin1String("image/heif") ||
           mime == QLatin1String("image/avif");
}

// An ISO base media file whose major brand is a HEIF or AVIF still-image brand.
bool isHeifBrandFile(const QString& path)
{
    const std::optional<QStringList> brands = oEXIV2::compatibleBrandsInFile(path);
    if (!brands || brands->isEmpty())
        return false;
    const QString& major = brands->constFirst();
    return major.startsWith(QLatin1String("hei")) || major.startsWith(QLatin1String("hev")) ||
           major.startsWith(QLatin1String("avi")) || major == QLatin1String("mif1") || major == QLatin1String("msf1") ||
           major == QLatin1String("miaf");
}

// The record when the assembly gave both halves.
std::optional<ResultRecord> joined(std::optional<GeneralInfo> general, std::optional<ResultRecord> parts)
{
    if (!general || !parts)
        return std::nullopt;
    parts->general = std::move(*general);
    return parts;
}

// The media engine's reading of the file; false (logged) when the library cannot open it.
bool readWithMediaInfo(const QString& path, const AnalysisOptions& options, AnalysisFindings& findings)
{
    AnalysisProgress::setStage(AnalysisProgress::Stage::MediaEngine);
    oMediaInfo mi;
    if (!mi.Open(path)) {
        VLOG("Failed to parse with MI: %s", qUtf8Printable(path));
        return false;
    }
    GeneralInfo general = MediaAssembly::prepareMediainfoGeneral(path, options, mi, findings);
    ResultRecord parts = MediaAssembly::prepareMediainfoData(path, options, mi, general);
    findings.record = joined(std::move(general), std::move(parts));
    return true;
}

// doProcessWithImages: the engine choice and its assembly; false when the chosen engine could not
// read the file.
bool doProcessWithImages(const QString& path, const AnalysisOptions& options, TagrelayStayOpenProcess* bridge,
                         AnalysisFindings& findings)
{
    // The stages tell a watcher which engine a stuck or crashed analysis was in.
    AnalysisProgress::setStage(AnalysisProgress::Stage::ImageEngine);
    // A still image the image libraries find damaged still goes to the other engines; their
    // failure then names this one too.
    QString damage;
    std::unique_ptr<oEXIV2> image = oEXIV2::initWithFilename(path, options.legacyTextEncoding, &damage);
    // HEIF is libheif's to read: a HEIF file Exiv2 fails on still goes to it.
    if (image ? isHeifMimeType(image->data().mimeType) : !damage.isEmpty() && isHeifBrandFile(path)) {
        damage.clear();
        image = oEXIV2::initWithHeifFilePath(path, options.legacyTextEncoding, &damage);
        if (!image && !damage.isEmpty())
            AnalysisProgress::setPriorRejection(
                QCoreApplication::translate("VeltrixData", "damaged HEIF: %1").arg(damage).toStdString());
    } else if (!image && !damage.isEmpty()) {
        AnalysisProgress::setPriorRejection(
            QCoreApplication::translate("VeltrixData", "damaged image: %1").arg(damage).toStdString());
    }
    if (image && image->isImage()) {
        findings.isImage = true;
        GeneralInfo general = ImageAssembly::prepareExiv2General(path, options, *image);
        findings.record = joined(general, ImageAssembly::prepareExiv2Data(path, *image, general));
        return true;
    }
    image.reset();

    if (!options.useExiftoolForVideo())
        return readWithMediaInfo(path, options, findings);

    AnalysisProgress::setStage(AnalysisProgress::Stage::TagTool);
    // An absolute path: a relative one starting with "-" would reach ExifTool as an option.
    const std::unique_ptr<ExifToolImageInfo> reading =
        ExifToolImageInfo::initWithFilename(NativePath::absolute(path), bridge);
    if (!reading) {
        VLOG("Failed to parse with exiftool: %s", qUtf8Printable(path));
        return false;
    }
    GeneralInfo general = TagToolAssembly::prepareExiftoolGeneral(path, options, *reading, findings);
    ResultRecord parts = TagToolAssembly::prepareExiftoolData(path, *reading, general);
    findings.record = joined(std::move(general), std::move(parts));
    return true;
}

} // namespace

std::shared_ptr<VeltrixData> VeltrixData::dataAboutFileWithOptions(const QString& path, const AnalysisOptions& options)
{
    return dataAboutFileWithOptionsAndExifTool(path, options, nullptr);
}

std::shared_ptr<VeltrixData> VeltrixData::dataAboutFileWithOptionsAndExifTool(const QString& path,
                                                                              const AnalysisOptions& options,
                                                                              TagrelayStayOpenProcess* bridge)
{
    AnalysisFindings findings;
    if (!doProcessWithImages(path, options, bridge, findings))
        return nullptr;
    return std::make_shared<VeltrixData>(path, options, std::move(findings));
}

std::shared_ptr<VeltrixData> VeltrixData::dataAboutFileWithMediaEngine(const QString& path,
                                                                       const AnalysisOptions& options)
{
    AnalysisFindings findings;
    if (!readWithMediaInfo(path, options, findings))
        return nullptr;
    return std::make_shared<VeltrixData>(path, options, std::move(findings));
}
