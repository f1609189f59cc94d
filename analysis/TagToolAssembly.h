#pragma once

#include "analysis/VeltrixData.h"

class ExifToolImageInfo;

// ExifTool's assembly, on the worker thread that owns the bridge: the summary (the duration of the
// findings from ExifTool's numeric Duration) and the groups, "File" first, one per group.
namespace TagToolAssembly {

GeneralInfo prepareExiftoolGeneral(const QString& path, const AnalysisOptions& options, const ExifToolImageInfo& info,
                                   AnalysisFindings& findings);
ResultRecord prepareExiftoolData(const QString& path, const ExifToolImageInfo& info, const GeneralInfo& general);

}  // namespace TagToolAssembly
