#pragma once

#include "export/ExportWriter.h"

// A sequence of "file" elements (no declaration, no enclosing element), one per entry, holding
// one "stream" element per stream and one "item" per parameter. Text is coded for XML: the
// five XML entities by name, the other HTML special characters as numeric references.
class XmlExportWriter final : public ExportWriter {
public:
    explicit XmlExportWriter(bool skipFilePrivate) : m_skipFilePrivate(skipFilePrivate) {}

    QString format() const override { return QStringLiteral("xml"); }
    std::optional<QByteArray> write(const ExportEntryList& entries) const override;

private:
    bool m_skipFilePrivate;
};
