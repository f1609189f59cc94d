#pragma once

#include "core/ExtTreeItem.h"
#include "export/ExportWriter.h"

// CSV: a "Parameter","Value" header, then per entry (with its full path first when there are
// several) a title row per group and a name/value row per leaf; blocks and groups are separated
// by one empty row. Cells follow the shared CSV cell rule (quoting, formula guard). UTF-8 with
// a byte order mark, which spreadsheet programs need to read it as UTF-8.
class CsvExportWriter final : public ExportWriter {
public:
    explicit CsvExportWriter(bool skipFilePrivate) : m_skipFilePrivate(skipFilePrivate) {}

    QString format() const override { return QStringLiteral("csv"); }
    std::optional<QByteArray> write(const ExportEntryList& entries) const override;

    // The rows write() joins with line breaks, for a caller that writes each entry as its result
    // comes: the header, the empty row between entries, and one entry's rows (named: its full path
    // first, as when there are several entries).
    static QString headerRow();
    static QString separatorRow();
    static QString entryRows(const ExportEntry& entry, bool named, bool skipFilePrivate);

private:
    static void _convertForCSVFrom(const ExtTreeItemList& nodes, QStringList& rows, bool skipFilePrivate);

    bool m_skipFilePrivate;
};
