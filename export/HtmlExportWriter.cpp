/*
 * Renders each entry as a titled table, walking its extended tree depth first and collecting lines
 * that are joined into a section. The sections are then joined into one page, which is encoded as
 * a whole. An entry without extended content keeps its title and an empty table.
 */
#include "export/HtmlExportWriter.h"

#include "core/NativePath.h"

#include "export/ExportTextCoding.h"

void HtmlExportWriter::_convertForHTMLFrom(const ExtTreeItemList& nodes, QStringList& rows, bool skipFilePrivate)
{
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children()) {
            rows.append(QStringLiteral("<tr><th colspan=2 style='text-align:left; padding-top:10px;'>%1</th></tr>")
                            .arg(ExportTextCoding::htmlEntities(node->extValue())));
            // Child rows go into the same flat list, so a nested group shows as another header row
            // and not as an inner table.
            _convertForHTMLFrom(*node->children(), rows, skipFilePrivate);
            continue;
        }
        if (skipFilePrivate && isPrivateLeaf(*node))
            continue;
        // Entities first, then breaks: in the other order the "<br />" tags would be escaped and
        // show as text. The break characters have no entity, so they reach the second step
        // unchanged.
        const QString value =
            ExportTextCoding::htmlLineBreaks(ExportTextCoding::htmlEntities(node->stringValue().value_or(QString())));
        // Both texts are passed in one arg() call, which fills the places in a single pass; a name
        // that itself contains "%2" is not filled with the value.
        rows.append(QStringLiteral("<tr  style='font-size:90%'><td style='white-space:nowrap; font-style:italic; "
                                   "padding-right:18px;'>%1: </td><td>%2</td></tr>")
                        .arg(ExportTextCoding::htmlEntities(node->name()), value));
    }
}

std::optional<QByteArray> HtmlExportWriter::write(const ExportEntryList& entries) const
{
    QStringList sections;
    for (const ExportEntry& entry : entries) {
        QStringList lines{QStringLiteral("<p style='font-size:120%;font-weight:bold;'>%1</p>")
                              .arg(ExportTextCoding::htmlEntities(NativePath::escapedPath(entry.pathPrefix))),
                          QStringLiteral("<table cellpadding=1 cellspacing=0>")};
        if (const ExtTreeItemList* tree = entry.data ? entry.data->extendedContent() : nullptr)
            _convertForHTMLFrom(*tree, lines, m_skipFilePrivate);
        lines.append(QStringLiteral("</table>"));
        sections.append(lines.join(QLatin1Char('\n')));
    }
    // The sections are added by concatenation, so percent signs in their text cannot be taken for
    // places to fill.
    const QString page = QStringLiteral("<html>\n<head><meta http-equiv='Content-Type' content='text/html; "
                                        "charset=utf-8'><title>Veltrix Export</title></head>\n<body>\n") +
                         sections.join(QStringLiteral("\n<br>\n")) + QStringLiteral("\n</body></html>");
    return NativePath::escapedBytes(page).toUtf8();
}
