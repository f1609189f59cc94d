#include "export/VeltrixExporter.h"

#include "core/Utilities.h"
#include "export/ExportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withoutLastExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool writeAll(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size() && file.flush();
}

// Writes over whatever the user chose to replace.
bool writeReplacing(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeAll(file, bytes);
}

// Never replaces a file: when another writer takes the unique name first, the next one is used.
bool writeUnderUniqueName(const QString& path, const QByteArray& bytes)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        QFile file(Utilities::uniqueFilename(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return writeAll(file, bytes);
        if (!file.exists())
            return false;
    }
    return false;
}

} // namespace

VeltrixExporter::VeltrixExporter(ExportDestinationChooser& chooser) : m_chooser(chooser) {}

QString VeltrixExporter::extensionForExportFormat(const QString& format)
{
    return ExportWriter::exportFormats().contains(format) ? format : QString();
}

QString VeltrixExporter::proposedCompoundName() const
{
    if (m_arrayWithData.size() == 1)
        return withoutLastExtension(QFileInfo(m_arrayWithData.front().filename).fileName());
    return QStringLiteral("Veltrix Export");
}

std::optional<QByteArray> VeltrixExporter::prepare(const QString& format, const ExportEntryList& entries) const
{
    const auto writer = ExportWriter::writerForFormat(format, m_skipFilePrivate, m_versionText);
    return writer ? writer->write(entries) : std::nullopt;
}

std::optional<QByteArray> VeltrixExporter::prepareTextExport(const ExportEntryList& entries) const
{
    return prepare(QStringLiteral("txt"), entries);
}

std::optional<QByteArray> VeltrixExporter::prepareHTMLExport(const ExportEntryList& entries) const
{
    return prepare(QStringLiteral("html"), entries);
}

std::optional<QByteArray> VeltrixExporter::prepareCSVExport(const ExportEntryList& entries) const
{
    return prepare(QStringLiteral("csv"), entries);
}

std::optional<QByteArray> VeltrixExporter::prepareXMLExport(const ExportEntryList& entries) const
{
    return prepare(QStringLiteral("xml"), entries);
}

std::optional<QByteArray> VeltrixExporter::prepareJSONExport(const ExportEntryList& entries) const
{
    return prepare(QStringLiteral("json"), entries);
}

std::optional<QByteArray> VeltrixExporter::preparePlistExport(const ExportEntryList& entries) const
{
    return prepare(QStringLiteral("plist"), entries);
}

bool VeltrixExporter::doExportWithCompletionHandler(CompletionHandler handler)
{
    if (!m_compound && m_arrayWithData.size() != 1)
        return doExportInSeparateFilesWithCompletionHandler(std::move(handler));
    return doExportInCompoundFileWithCompletionHandler(std::move(handler));
}

bool VeltrixExporter::doExportInCompoundFileWithCompletionHandler(CompletionHandler handler)
{
    if (m_arrayWithData.isEmpty())
        return true;
    const auto writer = ExportWriter::writerForFormat(m_format, m_skipFilePrivate, m_versionText);
    if (!writer)
        return false;
    std::optional<QByteArray> bytes = writer->write(m_arrayWithData);
    m_chooser.chooseFile(proposedCompoundName(), extensionForExportFormat(m_format),
                         [bytes = std::move(bytes), handler = std::move(handler)](std::optional<QString> path) {
                             if (!path)
                                 handler(ExportCancelled);
                             else if (!bytes || !writeReplacing(*path, *bytes))
                                 handler(ExportNotWritten);
                             else
                                 handler(ExportFinished);
                         });
    return true;
}

bool VeltrixExporter::doExportInSeparateFilesWithCompletionHandler(CompletionHandler handler)
{
    if (m_arrayWithData.isEmpty())
        return true;
    m_chooser.chooseFolder([this, handler = std::move(handler)](std::optional<QString> folder) {
        if (!folder)
            handler(ExportCancelled);
        else
            _doExportInSeparateFilesToFolder(*folder, handler);
    });
    return true;
}

void VeltrixExporter::_doExportInSeparateFilesToFolder(const QString& folder, const CompletionHandler& handler)
{
    const auto writer = ExportWriter::writerForFormat(m_format, m_skipFilePrivate, m_versionText);
    if (writer) {
        const QDir dir(folder);
        const QString extension = extensionForExportFormat(m_format);
        for (const ExportEntry& entry : m_arrayWithData) {
            const std::optional<QByteArray> bytes = writer->write({entry});
            if (!bytes)
                continue;
            const QString name =
                withoutLastExtension(QFileInfo(entry.filename).fileName()) + QLatin1Char('.') + extension;
            writeUnderUniqueName(dir.filePath(name), *bytes);
        }
    }
    handler(ExportFinished);
}
