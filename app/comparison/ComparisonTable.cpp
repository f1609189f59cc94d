#include "app/comparison/ComparisonTable.h"

#include "app/comparison/ComparisonTableModel.h"
#include "export/ComparisonExport.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Colours every unselected cell through its palette, so a theme change recolours the table.
class ComparisonCellDelegate : public QStyledItemDelegate {
public:
    explicit ComparisonCellDelegate(const ComparisonTable* table) : QStyledItemDelegate(nullptr), m_table(table) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = Qt::NoBrush;
        if (index.data(ComparisonTableModel::IsGroupRole).toBool()) {
            // Group titles stand out by a tint of the text colour over the base, in any theme.
            QColor tint = option->palette.color(QPalette::Text);
            tint.setAlphaF(0.08);
            option->backgroundBrush = tint;
        }
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, m_table->textColorForRow(index.row()));
    }

private:
    const ComparisonTable* m_table;
};

} // namespace

ComparisonTable::ComparisonTable(QWidget* parent) : QTableView(parent), m_model(new ComparisonTableModel(this))
{
    setModel(m_model);
    auto* delegate = new ComparisonCellDelegate(this);
    delegate->setParent(this);
    setItemDelegate(delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setCornerButtonEnabled(false);

    m_copyAction = new QAction(tr("Copy"), this);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_copyAction, &QAction::triggered, this, &ComparisonTable::copy);
    addAction(m_copyAction);

    connect(m_model, &QAbstractItemModel::modelReset, this, &ComparisonTable::updateSpans);
    setWrappingAsNeeded(true);
    updateCopyAction();
}

ComparisonTable::~ComparisonTable() = default;

void ComparisonTable::setHighlightDifferences(bool on)
{
    m_highlightDifferences = on;
    viewport()->update();
}

void ComparisonTable::setHighlightValue(int value)
{
    m_highlightValue = std::clamp(value, 0, 9);
    viewport()->update();
}

QColor ComparisonTable::reducedColor() const
{
    QColor color = palette().color(QPalette::Text);
    color.setAlphaF(color.alphaF() * (1.0 - m_highlightValue / 10.0));
    return color;
}

QColor ComparisonTable::textColorForRow(int row) const
{
    const ComparisonRow* content = m_model->rowAt(row);
    if (m_highlightDifferences && content && !content->isGroupRow() && content->allEqual)
        return reducedColor();
    return palette().color(QPalette::Text);
}

void ComparisonTable::setWrappingAsNeeded(bool wrap)
{
    setWordWrap(wrap);
    updateRowHeights();
}

void ComparisonTable::updateRowHeights()
{
    // The standard height follows the table's font, which "extFontSize" sets.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    if (wordWrap()) {
        // Qt measures every row for its columns' widths, again after each column resize.
        verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else {
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (int row = 0; row < m_model->rowCount(); ++row)
            verticalHeader()->resizeSection(row, verticalHeader()->defaultSectionSize());
    }
    viewport()->update();
}

void ComparisonTable::updateSpans()
{
    clearSpans();
    const int columns = m_model->columnCount();
    if (columns < 2)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (const ComparisonRow* content = m_model->rowAt(row); content && content->isGroupRow())
            setSpan(row, 0, 1, columns);
    }
}

bool ComparisonTable::canCopy() const
{
    return m_clickedIndex.isValid() || (selectionModel() && selectionModel()->hasSelection());
}

QList<int> ComparisonTable::rowsToCopy() const
{
    QList<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!selected.contains(index.row()))
            selected.append(index.row());
    }
    std::sort(selected.begin(), selected.end());
    const int clicked = m_clickedIndex.isValid() ? m_clickedIndex.row() : -1;
    if (!selected.isEmpty() && (clicked < 0 || selected.contains(clicked)))
        return selected;
    if (clicked >= 0)
        return {clicked};
    return {};
}

void ComparisonTable::copy()
{
    ComparisonContent rows;
    for (int row : rowsToCopy()) {
        if (const ComparisonRow* content = m_model->rowAt(row))
            rows.append(*content);
    }
    if (rows.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setHtml(ComparisonExport::pboardHtmlForRows(rows));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void ComparisonTable::contextMenuEvent(QContextMenuEvent* event)
{
    m_clickedIndex = QPersistentModelIndex(indexAt(event->pos()));
    updateCopyAction();
    QMenu menu(this);
    menu.addAction(m_copyAction);
    menu.exec(event->globalPos());
    m_clickedIndex = QPersistentModelIndex();
    updateCopyAction();
}

void ComparisonTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    updateCopyAction();
}

void ComparisonTable::updateCopyAction()
{
    // Setting the model reports a selection change before the action exists.
    if (m_copyAction)
        m_copyAction->setEnabled(canCopy());
}
