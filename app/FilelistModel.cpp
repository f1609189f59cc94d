/*
 * Holds a window's file items in one list model and shows the filtered part of it through a proxy.
 * A hash from item pointer to row answers the reverse lookup; most changes only mark it stale, and
 * the next lookup builds it again. Changes to m_items sit between Qt's begin and end signals, or
 * between the layout signals, so attached proxies and views keep in step. The proxy speaks in
 * arranged rows and translates them to list rows; the two differ as soon as a filter hides an
 * earlier item.
 */
#include "app/FilelistModel.h"

#include "app/PlatformIcons.h"
#include "core/NativePath.h"

#include <QMimeData>
#include <QPixmap>
#include <QUrl>

#include <algorithm>

FilelistModel::FilelistModel(QObject* parent) : QAbstractTableModel(parent) {}

FilelistItemPtr FilelistModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr;
}

int FilelistModel::rowOfItem(const FilelistItem* item) const
{
    if (!m_rowIndexValid)
        rebuildRowIndex();
    return m_rowIndex.value(item, -1);
}

// The keys are raw pointers, which stay valid because m_items holds the items. If one item stood
// in two rows, the later row would win, as insert replaces the earlier value.
void FilelistModel::rebuildRowIndex() const
{
    m_rowIndex.clear();
    m_rowIndex.reserve(m_items.size());
    for (int row = 0; row < m_items.size(); ++row)
        m_rowIndex.insert(m_items.at(row).get(), row);
    m_rowIndexValid = true;
}

void FilelistModel::setItems(QList<FilelistItemPtr> items)
{
    beginResetModel();
    m_items = std::move(items);
    // Marked stale before endResetModel, because slots that run on that signal may already call
    // rowOfItem.
    m_rowIndexValid = false;
    endResetModel();
}

void FilelistModel::insertItems(int row, const QList<FilelistItemPtr>& items)
{
    if (items.isEmpty())
        return;
    // With 5 items, row 9 becomes 5 and -1 becomes 0. Three items put at row 5 are announced as
    // rows 5 to 7, since Qt's last row is inclusive.
    row = std::clamp(row, 0, static_cast<int>(m_items.size()));
    const bool appended = row == m_items.size();
    beginInsertRows({}, row, row + static_cast<int>(items.size()) - 1);
    for (qsizetype i = 0; i < items.size(); ++i)
        m_items.insert(row + i, items.at(i));
    // Rows added at the end move no other row: the index grows with them instead of being built
    // again for the whole list (a folder walk appends batch after batch while results arrive).
    if (appended && m_rowIndexValid) {
        for (qsizetype i = 0; i < items.size(); ++i)
            m_rowIndex.insert(items.at(i).get(), row + static_cast<int>(i));
    } else {
        m_rowIndexValid = false;
    }
    endInsertRows();
}

