#pragma once

#include "export/ExportEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ExtTreeItem;

// One output format. A writer is configured when made and then only renders: write() is const,
// reentrant, and never throws. Each writer owns the escaping its format needs.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;

    // The format id ("txt", "html", "csv", "xml", "json", "plist"), which is also the extension.
    virtual QString format() const = 0;
    // The output for the entries in order; absent when the content cannot be produced.
    virtual std::optional<QByteArray> write(const ExportEntryList& entries) const = 0;

    // Null for an unrecognised format id. versionText only matters to the text format; empty
    // means the application's own (TextExportWriter::applicationVersionText).
    static std::unique_ptr<ExportWriter> writerForFormat(const QString& format, bool skipFilePrivate,
                                                         const QString& versionText = {});
    // The six ids in the order the export choices list them.
    static QStringList exportFormats();

    // A leaf left out of exports without private items: its parameter or flat item says so. The
    // comparison follows the same rule.
    static bool isPrivateLeaf(const ExtTreeItem& node);
};
