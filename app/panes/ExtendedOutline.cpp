/*
 * Shows a parameter tree in which a delegate decides whether the user may open or close a row.
 * Clicks on the disclosure area and the matching keys are caught before QTreeView handles them and
 * go through requestExpand and requestCollapse, which ask the delegate. A row reached by its tree
 * id is held near the top through later layouts until the user scrolls, clicks or types, or
 * another tree is set. Copying joins the selection with the row under the context menu and fills
 * the clipboard with text and HTML.
 */
#include "app/panes/ExtendedOutline.h"

#include "app/panes/CopyCommand.h"
#include "app/panes/ExtendedOutlineDelegate.h"
#include "app/panes/ParameterTreeModel.h"
#include "core/Utilities.h"
#include "export/ExportTextCoding.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

namespace {

// Row numbers from the top level down: comparing them orders rows as the tree shows them.
QList<int> treePath(const QModelIndex& index)
{
    // The third child of the second top-level row gives {1, 2}. Its parent gives {1}, which
    // compares as smaller, so a group comes before its children.
    QList<int> path;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        path.prepend(i.row());
    return path;
}

// A group fills the first cell in bold and leaves the second empty; a parameter gives its name and
// value, with an empty cell when it has no value.
QString htmlRow(const ExtTreeItem& node)
{
    if (node.children())
        return QStringLiteral("<tr><td><b>%1</b></td><td></td></tr>")
            .arg(ExportTextCoding::htmlEntities(node.extValue()));
    // Entities are escaped before line breaks are added, or the break tags would be escaped too.
    // Passing both texts in one arg call keeps a "%2" inside a name from being replaced.
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
        .arg(ExportTextCoding::htmlEntities(node.name()),
             ExportTextCoding::htmlLineBreaks(ExportTextCoding::htmlEntities(node.stringValue().value_or(QString()))));
}

} // namespace

ExtendedOutline::ExtendedOutline(QWidget* parent) : QTreeView(parent), m_model(new ParameterTreeModel(this))
{
    // Also creates the selection model that CopyCommand connects to, so it has to come before the
    // command is made.
    QTreeView::setModel(m_model);
    // Otherwise a double click would expand a row without asking the delegate.
    setExpandsOnDoubleClick(false);
    // Uniform heights would give every row the height of the first, which does not suit wrapped
    // values.
    setUniformRowHeights(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
    header()->resizeSection(ParameterTreeModel::NameColumn, 220);

    m_copyCommand = new CopyCommand(this, [this] { copy(); });

    m_ownDelegate = new ExtendedOutlineDelegate(this);
    setOutlineDelegate(m_ownDelegate);
    // The user's own scrolling ends the keeping of a row at the top.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_rowKeptAtTop = QPersistentModelIndex(); });
}

ExtendedOutline::~ExtendedOutline() = default;

void ExtendedOutline::setTree(ExtTreeItemList nodes)
{
    // The kept row belongs to the old tree and must not steer the layout of the new one.
    m_rowKeptAtTop = QPersistentModelIndex();
    m_model->setTree(std::move(nodes));
    // A new file starts at its top, not where the previous one was scrolled to.
    scrollToTop();
}

void ExtendedOutline::clear()
{
    setTree({});
}

// Null goes back to the outline's own delegate, which therefore has to exist before the first
// call.
void ExtendedOutline::setOutlineDelegate(OutlineDelegate* delegate)
{
    m_delegate = delegate ? delegate : m_ownDelegate;
    m_delegate->attachTo(this);
}

void ExtendedOutline::setSettings(Settings* settings)
{
    outlineDelegate()->setSettings(settings);
}

void ExtendedOutline::setWrapLongLines(bool wrap)
{
    outlineDelegate()->setWrapLongLines(wrap);
}

void ExtendedOutline::expandAllItems()
{
    // Expansions are only recorded until the next layout, which then happens once.
    scheduleDelayedItemsLayout();
    m_expandingAll = true;
    const std::function<void(const QModelIndex&)> expandChildren = [&](const QModelIndex& parent) {
        const int rows = m_model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (!m_model->hasChildren(index))
                continue;
            // The delegate may refuse a row, but its children are still visited below, so they are
            // already expanded if the user opens that row later.
            if (outlineDelegate()->mayExpand(this, index, false))
                expand(index);
            expandChildren(index);
        }
    };
    expandChildren({});
    m_expandingAll = false;
}

void ExtendedOutline::scrollRowToTheTop(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Rows may still wait for a layout after an expansion; without it, visualRect would give old
    // positions.
    executeDelayedItemsLayout();
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    // The row's top is relative to the viewport, so adding the scroll value gives its place in the
    // content. Taking off one row height leaves a gap above it: scrolled to 500, with the row at
    // 120 and 20 high, the new value is 600 and the row ends up 20 pixels below the top. This
    // relies on scrolling per pixel.
    bar->setValue(rect.top() + bar->value() - rect.height());
}

bool ExtendedOutline::scrollToTreeId(const QString& treeId)
{
    const QModelIndex index = m_model->indexForTreeId(treeId);
    if (!index.isValid())
        return false;
    // Opens the ancestors without asking the delegate, since a row inside a closed parent has no
    // rectangle to scroll to.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        expand(p);
    // This can scroll by itself, so the row is moved to the top only afterwards.
    setCurrentIndex(index);
    // Setting the scroll bar from code does not emit actionTriggered, so the scrolling below does
    // not end the keeping.
    m_rowKeptAtTop = index;
    scrollRowToTheTop(index);
    return true;
}

