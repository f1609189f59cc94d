/*
 * Shows the arranged list as a table and turns drags, drops, keys and the context menu into
 * changes of the list or calls on the main view. A drag records its items here and its window in
 * the AppController; drag events then ask validateDrop for a verdict, and a drop goes on to
 * acceptDrop, which tells a drag from this window from one that began elsewhere and from plain
 * files. Rows on screen are arranged rows and are mapped to list rows before the FilelistModel
 * changes. Removals end in announceRemoval, which informs the listeners. setView has to follow
 * setModel.
 */
#include "app/FilelistTable.h"

#include "app/AppController.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "core/Log.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kDropDelayMs = 100;

AppController* app()
{
    return AppController::sharedAppController();
}

} // namespace

FilelistTable::FilelistTable(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(false); // Tab leaves the list for the next control; arrows move within it
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(qMax(22, fontMetrics().height() + 6));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setAlternatingRowColors(false);
}

// The drop handler is installed only if the model is already set. It leads Qt's dropMimeData to
// the same acceptDrop that dropEvent calls directly.
void FilelistTable::setView(MainView* view)
{
    m_view = view;
    if (FilelistProxyModel* arranged = arrangedModel())
        arranged->filelistModel()->setDropHandler(
            [this](const QMimeData* data, int row, int operations) { return acceptDrop(data, row, operations); });
}

FilelistProxyModel* FilelistTable::arrangedModel() const
{
    return qobject_cast<FilelistProxyModel*>(model());
}

// Ctrl is tested first, so Ctrl and Shift together mean Generic.
int FilelistTable::allowedOperationsForModifiers(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return DragOperation::Generic;
    if (modifiers & Qt::ShiftModifier)
        return DragOperation::Copy;
    return DragOperation::Every;
}

// The marker alone is not enough, as a drag from another running instance may carry it too; the
// source window is known only in the process where the drag began.
bool FilelistTable::dragIsFromThisWindow(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kFileListMimeType)) || !app())
        return false;
    return app()->draggingSourceWindow() && app()->draggingSourceWindow() == window();
}

// Only judges and changes nothing, so it can run on every mouse move. An empty verdict refuses the
// drop; wholeTable means that the drop concerns the list as a whole, not a gap between rows.
FilelistTable::DropVerdict FilelistTable::validateDrop(const QMimeData* data, int row, bool onRow,
                                                       int allowedOperations) const
{
    const int m = allowedOperations;
    if (!data || (row >= 0 && onRow))
        return {};
    if (data->hasFormat(QString::fromLatin1(kFileListMimeType))) {
        if (dragIsFromThisWindow(data))
            return {DragOperation::Move, false};
        // Without a known source window no rows can be taken away at the other end, so such a drag
        // can only copy.
        if (m == DragOperation::Copy || !app() || !app()->draggingSourceWindow())
            return {DragOperation::Copy, false};
        if (m == (DragOperation::Copy | DragOperation::Generic))
            return {DragOperation::Copy, true};
        if (m == DragOperation::Generic)
            return {DragOperation::Move, true};
        return {DragOperation::Move, false};
    }
    if (data->hasUrls()) {
        if (m == DragOperation::Generic)
            return {DragOperation::Move, true};
        // Every has all bits set, so a drop without modifiers passes this test just as a Shift
        // drop does; both add the files.
        if (m & DragOperation::Copy)
            return {DragOperation::Copy, false};
    }
    return {};
}

