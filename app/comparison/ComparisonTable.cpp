/*
 * Shows a comparison as a table with group titles across all columns and rows of equal values
 * drawn faded. A reset of the model triggers new spans, while colours are worked out at paint time
 * by the delegate, which asks the table for each row's colour. The highlight setters therefore
 * only store a value and repaint. Copy goes from the selection and the clicked cell to model rows,
 * and from there to an HTML table on the clipboard.
 */
#include "app/comparison/ComparisonTable.h"

#include "app/comparison/ComparisonTableModel.h"
#include "app/panes/CopyCommand.h"
#include "export/ComparisonExport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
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
        // The base call comes first because it fills the option from the model's roles and could
        // overwrite the changes below.
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = Qt::NoBrush;
        if (index.data(ComparisonTableModel::IsGroupRole).toBool()) {
            // Group titles stand out by a tint of the text colour over the base, in any theme.
            QColor tint = option->palette.color(QPalette::Text);
            tint.setAlphaF(0.08);
            option->backgroundBrush = tint;
        }
        // Selected cells keep the style's highlight colours, so even a faded row reads at full
        // strength while it is selected.
        if (!(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, m_table->textColorForRow(index.row()));
    }

private:
    const ComparisonTable* m_table;
};

} // namespace

ComparisonTable::ComparisonTable(QWidget* parent) : QTableView(parent), m_model(new ComparisonTableModel(this))
{
    setObjectName(QStringLiteral("comparisonTable"));
    setModel(m_model);
    auto* delegate = new ComparisonCellDelegate(this);
    // setItemDelegate does not take ownership, so the parent is what deletes the delegate. It
    // points back at this table and must not outlive it.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false); // Tab leaves the table; arrows move within it
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setCornerButtonEnabled(false);

    m_copyCommand = new CopyCommand(this, [this] { copy(); });

    // Spans are kept by row number, so after a reset the old ones could cover the wrong rows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ComparisonTable::updateSpans);
    setWrappingAsNeeded(true);
}

ComparisonTable::~ComparisonTable() = default;

void ComparisonTable::setHighlightDifferences(bool on)
{
    m_highlightDifferences = on;
    viewport()->update();
}

void ComparisonTable::setHighlightValue(int value)
{
    // At 9 the text keeps a tenth of its opacity, so equal rows stay visible.
    m_highlightValue = std::clamp(value, 0, 9);
    viewport()->update();
}

QColor ComparisonTable::reducedColor() const
{
    QColor color = palette().color(QPalette::Text);
    // Scales the palette's own alpha instead of replacing it: the initial value 7 turns an alpha
    // of 1.0 into 0.3, and one of 0.5 into 0.15.
    color.setAlphaF(color.alphaF() * (1.0 - m_highlightValue / 10.0));
    return color;
}

QColor ComparisonTable::textColorForRow(int row) const
{
    // A row outside the table gives null and gets the normal colour. Group titles are not faded,
    // whatever their allEqual says.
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
    // A font height of 16 gives rows of 22 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    if (wordWrap()) {
        // Qt measures every row for its columns' widths, again after each column resize.
        verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else {
        // Rows measured while wrapping was on keep their heights when the mode changes, so each is
        // set back to the default.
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
    // The model has either no columns or at least two; without columns there is nothing to span.
    if (columns < 2)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (const ComparisonRow* content = m_model->rowAt(row); content && content->isGroupRow())
            setSpan(row, 0, 1, columns);
    }
}

bool ComparisonTable::canCopy() const
{
    return m_copyCommand->canCopy();
}

QAction* ComparisonTable::copyAction() const
{
    return m_copyCommand->action();
}

QList<int> ComparisonTable::rowsToCopy() const
{
    QList<int> selected;
    // One index comes per selected cell, so a row of three columns turns up three times. The order
    // is that of the selection, hence the sort below.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!selected.contains(index.row()))
            selected.append(index.row());
    }
    std::sort(selected.begin(), selected.end());
    const QModelIndex clicked = m_copyCommand->clickedIndex();
    // The clicked row is passed apart from the selection, as an empty optional when there is no
    // valid clicked cell; chooseRows makes the final list from both.
    return CopyCommand::chooseRows<int>(selected, clicked.isValid() ? std::optional(clicked.row()) : std::nullopt);
}

void ComparisonTable::copy()
{
    ComparisonContent rows;
    for (int row : rowsToCopy()) {
        if (const ComparisonRow* content = m_model->rowAt(row))
            rows.append(*content);
    }
    // With nothing to copy, the clipboard keeps what it holds.
    if (rows.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setHtml(ComparisonExport::pboardHtmlForRows(rows));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void ComparisonTable::contextMenuEvent(QContextMenuEvent* event)
{
    m_copyCommand->execMenu(event->pos(), event->globalPos());
}