// Collects the rows the given items occupy now, sorts those rows and deals the items out to them
// in the wanted order. With A B C D and the order D, A the rows are 3 and 0, sorted 0 and 3, so D
// goes to row 0, A to row 3, and the list reads D B C A. Each item should appear once in the
// order, as every entry takes up a row.
void FilelistModel::arrangeItems(const QList<FilelistItemPtr>& order)
{
    if (!m_rowIndexValid)
        rebuildRowIndex();
    QList<int> rows;
    QList<FilelistItemPtr> present;
    rows.reserve(order.size());
    present.reserve(order.size());
    for (const FilelistItemPtr& item : order) {
        const int row = m_rowIndex.value(item.get(), -1);
        if (row >= 0) {
            rows.append(row);
            present.append(item);
        }
    }
    std::sort(rows.begin(), rows.end());
    bool unchanged = true;
    for (qsizetype i = 0; i < rows.size() && unchanged; ++i)
        unchanged = m_items.at(rows.at(i)) == present.at(i);
    if (unchanged)
        return;

    emit layoutAboutToBeChanged();
    // The persistent indexes (selection, current row) follow their items to their new rows.
    const QModelIndexList before = persistentIndexList();
    // The items behind the persistent indexes are noted before any row is overwritten; afterwards
    // the old row numbers could lead to other items. The indexes are read only after the signal
    // above, since proxies and views may create some in answer to it.
    QList<const FilelistItem*> heldBefore;
    heldBefore.reserve(before.size());
    for (const QModelIndex& index : before)
        heldBefore.append(m_items.at(index.row()).get());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_items[rows.at(i)] = present.at(i);
        m_rowIndex.insert(present.at(i).get(), rows.at(i));
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(m_rowIndex.value(heldBefore.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Works on a sorted copy without duplicates. Rows 5, 2, 3, 2 of an 8-item list become 2, 3, 5 and
// go in two steps, first 5, then 2 to 3; the answer is collected before the first step.
QList<FilelistItemPtr> FilelistModel::removeItemsAtRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<FilelistItemPtr> removed;
    for (const int row : rows)
        if (row >= 0 && row < m_items.size())
            removed.append(m_items.at(row));
    // From the bottom up, in runs, so each signal names rows that still hold.
    for (auto it = rows.rbegin(); it != rows.rend();) {
        const int last = *it;
        if (last < 0 || last >= m_items.size()) {
            ++it;
            continue;
        }
        int first = last;
        ++it;
        while (it != rows.rend() && *it == first - 1) {
            first = *it;
            ++it;
        }
        beginRemoveRows({}, first, last);
        m_items.remove(first, last - first + 1);
        m_rowIndexValid = false;
        endRemoveRows();
    }
    return removed;
}

// Row to is a gap counted before the move. The gaps just above and just below the item would leave
// it in place, so they answer false.
bool FilelistModel::moveItem(int from, int to)
{
    if (from < 0 || from >= m_items.size() || to < 0 || to > m_items.size() || to == from || to == from + 1)
        return false;
    if (!beginMoveRows({}, from, from, {}, to))
        return false;
    const FilelistItemPtr item = m_items.takeAt(from);
    // Taking the item out shifts later rows up by one. Moving row 1 to gap 4 in A B C D E leaves A
    // C D E, and inserting at 3 gives A C D B E, with B before E as asked.
    m_items.insert(to > from ? to - 1 : to, item);
    m_rowIndexValid = false;
    endMoveRows();
    return true;
}

void FilelistModel::itemChanged(const FilelistItem* item)
{
    const int row = rowOfItem(item);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0));
}

QIcon FilelistModel::iconForItem(FilelistItem& item)
{
    QIcon icon = item.icon();
    if (!icon.isNull() && !item.iconSpinner())
        return icon;
    // A result takes precedence over the failed mark. Without general data, or with a cover that
    // yields no image, the file's own icon is used.
    if (const VeltrixDataPtr data = item.veltrixData()) {
        const GeneralInfo* general = data->generalInfo();
        const QImage cover = general ? PlatformIcons::imageFromCoverData(general->coverData) : QImage();
        // Kept small: the list draws 16-pixel icons, and a full cover per row would cost memory.
        icon = cover.isNull()
                   ? PlatformIcons::iconForFile(
                         item.filename(), PlatformIcons::kindOf(data->isVideo(), data->isAudio(), data->isImage()))
                   : QIcon(QPixmap::fromImage(cover.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        item.setIconSpinner(false);
    } else if (item.isFailed()) {
        icon = PlatformIcons::iconForKind(PlatformIcons::FileKind::Failed);
        item.setIconSpinner(false);
    } else {
        icon = PlatformIcons::busyPlaceholder();
        item.setIconSpinner(true);
    }
    // Stored even while busy: the busy mark makes the next call look again, so the placeholder
    // gives way once a result or failure is there.
    item.setIcon(icon);
    return icon;
}

int FilelistModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int FilelistModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant FilelistModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FilelistItemPtr& item = m_items.at(index.row());
    switch (role) {
    // Bytes of a name that are not UTF-8 show as U+FFFD, one for one.
    case Qt::DisplayRole:
        return NativePath::displayed(item->prefixedPath());
    case Qt::ToolTipRole:
        return NativePath::displayed(item->filename());
    case Qt::DecorationRole:
        return iconForItem(*item);
    case ItemRole:
        return QVariant::fromValue(static_cast<void*>(item.get()));
    default:
        return {};
    }
}

QVariant FilelistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return tr("Name");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FilelistModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space around the rows. Only it accepts drops, so a row
    // itself is no drop target.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList FilelistModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QString::fromLatin1(kFileListMimeType)};
}

