/*
 * Renders entries as two-cell CSV rows by walking each entry's extended tree depth first. write()
 * builds on headerRow(), separatorRow() and entryRows(), the same pieces a caller uses to output
 * one entry at a time. Rows are joined with line breaks, and the text is encoded last, after the
 * byte order mark.
 */
#include "export/CsvExportWriter.h"

#include "core/NativePath.h"

#include "core/Utilities.h"

namespace {

QString row(const QString& a, const QString& b)
{
    return Utilities::csvEscapeAndQuoteArray({a, b});
}

} // namespace

void CsvExportWriter::_convertForCSVFrom(const ExtTreeItemList& nodes, QStringList& rows, bool skipFilePrivate)
{
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children()) {
            // An entry's list holds at most its path row before the first group, so that group
            // follows directly; a later group gets an empty row once two rows stand.
            if (rows.size() >= 2)
                rows.append(row({}, {}));
            rows.append(row(node->extValue(), {}));
            _convertForCSVFrom(*node->children(), rows, skipFilePrivate);
            continue;
        }
        if (skipFilePrivate && isPrivateLeaf(*node))
            continue;
        rows.append(row(node->name(), node->stringValue().value_or(QString())));
    }
}

QString CsvExportWriter::headerRow()
{
    return row(QStringLiteral("Parameter"), QStringLiteral("Value"));
}

QString CsvExportWriter::separatorRow()
{
    return row({}, {});
}

QString CsvExportWriter::entryRows(const ExportEntry& entry, bool named, bool skipFilePrivate)
{
    QStringList fileRows;
    if (named)
        fileRows.append(row(NativePath::escapedPath(entry.filename), {}));
    if (const ExtTreeItemList* tree = entry.data ? entry.data->extendedContent() : nullptr)
        _convertForCSVFrom(*tree, fileRows, skipFilePrivate);
    return fileRows.join(QLatin1Char('\n'));
}

std::optional<QByteArray> CsvExportWriter::write(const ExportEntryList& entries) const
{
    QStringList rows{headerRow()};
    for (const ExportEntry& entry : entries) {
        // Only the header stands before the first entry, so no empty row comes between them; from
        // the second entry on the size is at least 2.
        if (rows.size() >= 2)
            rows.append(separatorRow());
        rows.append(entryRows(entry, entries.size() >= 2, m_skipFilePrivate));
    }
    return Utilities::UTF8BOMData() + NativePath::escapedBytes(rows.join(QLatin1Char('\n'))).toUtf8();
}
