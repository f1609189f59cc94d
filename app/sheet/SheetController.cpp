/*
 * Shows files as rows and their parameters as columns in a table, with controls for choosing
 * columns, marking differences and exporting. Items go through setItems() into m_model, which the
 * view, the copy command and the export read. Column changes by the user end in storeColumns(),
 * which writes the set to m_settings and sets m_userColumns; while that flag is clear, the columns
 * follow the files listed. The model's column order is the one that counts, so a drag in the
 * header is undone there and repeated in the model.
 */
#include "app/sheet/SheetController.h"

#include "core/Log.h"
#include "export/SheetExport.h"
#include "pipeline/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSaveFile>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QToolButton* toolButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

SheetController::SheetController(QWidget* parent)
    : QWidget(parent), m_defaults(std::make_unique<Settings>(Settings::Source::DefaultsOnly))
{
    // Points to the defaults until setSettings() brings other settings, so the slots can use
    // m_settings without a null check.
    m_settings = m_defaults.get();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("sheetControls"));
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(6, 4, 6, 4);

    m_columnsButton = toolButton(controls, tr("Columns"), "sheetColumnsButton");
    m_columnsButton->setToolTip(tr("Choose the parameters shown as columns"));
    m_columnsButton->setPopupMode(QToolButton::InstantPopup);
    m_columnsMenu = new QMenu(m_columnsButton);
    m_columnsMenu->setObjectName(QStringLiteral("sheetColumnsMenu"));
    auto* picker = new QWidget(m_columnsMenu);
    auto* pickerLayout = new QVBoxLayout(picker);
    pickerLayout->setContentsMargins(4, 4, 4, 4);
    m_columnSearch = new QLineEdit(picker);
    m_columnSearch->setObjectName(QStringLiteral("sheetColumnSearch"));
    m_columnSearch->setPlaceholderText(tr("Find a parameter"));
    m_columnSearch->setClearButtonEnabled(true);
    m_columnList = new QListWidget(picker);
    m_columnList->setObjectName(QStringLiteral("sheetColumnList"));
    m_columnList->setMinimumSize(320, 360);
    m_columnList->setUniformItemSizes(true);
    pickerLayout->addWidget(m_columnSearch);
    pickerLayout->addWidget(m_columnList);
    auto* pickerAction = new QWidgetAction(m_columnsMenu);
    pickerAction->setDefaultWidget(picker);
    m_columnsMenu->addAction(pickerAction);
    m_columnsMenu->addSeparator();
    QAction* defaults = m_columnsMenu->addAction(tr("Restore Default Columns"));
    defaults->setObjectName(QStringLiteral("sheetRestoreDefaults"));
    connect(defaults, &QAction::triggered, this, &SheetController::restoreDefaultColumns);
    m_columnsButton->setMenu(m_columnsMenu);
    connect(m_columnsMenu, &QMenu::aboutToShow, this, [this] {
        fillColumnList();
        m_columnSearch->setFocus();
    });
    connect(m_columnSearch, &QLineEdit::textChanged, this, &SheetController::filterColumnList);
    connect(m_columnList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const SheetColumn column{item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString()};
        // The model decides whether the click adds or removes the column, not the check box: a
        // click on the box may already have flipped it, while one on the text has not. Setting the
        // state from the model afterwards is right in both cases.
        const int position = m_model->columnOf(column);
        if (position >= 0)
            removeColumn(position);
        else
            addColumn(column);
        item->setCheckState(m_model->columnOf(column) >= 0 ? Qt::Checked : Qt::Unchecked);
    });

    m_markButton = toolButton(controls, tr("Mark Differences"), "sheetMarkButton");
    m_markButton->setCheckable(true);
    m_markButton->setToolTip(tr("Mark the cells that differ from their column's most common value"));
    connect(m_markButton, &QToolButton::toggled, this, &SheetController::setMarkDifferences);

    m_exportButton = toolButton(controls, tr("Export"), "sheetExportButton");
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(m_exportButton);
    QAction* csv = exportMenu->addAction(tr("Export as CSV…"));
    csv->setObjectName(QStringLiteral("sheetExportCsv"));
    connect(csv, &QAction::triggered, this, [this] { showExportPanel(QStringLiteral("csv")); });
    QAction* html = exportMenu->addAction(tr("Export as HTML…"));
    html->setObjectName(QStringLiteral("sheetExportHtml"));
    connect(html, &QAction::triggered, this, [this] { showExportPanel(QStringLiteral("html")); });
    exportMenu->addSeparator();
    QAction* withoutPrivate = exportMenu->addAction(tr("Without Private Information"));
    withoutPrivate->setObjectName(QStringLiteral("sheetExportWithoutPrivate"));
    withoutPrivate->setCheckable(true);
    connect(exportMenu, &QMenu::aboutToShow, this, [this, withoutPrivate] {
        // Read again at each opening, as setSettings() may have exchanged the settings. If this
        // flips the check, toggled stores the value just read, which changes nothing.
        withoutPrivate->setChecked(m_settings->get(SettingKeys::lastExportWithoutFilePrivate));
    });
    connect(withoutPrivate, &QAction::toggled, this,
            [this](bool on) { m_settings->set(SettingKeys::lastExportWithoutFilePrivate, on); });
    m_exportButton->setMenu(exportMenu);

    m_countLabel = new QLabel(controls);
    m_countLabel->setObjectName(QStringLiteral("sheetCountLabel"));
    controlsLayout->addWidget(m_columnsButton);
    controlsLayout->addWidget(m_markButton);
    controlsLayout->addStretch(1);
    controlsLayout->addWidget(m_countLabel);
    controlsLayout->addWidget(m_exportButton);
    layout->addWidget(controls);

    m_model = new SheetTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("sheetTable"));
    m_table->setModel(m_model);
    // Copying relies on whole rows: selectedRows() lists just the rows that are selected in all
    // columns.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setTabKeyNavigation(false); // Tab leaves the table; arrows move within it
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // Fixed heights: nothing is measured per row, whatever the number of rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setDefaultSectionSize(150);
    header->setStretchLastSection(false);
    // Has to come before setSortingEnabled(true), which sorts at once by the indicator's column;
    // -1 means no column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setSortingEnabled(true);
    connect(header, &QHeaderView::customContextMenuRequested, this, &SheetController::headerContextMenu);
    // The model keeps the order the headers show, so that exports and the stored set follow it.
    connect(header, &QHeaderView::sectionMoved, this, [this, header](int, int from, int to) {
        if (m_movingSections)
            return;
        m_movingSections = true;
        // Puts the section back so that header positions and model columns keep the same numbers.
        // Dragging column 1 to place 3 reports from = 1 and to = 3; moveSection(3, 1) undoes it,
        // and moveColumn(1, 3) repeats it in the model. The undoing fires sectionMoved again,
        // which m_movingSections stops.
        header->moveSection(to, from);
        m_movingSections = false;
        moveColumn(from, to);
    });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &SheetController::tableContextMenu);
    layout->addWidget(m_table, 1);

    auto* copyAction = new QAction(tr("Copy"), m_table);
    copyAction->setObjectName(QStringLiteral("sheetCopy"));
    copyAction->setShortcut(QKeySequence::Copy);
    // The shortcut works while the focus is in the table, so a text field such as the column
    // search keeps its own copy command.
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copyAction, &QAction::triggered, this, &SheetController::copy);
    m_table->addAction(copyAction);

    // The selection model is created by setModel() above; another setModel() would replace it and
    // this connection would be lost.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    emit itemSelected(m_model->itemAtRow(current.row()));
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SheetController::updateCountLabel);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SheetController::updateCountLabel);
    updateCountLabel();
}

