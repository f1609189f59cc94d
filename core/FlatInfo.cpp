/*
 * Keeps the order of keys in a list and the items in a hash. addItem updates both together, so a
 * listed key has its item in the hash, which access by index and items() rely on.
 */
#include "core/FlatInfo.h"

#include "core/Log.h"

void FlatInfo::addItem(const FlatItemPtr& item)
{
    if (!item || item->key.isNull())
        return;
    if (const auto old = m_data.constFind(item->key); old != m_data.cend()) {
        VLOG("Warning! Key is already present in DataItem and will be overwritten: %s with value: %s, old value: %s",
             qUtf8Printable(item->key), qUtf8Printable(item->value), qUtf8Printable((*old)->value));
    } else {
        // Only a new key is appended; appending a repeated one would make items() return its item
        // twice.
        m_keys.append(item->key);
    }
    m_data.insert(item->key, item);
}

FlatItemPtr FlatInfo::operator[](qsizetype index) const
{
    if (index < 0 || index >= m_keys.size())
        return nullptr;
    return m_data.value(m_keys.at(index));
}

QList<FlatItemPtr> FlatInfo::items() const
{
    QList<FlatItemPtr> result;
    result.reserve(m_keys.size());
    for (const QString& key : m_keys)
        result.append(m_data.value(key));
    return result;
}
