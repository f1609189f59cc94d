/*
 * Presents a list of files to a table view: files that have a result become rows, and cell text is
 * looked up on demand instead of being stored. A new list either inserts the rows that are new or
 * resets the model, while sorting only reorders the rows and carries persistent indexes along.
 * Sort keys with their ranks, value counts per column and the parameter catalog are caches over
 * the rows, extended as rows arrive or dropped and rebuilt. The counts hold one entry per column
 * and, while sorted, the row keys one entry per row, so each pair has to change together.
 */
#include "app/sheet/SheetTableModel.h"

#include "export/SheetOrder.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <numeric>

SheetTableModel::SheetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// ---------------------------------------------------------------------------------------------
// Rows

void SheetTableModel::setItems(const QList<FilelistItemPtr>& items)
{
    // Rows stay when every row's item is still at its place with the same result; then only the
    // items whose result arrived since are new. Anything else (a filter, a reordered list, a file
    // analysed again) starts over.
    bool keep = true;
    // Indexed by list position, not by row: it marks the items that already have a row, so the
    // loop below can skip them even when the rows are in sorted order.
    std::vector<char> hasRow(size_t(items.size()), 0);
    for (const Row& row : m_rows) {
        // The bounds test comes first because the new list may be shorter than the one the rows
        // were made from. Rows that pass keep their listPosition, which therefore still indexes
        // the new list.
        if (row.listPosition >= items.size() || items.at(row.listPosition) != row.item ||
            row.item->veltrixData() != row.data) {
            keep = false;
            break;
        }
        hasRow[size_t(row.listPosition)] = 1;
    }
    // Filled in ascending list position, which the block search in insertRowsInOrder relies on.
    std::vector<Row> fresh;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (keep && hasRow[size_t(i)])
            continue;
        // An item without a result gets no row now; a later call with the same list picks it up
        // once the result is there.
        if (VeltrixDataPtr data = items.at(i)->veltrixData())
            fresh.push_back(Row{items.at(i), std::move(data), i});
    }
    // A first fill, or a flood into a sorted sheet, is cheaper as a new model than row by row.
    if (keep && !m_rows.empty() && (m_sortColumn < 0 || fresh.size() <= 1000)) {
        // With nothing new no signal is emitted, so views keep their state.
        if (!fresh.empty())
            insertRowsInOrder(fresh);
        return;
    }
    if (keep)
        for (Row& row : m_rows)
            fresh.push_back(std::move(row));
    beginResetModel();
    // Needed only when old rows were appended behind the new ones, possibly in sorted order.
    // Without them the new rows are in list order already.
    if (keep)
        std::sort(fresh.begin(), fresh.end(),
                  [](const Row& a, const Row& b) { return a.listPosition < b.listPosition; });
    m_rows = std::move(fresh);
    m_catalog.clear();
    // The catalog is only marked here; it is gathered again when parametersSeen is next called.
    m_catalogDirty = true;
    resetCounts();
    // The sort column and direction outlive a reset, but the keys and ranks belong to the old
    // rows, so sortRows builds them anew.
    if (m_sortColumn >= 0)
        sortRows();
    endResetModel();
}