SheetController::~SheetController() = default;

// Switches to other settings, or back to the defaults on null, and takes the columns and the
// marking from them. Later calls go on using the object, so it has to live until it is replaced or
// the controller is gone.
void SheetController::setSettings(Settings* settings)
{
    m_settings = settings ? settings : m_defaults.get();
    const QStringList stored = m_settings->get(SettingKeys::sheetColumns);
    SheetColumnList columns;
    // Texts that do not parse are dropped. If none is left, the set counts as not chosen and the
    // default columns apply.
    for (const QString& text : stored)
        if (std::optional<SheetColumn> column = SheetColumns::parseColumn(text))
            columns.append(*column);
    m_userColumns = !columns.isEmpty();
    if (m_userColumns)
        m_model->setColumns(columns);
    else
        applyDefaultColumnsIfUnset();
    m_markButton->setChecked(m_settings->get(SettingKeys::sheetMarkDifferences));
    // setChecked() emits toggled just when the state changes, so the model gets the value directly
    // as well.
    m_model->setMarkDifferences(m_settings->get(SettingKeys::sheetMarkDifferences));
}

void SheetController::setItems(const QList<FilelistItemPtr>& items)
{
    m_model->setItems(items);
    applyDefaultColumnsIfUnset();
}

// Brings the columns in line with the files in the model, so setItems() calls it after the items
// are in. A set chosen by the user stays, and unchanged defaults leave the table alone.
void SheetController::applyDefaultColumnsIfUnset()
{
    if (m_userColumns)
        return;
    const SheetColumnList defaults = SheetColumns::defaultColumns(m_model->sampleResults());
    if (defaults == m_model->columns())
        return;
    // New kinds of files bring their columns; the order the user chose stays.
    const int sorted = m_model->sortColumn();
    // The sort column is remembered by what it shows, not by number, since the new set can move
    // it, say from 2 to 4. If the new set lacks it, the indicator is cleared and no sort follows.
    const std::optional<SheetColumn> sortedBy =
        sorted >= 0 ? std::optional<SheetColumn>(m_model->columns().at(sorted)) : std::nullopt;
    const Qt::SortOrder order = m_model->sortOrder();
    m_model->setColumns(defaults);
    const int again = sortedBy ? m_model->columnOf(*sortedBy) : -1;
    showSortIndicator(again, order);
    if (again >= 0)
        m_model->sort(again, order);
}

