#pragma once

#include "analysis/AnalysisOptions.h"
#include "core/FlatInfo.h"
#include "core/ResultRecord.h"
#include "core/SourceItem.h"

#include <memory>

// File information, on the analysis's worker thread. getFileInfo fills the file keys of the
// summary; prepareFileStream turns them into the "File" rows every engine assembly puts first;
// prepareFileInfo gives the same rows as flat items. A file that vanished still gives a size of 0
// and the rows that need no attributes.
namespace FileInfoAssembly {

void getFileInfo(const QString& path, const AnalysisOptions& options, GeneralInfo& general);
QList<SourceItem> prepareFileStream(const QString& path, const GeneralInfo& general);
std::shared_ptr<FlatInfo> prepareFileInfo(const QString& path, const AnalysisOptions& options);

} // namespace FileInfoAssembly
