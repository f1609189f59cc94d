#pragma once

#include "export/ExportEntry.h"
#include "export/SheetColumn.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The sheet as text: one row per file (its full path first), one cell per column.
struct SheetTable {
    SheetColumnList columns;
    QStringList paths;
    QList<QStringList> cells; // per row, one per column
};

// Builds and renders sheets, for the command line and the window alike. Stateless class
// operations. Cells follow the exporters' rules: CSV cells carry the formula guard (and quotes where
// a comma, quote, line break or edge space needs them), CSV files start with the UTF-8 byte order
// mark, HTML text is entity-coded with its line breaks as "<br />".
class SheetExport {
public:
    // The sheet of the entries in their order, with the columns as given; entries without a
    // result keep their row with empty cells. sortBy (any column, shown or not) orders the rows
    // naturally and stably; skipFilePrivate leaves out the columns that are private information
    // in any of the entries.
    static SheetTable tableForEntries(const ExportEntryList& entries, const SheetColumnList& columns,
                                      const std::optional<SheetColumn>& sortBy = std::nullopt, bool descending = false,
                                      bool skipFilePrivate = false);

    // "File," then the column titles, then a line per row; no byte order mark.
    static QString csvText(const SheetTable& table);
    // The bytes of a CSV file: the byte order mark, then csvText.
    static QByteArray csvData(const SheetTable& table);
    // A complete HTML page with the table.
    static QString htmlPage(const SheetTable& table);
    // The table alone, as the clipboard takes it: "<table cellspacing=0>" with a header row.
    static QString htmlTable(const SheetTable& table);
    // The bytes of an export file: the HTML page for "html", otherwise the CSV data.
    static QByteArray exportDataForFormat(const QString& format, const SheetTable& table);
};