// ---------------------------------------------------------------------------------------------
// Columns

void SheetController::storeColumns()
{
    // From here on the set is the user's: new files no longer change it until
    // restoreDefaultColumns() or setSettings() clears the flag.
    m_userColumns = true;
    QStringList texts;
    for (const SheetColumn& column : m_model->columns())
        texts.append(SheetColumns::formatColumn(column));
    m_settings->set(SettingKeys::sheetColumns, texts);
}

void SheetController::addColumn(const SheetColumn& column)
{
    m_model->insertSheetColumn(column);
    storeColumns();
    const int position = m_model->columnOf(column);
    // Aims at the top visible row, so the table scrolls sideways to the column without jumping
    // elsewhere in the list. rowAt(0) is -1 when no row is there, hence the max().
    if (position >= 0 && m_model->rowCount() > 0)
        m_table->scrollTo(m_model->index(std::max(0, m_table->rowAt(0)), position));
}

void SheetController::removeColumn(int position)
{
    if (position < 0 || position >= m_model->columnCount())
        return;
    m_model->removeSheetColumn(position);
    // Removing a column shifts the numbers of those to its right, so the indicator is set again
    // from the model.
    showSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    storeColumns();
}

void SheetController::moveColumn(int from, int to)
{
    // A move to the same place must not store anything, since that would turn the default columns
    // into a set of the user's.
    if (from == to)
        return;
    m_model->moveSheetColumn(from, to);
    // The rows are still in order: the indicator only follows its column.
    showSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    storeColumns();
}

void SheetController::showSortIndicator(int column, Qt::SortOrder order)
{
    QHeaderView* header = m_table->horizontalHeader();
    // With sorting enabled, the table sorts when the header reports a new indicator. Muting the
    // header makes this a change of display alone; a caller that needs the rows sorted tells the
    // model itself.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(column, order);
}

