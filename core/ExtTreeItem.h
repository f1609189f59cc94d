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
    const std::optional<QString>& key() const { return m_key; }
    const QString& name() const { return m_name; }
    const std::optional<StyledText>& value() const { return m_value; }
    uint64_t mediaStreamIndex() const { return m_mediaStreamIndex; }
    // Null unless the node is a group tree.
    const std::shared_ptr<ExtTreeItemList>& children() const { return m_children; }
    qsizetype childCount() const { return m_children ? m_children->size() : 0; }
    // Null when the node was not made from a source item.
    const std::shared_ptr<const SourceItem>& paramDictStore() const { return m_paramDictStore; }
    const FlatItemPtr& flatItem() const { return m_flatItem; }
    // The legacy encoding the value was decoded from; empty for Unicode text.
    QString decodedFrom() const;

    void setIsMediaStream(bool v) { m_isMediaStream = v; }
    void setIsGroupTree(bool v) { m_isGroupTree = v; }
    void setIsLocation(bool v) { m_isLocation = v; }
    void setKey(std::optional<QString> v) { m_key = std::move(v); }
    void setName(QString v) { m_name = std::move(v); }
    void setValue(std::optional<StyledText> v) { m_value = std::move(v); }
    void setMediaStreamIndex(uint64_t v) { m_mediaStreamIndex = v; }
    void setChildren(std::shared_ptr<ExtTreeItemList> v) { m_children = std::move(v); }
    void setParamDictStore(std::shared_ptr<const SourceItem> v) { m_paramDictStore = std::move(v); }
    void setFlatItem(FlatItemPtr v) { m_flatItem = std::move(v); }
    void setDecodedFrom(const QString& encoding);

    // The value's characters without styling; absent when there is no value.
    std::optional<QString> stringValue() const;
    // "name: value", or the name alone for a node without value.
    QString extValue() const;
    // Same key, name, value, flags, decodedFrom, index and children list; paramDictStore and flatItem
    // stay behind.
    ExtTreeItemPtr newInstanceWithSameProperties() const;
    // Diagnostics only.
    QString description() const;

private:
    bool m_isMediaStream = false;
    bool m_isGroupTree = false;
    bool m_isLocation = false;
    // An index into the few encoding names seen (0: none): fits beside the flags at no cost.
    quint8 m_decodedFrom = 0;
    std::optional<QString> m_key;
    QString m_name;
    std::optional<StyledText> m_value;
    uint64_t m_mediaStreamIndex = 0;
    std::shared_ptr<ExtTreeItemList> m_children;
    // Shared, not inline: most nodes have none, and a list holds results by the thousand.
    std::shared_ptr<const SourceItem> m_paramDictStore;
    FlatItemPtr m_flatItem;
};
