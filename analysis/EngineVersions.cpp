/*
 * Collects the version each engine wrapper reports and lays them out as three lines of text.
 */
#include "analysis/EngineVersions.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/timeline/oTimeline.h"

#include <tagrelay/Tagrelay.h>

EngineVersions EngineVersions::current()
{
    EngineVersions versions;
    versions.mediaInfo = oMediaInfo::libVersion();
    versions.exiv2 = oEXIV2::libVersion();
    versions.libheif = oEXIV2::heifVersion();
    versions.ffmpeg = oTimeline::libVersion();
    // Without an answer from ExifTool the field stays empty. Trimming drops a line break that the
    // tool's output may end with.
    if (const std::optional<std::string> exiftool = Tagrelay::exiftoolVersion())
        versions.exifTool = QString::fromStdString(*exiftool).trimmed();
    return versions;
}

QString EngineVersions::text() const
{
    return QStringLiteral("%1, exiftool - v%2\nExiv2 - v%3, libheif - v%4\nFFmpeg - %5")
        .arg(mediaInfo, exifTool, exiv2, libheif, ffmpeg);
}
