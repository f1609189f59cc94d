#pragma once

#include "analysis/VeltrixData.h"

class ExifToolImageInfo;

// ExifTool's assembly, on the worker thread that owns the bridge: the summary and the groups,
// "File" first, one per group. The summary reads like the media engine's: the duration and the
// bit rate in its forms, one line per video, audio and text stream found in ExifTool's track
// groups, the embedded picture as cover; the findings get the duration and the video and audio
// kinds (from File:MIMEType or the streams).
namespace TagToolAssembly {

GeneralInfo prepareExiftoolGeneral(const QString& path, const AnalysisOptions& options, const ExifToolImageInfo& info,
                                   AnalysisFindings& findings);
ResultRecord prepareExiftoolData(const QString& path, const ExifToolImageInfo& info, const GeneralInfo& general);

} // namespace TagToolAssembly
