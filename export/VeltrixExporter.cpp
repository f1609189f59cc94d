/*
 * Turns a list of entries into bytes through the ExportWriter for the format, then into files at a
 * place asked of the chooser. Both export paths hand the chooser a callback, so the outcome of the
 * writing reaches the handler, not the return value. The compound path makes its content before
 * asking and keeps it in the callback. The separate path makes its content once the folder is
 * known, from the entries and settings held at that moment.
 */
#include "export/VeltrixExporter.h"

#include "core/FileWriting.h"
#include "export/ExportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withoutLastExtension(const QString& name)
{
    // A dot at the very start is part of the name: ".profile" stays whole, "a.tar.gz" becomes
    // "a.tar", and a name without a dot (index -1) is unchanged.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

VeltrixExporter::VeltrixExporter(ExportDestinationChooser& chooser) : m_chooser(chooser) {}

QString VeltrixExporter::extensionForExportFormat(const QString& format)
{
    // The format ids double as file extensions, so a known id is answered as it is.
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
    // A format without a writer and a writer that cannot produce the content give the same absent
    // answer.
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
    // Checked before the chooser is asked: for an unknown format nothing is shown, the handler is
    // not called, and only the return value tells.
    const auto writer = ExportWriter::writerForFormat(m_format, m_skipFilePrivate, m_versionText);
    if (!writer)
        return false;
    // Moved into the callback below, so later changes to the entries do not alter what is written.
    // Absent content is not reported here: the handler hears of it once a path is chosen, and a
    // cancelled choice is reported as cancelled all the same.
    std::optional<QByteArray> bytes = writer->write(m_arrayWithData);
    m_chooser.chooseFile(proposedCompoundName(), extensionForExportFormat(m_format),
                         [bytes = std::move(bytes), handler = std::move(handler)](std::optional<QString> path) {
                             if (!path)
                                 handler(ExportCancelled);
                             // Over whatever the user chose to replace, all at once: a failure
                             // leaves the earlier file as it was.
                             else if (!bytes || FileWriting::replaceAtomically(*path, *bytes) != 0)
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
    // The callback reads the entries, format and settings through this, so they must stay
    // unchanged until the folder is chosen.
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
    // Cleared only once a folder is known, so a cancelled choice leaves the lists of the previous
    // export in place.
    m_failures.clear();
    m_written.clear();
    const auto writer = ExportWriter::writerForFormat(m_format, m_skipFilePrivate, m_versionText);
    if (writer) {
        const QDir dir(folder);
        const QString extension = extensionForExportFormat(m_format);
        for (const ExportEntry& entry : m_arrayWithData) {
            // With format "csv", "clip.mov" and "clip.mp4" both ask for "clip.csv"; the creation
            // under a unique name below keeps them apart.
            const QString name =
                withoutLastExtension(QFileInfo(entry.filename).fileName()) + QLatin1Char('.') + extension;
            // A list of one, so each file holds what an export of that entry alone would give.
            const std::optional<QByteArray> bytes = writer->write({entry});
            if (!bytes) {
                m_failures.append({dir.filePath(name), QStringLiteral("its content could not be produced")});
                continue;
            }
            // Never replaces a file: when another writer takes the unique name first, the next one is used.
            int error = 0;
            // The name recorded is the one really used, which can differ from the one asked for. A
            // failure is listed under the name asked for, and the loop goes on with the next
            // entry.
            if (const std::optional<QString> written =
                    FileWriting::createUnderUniqueName(dir.filePath(name), *bytes, &error))
                m_written.append(*written);
            else
                m_failures.append({dir.filePath(name), FileWriting::describe(error)});
        }
    }
    handler(m_failures.isEmpty() ? ExportFinished : ExportPartlyWritten);
}