// The row is an arranged gap. Within the window one item is moved at once; file lists from
// elsewhere and plain files are handed over as local URLs after kDropDelayMs, when the drop event
// has returned. True means that the drop is taken, not that the files are processed.
bool FilelistTable::acceptDrop(const QMimeData* data, int row, int allowedOperations)
{
    const int m = allowedOperations;
    FilelistProxyModel* arranged = arrangedModel();
    if (!data || !arranged || !m_view)
        return false;
    row = std::clamp(row, 0, arranged->rowCount());
    QList<QUrl> urls;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            urls.append(url);

    if (data->hasFormat(QString::fromLatin1(kFileListMimeType))) {
        if (dragIsFromThisWindow(data)) {
            if (urls.size() >= 2) {
                VLOG("moving multiple files is not supported yet");
                return false;
            }
            if (urls.size() != 1 || !m_hasDraggingItems || m_draggingItems.isEmpty())
                return false;
            // Looked up by item, not by the row at the start of the drag, since the list may have
            // changed meanwhile.
            const int from = arranged->arrangedRowOfItem(m_draggingItems.first().get());
            if (from < 0)
                return false;
            app()->setDraggingSourceWindow(nullptr);
            moveSingleRow(from, row);
            return true;
        }
        auto* source = app() ? app()->draggingSourceWindow() : nullptr;
        QPointer<FilelistTable> sourceTable = source ? source->filelistTable() : nullptr;
        QPointer<MainView> mainView = m_view;
        const bool replace = m == DragOperation::Generic || m == (DragOperation::Copy | DragOperation::Generic);
        // Every adds the files and the source gives them up, Copy adds them and the source keeps
        // them, Generic replaces this list and the source gives them up, and Copy with Generic
        // replaces it while the source keeps them.
        const bool sourceGivesUp = replace ? m == DragOperation::Generic : m != DragOperation::Copy;
        const int count = arranged->rowCount();
        // Row and count date from the drop, so a drop at the end still counts as one if rows have
        // arrived since. For other gaps the list row is worked out when the timer fires.
        QTimer::singleShot(kDropDelayMs, m_view, [mainView, urls, replace, row, count] {
            if (!mainView)
                return;
            if (replace)
                mainView->processFiles(urls);
            else if (row == count)
                mainView->processAdditionalFiles(urls);
            else
                mainView->processAdditionalFilesAtIndex(urls, mainView->arrangedModel()->listRowForArrangedRow(row));
        });
        // The source's rows go at once, before the timer fires; the URLs captured above are all
        // the target needs.
        if (sourceGivesUp && sourceTable)
            sourceTable->removeDraggedItems();
        if (app())
            app()->setDraggingSourceWindow(nullptr);
        return true;
    }
    if (urls.isEmpty())
        return false;
    QPointer<MainView> mainView = m_view;
    const int listRow = arranged->listRowForArrangedRow(row);
    QTimer::singleShot(kDropDelayMs, m_view, [mainView, urls, m, listRow] {
        if (!mainView)
            return;
        if (m == DragOperation::Generic)
            mainView->processFiles(urls);
        else
            mainView->processAdditionalFilesAtIndex(urls, listRow);
    });
    return true;
}

