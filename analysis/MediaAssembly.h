#pragma once

#include "analysis/VeltrixData.h"

class oMediaInfo;

// The media engine's assembly, on the worker thread, with a media object that has opened the
// file. prepareMediainfoGeneral runs first: it sets the duration and, through
// _dataFillGeneralStreamsFrom, the summary lines and the video and audio kinds of the findings.
namespace MediaAssembly {

GeneralInfo prepareMediainfoGeneral(const QString& path, const AnalysisOptions& options, oMediaInfo& mi,
                                    AnalysisFindings& findings);
ResultRecord prepareMediainfoData(const QString& path, const AnalysisOptions& options, oMediaInfo& mi,
                                  const GeneralInfo& general);
// The library's text report as a tree (diagnostics).
ExtTreeItemList completeMediaInfo(oMediaInfo& mi);

namespace detail {
void _dataFillGeneralStreamsFrom(oMediaInfo& mi, const AnalysisOptions& options, GeneralInfo& general,
                                 AnalysisFindings& findings);
void _addStreamItemsToData(StreamDict& stream, QStringList& exportKeys, ExtTreeItemList& nodes, const QString& key,
                           const QString& displayName, const QString& value);
} // namespace detail

} // namespace MediaAssembly
