#pragma once

#include "export/ExportValue.h"
#include "export/ExportWriter.h"

// JSON in the human-readable layout our files have always had: two spaces per level, members in
// display order, "key": value, closers on their own line, no final line break. UTF-8.
class JsonExportWriter final : public ExportWriter {
public:
    explicit JsonExportWriter(bool skipFilePrivate) : m_skipFilePrivate(skipFilePrivate) {}

    QString format() const override { return QStringLiteral("json"); }
    std::optional<QByteArray> write(const ExportEntryList& entries) const override;

    // Absent when the value nests deeper than 100 containers or holds a number JSON cannot
    // carry (NaN, infinity).
    static std::optional<QByteArray> serialize(const ExportValue& value);
    // One element of the list that several entries make, laid out as it is inside the list ("[\n",
    // each element after two spaces, ",\n" between them, "\n]"), for a caller that writes each
    // entry as its result comes.
    static std::optional<QByteArray> serializeListElement(const ExportValue& value);

private:
    bool m_skipFilePrivate;
};