void ExtendedOutline::updateGeometries()
{
    // Runs first because it sets the scroll bar's range; a value set before that could be cut to
    // the old range.
    QTreeView::updateGeometries();
    if (!m_rowKeptAtTop.isValid() || m_keepingRowAtTop)
        return;
    // Setting the scroll value can lead back into this method; the flag stops the recursion.
    m_keepingRowAtTop = true;
    const QRect rect = visualRect(m_rowKeptAtTop);
    if (rect.isValid())
        verticalScrollBar()->setValue(rect.top() + verticalScrollBar()->value() - rect.height());
    m_keepingRowAtTop = false;
}

bool ExtendedOutline::canCopy() const
{
    return m_copyCommand->canCopy();
}

QAction* ExtendedOutline::copyAction() const
{
    return m_copyCommand->action();
}

QModelIndexList ExtendedOutline::rowsToCopy() const
{
    QModelIndexList selected = selectionModel()->selectedRows(0);
    // selectedRows does not promise the order in which the tree shows the rows.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return treePath(a) < treePath(b); });
    const QModelIndex clicked = m_copyCommand->clickedIndex();
    return CopyCommand::chooseRows<QModelIndex>(selected, clicked.isValid() ? std::optional(clicked) : std::nullopt);
}

void ExtendedOutline::copy()
{
    const QModelIndexList rows = rowsToCopy();
    if (rows.isEmpty())
        return;
    QStringList lines;
    QStringList htmlRows;
    for (const QModelIndex& row : rows) {
        const ExtTreeItem* node = m_model->nodeAt(row);
        lines.append(node->extValue());
        htmlRows.append(htmlRow(*node));
    }
    auto* mime = new QMimeData;
    mime->setText(Utilities::escapedControlCharacters(lines.join(QLatin1Char('\n'))));
    mime->setHtml(QStringLiteral("<table cellspacing=0>%1</table>").arg(htmlRows.join(QLatin1Char('\n'))));
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(mime);
}

QModelIndex ExtendedOutline::disclosureAt(const QPoint& pos) const
{
    const QModelIndex hit = indexAt(pos);
    if (!hit.isValid())
        return {};
    // The disclosure mark sits in the tree column, whichever column was hit.
    const QModelIndex index = hit.siblingAtColumn(treePosition());
    if (!m_model->hasChildren(index) || (!rootIsDecorated() && !index.parent().isValid()))
        return {};
    const QRect rect = visualRect(index);
    // The mark fills one indentation to the left of the row's rectangle. With an indentation of 20
    // and a left edge at 40, x from 20 to 39 hits it and 40 does not.
    if (pos.x() >= rect.left() - indentation() && pos.x() < rect.left())
        return index;
    return {};
}

void ExtendedOutline::toggleRequested(const QModelIndex& index, bool commandHeld)
{
    if (isExpanded(index))
        requestCollapse(index, commandHeld);
    else
        requestExpand(index, commandHeld);
}

// Does nothing for a row that is already open, so the delegate is asked only about a real change.
// requestCollapse mirrors this.
void ExtendedOutline::requestExpand(const QModelIndex& index, bool commandHeld)
{
    if (!isExpanded(index) && outlineDelegate()->mayExpand(this, index, commandHeld))
        expand(index);
}

void ExtendedOutline::requestCollapse(const QModelIndex& index, bool commandHeld)
{
    if (isExpanded(index) && outlineDelegate()->mayCollapse(this, index, commandHeld))
        collapse(index);
}

void ExtendedOutline::mousePressEvent(QMouseEvent* event)
{
    m_rowKeptAtTop = QPersistentModelIndex();
    const QModelIndex disclosure = disclosureAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && disclosure.isValid()) {
        toggleRequested(disclosure, event->modifiers() & Qt::ControlModifier);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ExtendedOutline::mouseReleaseEvent(QMouseEvent* event)
{
    // The press already toggled the row; the view must not toggle it a second time.
    if (disclosureAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

// The second press of a quick pair arrives here and not in mousePressEvent, so without this every
// other fast click on the mark would bypass the delegate.
void ExtendedOutline::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex disclosure = disclosureAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && disclosure.isValid()) {
        toggleRequested(disclosure, event->modifiers() & Qt::ControlModifier);
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void ExtendedOutline::keyPressEvent(QKeyEvent* event)
{
    m_rowKeptAtTop = QPersistentModelIndex();
    const QModelIndex current = currentIndex().siblingAtColumn(0);
    if (current.isValid() && m_model->hasChildren(current) && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Plus:
        // Opens just this row, where QTreeView would expand everything below it.
        case Qt::Key_Asterisk:
            if (!isExpanded(current)) {
                requestExpand(current, false);
                // Returns even when the delegate refused; passing the key on would let the view
                // expand the row anyway. On an already open row the key does reach the view.
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            if (isExpanded(current)) {
                requestCollapse(current, false);
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void ExtendedOutline::contextMenuEvent(QContextMenuEvent* event)
{
    // A parameter inside a group can become a sheet column named by the two.
    const QModelIndex hit = indexAt(event->pos()).siblingAtColumn(0);
    const ExtTreeItem* node = hit.isValid() ? m_model->nodeAt(hit) : nullptr;
    const ExtTreeItem* group = node && !node->children() ? m_model->nodeAt(hit.parent()) : nullptr;
    QList<QAction*> more;
    // Can live on the stack because execMenu returns only after the menu has closed.
    QAction showAsColumn(tr("Show as Column in Sheet"));
    showAsColumn.setObjectName(QStringLiteral("showAsColumnInSheet"));
    if (group) {
        // The names are copied, so the signal does not depend on the nodes still existing when the
        // action is triggered.
        const QString groupName = group->name();
        const QString label = node->name();
        connect(&showAsColumn, &QAction::triggered, this,
                [this, groupName, label] { emit showAsColumnInSheet(groupName, label); });
        more.append(&showAsColumn);
    }
    m_copyCommand->execMenu(event->pos(), event->globalPos(), more);
}