void SheetController::restoreDefaultColumns()
{
    // Cleared first, because applyDefaultColumnsIfUnset() returns at once while the flag is set.
    // Resetting the stored set keeps the old choice from coming back with the next setSettings().
    m_userColumns = false;
    m_settings->reset(SettingKeys::sheetColumns);
    applyDefaultColumnsIfUnset();
}

void SheetController::showAsColumn(const QString& group, const QString& label)
{
    if (group.isEmpty() || label.isEmpty())
        return;
    addColumn(SheetColumn{group, label});
    emit columnShown();
}

void SheetController::fillColumnList()
{
    m_columnList->clear();
    // The shown columns first (a file may have gone that had them), then every parameter seen.
    SheetColumnList entries = m_model->columns();
    for (const SheetColumn& column : m_model->parametersSeen())
        if (m_model->columnOf(column) < 0)
            entries.append(column);
    for (const SheetColumn& column : entries) {
        auto* item = new QListWidgetItem(column.title(), m_columnList);
        // The click handler builds its SheetColumn from these two roles, not from the title, so
        // both places must agree on them.
        item->setData(Qt::UserRole, column.group);
        item->setData(Qt::UserRole + 1, column.label);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_model->columnOf(column) >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    // The search text stays from one opening of the menu to the next, so the new entries have to
    // be filtered by it.
    filterColumnList(m_columnSearch->text());
}

void SheetController::filterColumnList(const QString& text)
{
    const QString needle = text.trimmed();
    for (int i = 0; i < m_columnList->count(); ++i) {
        QListWidgetItem* item = m_columnList->item(i);
        // Entries are hidden, not removed, so they keep their data and check state. Case and outer
        // blanks do not count: " gps " finds a title with "GPS", and blanks alone show the whole
        // list.
        item->setHidden(!needle.isEmpty() && !item->text().contains(needle, Qt::CaseInsensitive));
    }
}

void SheetController::headerContextMenu(const QPoint& pos)
{
    // Negative when the click lies beyond the last column; the entries for one column are then
    // left out. It serves as a model column because header and model keep the same order.
    const int position = m_table->horizontalHeader()->logicalIndexAt(pos);
    QMenu menu(this);
    if (position >= 0) {
        menu.addAction(tr("Sort Ascending"), this,
                       [this, position] { m_table->sortByColumn(position, Qt::AscendingOrder); });
        menu.addAction(tr("Sort Descending"), this,
                       [this, position] { m_table->sortByColumn(position, Qt::DescendingOrder); });
        menu.addAction(tr("Remove Column"), this, [this, position] { removeColumn(position); });
        menu.addSeparator();
    }
    if (m_model->sortColumn() >= 0)
        menu.addAction(tr("Keep List Order"), this, [this] {
            // The muted indicator does not reach the model, so the sort is cleared there
            // separately.
            showSortIndicator(-1, Qt::AscendingOrder);
            m_model->clearSort();
        });
    menu.addAction(tr("Restore Default Columns"), this, &SheetController::restoreDefaultColumns);
    menu.exec(m_table->horizontalHeader()->mapToGlobal(pos));
}

// ---------------------------------------------------------------------------------------------
// Marking, selection, copy

bool SheetController::markDifferences() const
{
    return m_model->markDifferences();
}

void SheetController::setMarkDifferences(bool on)
{
    // Called with true from code while the button is off, setChecked() runs this function a second
    // time from within; that inner call updates the model and the settings, and the outer one then
    // finds the model already at true and returns.
    if (m_markButton->isChecked() != on)
        m_markButton->setChecked(on); // comes back here through toggled
    if (m_model->markDifferences() == on)
        return;
    m_model->setMarkDifferences(on);
    m_settings->set(SettingKeys::sheetMarkDifferences, on);
}

// Decides by the selection and the right-clicked row. With rows 2 and 5 selected, m_clickedRow = 5
// gives both, 7 gives row 7 alone, and -1, as with the shortcut, gives both. With no selection and
// no clicked row the list is empty.
QList<int> SheetController::rowsToCopy() const
{
    QList<int> selected;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        selected.append(index.row());
    // selectedRows() promises no order; sorting makes the copy follow the table from top to
    // bottom.
    std::sort(selected.begin(), selected.end());
    if (!selected.isEmpty() && (m_clickedRow < 0 || selected.contains(m_clickedRow)))
        return selected;
    if (m_clickedRow >= 0)
        return {m_clickedRow};
    return {};
}

void SheetController::copy()
{
    const QList<int> rows = rowsToCopy();
    if (rows.isEmpty())
        return;
    const SheetTable table = m_model->table(rows);
    // Offers the rows in two forms, so the program that pastes can take the one it knows. The
    // clipboard takes ownership of the data object.
    auto* mime = new QMimeData;
    mime->setText(SheetExport::csvText(table));
    mime->setHtml(SheetExport::htmlTable(table));
    QApplication::clipboard()->setMimeData(mime);
}

void SheetController::tableContextMenu(const QPoint& pos)
{
    const QModelIndex hit = m_table->indexAt(pos);
    // Set while the menu is open, for enabling the entry and for the copy itself. exec() returns
    // after the chosen action has run, so the reset below comes in time; left set, the row would
    // also steer a later copy by shortcut.
    m_clickedRow = hit.isValid() ? hit.row() : -1;
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("Copy"), this, &SheetController::copy);
    copyAction->setEnabled(!rowsToCopy().isEmpty());
    menu.exec(m_table->viewport()->mapToGlobal(pos));
    m_clickedRow = -1;
}

