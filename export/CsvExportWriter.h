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

private:
    static void _convertForCSVFrom(const ExtTreeItemList& nodes, QStringList& rows, bool skipFilePrivate);

    bool m_skipFilePrivate;
};
