#pragma once

#include "app/panes/OutlineDelegate.h"

#include <QSet>
#include <QString>

#include <optional>

class QTreeView;

// The delegate of the extended tree. Beyond drawing, it remembers which groups the user expanded
// or collapsed, by tree id, so the choice carries over from file to file: in treesMode 0 groups
// are expanded by default and excludedTrees holds the ids the user collapsed; in treesMode 1 they
// are collapsed by default and excludedTrees holds the ids the user expanded. A Ctrl-click on a
// disclosure turns into expand-all or collapse-all on the next turn of the event loop, which also
// resets the memory to that mode.
//
// Ownership: create one per window and keep it as long as the window, so the memory lives across
// files. Threads: main thread only. Failures: none; rows without a tree id are not remembered.
class ExtendedOutlineDelegate : public OutlineDelegate {
    Q_OBJECT
public:
    using OutlineDelegate::OutlineDelegate;

    bool isToggling() const { return m_isToggling; }
    int treesMode() const { return m_treesMode; }
    const QSet<QString>& excludedTrees() const { return m_excludedTrees; }

    bool mayExpand(ExtendedOutline* tree, const QModelIndex& index, bool commandHeld) override;
    bool mayCollapse(ExtendedOutline* tree, const QModelIndex& index, bool commandHeld) override;

    // Every row expanded (collapsed), memory reset to treesMode 0 (1).
    void expandAllIn(QTreeView* tree);
    void collapseAllIn(QTreeView* tree);

    static std::optional<QString> treeIdForItem(const QModelIndex& index);

private:
    bool m_isToggling = false;
    int m_treesMode = 0;
    QSet<QString> m_excludedTrees;
};
