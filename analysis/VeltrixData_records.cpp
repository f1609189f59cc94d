/*
 * Turns the record of a finished analysis into single facts, grouped export entries and plain
 * text. Group order comes from the extended tree, and computeExportInfoWithoutFilePrivate then
 * joins exportOptions to data by group name and stream position. Both tree exports flatten that
 * same extended tree through one recursive walk. A missing record gives an empty or null result,
 * while the flat info tree depends on m_toolInfo instead.
 */
#include "analysis/VeltrixData.h"

#include "core/Utilities.h"

#include <algorithm>

std::optional<QString> VeltrixData::format() const
{
    return m_dict ? m_dict->general.format : std::nullopt;
}

std::optional<QString> VeltrixData::formatProfile() const
{
    return m_dict ? m_dict->general.formatProfile : std::nullopt;
}

bool VeltrixData::hasPreviews() const
{
    // A count that is not a number converts to 0, so it reads as no previews.
    return m_dict && m_dict->general.thumbCount && m_dict->general.thumbCount->toLongLong() > 0;
}

bool VeltrixData::hasCover() const
{
    return m_dict && !m_isImage && m_dict->general.hasCoverData();
}

QStringList VeltrixData::groupNamesInDisplayOrder() const
{
    // Tree groups with export keys come first, the other keyed groups follow sorted. With tree
    // groups General, Video and options for Video, Chapters, Audio the result is Video, Audio,
    // Chapters.
    QStringList names;
    if (!m_dict)
        return names;
    for (const ExtTreeItemPtr& group : m_dict->extended)
        if (group->key() && m_dict->exportOptions.contains(*group->key()) && !names.contains(*group->key()))
            names.append(*group->key());
    QStringList rest;
    for (auto it = m_dict->exportOptions.cbegin(); it != m_dict->exportOptions.cend(); ++it)
        if (!names.contains(it.key()))
            rest.append(it.key());
    std::sort(rest.begin(), rest.end());
    return names + rest;
}

std::optional<ExportRecord> VeltrixData::computeExportInfoWithoutFilePrivate(bool skipPrivate) const
{
    if (!m_dict)
        return std::nullopt;
    ExportRecord record;
    for (const QString& group : groupNamesInDisplayOrder()) {
        const QList<QStringList>& keyLists = m_dict->exportOptions[group];
        const QList<StreamDict> streams = m_dict->data.value(group);
        ExportRecord::Group out{group, {}};
        for (qsizetype i = 0; i < keyLists.size(); ++i) {
            // There may be more key lists than streams; an empty stream then stands in, so its
            // keys are still listed, without values.
            const StreamDict stream = i < streams.size() ? streams[i] : StreamDict();
            QList<ExportItem> items;
            for (const QString& key : keyLists[i]) {
                const auto entry = stream.constFind(key);
                if (entry == stream.cend()) {
                    items.append({key, std::nullopt, std::nullopt});
                    continue;
                }
                // A private entry leaves no item at all, unlike an absent key, which stays as a
                // bare key.
                if (skipPrivate && entry->isPrivateInfo)
                    continue;
                items.append({key, entry->name, entry->value});
            }
            // Appended even when empty, so that a stream's position in the group still matches its
            // key list.
            out.streams.append(items);
        }
        record.groups.append(out);
    }
    record.fileName = m_filename;
    return record;
}

void VeltrixData::_convertFromDataArray(const ExtTreeItemList& nodes, QStringList& lines, bool skipPrivate)
{
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children()) {
            // A blank line parts a group from what precedes it: groups A with x and B with y give
            // A, x, blank, B, y.
            if (!lines.isEmpty())
                lines.append(QString());
            lines.append(node->extValue());
            _convertFromDataArray(*node->children(), lines, skipPrivate);
            continue;
        }
        const bool isPrivate = node->isPrivateInfo();
        if (skipPrivate && isPrivate)
            continue;
        lines.append(node->extValue());
    }
}

QString VeltrixData::stringForExportText() const
{
    QStringList lines;
    if (m_dict)
        _convertFromDataArray(m_dict->extended, lines, false);
    return lines.join(QLatin1Char('\n'));
}

QString VeltrixData::stringForExportTextWithoutFilePrivate() const
{
    QStringList lines;
    if (m_dict)
        _convertFromDataArray(m_dict->extended, lines, true);
    return lines.join(QLatin1Char('\n'));
}

QString VeltrixData::stringForExportGeneral() const
{
    QStringList parts;
    QStringList lines;
    if (m_dict) {
        const GeneralInfo& g = m_dict->general;
        for (const auto* value : {&g.format, &g.filesize, &g.duration, &g.bitrate, &g.imageSize})
            addStringIfNotEmpty(parts, *value);
    }
    // Without a record this line is still written, with nothing after the colon.
    lines.append(QStringLiteral("Container: %1").arg(parts.join(QStringLiteral(", "))));
    if (m_dict && m_dict->general.streams)
        for (const ExtTreeItemPtr& node : m_dict->general.streams->content)
            lines.append(node->extValue());
    return lines.join(QLatin1Char('\n'));
}

std::optional<ExtTreeItemList> VeltrixData::_extendedContentFromFlatInfo() const
{
    if (!m_toolInfo)
        return std::nullopt;
    ExtTreeItemList nodes;
    for (const FlatItemPtr& item : m_toolInfo->items())
        if (item && !item->skipInExtended)
            nodes.append(ExtTreeItem::itemWithFlatItem(item));
    // The root group is returned even when no item passed the filter; null means there is no tool
    // info.
    return ExtTreeItemList{ExtTreeItem::groupTreeWithKey(QStringLiteral("Info"), QStringLiteral("Info"), nodes, 0)};
}
