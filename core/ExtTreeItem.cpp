/*
 * Builds tree nodes and keeps their optional key and value as a plain member with a flag beside
 * it, which setters and factories must change together. Each factory starts from an empty node or
 * from a plainer factory's result and fills in what its kind needs. Encoding names are stored once
 * in a process-wide table under a mutex; a node holds only a one-byte number into it, which
 * setDecodedFrom assigns and decodedFrom turns back into the name.
 */
#include "core/ExtTreeItem.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

// The encoding names tree items refer to; a handful at most, never removed.
struct EncodingNames {
    std::mutex lock;
    QStringList names;
};

EncodingNames& encodingNames()
{
    static EncodingNames table;
    return table;
}

} // namespace

QString ExtTreeItem::decodedFrom() const
{
    if (m_decodedFrom == 0)
        return {};
    EncodingNames& table = encodingNames();
    std::lock_guard guard(table.lock);
    // Numbers start at 1, so number 1 is entry 0. They stay valid because names are only ever
    // appended.
    return table.names.value(m_decodedFrom - 1);
}

void ExtTreeItem::setDecodedFrom(const QString& encoding)
{
    if (encoding.isEmpty()) {
        m_decodedFrom = 0;
        return;
    }
    EncodingNames& table = encodingNames();
    // One lock spans the search and the append, so two threads bringing the same new name cannot
    // add it twice.
    std::lock_guard guard(table.lock);
    qsizetype index = table.names.indexOf(encoding);
    // The number must fit a quint8 with 0 kept for "none": the 255th name lands at index 254 and
    // is stored as 255. For a 256th, index stays -1 and 0 is stored.
    if (index < 0 && table.names.size() < 255) {
        table.names.append(encoding);
        index = table.names.size() - 1;
    }
    // Past 255 names (never in practice) the value is still shown, only without its encoding.
    m_decodedFrom = index < 0 ? 0 : static_cast<quint8>(index + 1);
}

void ExtTreeItem::setKey(std::optional<QString> v)
{
    m_hasKey = v.has_value();
    m_key = v ? std::move(*v) : QString();
}

void ExtTreeItem::setValue(std::optional<StyledText> v)
{
    m_hasValue = v.has_value();
    // The old text must go along with the flag, because styledValue() returns the member without
    // looking at m_hasValue.
    m_value = v ? std::move(*v) : StyledText();
}

void ExtTreeItem::setMediaStreamIndex(uint64_t v)
{
    // The limit is applied in 64 bits before narrowing: 4294967296 becomes 4294967295, where a
    // bare cast would give 0 and point at the first stream.
    m_mediaStreamIndex = static_cast<quint32>(std::min<uint64_t>(v, std::numeric_limits<quint32>::max()));
}

void ExtTreeItem::setSourceFlags(const SourceItem& source)
{
    m_isPrivateInfo = source.isPrivateInfo;
    m_skipInComparison = source.skipInComparison;
}

ExtTreeItemPtr ExtTreeItem::itemWithKey(const QString& key, const QString& name, const StyledText& value)
{
    auto item = std::make_shared<ExtTreeItem>();
    item->m_hasKey = true;
    item->m_key = key;
    item->m_name = name;
    item->m_hasValue = true;
    item->m_value = value;
    return item;
}

ExtTreeItemPtr ExtTreeItem::itemWithFlatItem(const FlatItemPtr& flat)
{
    auto item = std::make_shared<ExtTreeItem>();
    // A null flat item yields a blank node without key or value, not a null pointer.
    if (!flat)
        return item;
    item->m_hasKey = true;
    item->m_key = flat->key;
    // Only a null label falls back to the key; a label that is empty but not null is kept and
    // gives a blank name.
    item->m_name = flat->label.isNull() ? flat->key : flat->label;
    item->m_hasValue = true;
    item->m_value = StyledText(flat->value);
    item->m_isPrivateInfo = flat->isPrivateInfo;
    item->m_skipInComparison = flat->skipInComparison;
    return item;
}

ExtTreeItemPtr ExtTreeItem::itemWithName(const QString& name, const StyledText& value)
{
    auto item = std::make_shared<ExtTreeItem>();
    item->m_name = name;
    item->m_hasValue = true;
    item->m_value = value;
    return item;
}

ExtTreeItemPtr ExtTreeItem::locationItemWithName(const QString& name, const StyledText& value)
{
    auto item = itemWithName(name, value);
    item->m_isLocation = true;
    return item;
}

ExtTreeItemPtr ExtTreeItem::mediaStreamItemWithKey(const QString& key, const QString& name, const StyledText& value,
                                                   uint64_t streamIndex)
{
    auto item = itemWithKey(key, name, value);
    item->m_isMediaStream = true;
    item->setMediaStreamIndex(streamIndex);
    return item;
}

ExtTreeItemPtr ExtTreeItem::groupTreeWithKey(const QString& key, const QString& name, ExtTreeItemList children,
                                             uint64_t streamIndex)
{
    auto item = std::make_shared<ExtTreeItem>();
    item->m_hasKey = true;
    item->m_key = key;
    item->m_name = name;
    // The list object is created even for no children, so children() is not null on a node made
    // here. No value is set, so extValue() answers the name alone.
    item->m_children = std::make_shared<ExtTreeItemList>(std::move(children));
    item->m_isGroupTree = true;
    item->setMediaStreamIndex(streamIndex);
    return item;
}

std::optional<QString> ExtTreeItem::stringValue() const
{
    if (!m_hasValue)
        return std::nullopt;
    return m_value.plainText();
}

QString ExtTreeItem::extValue() const
{
    if (!m_hasValue)
        return m_name;
    return m_name + QStringLiteral(": ") + m_value.plainText();
}

// A copy that has to keep the privacy and comparison marks needs them set again afterwards, since
// both start as false.
ExtTreeItemPtr ExtTreeItem::newInstanceWithSameProperties() const
{
    auto copy = std::make_shared<ExtTreeItem>();
    copy->m_hasKey = m_hasKey;
    copy->m_key = m_key;
    copy->m_name = m_name;
    copy->m_hasValue = m_hasValue;
    copy->m_value = m_value;
    copy->m_isMediaStream = m_isMediaStream;
    copy->m_mediaStreamIndex = m_mediaStreamIndex;
    copy->m_isGroupTree = m_isGroupTree;
    // Copies the pointer only: appending to the list through one node shows in the other, while
    // setChildren() on one leaves the other alone.
    copy->m_children = m_children;
    copy->m_isLocation = m_isLocation;
    copy->m_decodedFrom = m_decodedFrom;
    return copy;
}

QString ExtTreeItem::description() const
{
    const auto text = [](const std::optional<QString>& s) { return s ? *s : QStringLiteral("(null)"); };
    // The temporaries behind qUtf8Printable live until the end of this statement, so the pointers
    // must not be stored for later. The cast makes the count match %lld whatever the width of
    // qsizetype.
    return QString::asprintf("<%s %p> key:%s, name:%s, value:%s, children:%lld", "ExtTreeItem",
                             static_cast<const void*>(this), qUtf8Printable(text(key())), qUtf8Printable(m_name),
                             qUtf8Printable(text(stringValue())), static_cast<long long>(childCount()));
}
