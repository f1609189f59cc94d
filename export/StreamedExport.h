#pragma once

#include "export/ExportEntry.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// An export of text, CSV or JSON written entry by entry as the results come, in list order, with
// the bytes VeltrixExporter makes of the whole list. Only the first entry is held back, until a
// second one or the end tells whether the list has several (CSV then names each file, JSON makes a
// list); the caller can let every other result go once add() returns.
//
// Failures: a write that fails, or an entry JSON cannot carry, makes add() and finish() answer
// false; what was written stays written.
class StreamedExport {
public:
    using Write = std::function<bool(const QByteArray&)>;

    static bool supports(const QString& format);

    StreamedExport(QString format, bool skipFilePrivate, Write write);

    bool begin();
    bool add(const ExportEntry& entry);
    bool finish();

private:
    bool writeEntry(const ExportEntry& entry, bool several);

    QString m_format;
    bool m_skipFilePrivate;
    Write m_write;
    std::optional<ExportEntry> m_first; // held back until the second entry or the end
    qsizetype m_count = 0;              // entries added
    qsizetype m_written = 0;            // entries written
};
