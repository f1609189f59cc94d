#include "core/ResultRecord.h"

#include "core/TextPool.h"

bool GeneralInfo::isEmpty() const
{
    const std::optional<QString>* texts[] = {&filesize,
                                             &filesizeinbytes,
                                             &localizedCreationDate,
                                             &localizedModificationDate,
                                             &creationDate,
                                             &modificationDate,
                                             &fileKind,
                                             &fileUTI,
                                             &finderComment,
                                             &fileLabelName,
                                             &fileFrom,
                                             &fileAuthors,
                                             &fileFromDate,
                                             &fileTagNames,
                                             &md5,
                                             &sha1,
                                             &format,
                                             &formatProfile,
                                             &duration,
                                             &bitrate,
                                             &imageSize,
                                             &imageSizeMP,
                                             &thumbCount};
    for (const auto* t : texts)
        if (t->has_value())
            return false;
    return !hasCoverData() && !streams && !latitude && !longitude;
}

AssembledStream assembleStream(const QList<SourceItem>& items)
{
    AssembledStream stream;
    for (const SourceItem& original : items) {
        // Keys and labels repeat across thousands of results: keep one copy of each.
        SourceItem item = original;
        item.key = interned(original.key);
        item.label = interned(original.label);
        stream.dict.insert(item.key, DataEntry{item.label, item.value, item.skipInComparison, item.isPrivateInfo});
        if (!item.skipInExport)
            stream.exportKeys.append(item.key);
        if (!item.skipInExtended) {
            auto node = ExtTreeItem::itemWithKey(item.key, item.label, item.value);
            node->setDecodedFrom(item.decodedFrom);
            node->setSourceFlags(item);
            stream.nodes.append(node);
        }
    }
    return stream;
}

ExtTreeItemList appendStream(ResultRecord& record, const QString& group, AssembledStream stream)
{
    record.data[group].append(std::move(stream.dict));
    record.exportOptions[group].append(std::move(stream.exportKeys));
    return std::move(stream.nodes);
}
