#pragma once

#include "app/sheet/SheetTableModel.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTableView;
class QToolButton;
class Settings;

// The sheet tab: every listed file a row, any parameter a column. Above the table: "Columns" (a
// searchable menu of every parameter seen in the rows, each checked while shown), "Mark
// Differences" and "Export" (CSV or HTML, optionally without the private columns). Headers are
// dragged to reorder the columns; a header's context menu removes its column or sorts by it;
// clicking a header sorts. The column set is remembered ("sheetColumns", Group:Label entries as
// the command line writes them; never set means the default columns for the files at hand), and
// so is the marking ("sheetMarkDifferences"). Copy puts the selected rows on the clipboard as CSV
// text and as an HTML table.
//
// Ownership: owns its model, table and menus; the settings are borrowed (registered defaults
// without them); the items and results are shared. Threads: main thread only. Failures: an export
// that cannot be written is logged and shown, and leaves an existing file as it was.
class SheetController : public QWidget {
    Q_OBJECT
public:
    explicit SheetController(QWidget* parent = nullptr);
    ~SheetController() override;

    void setSettings(Settings* settings);

    // The window's arranged list (filters applied), in order; see SheetTableModel::setItems.
    void setItems(const QList<FilelistItemPtr>& items);

    SheetTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    const SheetColumnList& columns() const { return m_model->columns(); }

    // Adds the column at the end (or shows it when it is there already) and remembers the set.
    void addColumn(const SheetColumn& column);
    void removeColumn(int position);
    // Moves as dragging a header does: from and to are column positions.
    void moveColumn(int from, int to);
    // Back to the default columns for the files at hand; forgets the stored set.
    void restoreDefaultColumns();

    bool markDifferences() const;
    void setMarkDifferences(bool on);

    // The selected rows in view order (the row under a context menu alone when it is not selected).
    QList<int> rowsToCopy() const;
    // Selects the row of the item (none when it has no row) and scrolls to it; a row already
    // selected and current stays where it is.
    void selectItem(const FilelistItem* item);

    // The columns menu with its search field and parameter list, for tests and the header menu.
    QMenu* columnsMenu() const { return m_columnsMenu; }
    QLineEdit* columnSearchField() const { return m_columnSearch; }
    QListWidget* columnList() const { return m_columnList; }
    // The save panel while an export asks for its file.
    QFileDialog* savePanel() const { return m_savePanel; }

    // Writes the whole sheet ("csv" or "html") to path; false (logged, shown) when it cannot.
    bool exportTo(const QString& path, const QString& format, bool skipFilePrivate);

public slots:
    // Copies rowsToCopy as CSV text and as an HTML table.
    void copy();
    // The "Show as Column in Sheet" command of the extended tree.
    void showAsColumn(const QString& group, const QString& label);
    // Opens the window-modal save panel for the format, then exports.
    void showExportPanel(const QString& format);

signals:
    // The user selected a row: the window selects the file.
    void itemSelected(const FilelistItemPtr& item);
    // A column was added through showAsColumn: the window shows the sheet.
    void columnShown();

private:
    void fillColumnList();
    void filterColumnList(const QString& text);
    void storeColumns();
    void applyDefaultColumnsIfUnset();
    void updateCountLabel();
    // Moves the header's indicator without sorting again.
    void showSortIndicator(int column, Qt::SortOrder order);
    void headerContextMenu(const QPoint& pos);
    void tableContextMenu(const QPoint& pos);

    std::unique_ptr<Settings> m_defaults;
    QPointer<Settings> m_settings;
    SheetTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QMenu* m_columnsMenu = nullptr;
    QLineEdit* m_columnSearch = nullptr;
    QListWidget* m_columnList = nullptr;
    QToolButton* m_markButton = nullptr;
    QToolButton* m_exportButton = nullptr;
    QLabel* m_countLabel = nullptr;
    QPointer<QFileDialog> m_savePanel;
    int m_clickedRow = -1;
    bool m_userColumns = false; // the set was chosen by the user (stored), not the defaults
    bool m_movingSections = false;
};
