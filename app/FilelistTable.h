#pragma once

#include "app/FilelistModel.h"

#include <QList>
#include <QPointer>
#include <QTableView>

class MainView;
class QMenu;

// The sidebar's table of the arranged file list. It removes files (Delete, Backspace, the context
// menu), reorders a single row by drag inside the list, moves or copies rows between windows,
// takes files dropped from outside and toggles the preview panel with Space. Every removal is
// announced with filelistItemsDidRemove (the removed items, in row order).
//
// Drops follow the source's allowed operations (see DragOperation): a drop from another window or
// from outside either adds the files at the drop row (copy, or move when the source list gives them
// up) or, with Ctrl held (Generic alone), replaces this window's list. Files reach the main view
// 0.1 seconds after the drop.
//
// Ownership: the table does not own its model (the proxy of the MainView). Threads: main thread.
class FilelistTable : public QTableView {
    Q_OBJECT
public:
    explicit FilelistTable(QWidget* parent = nullptr);

    void setView(MainView* view);
    MainView* view() const { return m_view; }
    FilelistProxyModel* arrangedModel() const;

    // The verdict on a drop: an operation, and whether it is retargeted to the whole table.
    struct DropVerdict {
        int operation = 0; // 0: refused
        bool wholeTable = false;
    };
    DropVerdict validateDrop(const QMimeData* data, int row, bool onRow, int allowedOperations) const;
    // Takes the drop above the arranged row (rowCount() for the end); false when refused.
    bool acceptDrop(const QMimeData* data, int row, int allowedOperations);

    // Starts a drag of the arranged rows: records them and this window as the drag's source and
    // answers the drag's data (owned by the caller); null without rows.
    QMimeData* beginDragOfRows(QList<int> rows);

    void removeSelectedItems();
    void removeClickedItem();
    // Another window took the rows of the drag that started here and asks them to leave.
    void removeDraggedItems();

    // The row under the last context-menu click, -1 when it fell below the rows.
    int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }

    // The allowed operations a drag source gives for the modifiers held (Ctrl: Generic, Shift: Copy).
    static int allowedOperationsForModifiers(Qt::KeyboardModifiers modifiers);

signals:
    void filelistItemsDidRemove(const QList<FilelistItemPtr>& items);
    void togglePreviewPanel();
    // Before the context menu shows: others add their entries (it lives until it closes).
    void contextMenuWillShow(QMenu* menu, int clickedRow);
    void refreshClickedItem(int row);
    void revealClickedItem(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool dragIsFromThisWindow(const QMimeData* data) const;
    int dropRowAt(const QPoint& position, bool& onRow) const;
    void announceRemoval(const QList<FilelistItemPtr>& items, bool selectionChanged);
    void moveSingleRow(int from, int to);

    QPointer<MainView> m_view;
    int m_clickedRow = -1;
    QList<FilelistItemPtr> m_draggingItems; // the items of the drag that started here
    bool m_hasDraggingItems = false;
};
