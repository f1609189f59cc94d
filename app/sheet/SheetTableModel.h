#pragma once

#include "export/SheetColumn.h"
#include "export/SheetExport.h"
#include "export/SheetOrder.h"
#include "pipeline/FilelistItem.h"

#include <QAbstractTableModel>
#include <QHash>

#include <optional>
#include <vector>

// The sheet's rows and columns: one row per listed file that has a result, one column per
// parameter. Virtual: a cell is looked up in the file's extended view when it is drawn, so the
// model keeps per file only the item, its result and its place (about 40 bytes), whatever the
// number of columns. Sorting computes the column's sort keys once, orders the rows stably by the
// natural order (empty cells last in both directions) and keeps new rows in that order as they
// arrive. With marking on, a cell that differs from its column's most common value (taken over
// every row, counted once per column and kept up to date as rows arrive) carries a background.
//
// Ownership: holds the items and their results (shared). Threads: main thread only. Failures:
// none; a file without the parameter shows an empty cell.
class SheetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Cells that differ from their column's most common value answer this role with true (a
    // value beats the empty cell when both are as common; no value repeating, nothing differs).
    static constexpr int DiffersRole = Qt::UserRole + 1;

    explicit SheetTableModel(QObject* parent = nullptr);

    // The listed items in list order; those with a result become rows. Items added since the last
    // call (results that arrived) are inserted, in sort order when sorted; any other change
    // resets the rows.
    void setItems(const QList<FilelistItemPtr>& items);
    FilelistItemPtr itemAtRow(int row) const;
    // -1 when the item has no row.
    int rowOfItem(const FilelistItem* item) const;

    const SheetColumnList& columns() const { return m_columns; }
    void setColumns(const SheetColumnList& columns);
    // Inserts at position (the end when out of range); false when the column is already there.
    bool insertSheetColumn(const SheetColumn& column, int position = -1);
    void removeSheetColumn(int position);
    void moveSheetColumn(int from, int to);
    int columnOf(const SheetColumn& column) const;

    // The column the rows are sorted by, -1 when they are in list order.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Back to list order.
    void clearSort();

    bool markDifferences() const { return m_markDifferences; }
    void setMarkDifferences(bool on);

    // The rows (all, or those given, in view order) as the exports take them.
    SheetTable table(const QList<int>& rows = {}, bool skipFilePrivate = false) const;
    // A few results of each format among the rows: what the default columns are chosen from.
    QList<VeltrixDataPtr> sampleResults() const;
    // Every parameter of the rows' results, in first-seen order; gathered on first use, then kept
    // up to date as rows arrive.
    const SheetColumnList& parametersSeen() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        FilelistItemPtr item;
        VeltrixDataPtr data;
        qsizetype listPosition = 0;
    };
    // The most common value of a column and how often each value occurs.
    struct ColumnCounts {
        QHash<QString, int> counts;
        QString mostCommon;
        int mostCommonCount = 0;
        bool dirty = true;
    };

    QString cell(const Row& row, int column) const;
    void insertRowsInOrder(const std::vector<Row>& fresh);
    // The id of the row's sort key in the sorted column, made when new.
    int keyIdOf(const Row& row);
    bool keyLess(int a, int b) const;
    // Ranks every distinct key; rows then sort by rank, ties by list position.
    void rankKeys();
    // Orders the rows by the sort column; answers, per new row, the row it was.
    std::vector<size_t> sortRows();
    const ColumnCounts& countsFor(int column) const;
    void countRows(const std::vector<Row>& rows);
    static void takeCount(ColumnCounts& c, const QString& value);
    void resetCounts();

    SheetColumnList m_columns;
    std::vector<Row> m_rows; // in view order
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // While sorted: each distinct value of the column once with its key and rank (most columns
    // repeat a few values, so rows compare as integers), and per row (view order) its key's id.
    QHash<QString, int> m_keyIds;
    std::vector<SheetSortKey> m_keys;
    std::vector<int> m_rank;
    std::vector<int> m_rowKey;
    bool m_ranked = false;
    bool m_markDifferences = false;
    mutable std::vector<ColumnCounts> m_counts; // per column, filled while marking
    mutable SheetParameterCatalog m_catalog;
    mutable bool m_catalogDirty = true;
};
