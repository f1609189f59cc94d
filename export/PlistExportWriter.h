#pragma once

#include "export/ExportValue.h"
#include "export/ExportWriter.h"

// A binary property list ("bplist00") of the same object the JSON export writes, through
// libplist; dictionaries keep the display order.
class PlistExportWriter final : public ExportWriter {
public:
    explicit PlistExportWriter(bool skipFilePrivate) : m_skipFilePrivate(skipFilePrivate) {}

    QString format() const override { return QStringLiteral("plist"); }
    std::optional<QByteArray> write(const ExportEntryList& entries) const override;

    // Absent (and the reason logged) when the value holds something a property list cannot
    // carry (null, a string with a NUL character) or the serialiser gives nothing.
    static std::optional<QByteArray> serialize(const ExportValue& value);

private:
    bool m_skipFilePrivate;
};
