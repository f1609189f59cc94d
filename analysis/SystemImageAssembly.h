#pragma once

#include "analysis/VeltrixData.h"

// The system-image path, on the image decoder alone (no caller in the driver): the first image's
// properties as flat items keyed "Group.Property", its summary, and a tree that becomes the
// findings' treeData. imageioInfoFromFile answers null when the decoder cannot open the file.
namespace SystemImageAssembly {

std::shared_ptr<FlatInfo> imageioInfoFromFile(const QString& path);
GeneralInfo prepareImageioGeneral(const QString& path, const AnalysisOptions& options, const FlatInfo& info);
ResultRecord prepareImageioExtended(const FlatInfo& info, const FlatInfo& fileInfo, const GeneralInfo& general,
                                    AnalysisFindings& findings);

} // namespace SystemImageAssembly
