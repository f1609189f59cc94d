#pragma once

#include "app/panes/OutlineDelegate.h"
#include "core/ExtTreeItem.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

class CopyCommand;
class ParameterTreeModel;
class QAction;
class Settings;

// The tree view of the extended tab (and of any parameter tree that needs its rules): shows an
// ExtTreeItemList through its own ParameterTreeModel, copies rows as plain text and as an HTML
// table, scrolls a row to the top, expands everything for a new file, and lets its delegate decide
// each user expansion and collapse (ExtendedOutlineDelegate remembers them across files).
//
// Ownership: owns its model and, unless one is set, an ExtendedOutlineDelegate; a delegate given
// with setOutlineDelegate is borrowed. The shown nodes are shared with the result they come from.
// Threads: main thread only. Failures: none; ids and indexes that are not shown are ignored.
class ExtendedOutline : public QTreeView {
    Q_OBJECT
public:
    explicit ExtendedOutline(QWidget* parent = nullptr);
    ~ExtendedOutline() override;

    // New content; rows start collapsed, so call expandAllItems afterwards.
    void setTree(ExtTreeItemList nodes);
    void clear();
    ParameterTreeModel* parameterModel() const { return m_model; }

    // The delegate that draws the rows and decides expansions; never null.
    OutlineDelegate* outlineDelegate() const { return m_delegate ? m_delegate.data() : m_ownDelegate; }
    void setOutlineDelegate(OutlineDelegate* delegate);
    // Passed on to the delegate.
    void setSettings(Settings* settings);
    void setWrapLongLines(bool wrap);

    // True only while expandAllItems runs.
    bool expandingAll() const { return m_expandingAll; }
    // Expands every row from the top down, asking the delegate for each (which keeps the groups
    // the user collapsed collapsed).
    void expandAllItems();
    // Scrolls so that the row's top less one row height is at the top of the visible area.
    void scrollRowToTheTop(const QModelIndex& index);
    // Selects the group with this tree id and scrolls it to the top; false when it is not shown.
    // The group stays there while the tree's layout settles (a tab just shown, rows measured again
    // for a new width), until the user scrolls, clicks or types, or the content changes.
    bool scrollToTreeId(const QString& treeId);

    // Copy is possible when a row is selected or a row was clicked (under the context menu).
    bool canCopy() const;
    // The rows Copy takes, in tree order (name column indexes).
    QModelIndexList rowsToCopy() const;
    QAction* copyAction() const;
    // Lays out pending rows now, so geometry read right after a change is current.
    void layoutPendingRows() { executeDelayedItemsLayout(); }

public slots:
    // The rows' "name: value" lines as plain text, and an HTML table of them.
    void copy();

signals:
    // "Show as Column in Sheet" on a parameter: its group's title and its label.
    void showAsColumnInSheet(const QString& group, const QString& label);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void updateGeometries() override;

private:
    // The row whose disclosure is at pos; invalid when pos is elsewhere.
    QModelIndex disclosureAt(const QPoint& pos) const;
    // Expands or collapses after asking the delegate.
    void toggleRequested(const QModelIndex& index, bool commandHeld);
    void requestExpand(const QModelIndex& index, bool commandHeld);
    void requestCollapse(const QModelIndex& index, bool commandHeld);

    ParameterTreeModel* m_model = nullptr;
    QPointer<OutlineDelegate> m_delegate;
    OutlineDelegate* m_ownDelegate = nullptr;
    CopyCommand* m_copyCommand = nullptr;
    bool m_expandingAll = false;
    QPersistentModelIndex m_rowKeptAtTop;
    bool m_keepingRowAtTop = false; // guards against scrolling from within the scroll
};
