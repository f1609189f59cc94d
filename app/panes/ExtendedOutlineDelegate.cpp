/*
 * Answers whether a group in the extended tree may open or close, and records the user's choice as
 * a side effect of the answer. An ordinary request edits one id in the set; a commandHeld request
 * is refused and replaced by a queued bulk change that clears the set. While ExtendedOutline
 * expands all its items, mayExpand replays the memory and does not write to it.
 */
#include "app/panes/ExtendedOutlineDelegate.h"

#include "app/panes/ExtendedOutline.h"
#include "app/panes/ParameterTreeModel.h"

#include <QPointer>
#include <QTimer>

std::optional<QString> ExtendedOutlineDelegate::treeIdForItem(const QModelIndex& index)
{
    const QVariant id = index.siblingAtColumn(0).data(ParameterTreeModel::TreeIdRole);
    if (!id.isValid())
        return std::nullopt;
    return id.toString();
}

bool ExtendedOutlineDelegate::mayExpand(ExtendedOutline* tree, const QModelIndex& index, bool commandHeld)
{
    // Requests that arrive during a bulk change pass without touching the freshly cleared set.
    if (m_isToggling)
        return true;
    if (commandHeld) {
        // Not inside the decision: the tree is in the middle of its own expansion.
        QTimer::singleShot(0, this, [this, target = QPointer<QTreeView>(tree)] {
            if (target)
                expandAllIn(target);
        });
        return false;
    }
    const std::optional<QString> id = treeIdForItem(index);
    if (!id)
        return true;
    // In mode 1 with Video2 in the set, Video2 opens and Video stays shut.
    if (tree && tree->expandingAll())
        return m_treesMode == 0 ? !m_excludedTrees.contains(*id) : m_excludedTrees.contains(*id);
    if (m_treesMode == 0)
        m_excludedTrees.remove(*id);
    else
        m_excludedTrees.insert(*id);
    return true;
}

bool ExtendedOutlineDelegate::mayCollapse(ExtendedOutline* tree, const QModelIndex& index, bool commandHeld)
{
    if (m_isToggling)
        return true;
    if (commandHeld) {
        QTimer::singleShot(0, this, [this, target = QPointer<QTreeView>(tree)] {
            if (target)
                collapseAllIn(target);
        });
        return false;
    }
    if (const std::optional<QString> id = treeIdForItem(index)) {
        if (m_treesMode == 1)
            m_excludedTrees.remove(*id);
        else
            m_excludedTrees.insert(*id);
    }
    return true;
}

void ExtendedOutlineDelegate::expandAllIn(QTreeView* tree)
{
    m_isToggling = true;
    m_treesMode = 0;
    // The set means the opposite in each mode, so its entries must not survive a change of mode.
    m_excludedTrees.clear();
    if (tree)
        tree->expandAll();
    m_isToggling = false;
}

void ExtendedOutlineDelegate::collapseAllIn(QTreeView* tree)
{
    m_isToggling = true;
    m_treesMode = 1;
    m_excludedTrees.clear();
    if (tree)
        tree->collapseAll();
    m_isToggling = false;
}
