#pragma once

#include "pipeline/FilelistItem.h"
#include "pipeline/FilelistItemFilter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSortFilterProxyModel>

#include <functional>
#include <optional>

class QMimeData;

// The drag operations a drop is judged by: the bits the drag's source allows. Ctrl held leaves only
// Generic (replace the list), Shift leaves only Copy, no modifier allows Every.
namespace DragOperation {
constexpr int Copy = 1;
constexpr int Generic = 4;
constexpr int Move = 16;
constexpr int Every = ~0;
} // namespace DragOperation

// The marker that says dragged file names come from a file list; it carries no data of its own.
inline constexpr char kFileListMimeType[] = "application/x-veltrix-filelistpboardtype";

// One window's whole file list (every item, in list order) as a one-column table: the prefixed
// path, the full path as tool tip, and the row icon of the list (cover, file icon or the busy
// placeholder, settled by iconForItem). Drags carry the items' paths as file URLs plus the
// file-list marker; drops are judged by the dropHandler the table installs.
//
// Ownership: the model holds its items; a removed item lives on while a queue or notice holds it.
// Threads: main thread only. Never fails.
class FilelistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ItemRole = Qt::UserRole + 1;
    // Called with the drop's data, the row it falls above (rowCount() for the end) and the source's
    // allowed operations; answers whether the drop is taken.
    using DropHandler = std::function<bool(const QMimeData*, int row, int allowedOperations)>;

    explicit FilelistModel(QObject* parent = nullptr);

    const QList<FilelistItemPtr>& items() const { return m_items; }
    FilelistItemPtr itemAt(int row) const;
    int rowOfItem(const FilelistItem* item) const;

    void setItems(QList<FilelistItemPtr> items);
    void insertItems(int row, const QList<FilelistItemPtr>& items);
    // Removes the rows (any order) and answers the removed items in ascending row order.
    QList<FilelistItemPtr> removeItemsAtRows(QList<int> rows);
    // Puts the given items that the list holds into the rows they hold now, in the given order;
    // every other row stays. Selections and current rows follow their items.
    void arrangeItems(const QList<FilelistItemPtr>& order);
    // Puts the item of row from before the item now at row to (rowCount() for the end).
    bool moveItem(int from, int to);
    // The item's result or state changed: its row is drawn again.
    void itemChanged(const FilelistItem* item);

    // The list's row icon: the item's own while it is not marked busy; otherwise the result's
    // cover, else the file's icon (done or failed, busy mark cleared), else the busy placeholder
    // (busy mark set). What is shown is kept as the item's icon.
    static QIcon iconForItem(FilelistItem& item);

    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    // A drop from Qt's own machinery: Copy is Shift's copy only, Link the Ctrl drop (Generic), Move
    // the plain drop (every operation). A drop on a row is refused.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;

    static int operationsForAction(Qt::DropAction action);

private:
    void rebuildRowIndex() const;

    QList<FilelistItemPtr> m_items;
    mutable QHash<const FilelistItem*, int> m_rowIndex; // rebuilt lazily after the list changes
    mutable bool m_rowIndexValid = false;
    DropHandler m_dropHandler;
};

// The arranged list: the items of the FilelistModel that pass the window's filter, in list order.
// Without a filter every item passes. Threads: main thread only.
class FilelistProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FilelistProxyModel(QObject* parent = nullptr);

    FilelistModel* filelistModel() const;
    FilelistItemPtr itemAt(int arrangedRow) const;
    // The arranged row of the item, -1 when it is not arranged.
    int arrangedRowOfItem(const FilelistItem* item) const;
    // The list position that an arranged row stands for (the end for rowCount()).
    int listRowForArrangedRow(int arrangedRow) const;
    QList<FilelistItemPtr> arrangedItems() const;

    const std::optional<FilelistItemFilter>& filter() const { return m_filter; }
    // Installs the filter (absent: every item passes) and arranges the list again at once.
    void setFilter(std::optional<FilelistItemFilter> filter);
    // Arranges the list again with the installed filter (results arrived).
    void rearrange();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<FilelistItemFilter> m_filter;
};
