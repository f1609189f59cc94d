#pragma once

#include "export/ExportDestinationChooser.h"
#include "export/ExportEntry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Writes the results of one or more files in one of the six formats, as one compound file or one
// file per entry, optionally without private items. Made for one export, configured, started
// with doExportWithCompletionHandler; it and its chooser must stay alive until the completion
// handler has run (the chooser may answer later). Main thread only; never throws.
class VeltrixExporter {
public:
    enum CompletionCode {
        ExportFinished = 0,      // compound: written; separate: every entry processed
        ExportCancelled = 1,     // the chooser was cancelled
        ExportNotWritten = 2,    // the compound file's content or writing failed
        ExportPartlyWritten = 3, // separate: some files could not be written (failures())
    };
    using CompletionHandler = std::function<void(int)>;

    // initWithWindow: the chooser stands in for the window's panels; it is referenced, not owned.
    explicit VeltrixExporter(ExportDestinationChooser& chooser);

    void setArrayWithData(ExportEntryList entries) { m_arrayWithData = std::move(entries); }
    const ExportEntryList& arrayWithData() const { return m_arrayWithData; }
    void setFormat(QString format) { m_format = std::move(format); }
    const QString& format() const { return m_format; }
    void setCompound(bool compound) { m_compound = compound; }
    bool compound() const { return m_compound; }
    void setSkipFilePrivate(bool skip) { m_skipFilePrivate = skip; }
    bool skipFilePrivate() const { return m_skipFilePrivate; }
    // The version shown by the text export; empty (the default) means the application's.
    void setVersionText(QString text) { m_versionText = std::move(text); }
    const QString& versionText() const { return m_versionText; }

    // Separate files unless compound is set or there is exactly one entry. False only for an
    // unrecognised format in compound mode. An empty list asks nothing and never completes.
    bool doExportWithCompletionHandler(CompletionHandler handler);
    bool doExportInCompoundFileWithCompletionHandler(CompletionHandler handler);
    bool doExportInSeparateFilesWithCompletionHandler(CompletionHandler handler);

    // What the last export could not write: the file (or the entry's name when its content could
    // not be produced) and why.
    struct Failure {
        QString file;
        QString reason;
    };
    const QList<Failure>& failures() const { return m_failures; }
    // The files the last export wrote, in order.
    const QStringList& writtenFiles() const { return m_written; }

    // The extension of a format id, "" for an unrecognised one.
    static QString extensionForExportFormat(const QString& format);
    // The compound file's proposed name: the one file's name without extension, else
    // "Veltrix Export".
    QString proposedCompoundName() const;

    // The output of each format for a list of entries, with this exporter's settings; absent
    // when the content cannot be produced.
    std::optional<QByteArray> prepareTextExport(const ExportEntryList& entries) const;
    std::optional<QByteArray> prepareHTMLExport(const ExportEntryList& entries) const;
    std::optional<QByteArray> prepareCSVExport(const ExportEntryList& entries) const;
    std::optional<QByteArray> prepareXMLExport(const ExportEntryList& entries) const;
    std::optional<QByteArray> prepareJSONExport(const ExportEntryList& entries) const;
    std::optional<QByteArray> preparePlistExport(const ExportEntryList& entries) const;
    // The same by format id; absent for an unknown one.
    std::optional<QByteArray> prepare(const QString& format, const ExportEntryList& entries) const;

private:
    // One file per entry in the folder, each under a name no file has yet. A file that cannot be
    // written is removed again and the others still written; completes with ExportFinished, or
    // ExportPartlyWritten when failures() lists some.
    void _doExportInSeparateFilesToFolder(const QString& folder, const CompletionHandler& handler);

    ExportDestinationChooser& m_chooser;
    ExportEntryList m_arrayWithData;
    QString m_format = QStringLiteral("txt");
    bool m_compound = true;
    bool m_skipFilePrivate = false;
    QString m_versionText;
    QList<Failure> m_failures;
    QStringList m_written;
};