// Expects rows in ascending list position that are not in m_rows yet. Each insertion is announced
// with the row numbers valid at that moment, so the place is searched again after every step.
void SheetTableModel::insertRowsInOrder(const std::vector<Row>& fresh)
{
    // A dirty catalog can be left alone, since its rebuild walks all of m_rows and meets these
    // rows there.
    if (!m_catalogDirty)
        for (const Row& row : fresh)
            m_catalog.add(row.data.get());
    if (m_sortColumn < 0) {
        // In list order, new rows that fall between the same two rows go in as one block.
        size_t i = 0;
        // With rows at list positions 0 and 5 and new ones at 2, 3 and 7, the first pass finds row
        // 1, takes 2 and 3 because both are below 5, and inserts rows 1 to 2. The second pass puts
        // 7 at row 4, the end.
        while (i < fresh.size()) {
            const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), fresh[i].listPosition,
                                             [](qsizetype pos, const Row& r) { return pos < r.listPosition; });
            const int first = int(at - m_rows.begin());
            size_t end = i + 1;
            while (end < fresh.size() &&
                   (size_t(first) == m_rows.size() || fresh[end].listPosition < m_rows[size_t(first)].listPosition))
                ++end;
            beginInsertRows({}, first, first + int(end - i) - 1);
            m_rows.insert(m_rows.begin() + first, fresh.begin() + qsizetype(i), fresh.begin() + qsizetype(end));
            endInsertRows();
            i = end;
        }
    } else {
        for (const Row& row : fresh) {
            // The key has to be made before the rank is read: a value not seen before shifts the
            // ranks of others and appends its own.
            const int key = keyIdOf(row);
            const int rank = m_rank[size_t(key)];
            // Searches the key ids, but the tie-break needs the row's list position. The row index
            // is recovered from the address of the element, which works because the vector is
            // contiguous and the comparison takes the element by reference. The 0 is a dummy
            // search value; the real one is captured as rank and row.
            const int at = int(std::upper_bound(m_rowKey.begin(), m_rowKey.end(), 0,
                                                [&](int, const int& other) {
                                                    const size_t index = size_t(&other - m_rowKey.data());
                                                    const int otherRank = m_rank[size_t(other)];
                                                    return rank != otherRank
                                                               ? rank < otherRank
                                                               : row.listPosition < m_rows[index].listPosition;
                                                }) -
                               m_rowKey.begin());
            beginInsertRows({}, at, at);
            m_rows.insert(m_rows.begin() + at, row);
            // m_rowKey runs parallel to m_rows, so both get their entry at the same place before
            // the insertion is announced as done.
            m_rowKey.insert(m_rowKey.begin() + at, key);
            endInsertRows();
        }
    }
    countRows(fresh);
}

const SheetColumnList& SheetTableModel::parametersSeen() const
{
    if (m_catalogDirty) {
        m_catalog.clear();
        for (const Row& row : m_rows)
            m_catalog.add(row.data.get());
        m_catalogDirty = false;
    }
    return m_catalog.columns();
}

QList<VeltrixDataPtr> SheetTableModel::sampleResults() const
{
    QList<VeltrixDataPtr> samples;
    QHash<QString, int> perFormat;
    for (const Row& row : m_rows) {
        // Results without a format share one entry. At most the first four per format are taken,
        // in view order, so the sample can change with the sorting.
        int& seen = perFormat[row.data->format().value_or(QString())];
        if (seen++ < 4)
            samples.append(row.data);
    }
    return samples;
}

FilelistItemPtr SheetTableModel::itemAtRow(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].item : FilelistItemPtr();
}

int SheetTableModel::rowOfItem(const FilelistItem* item) const
{
    // A linear search by pointer identity, since rows move with every sort and no index by item is
    // kept.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].item.get() == item)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Columns

void SheetTableModel::setColumns(const SheetColumnList& columns)
{
    beginResetModel();
    m_columns.clear();
    // Of repeated columns the first stays, which keeps the rule that a column appears once and
    // columnOf has a single answer.
    for (const SheetColumn& column : columns)
        if (!m_columns.contains(column))
            m_columns.append(column);
    // The sort column was an index into the old set, so the sort is dropped with its keys and the
    // rows return to list order. The catalog depends on the rows alone and stays.
    m_sortColumn = -1;
    m_keyIds.clear();
    m_keys.clear();
    m_rank.clear();
    m_rowKey.clear();
    m_ranked = false;
    std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.listPosition < b.listPosition; });
    resetCounts();
    endResetModel();
}

int SheetTableModel::columnOf(const SheetColumn& column) const
{
    return int(m_columns.indexOf(column));
}