QMimeData* FilelistModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    for (const int row : rows)
        urls.append(NativePath::toUrl(m_items.at(row)->filename()));
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setData(QString::fromLatin1(kFileListMimeType), {});
    return data;
}

Qt::DropActions FilelistModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions FilelistModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

int FilelistModel::operationsForAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return DragOperation::Copy;
    case Qt::LinkAction:
        return DragOperation::Generic;
    default:
        return DragOperation::Every;
    }
}

bool FilelistModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    return data && data->hasUrls() && !parent.isValid();
}

bool FilelistModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    if (!data || parent.isValid() || !m_dropHandler)
        return false;
    // Qt passes row -1 for a drop that is not between rows; it counts as the end.
    return m_dropHandler(data, row < 0 ? rowCount() : row, operationsForAction(action));
}

FilelistProxyModel::FilelistProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Rows enter and leave only when the list is arranged again, never one by one as results land.
    setDynamicSortFilter(false);
}

// Null unless the source is a FilelistModel. The lookups below use the answer unchecked, so the
// source model has to be set first.
FilelistModel* FilelistProxyModel::filelistModel() const
{
    return qobject_cast<FilelistModel*>(sourceModel());
}

FilelistItemPtr FilelistProxyModel::itemAt(int arrangedRow) const
{
    if (arrangedRow < 0 || arrangedRow >= rowCount())
        return nullptr;
    return filelistModel()->itemAt(mapToSource(index(arrangedRow, 0)).row());
}

// The answer -1 has two causes: the list lacks the item, or the filter hides it and mapFromSource
// gives an invalid index.
int FilelistProxyModel::arrangedRowOfItem(const FilelistItem* item) const
{
    const int row = filelistModel()->rowOfItem(item);
    if (row < 0)
        return -1;
    return mapFromSource(filelistModel()->index(row, 0)).row();
}

// With A B C D E filtered to B and D, arranged row 1 is list row 3, while row 2, the arranged end,
// becomes 5, so an insertion there lands after the hidden E.
int FilelistProxyModel::listRowForArrangedRow(int arrangedRow) const
{
    if (arrangedRow >= 0 && arrangedRow < rowCount())
        return mapToSource(index(arrangedRow, 0)).row();
    return filelistModel()->rowCount();
}

QList<FilelistItemPtr> FilelistProxyModel::arrangedItems() const
{
    QList<FilelistItemPtr> items;
    const int count = rowCount();
    items.reserve(count);
    for (int row = 0; row < count; ++row)
        items.append(itemAt(row));
    return items;
}

void FilelistProxyModel::setFilter(std::optional<FilelistItemFilter> filter)
{
    m_filter = std::move(filter);
    // One new layout rather than a removal or insertion for every run of changed rows: a search
    // that keeps scattered rows of a long list would otherwise cost the views time for each run.
    invalidate();
}

// Needed because, with dynamic filtering off, a dataChanged from the list does not make the proxy
// test that row again.
void FilelistProxyModel::rearrange()
{
    invalidateFilter();
}

bool FilelistProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!m_filter || sourceParent.isValid())
        return true;
    const FilelistItemPtr item = filelistModel()->itemAt(sourceRow);
    return item && m_filter->accepts(*item);
}
