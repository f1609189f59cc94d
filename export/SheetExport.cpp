/*
 * Builds a table of cell texts from export entries and renders it as CSV or HTML. tableForEntries
 * settles the columns first, then the row order, then fills paths and cells in step, so one index
 * addresses the same row in both lists. The renderers only read that table: both the CSV and the
 * HTML output start with the header row from headerCells, and every cell is coded for its format
 * on the way out. Text becomes UTF-8 bytes only in csvData and exportDataForFormat.
 */
#include "export/SheetExport.h"

#include "core/NativePath.h"
#include "core/Utilities.h"
#include "export/ExportTextCoding.h"
#include "export/SheetOrder.h"

#include <QFileInfo>

namespace {

// Entities are coded first: the other way round, the "<br />" tags put in for line breaks would be
// coded themselves and show as text.
QString codedValue(const QString& value)
{
    return ExportTextCoding::htmlLineBreaks(ExportTextCoding::htmlEntities(value));
}

// The exporters' formula guard on every cell; quotes only where the cell needs them, so that the
// header reads "File,Container:Format,..." as typed.
QString csvCell(const QString& text)
{
    // The guard runs before the quoting test, so whatever it changes is itself checked for
    // characters that need quotes.
    const QString guarded = Utilities::csvEscapeFromInjectionsStrong(text);
    const bool needsQuotes = guarded.contains(QLatin1Char(',')) || guarded.contains(QLatin1Char('"')) ||
                             guarded.contains(QLatin1Char('\n')) || guarded.contains(QLatin1Char('\r')) ||
                             (!guarded.isEmpty() && (guarded.front().isSpace() || guarded.back().isSpace()));
    if (!needsQuotes)
        return guarded;
    QString quoted = guarded;
    // A quote inside a quoted cell is doubled, so a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList& cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& cell : cells)
        out.append(csvCell(cell));
    return out.join(Utilities::csvSeparator());
}

QStringList headerCells(const SheetTable& table)
{
    QStringList cells{QStringLiteral("File")};
    for (const SheetColumn& column : table.columns)
        cells.append(column.title());
    return cells;
}

// The rows shared by the full page and the clipboard table. Class f marks the path cell; the rule
// that makes it bold is in kPageHead, so only the page carries it.
QString htmlRows(const SheetTable& table)
{
    QStringList lines;
    QString header;
    for (const QString& title : headerCells(table))
        header += QStringLiteral("<th>") + codedValue(title) + QStringLiteral("</th>");
    lines.append(QStringLiteral("<tr>") + header + QStringLiteral("</tr>"));
    for (qsizetype row = 0; row < table.paths.size(); ++row) {
        QString cells = QStringLiteral("<td class=f>") + codedValue(table.paths.at(row)) + QStringLiteral("</td>");
        for (const QString& value : table.cells.at(row))
            cells += QStringLiteral("<td>") + codedValue(value) + QStringLiteral("</td>");
        lines.append(QStringLiteral("<tr>") + cells + QStringLiteral("</tr>"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Leaves the body element open; htmlPage adds the table and the closing tags.
const char* const kPageHead =
    "<html>\n<head><title>Veltrix Sheet</title>\n<meta charset=\"utf-8\" /><meta http-equiv=\"Content-Type\" "
    "content=\"text/html; charset=utf-8\" />\n<style type=\"text/css\">\ntable { border-collapse:collapse; }\n"
    "table,th,td { border:1px solid #ccc; font-family:sans-serif; font-size:13px; }\nth,td { padding:3px; }\n"
    "th { background-color:#f2f2f2; text-align:left; }\n.f { font-weight:bold; }\n</style>\n</head>\n<body>\n";

} // namespace

SheetTable SheetExport::tableForEntries(const ExportEntryList& entries, const SheetColumnList& columns,
                                        const std::optional<SheetColumn>& sortBy, bool descending, bool skipFilePrivate)
{
    SheetTable table;
    QList<VeltrixDataPtr> results;
    for (const ExportEntry& entry : entries)
        results.append(entry.data);
    // Privacy is judged over all results together, so a column is dropped for the whole table and
    // every row keeps the same width.
    for (const SheetColumn& column : columns)
        if (!skipFilePrivate || !SheetColumns::isPrivateColumn(results, column))
            table.columns.append(column);

    std::vector<int> order;
    if (sortBy) {
        QList<QString> keys;
        // Keys come from the entries, not from the table's cells, so a column that isn't shown can
        // still order the rows.
        for (const ExportEntry& entry : entries)
            keys.append(SheetColumns::sortValue(entry.data.get(), *sortBy));
        order = SheetOrder::sortedOrder(keys, descending);
    } else {
        for (qsizetype i = 0; i < entries.size(); ++i)
            order.push_back(int(i));
    }
    // order holds indexes into entries; with no sort column it is simply 0, 1, 2 and so on.
    for (const int i : order) {
        const ExportEntry& entry = entries.at(i);
        table.paths.append(NativePath::absolute(entry.filename));
        QStringList cells;
        // Walks the table's own columns, not the ones passed in, so the cells line up with the
        // header after filtering.
        for (const SheetColumn& column : table.columns)
            cells.append(SheetColumns::cellValue(entry.data.get(), column));
        table.cells.append(cells);
    }
    return table;
}

QString SheetExport::csvText(const SheetTable& table)
{
    QStringList lines{csvLine(headerCells(table))};
    for (qsizetype row = 0; row < table.paths.size(); ++row)
        lines.append(csvLine(QStringList{table.paths.at(row)} + table.cells.at(row)));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray SheetExport::csvData(const SheetTable& table)
{
    // The mark is prepended as bytes after encoding, and csvText stays free of it.
    return Utilities::UTF8BOMData() + NativePath::escapedBytes(csvText(table)).toUtf8();
}

QString SheetExport::htmlPage(const SheetTable& table)
{
    return QString::fromUtf8(kPageHead) + QStringLiteral("<table>\n") + htmlRows(table) +
           QStringLiteral("\n</table>\n</body>\n</html>\n");
}

QString SheetExport::htmlTable(const SheetTable& table)
{
    return QStringLiteral("<table cellspacing=0>") + htmlRows(table) + QStringLiteral("</table>");
}

QByteArray SheetExport::exportDataForFormat(const QString& format, const SheetTable& table)
{
    // The match is exact and regardless of nothing: "HTML" or an unknown format gives CSV.
    if (format == QLatin1String("html"))
        return NativePath::escapedBytes(htmlPage(table)).toUtf8();
    return csvData(table);
}
