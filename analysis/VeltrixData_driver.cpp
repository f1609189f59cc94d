#include "analysis/VeltrixData.h"

#include "core/AnalysisProgress.h"
#include "core/Log.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolImageInfo.h"

#include <QFileInfo>

namespace {

bool isHeifMimeType(const std::optional<QString>& mime)
{
    return mime == QLatin1String("image/heic") || mime == QLatin1String("image/heif") ||
           mime == QLatin1String("image/avif");
}

}  // namespace

std::shared_ptr<VeltrixData> VeltrixData::dataAboutFileWithOptions(const QString& path,
                                                                   const std::optional<QVariantMap>& options)
{
    return dataAboutFileWithOptionsAndExifTool(path, options, nullptr);
}

std::shared_ptr<VeltrixData> VeltrixData::dataAboutFileWithOptionsAndExifTool(const QString& path,
                                                                               const std::optional<QVariantMap>& options,
                                                                               TagrelayStayOpenProcess* bridge)
{
    auto data = std::make_shared<VeltrixData>(path);
    data->setInitOptions(options);
    data->setExiftool(bridge);
    if (!data->doProcessWithImages())
        return nullptr;
    return data;
}

bool VeltrixData::doProcessWithImages()
{
    m_isImage = false;
    std::optional<GeneralInfo> general;
    std::optional<ResultRecord> parts;

    // The stages tell a watcher which engine a stuck or crashed analysis was in.
    AnalysisProgress::setStage(AnalysisProgress::Stage::ImageEngine);
    std::unique_ptr<oEXIV2> image = oEXIV2::initWithFilename(m_filename);
    if (image && isHeifMimeType(image->data().mimeType))
        image = oEXIV2::initWithHeifFilePath(m_filename);
    if (image && image->isImage()) {
        m_isImage = true;
        general = prepareExiv2General(*image);
        parts = prepareExiv2Data(*image, *general);
    }
    image.reset();

    if (!m_isImage && m_useExiftoolForVideo) {
        AnalysisProgress::setStage(AnalysisProgress::Stage::TagTool);
        // An absolute path: a relative one starting with "-" would reach ExifTool as an option.
        const std::unique_ptr<ExifToolImageInfo> reading =
            ExifToolImageInfo::initWithFilename(QFileInfo(m_filename).absoluteFilePath(), m_exiftool);
        if (!reading) {
            VLOG("Failed to parse with exiftool: %s", qUtf8Printable(m_filename));
            return false;
        }
        general = prepareExiftoolGeneral(*reading);
        parts = prepareExiftoolData(*reading, *general);
    } else if (!m_isImage && !_readWithMediaInfo(general, parts)) {
        return false;
    }
    _finishAnalysis(std::move(general), std::move(parts));
    return true;
}

bool VeltrixData::doProcess()
{
    m_isImage = m_isVideo = m_isAudio = m_isUnknown = false;
    std::optional<GeneralInfo> general;
    std::optional<ResultRecord> parts;
    if (!_readWithMediaInfo(general, parts))
        return false;
    _finishAnalysis(std::move(general), std::move(parts));
    return true;
}

bool VeltrixData::_readWithMediaInfo(std::optional<GeneralInfo>& general, std::optional<ResultRecord>& parts)
{
    AnalysisProgress::setStage(AnalysisProgress::Stage::MediaEngine);
    oMediaInfo mi;
    if (!mi.Open(m_filename)) {
        VLOG("Failed to parse with MI: %s", qUtf8Printable(m_filename));
        return false;
    }
    general = prepareMediainfoGeneral(mi);
    parts = prepareMediainfoData(mi, *general);
    return true;
}

void VeltrixData::_finishAnalysis(std::optional<GeneralInfo> general, std::optional<ResultRecord> parts)
{
    m_dict.reset();
    if (general && parts) {
        parts->general = std::move(*general);
        m_dict = std::move(*parts);
    }
    m_isUnknown = !m_isImage && !m_isVideo && !m_isAudio;
    m_mapLocation = findMapLocation();
}
