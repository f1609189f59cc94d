#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>

class QAbstractItemView;
class QAction;
class QPoint;

// The Copy command of a parameter view: a Ctrl+C action on the view and a context menu holding it.
// While the menu is open, the row under the pointer counts as clicked, which decides the rows:
// the selected ones when no row was clicked or the clicked row is one of them, else the clicked
// row alone. The action is enabled when a row is selected or clicked.
//
// Ownership: a child of the view (set its model first: it follows the view's selection model);
// the action is its child. Threads: main thread only. Failures: none.
class CopyCommand : public QObject {
    Q_OBJECT
public:
    CopyCommand(QAbstractItemView* view, std::function<void()> perform);

    QAction* action() const { return m_action; }
    // The row under the context menu while it is open; invalid otherwise.
    QModelIndex clickedIndex() const { return m_clickedIndex; }
    bool canCopy() const;
    // Enables or disables the action; views call it when their content changes.
    void update();
    // Shows the context menu for the row at pos (viewport coordinates), with the view's own
    // commands for that row after Copy.
    void execMenu(const QPoint& pos, const QPoint& globalPos, const QList<QAction*>& more = {});

    template <typename Row> static QList<Row> chooseRows(const QList<Row>& selected, const std::optional<Row>& clicked)
    {
        if (!selected.isEmpty() && (!clicked || selected.contains(*clicked)))
            return selected;
        if (clicked)
            return {*clicked};
        return {};
    }

private:
    QAbstractItemView* m_view;
    QAction* m_action;
    QPersistentModelIndex m_clickedIndex;
};