bool SheetTableModel::insertSheetColumn(const SheetColumn& column, int position)
{
    if (m_columns.contains(column))
        return false;
    const int at = position < 0 || position > m_columns.size() ? int(m_columns.size()) : position;
    beginInsertColumns({}, at, at);
    m_columns.insert(at, column);
    // The new entry starts dirty, so its values are counted when first asked for. An entry is
    // needed at the same index to keep the other columns matched with their counts.
    m_counts.insert(m_counts.begin() + at, ColumnCounts{});
    // The sort follows its column: sorted by column 2, an insertion at 1 makes it 3. An unsorted
    // sheet has -1, which is below every position and stays.
    if (m_sortColumn >= at)
        ++m_sortColumn;
    endInsertColumns();
    return true;
}

void SheetTableModel::removeSheetColumn(int position)
{
    if (position < 0 || position >= m_columns.size())
        return;
    // Without its column the order has no reason left: back to the list's.
    if (position == m_sortColumn)
        clearSort();
    beginRemoveColumns({}, position, position);
    m_columns.removeAt(position);
    m_counts.erase(m_counts.begin() + position);
    if (m_sortColumn > position)
        --m_sortColumn;
    endRemoveColumns();
}

void SheetTableModel::moveSheetColumn(int from, int to)
{
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to)
        return;
    // Qt counts the destination before the move.
    if (!beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to))
        return;
    // After the erase, inserting at to gives the counts the same final index as the column, so
    // nothing is counted again.
    m_columns.move(from, to);
    ColumnCounts counts = std::move(m_counts[size_t(from)]);
    m_counts.erase(m_counts.begin() + from);
    m_counts.insert(m_counts.begin() + to, std::move(counts));
    // The sort column shifts when the moved one passes over it. Moving 1 to 3 turns a sort column
    // of 2 into 1; moving 3 to 1 turns it into 3.
    if (m_sortColumn == from)
        m_sortColumn = to;
    else if (from < m_sortColumn && m_sortColumn <= to)
        --m_sortColumn;
    else if (to <= m_sortColumn && m_sortColumn < from)
        ++m_sortColumn;
    endMoveColumns();
}

// ---------------------------------------------------------------------------------------------
// Order

int SheetTableModel::keyIdOf(const Row& row)
{
    const QString value = SheetColumns::sortValue(row.data.get(), m_columns.at(m_sortColumn));
    const auto found = m_keyIds.constFind(value);
    if (found != m_keyIds.constEnd())
        return *found;
    const int id = int(m_keys.size());
    m_keyIds.insert(value, id);
    m_keys.push_back(SheetSortKey::forCell(value));
    // A value not seen before takes its place among the ranked ones.
    if (m_ranked) {
        // The rank is the number of keys that sort before the new one. With ranks 0, 1 and 2 taken
        // and two keys before it, the new key gets 2 and the old 2 becomes 3. Existing rows keep
        // their relative order, so none has to move.
        int rank = 0;
        for (int other = 0; other < id; ++other)
            if (keyLess(other, id))
                ++rank;
        for (int& r : m_rank)
            if (r >= rank)
                ++r;
        m_rank.push_back(rank);
    }
    return id;
}

bool SheetTableModel::keyLess(int a, int b) const
{
    const SheetSortKey& ka = m_keys[size_t(a)];
    const SheetSortKey& kb = m_keys[size_t(b)];
    const bool emptyA = ka.kind == SheetSortKey::Kind::Empty;
    const bool emptyB = kb.kind == SheetSortKey::Kind::Empty;
    // Decided before the direction is looked at, which keeps empty cells last in descending order
    // too. Two empty keys answer false both ways, as a strict ordering for std::sort requires.
    if (emptyA || emptyB)
        return !emptyA && emptyB;
    const int r = SheetOrder::compare(ka, kb);
    return m_sortOrder == Qt::DescendingOrder ? r > 0 : r < 0;
}

