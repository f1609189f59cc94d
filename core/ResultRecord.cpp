/*
 * Turns a stream's source items into a sorted dictionary, an export key list and tree nodes, then
 * stores them in a result record. assembleStream builds the three side by side with keys and
 * labels shared through the text pool; appendStream moves the first two into the record and hands
 * back the nodes. Dictionary lookups and insertions share one binary search, so insertion has to
 * keep the entries sorted.
 */
#include "core/ResultRecord.h"

#include "core/TextPool.h"

#include <algorithm>

QList<StreamDict::Entry>::const_iterator StreamDict::lowerBound(const QString& key) const
{
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                            [](const Entry& entry, const QString& k) { return entry.first < k; });
}

StreamDict::StreamDict(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        insert(entry.first, entry.second);
}

StreamDict::const_iterator StreamDict::constFind(const QString& key) const
{
    const auto at = lowerBound(key);
    // The search stops at the first key not less than the one sought, so a missing key lands on
    // its greater neighbour or the end; both must be ruled out.
    return at != m_entries.cend() && at->first == key ? const_iterator(at) : end();
}

DataEntry StreamDict::value(const QString& key) const
{
    const auto at = constFind(key);
    return at != end() ? *at : DataEntry{};
}

void StreamDict::insert(const QString& key, DataEntry entry)
{
    // An index, since the writes below may detach or reallocate the list and invalidate iterators.
    // With keys "A" and "C", "B" gets 1 and goes in before "C"; "C" also gets 1 but has its entry
    // replaced.
    const qsizetype index = lowerBound(key) - m_entries.cbegin();
    if (index < m_entries.size() && m_entries.at(index).first == key)
        m_entries[index].second = std::move(entry);
    else
        m_entries.insert(index, Entry{key, std::move(entry)});
}

QStringList StreamDict::keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        keys.append(entry.first);
    return keys;
}

bool GeneralInfo::isEmpty() const
{
    // A new optional text must be listed here too, or a record with only that one filled counts as
    // empty. Presence decides, not content: "" or a latitude of 0.0 counts as filled.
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
        // Done whatever the skip flags say, so an item kept out of export and tree is still found
        // in the dictionary. A repeated key leaves one entry here, but is appended again to the
        // key list and the nodes.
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
    stream.dict.squeeze();
    // Only the finished list can be pooled, because the pool matches whole lists.
    stream.exportKeys = interned(stream.exportKeys);
    record.data[group].append(std::move(stream.dict));
    record.exportOptions[group].append(std::move(stream.exportKeys));
    return std::move(stream.nodes);
}