// A null item, or one without a row, clears the selection. A new current row makes itemSelected()
// go out from here too; if its receiver calls back with the same item, the check for an unchanged
// row ends the exchange.
void SheetController::selectItem(const FilelistItem* item)
{
    const int row = item ? m_model->rowOfItem(item) : -1;
    if (row < 0) {
        if (m_table->selectionModel()->hasSelection())
            m_table->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // Already there: leave the view where the user scrolled it.
    if (m_table->currentIndex().row() == row && m_table->selectionModel()->isRowSelected(row))
        return;
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

void SheetController::updateCountLabel()
{
    m_countLabel->setText(tr("%n file(s)", nullptr, m_model->rowCount()));
}

// ---------------------------------------------------------------------------------------------
// Export

void SheetController::showExportPanel(const QString& format)
{
    const bool html = format == QLatin1String("html");
    auto* panel = new QFileDialog(window(), tr("Export Sheet"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setObjectName(QStringLiteral("sheetSavePanel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(html ? tr("HTML files (*.html)") : tr("CSV files (*.csv)"));
    panel->setDefaultSuffix(html ? QStringLiteral("html") : QStringLiteral("csv"));
    panel->selectFile(tr("Veltrix Sheet") + (html ? QStringLiteral(".html") : QStringLiteral(".csv")));
    panel->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the handler keeps its own copy of the format. The
    // private-information setting is read when the file is chosen, not when the dialog opens.
    connect(panel, &QFileDialog::fileSelected, this, [this, format](const QString& path) {
        exportTo(path, format, m_settings->get(SettingKeys::lastExportWithoutFilePrivate));
    });
    m_savePanel = panel;
    panel->open();
}

bool SheetController::exportTo(const QString& path, const QString& format, bool skipFilePrivate)
{
    const QByteArray bytes = SheetExport::exportDataForFormat(format, m_model->table({}, skipFilePrivate));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // before that leaves an existing file as it was. A failed or short write() returns a number
    // other than the size and ends the chain before commit().
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    VLOG("Error while writing");
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Export Sheet"),
                                tr("The sheet could not be written to “%1”: %2").arg(path, file.errorString()),
                                QMessageBox::Ok, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Does not wait for the user: the caller gets false while the message is still on screen, and
    // the box deletes itself when closed.
    box->open();
    return false;
}
