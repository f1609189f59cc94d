#pragma once

#include "analysis/VeltrixData.h"

class oEXIV2;

// The image engine's assembly, on the worker thread, with an image engine object that read the
// file: the summary (with the cover, see useSlowThumbProcessing) and the record's sections.
namespace ImageAssembly {

GeneralInfo prepareExiv2General(const QString& path, const AnalysisOptions& options, const oEXIV2& image);
// Absent when the object holds no image.
std::optional<ResultRecord> prepareExiv2Data(const QString& path, const oEXIV2& image, const GeneralInfo& general);
// Splits a section and, when it shows anything, adds it to the record as one single-stream group
// titled displayName.
void appendSection(ResultRecord& record, const QList<SourceItem>& items, const QString& section,
                   const QString& displayName);
// "W x H (N.N MP)" above 0.3 megapixels, "W x H" otherwise.
QString imageSizeMP(const QString& width, const QString& height);

namespace detail {
void _dataFillImageGeneralStreams(const oEXIV2& image, GeneralInfo& general);
// One section's items to tree nodes, data entries and export keys; maker-note tags are grouped by
// their library group. Always true.
bool _splitIfdItems(const QList<SourceItem>& items, const QString& section, ExtTreeItemList& nodes, StreamDict& data,
                    QStringList& exportKeys);
} // namespace detail

} // namespace ImageAssembly