// Both ends are mapped through the filter. With A B C D E showing B, D and E, dragging E above D
// means arranged row 2 to gap 1, which is list row 4 to gap 3, and gives A B C E D.
void FilelistTable::moveSingleRow(int from, int to)
{
    FilelistProxyModel* arranged = arrangedModel();
    FilelistModel* list = arranged->filelistModel();
    const FilelistItemPtr moved = arranged->itemAt(from);
    const QList<FilelistItemPtr> selected = [&] {
        QList<FilelistItemPtr> items;
        for (const QModelIndex& index : selectionModel()->selectedRows())
            items.append(arranged->itemAt(index.row()));
        return items;
    }();
    const FilelistItemPtr current = arranged->itemAt(selectionModel()->currentIndex().row());
    const int listFrom = list->rowOfItem(moved.get());
    const int listTo = arranged->listRowForArrangedRow(to);
    // The selection is put back by item, so moving a row never shows another file.
    const QSignalBlocker block(selectionModel());
    list->moveItem(listFrom, listTo);
    selectionModel()->clearSelection();
    for (const FilelistItemPtr& item : selected) {
        const int row = arranged->arrangedRowOfItem(item.get());
        if (row >= 0)
            selectionModel()->select(arranged->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // NoUpdate leaves the selection that was just rebuilt as it is.
    if (current)
        selectionModel()->setCurrentIndex(arranged->index(arranged->arrangedRowOfItem(current.get()), 0),
                                          QItemSelectionModel::NoUpdate);
    viewport()->update();
}

// The selection signal is sent by hand with empty ranges, so listeners have to read the selection
// itself, not the arguments. An empty removal, such as Delete without a selection, announces
// nothing.
void FilelistTable::announceRemoval(const QList<FilelistItemPtr>& items, bool selectionChangedToo)
{
    if (items.isEmpty())
        return;
    emit filelistItemsDidRemove(items);
    if (selectionChangedToo)
        emit selectionModel()->selectionChanged({}, {});
}

void FilelistTable::removeSelectedItems()
{
    FilelistProxyModel* arranged = arrangedModel();
    if (!arranged)
        return;
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(arranged->filelistModel()->rowOfItem(arranged->itemAt(index.row()).get()));
    const QList<FilelistItemPtr> removed = arranged->filelistModel()->removeItemsAtRows(rows);
    announceRemoval(removed, true);
}

// The row is checked again, as the list may have shrunk while the menu was open, and is cleared
// before the removal so that it is not used twice.
void FilelistTable::removeClickedItem()
{
    FilelistProxyModel* arranged = arrangedModel();
    if (!arranged || m_clickedRow < 0 || m_clickedRow >= arranged->rowCount())
        return;
    const FilelistItemPtr item = arranged->itemAt(m_clickedRow);
    m_clickedRow = -1;
    const QList<FilelistItemPtr> removed =
        arranged->filelistModel()->removeItemsAtRows({arranged->filelistModel()->rowOfItem(item.get())});
    announceRemoval(removed, false);
}

// Called on the source's table by the table that took the drop. Items that left the list during
// the drag are skipped, and the drag state is cleared before the removal, so a second call does
// nothing.
void FilelistTable::removeDraggedItems()
{
    FilelistProxyModel* arranged = arrangedModel();
    if (!arranged || !m_hasDraggingItems)
        return;
    QList<int> rows;
    for (const FilelistItemPtr& item : std::as_const(m_draggingItems)) {
        const int row = arranged->filelistModel()->rowOfItem(item.get());
        if (row >= 0)
            rows.append(row);
    }
    m_draggingItems.clear();
    m_hasDraggingItems = false;
    const QList<FilelistItemPtr> removed = arranged->filelistModel()->removeItemsAtRows(rows);
    announceRemoval(removed, true);
}

void FilelistTable::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        removeSelectedItems();
        return;
    case Qt::Key_Space:
        emit togglePreviewPanel();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void FilelistTable::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    m_clickedRow = index.isValid() ? index.row() : -1;
    QMenu menu(this);
    const bool clicked = m_clickedRow >= 0;
    QAction* remove = menu.addAction(tr("Remove"), this, [this] { removeClickedItem(); });
    remove->setEnabled(clicked);
    const int row = m_clickedRow;
    QAction* refresh = menu.addAction(tr("Refresh"), this, [this, row] { emit refreshClickedItem(row); });
    refresh->setEnabled(clicked);
    QAction* reveal = menu.addAction(tr("Show in File Manager"), this, [this, row] { emit revealClickedItem(row); });
    reveal->setEnabled(clicked);
    menu.addSeparator();
    QAction* quickLook = menu.addAction(tr("Quick Look"), this, [this] { emit togglePreviewPanel(); });
    quickLook->setEnabled(clicked);
    // Listeners can still change the menu here; it lives on the stack, so the pointer must not be
    // kept.
    emit contextMenuWillShow(&menu, row);
    menu.exec(event->globalPos());
    // The chosen action has run by the time exec returns, so Remove still finds its row.
    m_clickedRow = -1;
}

// Records the dragged items and the source window, which later identify a move within this window
// and let another window have the rows removed. Rows outside the table are left out; null means
// there is nothing to drag. The caller takes over the returned data.
QMimeData* FilelistTable::beginDragOfRows(QList<int> rows)
{
    FilelistProxyModel* arranged = arrangedModel();
    if (!arranged)
        return nullptr;
    std::sort(rows.begin(), rows.end());
    QModelIndexList indexes;
    m_draggingItems.clear();
    for (const int row : rows) {
        if (row < 0 || row >= arranged->rowCount())
            continue;
        indexes.append(arranged->index(row, 0));
        m_draggingItems.append(arranged->itemAt(row));
    }
    if (indexes.isEmpty())
        return nullptr;
    m_hasDraggingItems = true;
    if (app())
        app()->setDraggingSourceWindow(qobject_cast<MainWindowController*>(window()));
    return arranged->mimeData(indexes);
}

void FilelistTable::startDrag(Qt::DropActions)
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    QMimeData* data = beginDragOfRows(rows);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The selection cannot be empty here, as beginDragOfRows would have answered null, so
    // min_element has a row to point to.
    const QModelIndex first = arrangedModel()->index(*std::min_element(rows.begin(), rows.end()), 0);
    drag->setPixmap(first.data(Qt::DecorationRole).value<QIcon>().pixmap(32, 32));
    // No move is offered: a file manager must never move the user's files away on a drop; inside
    // Veltrix the drop itself decides from the modifiers whether rows move.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

// Answers the gap nearest to the position, or the row count where there is no row. For a 22-pixel
// row 3 whose top is at 66, the centre is 76, so y 70 gives 3 and y 80 gives 4.
int FilelistTable::dropRowAt(const QPoint& position, bool& onRow) const
{
    onRow = false;
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return model() ? model()->rowCount() : 0;
    const QRect rect = visualRect(index);
    // Dropping between rows only: the upper half goes above the row, the lower half below it.
    return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void FilelistTable::dragEnterEvent(QDragEnterEvent* event)
{
    const int operations = allowedOperationsForModifiers(event->modifiers());
    bool onRow = false;
    const DropVerdict verdict =
        validateDrop(event->mimeData(), dropRowAt(event->position().toPoint(), onRow), onRow, operations);
    if (verdict.operation == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction); // what happens is decided here, not by the drag's action
    event->accept();
}

void FilelistTable::dragMoveEvent(QDragMoveEvent* event)
{
    const int operations = allowedOperationsForModifiers(event->modifiers());
    bool onRow = false;
    const int row = dropRowAt(event->position().toPoint(), onRow);
    const DropVerdict verdict = validateDrop(event->mimeData(), row, onRow, operations);
    if (verdict.operation == 0) {
        event->ignore();
        return;
    }
    // The base class handles scrolling at the edges and the drop indicator, but may set its own
    // answer on the event, so ours has to come after it.
    QTableView::dragMoveEvent(event);
    event->setDropAction(Qt::CopyAction); // what happens is decided here, not by the drag's action
    event->accept();
}

void FilelistTable::dropEvent(QDropEvent* event)
{
    const int operations = allowedOperationsForModifiers(event->modifiers());
    bool onRow = false;
    int row = dropRowAt(event->position().toPoint(), onRow);
    // Judged again, since the modifiers may have changed after the last move.
    const DropVerdict verdict = validateDrop(event->mimeData(), row, onRow, operations);
    if (verdict.operation == 0) {
        event->ignore();
        return;
    }
    if (verdict.wholeTable)
        row = model()->rowCount();
    if (acceptDrop(event->mimeData(), row, operations)) {
        // Copy: the source keeps its rows (we remove them ourselves when the list gives them up).
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The base dropEvent is not called, so its closing steps are done here; without them scrolling
    // and the dragging state could go on and the indicator stay painted.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
