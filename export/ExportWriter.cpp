/*
 * Maps a format id to its writer and lists the ids that can be chosen. The id is compared exactly,
 * so "CSV" gives null, and the caller has to test for that.
 */
#include "export/ExportWriter.h"

#include "export/CsvExportWriter.h"
#include "export/HtmlExportWriter.h"
#include "export/JsonExportWriter.h"
#include "export/PlistExportWriter.h"
#include "export/TextExportWriter.h"
#include "export/XmlExportWriter.h"

std::unique_ptr<ExportWriter> ExportWriter::writerForFormat(const QString& format, bool skipFilePrivate,
                                                            const QString& versionText)
{
    // Only this writer takes a version text; an empty one is replaced here, before the writer is
    // made.
    if (format == QLatin1String("txt"))
        return std::make_unique<TextExportWriter>(
            skipFilePrivate, versionText.isEmpty() ? TextExportWriter::applicationVersionText() : versionText);
    if (format == QLatin1String("html"))
        return std::make_unique<HtmlExportWriter>(skipFilePrivate);
    if (format == QLatin1String("csv"))
        return std::make_unique<CsvExportWriter>(skipFilePrivate);
    if (format == QLatin1String("xml"))
        return std::make_unique<XmlExportWriter>(skipFilePrivate);
    if (format == QLatin1String("json"))
        return std::make_unique<JsonExportWriter>(skipFilePrivate);
    if (format == QLatin1String("plist"))
        return std::make_unique<PlistExportWriter>(skipFilePrivate);
    return nullptr;
}

QStringList ExportWriter::exportFormats()
{
    // Each id here has its branch in writerForFormat(); a format added to one needs adding to the
    // other, or a listed choice yields no writer.
    return {QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("csv"),
            QStringLiteral("xml"), QStringLiteral("json"), QStringLiteral("plist")};
}

bool ExportWriter::isPrivateLeaf(const ExtTreeItem& node)
{
    return node.isPrivateInfo();
}
