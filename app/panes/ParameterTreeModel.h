#pragma once

#include "core/ExtTreeItem.h"

#include <QAbstractItemModel>

#include <memory>
#include <optional>
#include <vector>

// The item model of a parameter tree: one row per ExtTreeItem, a name column and a value column.
// Group trees are rows with children; a leaf's value keeps its title runs (TitleRangesRole), which
// the outline delegate sets in the italic title face.
//
// Ownership: the model shares the node list it shows, so the nodes outlive any view that still
// holds an index; it never changes a node. Threads: main thread only. Failures: none; an invalid
// index reads as nothing.
class ParameterTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, ValueColumn = 1, ColumnCount = 2 };
    enum Role {
        // QVariantList of QPoint(start, length) over the display text of the value column.
        TitleRangesRole = Qt::UserRole + 1,
        IsGroupRole,  // bool: a group tree node
        HasValueRole, // bool: the node has a value (group titles have none)
        TreeIdRole,   // QString; a null QVariant for nodes without a tree id
    };

    explicit ParameterTreeModel(QObject* parent = nullptr);
    ~ParameterTreeModel() override;

    // Replaces the whole content (a model reset).
    void setTree(std::shared_ptr<const ExtTreeItemList> nodes);
    void setTree(ExtTreeItemList nodes);
    void clear();
    const std::shared_ptr<const ExtTreeItemList>& tree() const { return m_tree; }

    // The node of an index of this model; null for an invalid index.
    const ExtTreeItem* nodeAt(const QModelIndex& index) const;
    // Only group trees have an id: the key at stream index 0, else key and index ("Video2").
    static std::optional<QString> treeIdForNode(const ExtTreeItem& node);
    // The first node in tree order with that id, in the name column; invalid when none.
    QModelIndex indexForTreeId(const QString& treeId) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        const ExtTreeItem* item = nullptr;
        Node* parent = nullptr;
        int row = 0;
        std::vector<Node*> children;
    };

    void build(Node& parent, const ExtTreeItemList& nodes);
    const Node* nodeOf(const QModelIndex& index) const;

    std::shared_ptr<const ExtTreeItemList> m_tree;
    Node m_root;
    // Owns every node but the root; the tree above only points into it.
    std::vector<std::unique_ptr<Node>> m_nodes;
};