void SheetTableModel::rankKeys()
{
    std::vector<int> ids(m_keys.size());
    std::iota(ids.begin(), ids.end(), 0);
    std::sort(ids.begin(), ids.end(), [this](int a, int b) { return keyLess(a, b); });
    // Turns the sorted ids round, from the key at each place to the place of each key. Sorted ids
    // 2, 0, 1 give key 0 rank 1, key 1 rank 2 and key 2 rank 0.
    m_rank.assign(m_keys.size(), 0);
    for (size_t i = 0; i < ids.size(); ++i)
        m_rank[size_t(ids[i])] = int(i);
    m_ranked = true;
}

std::vector<size_t> SheetTableModel::sortRows()
{
    // While this is false keyIdOf only collects keys, so rankKeys can rank them all in one sort
    // instead of placing them one at a time.
    m_ranked = false;
    m_keyIds.clear();
    m_keys.clear();
    m_rank.clear();
    std::vector<int> keyOf;
    keyOf.reserve(m_rows.size());
    for (const Row& row : m_rows)
        keyOf.push_back(keyIdOf(row));
    rankKeys();
    // Rank and list position packed in one integer: the sort compares plain numbers.
    std::vector<std::pair<uint64_t, size_t>> order(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        order[i] = {(uint64_t(uint32_t(m_rank[size_t(keyOf[i])])) << 32) | uint32_t(m_rows[i].listPosition), i};
    std::sort(order.begin(), order.end());
    std::vector<size_t> permutation(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        permutation[i] = order[i].second;
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    m_rowKey.clear();
    m_rowKey.reserve(m_rows.size());
    for (const size_t i : permutation) {
        rows.push_back(std::move(m_rows[i]));
        // keyOf is indexed by the old row, so the key id is fetched with the same old index as the
        // row itself.
        m_rowKey.push_back(keyOf[i]);
    }
    m_rows = std::move(rows);
    return permutation;
}

void SheetTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size()) {
        clearSort();
        return;
    }
    // Has to go out before any row moves, and before the persistent indexes are read, because
    // views may save their state as persistent indexes in answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Column and order are set first because keyIdOf and keyLess read them during sortRows.
    m_sortColumn = column;
    m_sortOrder = order;
    const std::vector<size_t> wasRow = sortRows();
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> newRow(wasRow.size());
        // sortRows answers which old row each new row was, while the persistent indexes need the
        // opposite: where an old row went.
        for (size_t i = 0; i < wasRow.size(); ++i)
            newRow[wasRow[i]] = int(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after.append(index.isValid() ? this->index(newRow[size_t(index.row())], index.column()) : QModelIndex());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SheetTableModel::clearSort()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<qsizetype> positionOfRow;
    // Rows are remembered by list position, which is unique and survives the reordering; -1 stands
    // for an invalid index.
    for (const QModelIndex& index : before)
        positionOfRow.push_back(index.isValid() ? m_rows[size_t(index.row())].listPosition : -1);
    m_sortColumn = -1;
    m_keyIds.clear();
    m_keys.clear();
    m_rank.clear();
    m_rowKey.clear();
    m_ranked = false;
    std::sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.listPosition < b.listPosition; });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // The rows are in list order again and each remembered position is still among them, so
        // the binary search lands exactly on the row.
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), positionOfRow[size_t(i)],
                                         [](const Row& r, qsizetype pos) { return r.listPosition < pos; });
        after.append(positionOfRow[size_t(i)] < 0 ? QModelIndex()
                                                  : index(int(it - m_rows.begin()), before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---------------------------------------------------------------------------------------------
// Differences

void SheetTableModel::setMarkDifferences(bool on)
{
    if (m_markDifferences == on)
        return;
    m_markDifferences = on;
    // An empty table has no valid corner indexes to report. Only the two roles that depend on
    // marking are named, so the text need not be fetched again.
    if (!m_rows.empty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole, DiffersRole});
}

// Among values as common, a value beats the empty cell, then the first seen stays.
void SheetTableModel::takeCount(ColumnCounts& c, const QString& value)
{
    // Counts only grow, so comparing with the current leader is enough. For an empty cell, then A,
    // B, B: the empty value leads with 1, A replaces it at 1, the first B changes nothing, the
    // second leads with 2. Taking rows away needs a full recount, which resetCounts prepares.
    const int n = ++c.counts[value];
    if (n > c.mostCommonCount || (n == c.mostCommonCount && c.mostCommon.isEmpty() && !value.isEmpty())) {
        c.mostCommonCount = n;
        c.mostCommon = value;
    }
}

void SheetTableModel::resetCounts()
{
    // Fresh entries are dirty by default, so this only sizes the vector to the columns and leaves
    // the counting to countsFor.
    m_counts.assign(size_t(m_columns.size()), ColumnCounts{});
}

const SheetTableModel::ColumnCounts& SheetTableModel::countsFor(int column) const
{
    ColumnCounts& c = m_counts[size_t(column)];
    // The first request for a column looks up its cell in every row; later ones return the stored
    // counts. m_counts is mutable because this happens while data is answering.
    if (c.dirty) {
        c = ColumnCounts{};
        c.dirty = false;
        for (const Row& row : m_rows) {
            const QString value = cell(row, column);
            takeCount(c, value);
        }
    }
    return c;
}

void SheetTableModel::countRows(const std::vector<Row>& rows)
{
    for (int column = 0; column < int(m_counts.size()); ++column) {
        ColumnCounts& c = m_counts[size_t(column)];
        // A dirty column counts all rows when it is next asked for, so there is nothing to extend
        // yet.
        if (c.dirty)
            continue;
        for (const Row& row : rows) {
            const QString value = cell(row, column);
            takeCount(c, value);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

QString SheetTableModel::cell(const Row& row, int column) const
{
    return SheetColumns::cellValue(row.data.get(), m_columns.at(column));
}

// An empty list means all rows, so a caller with nothing selected gets the whole sheet. Given row
// numbers are used unchecked and must be valid.
SheetTable SheetTableModel::table(const QList<int>& rows, bool skipFilePrivate) const
{
    QList<int> chosen = rows;
    if (chosen.isEmpty())
        for (int row = 0; row < rowCount(); ++row)
            chosen.append(row);
    QList<int> columns;
    SheetTable table;
    QList<VeltrixDataPtr> results;
    if (skipFilePrivate)
        for (const int row : chosen)
            results.append(m_rows[size_t(row)].data);
    for (int column = 0; column < m_columns.size(); ++column) {
        // Whether a column is private is judged from the results of the chosen rows, so the same
        // column can be left out of one selection and kept in another.
        if (skipFilePrivate && SheetColumns::isPrivateColumn(results, m_columns.at(column)))
            continue;
        columns.append(column);
        table.columns.append(m_columns.at(column));
    }
    for (const int row : chosen) {
        const Row& r = m_rows[size_t(row)];
        table.paths.append(r.item->filename());
        QStringList cells;
        // Uses the kept column indexes, so the cells of a row line up with table.columns.
        for (const int column : columns)
            cells.append(cell(r, column));
        table.cells.append(cells);
    }
    return table;
}

int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell(row, index.column());
    case DiffersRole:
    case Qt::BackgroundRole: {
        if (!m_markDifferences)
            return {};
        const ColumnCounts& counts = countsFor(index.column());
        // A column where no value repeats has no common value to differ from.
        const bool differs = counts.mostCommonCount >= 2 && cell(row, index.column()) != counts.mostCommon;
        if (role == DiffersRole)
            return differs;
        if (!differs)
            return {};
        // The palette is read on each call, so the tint follows the current highlight color.
        QColor tint = QGuiApplication::palette().color(QPalette::Highlight);
        tint.setAlpha(70);
        return QBrush(tint);
    }
    default:
        return {};
    }
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row labels count from 1 in view order, so they stay in sequence when the sheet is sorted and
    // do not give the list position.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole && section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_columns.at(section).title();
    return {};
}
