/*
 * Presents the comparison rows through a list of positions, m_shown, so filtering neither moves
 * nor copies the content. Table row r stands for m_content[m_shown[r]], and data, flags and the
 * view's row lookups go through rowAt. A change of content or filter rebuilds the list inside a
 * model reset, which keeps list and content in step for attached views.
 */
#include "app/comparison/ComparisonTableModel.h"

#include <QFileInfo>
#include <QFont>

ComparisonTableModel::ComparisonTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ComparisonTableModel::setComparison(ComparisonContent content, QStringList description)
{
    beginResetModel();
    m_content = std::move(content);
    m_description = std::move(description);
    rebuildShownRows();
    endResetModel();
}

void ComparisonTableModel::clear()
{
    setComparison({}, {});
}

void ComparisonTableModel::setDifferencesOnly(bool on)
{
    // An unchanged value causes no reset, which would cost the views their selection.
    if (on == m_differencesOnly)
        return;
    beginResetModel();
    m_differencesOnly = on;
    rebuildShownRows();
    endResetModel();
}

// Must run between beginResetModel and endResetModel, since it changes the row count. With
// differencesOnly and the rows group, equal, group, differing, the second group replaces the first
// as pending and the result is positions 2 and 3.
void ComparisonTableModel::rebuildShownRows()
{
    m_shown.clear();
    qsizetype pendingGroup = -1;
    for (qsizetype i = 0; i < m_content.size(); ++i) {
        const ComparisonRow& row = m_content[i];
        if (!m_differencesOnly) {
            m_shown.append(i);
            continue;
        }
        // A group row waits until a row of its own is shown, so no title stands alone.
        if (row.isGroupRow()) {
            pendingGroup = i;
            continue;
        }
        if (row.allEqual)
            continue;
        if (pendingGroup >= 0) {
            m_shown.append(pendingGroup);
            pendingGroup = -1;
        }
        m_shown.append(i);
    }
}

// The pointer goes into m_content and is valid until the next setComparison.
const ComparisonRow* ComparisonTableModel::rowAt(int row) const
{
    if (row < 0 || row >= m_shown.size())
        return nullptr;
    return &m_content[m_shown[row]];
}

int ComparisonTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ComparisonTableModel::columnCount(const QModelIndex& parent) const
{
    // One column more than files, for the labels: two files give three columns. Without files
    // there are no columns, even if there are rows.
    return parent.isValid() || m_description.isEmpty() ? 0 : static_cast<int>(m_description.size()) + 1;
}

QVariant ComparisonTableModel::data(const QModelIndex& index, int role) const
{
    const ComparisonRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip carries the whole text, which a cell may show cut.
    case Qt::ToolTipRole:
        return index.column() < row->values.size() ? row->values[index.column()] : QString();
    case Qt::FontRole:
        if (row->isGroupRow() || index.column() == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Top alignment keeps a label level with the first line of wrapped values.
        return static_cast<int>(Qt::AlignLeft | Qt::AlignTop);
    case AllEqualRole:
        return row->allEqual;
    case IsGroupRole:
        return row->isGroupRow();
    default:
        return {};
    }
}

QVariant ComparisonTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // section may equal the number of files, because section 0 is the label column and the file of
    // section i sits at i - 1.
    if (orientation != Qt::Horizontal || section < 0 || section > m_description.size())
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? QString() : QFileInfo(m_description[section - 1]).fileName();
    if (role == Qt::ToolTipRole && section > 0)
        return m_description[section - 1];
    return {};
}

Qt::ItemFlags ComparisonTableModel::flags(const QModelIndex& index) const
{
    const ComparisonRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return Qt::NoItemFlags;
    // Not selectable, so a group title does not enter the selection that Copy reads.
    if (row->isGroupRow())
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
