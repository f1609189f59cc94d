#pragma once

#include "core/FlatItem.h"
#include "core/SourceItem.h"
#include "core/StyledText.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class ExtTreeItem;
using ExtTreeItemPtr = std::shared_ptr<ExtTreeItem>;
using ExtTreeItemList = QList<ExtTreeItemPtr>;

// A node of the extended tree or of the summary list. Nodes are built on one worker thread and
// only read once their result is handed over. A group tree's children list is shared: copies made
// by newInstanceWithSameProperties point at the same list object.
class ExtTreeItem {
public:
    static ExtTreeItemPtr itemWithKey(const QString& key, const QString& name, const StyledText& value);
    static ExtTreeItemPtr itemWithFlatItem(const FlatItemPtr& item);
    static ExtTreeItemPtr itemWithName(const QString& name, const StyledText& value);
    static ExtTreeItemPtr locationItemWithName(const QString& name, const StyledText& value);
    static ExtTreeItemPtr mediaStreamItemWithKey(const QString& key, const QString& name, const StyledText& value,
                                                 uint64_t streamIndex);
    static ExtTreeItemPtr groupTreeWithKey(const QString& key, const QString& name, ExtTreeItemList children,
                                           uint64_t streamIndex);

    bool isMediaStream() const { return m_isMediaStream; }
    bool isGroupTree() const { return m_isGroupTree; }
    bool isLocation() const { return m_isLocation; }
    // By value: a node keeps the key and the value with a flag beside them, not as optionals,
    // which saves a tenth of a result's memory. Do not bind a reference into the answer.
    std::optional<QString> key() const { return m_hasKey ? std::optional(m_key) : std::nullopt; }
    const QString& name() const { return m_name; }
    std::optional<StyledText> value() const { return m_hasValue ? std::optional(m_value) : std::nullopt; }
    bool hasValue() const { return m_hasValue; }
    // The value itself; an empty text when there is none.
    const StyledText& styledValue() const { return m_value; }
    uint64_t mediaStreamIndex() const { return m_mediaStreamIndex; }
    // Null unless the node is a group tree.
    const std::shared_ptr<ExtTreeItemList>& children() const { return m_children; }
    qsizetype childCount() const { return m_children ? m_children->size() : 0; }
    // Whether the parameter the node shows is private, or kept out of comparisons: the flags of the
    // source or flat item the node was made from, the only part of it read later.
    bool isPrivateInfo() const { return m_isPrivateInfo; }
    bool skipInComparison() const { return m_skipInComparison; }
    // The legacy encoding the value was decoded from; empty for Unicode text.
    QString decodedFrom() const;

    void setIsMediaStream(bool v) { m_isMediaStream = v; }
    void setIsGroupTree(bool v) { m_isGroupTree = v; }
    void setIsLocation(bool v) { m_isLocation = v; }
    void setKey(std::optional<QString> v);
    void setName(QString v) { m_name = std::move(v); }
    void setValue(std::optional<StyledText> v);
    // Stream indexes are small; a larger one is stored as the largest 32-bit number.
    void setMediaStreamIndex(uint64_t v);
    void setChildren(std::shared_ptr<ExtTreeItemList> v) { m_children = std::move(v); }
    void setSourceFlags(const SourceItem& source);
    void setIsPrivateInfo(bool v) { m_isPrivateInfo = v; }
    void setSkipInComparison(bool v) { m_skipInComparison = v; }
    void setDecodedFrom(const QString& encoding);

    // The value's characters without styling; absent when there is no value.
    std::optional<QString> stringValue() const;
    // "name: value", or the name alone for a node without value.
    QString extValue() const;
    // Same key, name, value, kind flags, decodedFrom, index and children list; the flags of the
    // source or flat item stay behind.
    ExtTreeItemPtr newInstanceWithSameProperties() const;
    // Diagnostics only.
    QString description() const;

private:
    bool m_isMediaStream = false;
    bool m_isGroupTree = false;
    bool m_isLocation = false;
    bool m_hasKey = false;
    bool m_hasValue = false;
    bool m_isPrivateInfo = false;
    bool m_skipInComparison = false;
    // An index into the few encoding names seen (0: none): fits beside the flags at no cost.
    quint8 m_decodedFrom = 0;
    quint32 m_mediaStreamIndex = 0;
    QString m_key;
    QString m_name;
    StyledText m_value;
    std::shared_ptr<ExtTreeItemList> m_children;
};
