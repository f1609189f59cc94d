/*
 * Builds the value tree that the JSON and property-list writers serialise. Each entry is asked for
 * its export record; the record's groups become members holding lists of streams, and each stream
 * a list of item objects. Paths go through NativePath::escapedPath, other values stay plain text.
 * The result is one object for a single entry and a list for any other number, including none.
 */
#include "export/ExportValue.h"

#include "core/NativePath.h"

namespace {

// The file's own name and folder are written in the lossless form of a path, like "_FileName".
bool isPathItem(const QString& option)
{
    return option == QLatin1String("FileName") || option == QLatin1String("FileLocation");
}

} // namespace

ExportValue ExportValue::exportObjectForEntry(const ExportEntry& entry, bool skipFilePrivate)
{
    // Null data and data without a record both end up as an empty optional, so one branch below
    // serves the two cases.
    const std::optional<ExportRecord> record =
        entry.data ? entry.data->computeExportInfoWithoutFilePrivate(skipFilePrivate) : std::nullopt;
    if (!record) {
        // The data's own file name is preferred; the entry's is used only when there is no data.
        const QString path = entry.data ? entry.data->filename() : entry.filename;
        return object({{QStringLiteral("_FileName"), string(NativePath::escapedPath(path))}});
    }
    Members members;
    for (const ExportRecord::Group& group : record->groups) {
        List streams;
        for (const QList<ExportItem>& stream : group.streams) {
            List items;
            for (const ExportItem& item : stream) {
                Members fields{{QStringLiteral("option"), string(item.option)}};
                if (item.name)
                    fields.emplace_back(QStringLiteral("name"), string(*item.name));
                // The "value" key is left out when the item has none, which keeps a missing value
                // distinct from an empty string.
                if (item.value)
                    fields.emplace_back(QStringLiteral("value"),
                                        string(isPathItem(item.option)
                                                   ? NativePath::escapedPath(item.value->plainText())
                                                   : item.value->plainText()));
                items.push_back(object(std::move(fields)));
            }
            streams.push_back(list(std::move(items)));
        }
        members.emplace_back(group.name, list(std::move(streams)));
    }
    // Appended after the groups because members are written in insertion order.
    members.emplace_back(QStringLiteral("_FileName"), string(NativePath::escapedPath(record->fileName)));
    return object(std::move(members));
}

ExportValue ExportValue::exportObjectForEntries(const ExportEntryList& entries, bool skipFilePrivate)
{
    if (entries.size() == 1)
        return exportObjectForEntry(entries.front(), skipFilePrivate);
    List all;
    all.reserve(static_cast<size_t>(entries.size()));
    for (const ExportEntry& entry : entries)
        all.push_back(exportObjectForEntry(entry, skipFilePrivate));
    return list(std::move(all));
}
