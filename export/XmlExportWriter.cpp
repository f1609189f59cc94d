/*
 * Builds the XML export in memory: the lines of each entry are joined into one block, the blocks
 * are joined by line breaks, and the whole becomes UTF-8. The answer is never absent, and an empty
 * list gives empty output.
 */
#include "export/XmlExportWriter.h"

#include "core/NativePath.h"

#include "export/ExportTextCoding.h"

std::optional<QByteArray> XmlExportWriter::write(const ExportEntryList& entries) const
{
    const auto x = [](const QString& text) { return ExportTextCoding::xmlEntities(text); };
    const auto a = [](const QString& text) { return ExportTextCoding::xmlAttribute(text); };
    QStringList files;
    for (const ExportEntry& entry : entries) {
        QStringList lines{QStringLiteral("<file path=\"%1\">").arg(a(NativePath::escapedPath(entry.filename)))};
        // An entry without data or without export info still gets its opening and closing "file"
        // tags.
        const std::optional<ExportRecord> info =
            entry.data ? entry.data->computeExportInfoWithoutFilePrivate(m_skipFilePrivate) : std::nullopt;
        if (info) {
            for (const ExportRecord::Group& group : info->groups) {
                const qsizetype count = group.streams.size();
                for (qsizetype n = 0; n < count; ++n) {
                    // The numbering starts at 1 within each group: two streams give id 1 and 2,
                    // both of 2. The values go to one arg() call, so a "%1" inside a name is not
                    // replaced in turn.
                    lines.append(QStringLiteral(" <stream type=\"%1\" id=\"%2\" of=\"%3\">")
                                     .arg(a(group.name), QString::number(n + 1), QString::number(count)));
                    for (const ExportItem& item : group.streams[n])
                        lines.append(QStringLiteral("  <item option=\"%1\" name=\"%2\">%3</item>")
                                         .arg(a(item.option), a(item.name.value_or(QString())),
                                              x(item.value ? item.value->plainText() : QString())));
                    lines.append(QStringLiteral(" </stream>"));
                }
            }
        }
        lines.append(QStringLiteral("</file>"));
        files.append(lines.join(QLatin1Char('\n')));
    }
    return files.join(QLatin1Char('\n')).toUtf8();
}
