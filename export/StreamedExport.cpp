/*
 * Writes a text, CSV or JSON export through the m_write callback: begin() runs once, then add()
 * per entry, then finish(). writeEntry() alone turns an entry into bytes, and m_written tells it
 * whether a separator or an opening bracket is due. CSV and JSON delay the first entry because its
 * form depends on whether another follows; text writes it at once.
 */
#include "export/StreamedExport.h"

#include "core/NativePath.h"
#include "core/Utilities.h"
#include "export/CsvExportWriter.h"
#include "export/ExportValue.h"
#include "export/JsonExportWriter.h"
#include "export/TextExportWriter.h"

#include <utility>

bool StreamedExport::supports(const QString& format)
{
    return format == QLatin1String("txt") || format == QLatin1String("csv") || format == QLatin1String("json");
}

StreamedExport::StreamedExport(QString format, bool skipFilePrivate, Write write)
    : m_format(std::move(format)), m_skipFilePrivate(skipFilePrivate), m_write(std::move(write))
{
}

bool StreamedExport::begin()
{
    if (m_format == QLatin1String("txt"))
        return m_write(
            Utilities::escapedControlCharacters(TextExportWriter::firstLine(TextExportWriter::applicationVersionText()))
                .toUtf8());
    if (m_format == QLatin1String("csv"))
        return m_write(Utilities::UTF8BOMData() + CsvExportWriter::headerRow().toUtf8());
    return true;
}

bool StreamedExport::add(const ExportEntry& entry)
{
    // The held entry is counted too, so finish() can tell none, one and several apart. With A and
    // B in CSV, the first call only stores A; the second writes A, then B.
    if (++m_count == 1 && m_format != QLatin1String("txt")) {
        m_first = entry;
        return true;
    }
    // The exchange empties m_first before the write, so the entry cannot go out twice, even when
    // the write fails.
    if (m_first && !writeEntry(*std::exchange(m_first, std::nullopt), true))
        return false;
    return writeEntry(entry, true);
}

bool StreamedExport::writeEntry(const ExportEntry& entry, bool several)
{
    const bool first = m_written++ == 0;
    if (m_format == QLatin1String("txt"))
        return m_write(Utilities::escapedControlCharacters(QLatin1String(TextExportWriter::kSeparator) +
                                                           TextExportWriter::entryBlock(entry, m_skipFilePrivate))
                           .toUtf8());
    if (m_format == QLatin1String("csv"))
        return m_write(
            NativePath::escapedBytes((first ? QString() : QLatin1Char('\n') + CsvExportWriter::separatorRow()) +
                                     QLatin1Char('\n') + CsvExportWriter::entryRows(entry, several, m_skipFilePrivate))
                .toUtf8());
    const ExportValue value = ExportValue::exportObjectForEntry(entry, m_skipFilePrivate);
    if (!several) {
        const std::optional<QByteArray> json = JsonExportWriter::serialize(value);
        return json && m_write(*json);
    }
    const std::optional<QByteArray> json = JsonExportWriter::serializeListElement(value);
    return json && m_write((first ? "[\n  " : ",\n  ") + *json);
}

bool StreamedExport::finish()
{
    if (m_first && !writeEntry(*std::exchange(m_first, std::nullopt), false))
        return false;
    // A lone entry went out as a bare value with no bracket to close. Two give "[", A, a comma, B
    // and this "]".
    if (m_format == QLatin1String("json") && m_count != 1)
        return m_write(m_count == 0 ? "[\n]" : "\n]");
    return true;
}
