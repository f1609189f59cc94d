#pragma once

#include "export/ExportEntry.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

// The structured form of an export as the JSON and property-list writers serialise it. Objects
// keep their members in insertion order, which is the display order of the result: groups as
// the extended view shows them, items as the key lists give them, "_FileName" last.
class ExportValue {
public:
    using List = std::vector<ExportValue>;
    using Members = std::vector<std::pair<QString, ExportValue>>;
    using Storage = std::variant<std::monostate, bool, int64_t, double, QString, List, Members>;

    ExportValue() = default; // null
    static ExportValue string(QString text) { return ExportValue(Storage(std::move(text))); }
    static ExportValue boolean(bool b) { return ExportValue(Storage(b)); }
    static ExportValue integer(int64_t n) { return ExportValue(Storage(n)); }
    static ExportValue real(double d) { return ExportValue(Storage(d)); }
    static ExportValue list(List items = {}) { return ExportValue(Storage(std::move(items))); }
    static ExportValue object(Members members = {}) { return ExportValue(Storage(std::move(members))); }

    const Storage& storage() const { return m_storage; }

    // With exactly one entry its record object, otherwise a list of them in entry order. An
    // object maps each group to its streams (lists of {"option", "name", "value"}, where a key
    // the stream lacks gives "option" alone) and "_FileName" to the analysed file's path. An
    // entry without a record gives an object holding only "_FileName".
    static ExportValue exportObjectForEntries(const ExportEntryList& entries, bool skipFilePrivate);
    static ExportValue exportObjectForEntry(const ExportEntry& entry, bool skipFilePrivate);

private:
    explicit ExportValue(Storage s) : m_storage(std::move(s)) {}
    Storage m_storage;
};
