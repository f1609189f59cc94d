#pragma once

#include "export/ExportEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <plist/plist.h>

#include <memory>
#include <type_traits>

namespace exporttest {

// Gives tests the record setter that only the analysis uses.
class FinishedAnalysis : public VeltrixData {
public:
    using VeltrixData::setDict;
    using VeltrixData::VeltrixData;
};

SourceItem item(const QString& key, const QString& label, const QString& value, bool isPrivate = false,
                bool skipInComparison = false);
void addGroup(ResultRecord& record, const QString& group, const QString& title, const QList<SourceItem>& items);
std::shared_ptr<const VeltrixData> result(const QString& path, ResultRecord record);

// A small movie: file rows (two private), two video streams, an audio stream whose only row is
// private, a value with a line break, and characters every markup must code.
std::shared_ptr<const VeltrixData> sampleMovie();
ExportEntry entry(const std::shared_ptr<const VeltrixData>& data, const QString& pathPrefix);
ExportEntry sampleEntry();
// A second, different file, so that compound outputs show their separators.
ExportEntry secondEntry();

// Cells of CSV text as the common readers split it: quoted cells with doubled quotes, rows by
// line breaks outside quotes.
QList<QStringList> readCsv(const QString& text);

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;
// Null when the bytes are no binary property list.
PlistNode readPlist(const QByteArray& bytes);

QByteArray readFile(const QString& path);
QString goldenPath(const QString& name);
// Compares with the committed golden file; VELTRIX_WRITE_GOLDEN=1 rewrites it instead.
void expectGolden(const QString& name, const QByteArray& actual);

} // namespace exporttest
