/*
 * Turns a shared list of ExtTreeItem nodes into a tree that Qt views can walk. setTree builds a
 * parallel tree of Node records holding the parent link and row that Qt asks for; their addresses
 * travel in the model indexes as internal pointers, and nodeOf turns them back. Indexes therefore
 * hold good until the next setTree or clear, which reset the model. The data roles read from the
 * item itself, and treeIdForNode supplies the ids by which groups are found again.
 */
#include "app/panes/ParameterTreeModel.h"

#include "core/NativePath.h"

#include "engines/image/LegacyText.h"

#include <QCoreApplication>
#include <QFont>
#include <QPoint>

namespace {

// The user's name for an encoding the engine decoded a value from: its title in the choice of
// legacy encodings, else the encoding's standard name.
QString encodingTitle(const QString& name)
{
    for (const LegacyText::Encoding& encoding : LegacyText::encodings())
        if (encoding.name == name)
            return QCoreApplication::translate("LegacyText", encoding.title);
    return name;
}

} // namespace

ParameterTreeModel::ParameterTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ParameterTreeModel::~ParameterTreeModel() = default;

void ParameterTreeModel::setTree(std::shared_ptr<const ExtTreeItemList> nodes)
{
    beginResetModel();
    // The records hold raw pointers into the old list, so they go before m_tree lets go of it. All
    // of it happens inside the reset, which tells views to drop their old indexes.
    m_root.children.clear();
    m_nodes.clear();
    m_tree = std::move(nodes);
    if (m_tree)
        build(m_root, *m_tree);
    endResetModel();
}

void ParameterTreeModel::setTree(ExtTreeItemList nodes)
{
    setTree(std::make_shared<const ExtTreeItemList>(std::move(nodes)));
}

void ParameterTreeModel::clear()
{
    // The typed empty pointer selects the shared_ptr overload, and build is skipped for it.
    setTree(std::shared_ptr<const ExtTreeItemList>());
}

void ParameterTreeModel::build(Node& parent, const ExtTreeItemList& nodes)
{
    parent.children.reserve(static_cast<size_t>(nodes.size()));
    for (const ExtTreeItemPtr& item : nodes) {
        if (!item)
            continue;
        auto node = std::make_unique<Node>();
        node->item = item.get();
        node->parent = &parent;
        // Rows are counted from the records already placed, not from list positions, since null
        // entries are skipped: in A, null, B the row of B is 1.
        node->row = static_cast<int>(parent.children.size());
        parent.children.push_back(node.get());
        // The record lives on the heap, so this reference survives the move into m_nodes and the
        // growth of m_nodes during the recursion.
        Node& built = *node;
        m_nodes.push_back(std::move(node));
        if (item->children())
            build(built, *item->children());
    }
}

const ParameterTreeModel::Node* ParameterTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root, following Qt's convention for top-level parents. An
    // index of another model is treated alike, because its internal pointer must not be cast to a
    // Node.
    if (!index.isValid() || index.model() != this)
        return &m_root;
    return static_cast<const Node*>(index.internalPointer());
}

const ExtTreeItem* ParameterTreeModel::nodeAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return nodeOf(index)->item;
}

std::optional<QString> ParameterTreeModel::treeIdForNode(const ExtTreeItem& node)
{
    // A group without a key, or with an empty one, has no id, so its expansion cannot be
    // remembered or looked up.
    if (!node.isGroupTree() || !node.key() || node.key()->isEmpty())
        return std::nullopt;
    if (node.mediaStreamIndex() == 0)
        return *node.key();
    return *node.key() + QString::number(node.mediaStreamIndex());
}

QModelIndex ParameterTreeModel::indexForTreeId(const QString& treeId) const
{
    // Breadth first: stream groups sit at the top, and an id found there wins over a nested one.
    std::vector<const Node*> level(m_root.children.begin(), m_root.children.end());
    while (!level.empty()) {
        std::vector<const Node*> next;
        for (const Node* node : level) {
            // A node without an id compares unequal to every string, the empty one included.
            if (treeIdForNode(*node->item) == treeId)
                return createIndex(node->row, NameColumn, const_cast<Node*>(node));
            next.insert(next.end(), node->children.begin(), node->children.end());
        }
        level = std::move(next);
    }
    return {};
}

QModelIndex ParameterTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    // Children hang under the name column alone; rowCount answers 0 for the value column to match.
    if (parent.isValid() && parent.column() != NameColumn)
        return {};
    const Node* p = nodeOf(parent);
    if (static_cast<size_t>(row) >= p->children.size())
        return {};
    // Both columns of a row carry the same record, so parent and data work from either.
    return createIndex(row, column, p->children[static_cast<size_t>(row)]);
}

QModelIndex ParameterTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* node = nodeOf(child);
    // Top-level records point at m_root, which has no index of its own, so their parent is the
    // invalid index.
    if (!node->parent || node->parent == &m_root)
        return {};
    return createIndex(node->parent->row, NameColumn, node->parent);
}

int ParameterTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != NameColumn)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int ParameterTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool ParameterTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant ParameterTreeModel::data(const QModelIndex& index, int role) const
{
    const ExtTreeItem* item = nodeAt(index);
    if (!item)
        return {};
    const bool nameColumn = index.column() == NameColumn;
    switch (role) {
    // The file's own rows may hold bytes of its name that are not UTF-8: U+FFFD, one for one.
    case Qt::DisplayRole:
        if (nameColumn)
            return item->name();
        return NativePath::displayed(item->stringValue().value_or(QString()));
    case Qt::ToolTipRole: {
        if (nameColumn)
            return item->name();
        const QString value = NativePath::displayed(item->stringValue().value_or(QString()));
        const QString encoding = item->decodedFrom();
        if (encoding.isEmpty())
            return value;
        return tr("%1\n\nRead from the file as %2").arg(value, encodingTitle(encoding));
    }
    case Qt::FontRole:
        if (nameColumn && item->isGroupTree()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case TitleRangesRole: {
        if (nameColumn || !item->hasValue())
            return {};
        QVariantList ranges;
        for (const StyledText::Range& range : item->styledValue().titleRanges())
            ranges.append(QPoint(static_cast<int>(range.start), static_cast<int>(range.length)));
        return ranges;
    }
    case IsGroupRole:
        return item->isGroupTree();
    case HasValueRole:
        return item->hasValue();
    case TreeIdRole:
        if (auto id = treeIdForNode(*item))
            return *id;
        // This empty QVariant is what ExtendedOutlineDelegate::treeIdForItem tests for with
        // isValid.
        return {};
    default:
        return {};
    }
}

QVariant ParameterTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return tr("Parameter");
    if (section == ValueColumn)
        return tr("Value");
    return {};
}

Qt::ItemFlags ParameterTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Lets views skip looking for children. The flag cannot go stale while a row exists, since
    // content changes by reset alone.
    if (!hasChildren(index))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}
