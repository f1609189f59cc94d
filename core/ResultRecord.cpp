#include "core/ResultRecord.h"

bool GeneralInfo::isEmpty() const
{
    const std::optional<QString>* texts[] = {
        &filesize, &filesizeinbytes, &localizedCreationDate, &localizedModificationDate, &creationDate,
        &modificationDate, &fileKind, &fileUTI, &finderComment, &fileLabelName, &fileFrom, &fileAuthors,
        &fileFromDate, &fileTagNames, &md5, &sha1, &format, &formatProfile, &duration, &bitrate, &imageSize,
        &imageSizeMP, &thumbCount};
    for (const auto* t : texts)
        if (t->has_value())
            return false;
    return !hasCoverData() && !streams && !latitude && !longitude;
}

AssembledStream assembleStream(const QList<SourceItem>& items)
{
    AssembledStream stream;
    for (const SourceItem& item : items) {
        stream.dict.insert(item.key, DataEntry{item.label, item.value, item.skipInComparison, item.isPrivateInfo});
        if (!item.skipInExport)
            stream.exportKeys.append(item.key);
        if (!item.skipInExtended) {
            auto node = ExtTreeItem::itemWithKey(item.key, item.label, item.value);
            node->setParamDictStore(item);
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
