#pragma once

#include "core/ExtTreeItem.h"
#include "export/ExportWriter.h"

// An HTML page with one titled two-column table per entry. Text is entity-coded; values also get
// their line breaks as "<br />". UTF-8.
class HtmlExportWriter final : public ExportWriter {
public:
    explicit HtmlExportWriter(bool skipFilePrivate) : m_skipFilePrivate(skipFilePrivate) {}

    QString format() const override { return QStringLiteral("html"); }
    std::optional<QByteArray> write(const ExportEntryList& entries) const override;

private:
    // Appends the table rows of the nodes, depth first: a header row per group (even one whose
    // children are all left out), a name/value row per leaf.
    static void _convertForHTMLFrom(const ExtTreeItemList& nodes, QStringList& rows, bool skipFilePrivate);

    bool m_skipFilePrivate;
};
