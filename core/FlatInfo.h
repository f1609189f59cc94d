#pragma once

#include "core/FlatItem.h"

#include <QHash>
#include <QList>
#include <QStringList>

// Flat items in order of addition, addressed by key. Not thread-safe; built by one analysis.
class FlatInfo {
public:
    // Ignores a null item or one without key. A key added again is logged and keeps its first
    // place in the order; the new item replaces the old one.
    void addItem(const FlatItemPtr& item);

    FlatItemPtr itemForKey(const QString& key) const { return m_data.value(key); }
    FlatItemPtr operator[](const QString& key) const { return itemForKey(key); }
    // Null when index is not below the number of keys.
    FlatItemPtr operator[](qsizetype index) const;

    QList<FlatItemPtr> items() const;
    const QStringList& keys() const { return m_keys; }
    const QHash<QString, FlatItemPtr>& data() const { return m_data; }

private:
    friend class VeltrixDataCodec;

    QStringList m_keys;
    QHash<QString, FlatItemPtr> m_data;
};
