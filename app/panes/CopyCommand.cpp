/*
 * Keeps a copy action enabled while there is a row to copy, and runs the given callback when it is
 * triggered. Selection changes, model resets and the context menu all lead to update, which asks
 * canCopy.
 */
#include "app/panes/CopyCommand.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

CopyCommand::CopyCommand(QAbstractItemView* view, std::function<void()> perform)
    : QObject(view), m_view(view), m_action(new QAction(tr("Copy"), this))
{
    m_action->setShortcut(QKeySequence::Copy);
    m_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_action, &QAction::triggered, this, std::move(perform));
    view->addAction(m_action);
    if (QItemSelectionModel* selection = view->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, &CopyCommand::update);
    // A reset drops the selection without a selectionChanged signal, so it needs its own
    // connection.
    if (QAbstractItemModel* model = view->model())
        connect(model, &QAbstractItemModel::modelReset, this, &CopyCommand::update);
    update();
}

bool CopyCommand::canCopy() const
{
    return m_clickedIndex.isValid() || (m_view->selectionModel() && m_view->selectionModel()->hasSelection());
}

void CopyCommand::update()
{
    m_action->setEnabled(canCopy());
}

void CopyCommand::execMenu(const QPoint& pos, const QPoint& globalPos, const QList<QAction*>& more)
{
    const QModelIndex hit = m_view->indexAt(pos);
    // Column 0, so the index compares equal to one from selectedRows(0).
    m_clickedIndex = hit.isValid() ? QPersistentModelIndex(hit.siblingAtColumn(0)) : QPersistentModelIndex();
    update();
    QMenu menu(m_view);
    menu.addAction(m_action);
    if (!more.isEmpty()) {
        menu.addSeparator();
        menu.addActions(more);
    }
    // Blocks until the menu closes. The callback runs inside it and still sees the clicked row,
    // which is cleared only afterwards.
    menu.exec(globalPos);
    m_clickedIndex = QPersistentModelIndex();
    update();
}
