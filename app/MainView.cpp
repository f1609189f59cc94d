/*
 * Runs the contents of one window: it fills the file list, has the files analysed in the
 * background and shows the selected file in the panes. Urls become list items at once or, with a
 * folder among them, in batches from a folder walk; the items go into the model, then to the
 * worker's counts, then to the cacher. The cacher's notices return through a queue that updates
 * the worker, the model and, for the current file, the panes. Selection, totals, comparison, sheet
 * and export go by the arranged rows of the proxy, so a filter affects them all. Single-shot
 * timers cut long work into slices, and the worker and the cacher may be absent, which most
 * methods test first.
 */
#include "app/MainView.h"

#include "app/FilelistTable.h"
#include "app/MainWindowController.h"
#include "app/PlatformIcons.h"
#include "app/comparison/ComparisonController.h"
#include "app/myStaticImageView.h"
#include "app/panes/ExtendedOutline.h"
#include "app/panes/OutlineDelegate.h"
#include "app/panes/StreamsTable.h"
#include "app/sheet/SheetController.h"
#include "core/NativePath.h"
#include "core/Utilities.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/FolderWalk.h"
#include "pipeline/Settings.h"
#include "pipeline/WindowWorker.h"
#include "pipeline/analyzer/HelperCommandRunners.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTreeView>

#include <sys/stat.h>

namespace {

// A file whose result arrives within this time never shows the progress indicator, so stepping
// quickly through the list causes no flicker.
constexpr int kBusyIndicatorDelayMs = 400;
// The clock is read before an entry is begun, so a slice can overrun by one entry: one begun at 7
// ms is still finished.
constexpr int kNoticeSliceMs = 8;
constexpr qint64 kRearrangeIntervalMs = 100;

// Escape and Return in the search fields, as the filter's key table says.
class SearchFieldKeys : public QObject {
public:
    // The parent owns the filter object. The handler answers true for a key it has used up.
    SearchFieldKeys(QObject* parent, std::function<bool(int key)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Answering true ends the event here, so the field itself does not see the key.
            if (m_handler(key))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> m_handler;
};

} // namespace

MainView::MainView(MainWindowController& window, Ui::MainWindow& ui, Settings& settings)
    : QObject(&window), m_window(window), m_ui(ui), m_settings(settings)
{
    // With a single thread the pictures are made one after another, and clearing the pool leaves
    // at most the one already running.
    m_picturePool.setMaxThreadCount(1);
    m_model = new FilelistModel(this);
    m_arranged = new FilelistProxyModel(this);
    m_arranged->setSourceModel(m_model);

    FilelistTable* table = m_ui.filelistTable;
    // The model must be set before the selection is connected: a view gets a new selection model
    // with its model, and a connection to the former one would stay silent.
    table->setModel(m_arranged);
    table->setView(this);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(table, &FilelistTable::filelistItemsDidRemove, this, &MainView::filelistItemsDidRemove);
    connect(table, &FilelistTable::refreshClickedItem, this, &MainView::refreshInfo);
    connect(table, &FilelistTable::revealClickedItem, this, &MainView::revealInFileManager);

    m_rearrangeTimer.setSingleShot(true);
    // A zero interval fires on the next turn of the event loop, so that several starts within one
    // turn end in one pass. scheduleRearrange gives this timer a new interval with each start.
    m_rearrangeTimer.setInterval(0);
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(0);
    connect(&m_noticeTimer, &QTimer::timeout, this, &MainView::handlePendingNotices);
    m_walkBatchTimer.setSingleShot(true);
    m_walkBatchTimer.setInterval(0);
    connect(&m_walkBatchTimer, &QTimer::timeout, this, &MainView::listWalkedBatches);
    connect(&m_rearrangeTimer, &QTimer::timeout, this, [this] {
        // The interval is measured from the start of a pass, so the time the pass itself takes
        // counts towards it.
        m_sinceRearrange.start();
        // Without a filter there is nothing to rearrange, but totals, selection and the open tab
        // are still brought up to date.
        if (m_arranged->filter())
            m_arranged->rearrange();
        arrangedListChanged();
    });
    m_busyTimer.setSingleShot(true);
    m_busyTimer.setInterval(kBusyIndicatorDelayMs);
    connect(&m_busyTimer, &QTimer::timeout, this, [this] {
        // The selection may have moved on, or the file may have been finished, while the timer
        // ran. The indicator appears just for a file that is still current and still unfinished.
        if (m_isWindowClosing || !m_busyItem || m_busyItem->isDone() || m_busyItem != m_worker->currentFile())
            return;
        m_ui.progress->show();
    });
    // The panes.
    m_streamsTable = new StreamsTable(m_ui.generalStreamsContainer);
    m_streamsTable->setObjectName(QStringLiteral("generalStreamsTable"));
    m_streamsTable->setSettings(&m_settings);
    m_ui.generalStreamsLayout->addWidget(m_streamsTable);
    connect(m_streamsTable, &StreamsTable::streamActivated, this, &MainView::doubleClickOnGeneralStreams);
    m_advOutline = new ExtendedOutline(m_ui.tableContainer);
    m_advOutline->setObjectName(QStringLiteral("advOutline"));
    m_advOutline->setSettings(&m_settings);
    m_ui.tableContainerLayout->addWidget(m_advOutline);
    m_comparisonView = new ComparisonController(m_ui.tabComparison);
    m_comparisonView->setObjectName(QStringLiteral("comparisonController"));
    m_comparisonView->setSettings(&m_settings);
    m_ui.comparisonLayout->addWidget(m_comparisonView);
    m_sheetView = new SheetController(m_ui.tabSheet);
    m_sheetView->setObjectName(QStringLiteral("sheetController"));
    m_sheetView->setSettings(&m_settings);
    m_ui.sheetLayout->addWidget(m_sheetView);
    // The sheet selects through the table, so the panes follow by the usual path. An item without
    // an arranged row gives a negative row, which selectArrangedRow ignores.
    connect(m_sheetView, &SheetController::itemSelected, this,
            [this](const FilelistItemPtr& item) { selectArrangedRow(m_arranged->arrangedRowOfItem(item.get())); });
    connect(m_sheetView, &SheetController::columnShown, this,
            [this] { m_window.setCurrentTab(MainWindowController::SheetTab); });
    connect(m_advOutline, &ExtendedOutline::showAsColumnInSheet, m_sheetView, &SheetController::showAsColumn);

    m_ui.progress->hide();
    m_ui.bgProgress->hide();
    m_ui.labelTotalDuration->hide();

    QFont formatFont = m_ui.labelGeneralFormat->font();
    formatFont.setBold(true);
    // A 10 point font becomes 12.5 points here.
    formatFont.setPointSizeF(formatFont.pointSizeF() * 1.25);
    m_ui.labelGeneralFormat->setFont(formatFont);
    QFont headerFont = m_ui.labelGeneralSecondaryHeader1->font();
    headerFont.setBold(true);
    m_ui.labelGeneralSecondaryHeader1->setFont(headerFont);

    // The filter's inputs.
    connect(m_ui.filenameSearchField, &QLineEdit::textChanged, this, [this] { updateFilenameSearch(); });
    m_ui.filenameSearchField->installEventFilter(new SearchFieldKeys(this, [this](int key) {
        // With the field already empty, Escape is not used up and goes on to its normal handling.
        if (key != Qt::Key_Escape || m_ui.filenameSearchField->text().isEmpty())
            return false;
        m_ui.filenameSearchField->clear();
        updateFilenameSearch();
        return true;
    }));
    m_ui.searchField->installEventFilter(new SearchFieldKeys(this, [this](int key) {
        if (key == Qt::Key_Escape) {
            hideExtSearchBarAnimated();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            updateExtSearch();
            return true;
        }
        return false;
    }));
    // Typed text is applied to the outline on Return, but emptying the field brings the whole tree
    // back at once.
    connect(m_ui.searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            updateExtSearch();
    });
    connect(m_ui.searchBarDone, &QToolButton::clicked, this, [this] { hideExtSearchBarAnimated(); });
    connect(m_ui.tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab != MainWindowController::ComparisonTab)
            m_comparisonView->hideControls();
    });

    // Stopping a folder walk: shown only while one runs.
    m_stopWalkButton = new QToolButton(m_ui.leftView);
    m_stopWalkButton->setObjectName(QStringLiteral("stopWalkButton"));
    m_stopWalkButton->setText(tr("Stop"));
    m_stopWalkButton->setToolTip(tr("Stop listing the files of the folders (Esc)"));
    m_stopWalkButton->setAccessibleName(tr("Stop listing files"));
    m_stopWalkButton->hide();
    m_ui.totalsLayout->addWidget(m_stopWalkButton);
    connect(m_stopWalkButton, &QToolButton::clicked, this, &MainView::stopWalkingFolders);
    // The shortcut covers the whole window, so it is enabled just while a walk runs. At other
    // times Escape is left to the search fields and the other widgets.
    m_stopWalkShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), m_ui.leftView->window());
    m_stopWalkShortcut->setEnabled(false);
    connect(m_stopWalkShortcut, &QShortcut::activated, this, &MainView::stopWalkingFolders);
}

MainView::~MainView()
{
    // A picture job holds a pointer to this view. The flag tells a running job to stop, clear
    // drops the jobs not yet begun, and waitForDone must return before the members go.
    m_pictureStop->store(true);
    m_picturePool.clear();
    m_picturePool.waitForDone();
    m_busyTimer.stop();
    m_rearrangeTimer.stop();
    m_noticeTimer.stop();
    m_walkBatchTimer.stop();
    if (m_cacher) {
        // No notice may reach a view that is being taken apart, and the worker has to let go of
        // its plain pointer before the cacher is destroyed with the members.
        m_cacher->disconnect(this);
        if (m_worker)
            m_worker->setDataCacher(nullptr);
    }
}

FilelistTable* MainView::filelistTable() const
{
    return m_ui.filelistTable;
}

const QList<FilelistItemPtr>& MainView::filelist() const
{
    return m_model->items();
}

bool MainView::canExport() const
{
    // This concerns the current file alone. Whether the whole list can be exported is kept in
    // m_canExportAll.
    return m_worker && m_worker->currentVeltrixData() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Runs

namespace {

bool containsFolder(const QList<QUrl>& urls)
{
    const QStringList paths = FilelistFiller::pathsOfUrls(urls);
    // One folder is enough to send all the urls through a walk. stat follows symbolic links, so a
    // link to a folder counts as one, while a path that cannot be examined counts as no folder.
    return std::any_of(paths.begin(), paths.end(), [](const QString& path) {
        struct stat status {};
        return ::stat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
    });
}

} // namespace

void MainView::dropCacher()
{
    if (!m_cacher)
        return;
    // Results still in flight belong to the former run. Disconnecting first keeps their notices
    // out of the queue.
    m_cacher->disconnect(this);
    m_cacher->cancelThreads();
    if (m_worker)
        m_worker->setDataCacher(nullptr);
    // The workers finish their file in flight on their own; the object goes once they have, or
    // with this view at the latest (it joins them then), so it never outlives the settings.
    DataCacher* old = m_cacher.release();
    // With no worker left, nobody would announce an end any more, so the object is deleted here.
    if (old->numberOfLiveThreads() == 0) {
        delete old;
        return;
    }
    old->setParent(this);
    connect(old, &DataCacher::workersDidEnd, old, &QObject::deleteLater);
    // The last worker may end between the first test and the connect, and its signal would then be
    // missed. Asking again after connecting closes that gap; a second deleteLater does no harm.
    if (old->numberOfLiveThreads() == 0)
        old->deleteLater();
}

void MainView::processFiles(const QList<QUrl>& urls)
{
    if (containsFolder(urls)) {
        // With a folder the run starts without files, and the walk adds them batch by batch at the
        // end (-1). Without one the items are made and handed over in a single step.
        processItems({});
        walkFolders(urls, -1, false);
        return;
    }
    processItems(FilelistFiller::fillerWithSourceArray(urls).takeFilelist());
}

bool MainView::walkFolders(const QList<QUrl>& urls, int row, bool selectFirst)
{
    // False tells the caller that nothing was started and that it has to list the urls itself.
    if (!containsFolder(urls))
        return false;
    // One walk runs at a time. Files the former walk has already listed stay in the list.
    stopWalkingFolders();
    m_walk = std::make_unique<FolderWalk>(FilelistFiller::pathsOfUrls(urls));
    m_walkRow = row;
    m_walkSelectsFirst = selectFirst;
    m_walkFound = 0;
    connect(m_walk.get(), &FolderWalk::itemsFound, this, &MainView::addWalkedItems);
    connect(m_walk.get(), &FolderWalk::finished, this, &MainView::walkEnded);
    m_stopWalkButton->show();
    m_stopWalkShortcut->setEnabled(true);
    // m_walk is set by now, so the label shows the number of files found instead of the totals.
    updateTotalDurationAndFileCount();
    // The walk starts after its signals are connected, so that neither a batch nor the end can be
    // missed.
    m_walk->start();
    return true;
}

void MainView::addWalkedItems(const QList<FilelistItemPtr>& items, qsizetype found)
{
    // The walk's batches are only queued here. The number found runs ahead of the number listed,
    // and the label shows the former.
    m_walkFound = found;
    m_walkBatches.append(items);
    if (!m_walkBatchTimer.isActive())
        m_walkBatchTimer.start();
}

void MainView::listWalkedBatches()
{
    // A walk faster than the window queues many batches at once: each turn lists a slice of them,
    // so that the loop is never held by a burst.
    QElapsedTimer slice;
    slice.start();
    // Taken before the loop empties the queue. With three batches of which two fill the first
    // slice, the second turn lists the third batch, sees listing true and starts the timer again,
    // and the third turn puts the files in their final order.
    const bool listing = !m_walkBatches.isEmpty();
    while (!m_walkBatches.isEmpty() && slice.elapsed() < kNoticeSliceMs)
        listWalkedBatch(m_walkBatches.takeFirst());
    // The final order takes a turn of its own too: it costs as much as a slice.
    if (!m_walkBatches.isEmpty() || (listing && m_walkFinalOrder))
        m_walkBatchTimer.start();
    else if (m_walkFinalOrder)
        finishWalk();
}

void MainView::listWalkedBatch(const QList<FilelistItemPtr>& items)
{
    const int arrangedBefore = m_arranged->rowCount();
    // The first file is selected when the caller asked for it, or when nothing is selected yet, as
    // in a list that was just emptied.
    const bool selectFirst = m_walkSelectsFirst || selectedArrangedRow() < 0;
    insertAndProcess(items, m_walkRow);
    // Each batch goes below the one before. Starting at row 5, batches of 3 and 4 files are
    // inserted at rows 5 and 8, and the next one goes to row 12. A row of -1 stays as it is and
    // means the end.
    if (m_walkRow >= 0)
        m_walkRow += static_cast<int>(items.size());
    // A filter may hide the whole batch. The wish to select is then kept for a later one. More
    // rows than before also mean that items is not empty, which constFirst needs.
    if (selectFirst && m_arranged->rowCount() > arrangedBefore) {
        m_walkSelectsFirst = false;
        const int row = m_arranged->arrangedRowOfItem(items.constFirst().get());
        // When the filter hides the batch's first file, the row just past the former last one is
        // taken instead.
        selectArrangedRow(row >= 0 ? row : arrangedBefore);
    }
}

void MainView::walkEnded(const QList<FilelistItemPtr>& items)
{
    // The order is kept until the queued batches are listed, since it covers files the model does
    // not have yet. With batches waiting, listWalkedBatches finishes the walk later.
    m_walkFinalOrder = items;
    if (m_walkBatches.isEmpty())
        finishWalk();
}

void MainView::finishWalk()
{
    // Batches are listed as they are found, so the order of the list is settled once here, when
    // the files are in the model.
    m_model->arrangeItems(*m_walkFinalOrder);
    m_walkFinalOrder.reset();
    // Called while the walk emits its last signal, or from the batches' timer.
    m_walk.release()->deleteLater();
    m_stopWalkButton->hide();
    m_stopWalkShortcut->setEnabled(false);
    // The totals add every file's duration up: in a turn of their own after the reordering.
    QMetaObject::invokeMethod(this, &MainView::updateTotalDurationAndFileCount, Qt::QueuedConnection);
}

void MainView::stopWalkingFolders()
{
    if (!m_walk)
        return;
    // What was listed stays; what the walk found but the window has not listed yet, and what it
    // still sends, is dropped with it.
    m_walk.reset();
    m_walkBatchTimer.stop();
    m_walkBatches.clear();
    m_walkFinalOrder.reset();
    m_stopWalkButton->hide();
    m_stopWalkShortcut->setEnabled(false);
    updateTotalDurationAndFileCount();
}

void MainView::startCacher()
{
    // The view owns the cacher and the worker just points to it, which is why dropCacher and the
    // destructor take the pointer back before the cacher goes.
    m_cacher = std::make_unique<DataCacher>(m_settings, m_seamFactory);
    m_cacher->setThreadMode(m_settings.mtMode());
    connect(m_cacher.get(), &DataCacher::dataCacherNewObjectReady, this, &MainView::dataCacherNewObjectReady);
    if (m_worker)
        m_worker->setDataCacher(m_cacher.get());
}

void MainView::processAdditionalFiles(const QList<QUrl>& urls)
{
    processAdditionalFilesAtIndex(urls, -1);
}

void MainView::processAdditionalFilesAndSelectFirst(const QList<QUrl>& urls)
{
    processAdditionalFilesAtIndex(urls, -2);
}

void MainView::processAdditionalFilesAtIndex(const QList<QUrl>& urls, int index)
{
    // Counted before anything is inserted: this is the arranged row at which appended files begin.
    const int arrangedBefore = m_arranged->rowCount();
    // Adding to an empty list is the same as starting a new run, whatever index was asked for.
    if (filelist().isEmpty()) {
        processFiles(urls);
        return;
    }
    const int count = static_cast<int>(filelist().size());
    // The index is a row of the model, not of the arranged list. Negative and too large values
    // both mean the end: with 10 files, 3 stays 3, while 10, -1 and -2 become -1. The value -2
    // also asks for the first added file to be selected.
    const int row = index >= 0 && index < count ? index : -1;
    if (walkFolders(urls, row, index == -2))
        return;
    const QList<FilelistItemPtr> items = FilelistFiller::fillerWithSourceArray(urls).takeFilelist();
    insertAndProcess(items, row);
    // With 7 rows shown before, the first added file is expected at row 7. If the filter hides all
    // the added files, that row does not exist and the selection stays as it was.
    if (index == -2 && !items.isEmpty())
        selectArrangedRow(arrangedBefore);
}

void MainView::insertAndProcess(const QList<FilelistItemPtr>& items, int row)
{
    if (items.isEmpty())
        return;
    const int count = static_cast<int>(filelist().size());
    // Rows outside the list append. The model takes the files before the worker and the cacher
    // hear of them, so that a result finds its item in the list.
    m_model->insertItems(row >= 0 && row < count ? row : count, items);
    if (!m_cacher)
        startCacher();
    if (m_worker)
        m_worker->startNewProcessingWithFiles(items, false);
    updateTotalDurationAndFileCount();
    updateTotalProgress();
    // This comes last: once the cacher has the files, results may arrive, and the worker must have
    // counted them by then.
    m_cacher->processFiles(items);
}

// ---------------------------------------------------------------------------------------------
// Selection and results

int MainView::selectedArrangedRow() const
{
    const QModelIndexList rows = m_ui.filelistTable->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const QModelIndex current = m_ui.filelistTable->selectionModel()->currentIndex();
    // With several rows selected, the current one wins if it is among them, otherwise the lowest
    // does. For rows 7, 3 and 5 the answer is 5 if row 5 is current and 3 if row 9 is.
    int lowest = rows.first().row();
    for (const QModelIndex& index : rows) {
        if (current.isValid() && index.row() == current.row())
            return index.row();
        lowest = std::min(lowest, index.row());
    }
    return lowest;
}

void MainView::selectArrangedRow(int row)
{
    // Callers rely on this test and pass rows that may not exist, such as -1 for an item the
    // filter hides.
    if (row < 0 || row >= m_arranged->rowCount())
        return;
    QItemSelectionModel* selection = m_ui.filelistTable->selectionModel();
    const QModelIndex index = m_arranged->index(row, 0);
    // The row becomes both the current and the only selected one, so selectedArrangedRow answers
    // it afterwards.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainView::selectionChanged()
{
    const int row = selectedArrangedRow();
    // While rows are shown one is kept selected, so an emptied selection falls back to the first.
    // Selecting it runs this method again, this time with a valid row.
    if (row < 0 && m_arranged->rowCount() > 0) {
        selectArrangedRow(0);
        return; // the new selection shows row 0
    }
    showFileAtIndex(row);
}

void MainView::showFileAtIndex(int arrangedRow)
{
    if (arrangedRow < 0) {
        // A negative row clears the panes when no rows are left. With rows present it is a passing
        // state, and the panes keep their content.
        if (m_arranged->rowCount() != 0)
            return;
        clearTheView();
        stopBusyIndicator();
        if (m_worker)
            m_worker->setCurrentFile(nullptr);
        updateTotalDurationAndFileCount();
        m_window.updateWindowTitle();
        emit VELTRIX_workerFileDidChange();
        return;
    }
    const FilelistItemPtr item = m_arranged->itemAt(arrangedRow);
    if (!item || !m_worker)
        return;
    // The worker's current file is set before anyone is told: canExport, the commands and
    // handleNotice all go by it.
    m_worker->setCurrentFile(item);
    m_window.updateWindowTitle();
    emit VELTRIX_workerFileDidChange();
    if (const VeltrixDataPtr data = item->veltrixData()) {
        stopBusyIndicator();
        showVeltrixData(data);
        return;
    }
    clearTheView();
    // A failed file shows its reason at once. One with neither a result nor a failure is still
    // pending: its panes stay empty until handleNotice receives its result.
    if (item->isFailed()) {
        stopBusyIndicator();
        setFailedText(item);
        return;
    }
    startBusyIndicatorLater(item);
    if (m_cacher)
        m_cacher->processFileFirstly(item);
}

void MainView::startBusyIndicatorLater(const FilelistItemPtr& item)
{
    m_ui.progress->hide();
    m_busyItem = item;
    // Starting a running timer begins the delay anew. Moving to another unfinished file every 300
    // ms therefore never brings the indicator up.
    m_busyTimer.start();
}

void MainView::stopBusyIndicator()
{
    m_busyTimer.stop();
    m_busyItem.reset();
    m_ui.progress->hide();
}

bool MainView::isBusyIndicatorShown() const
{
    // isHidden asks about the widget's own state, so the answer does not depend on whether the
    // window itself is on screen.
    return !m_ui.progress->isHidden();
}

void MainView::setFailedText(const FilelistItemPtr& item)
{
    // The callers clear the panes first, because this fills just two labels and leaves the rest as
    // it is.
    m_ui.labelGeneralFormat->setText(tr("Can not process the file"));
    const QString reason = item ? item->failureReason() : QString();
    m_ui.labelGeneralKind->setText(reason.isEmpty() ? tr("no engine can read this file") : reason);
}

void MainView::dataCacherNewObjectReady(const DataCacherNotice& notice)
{
    if (m_isWindowClosing || !notice.file || !m_worker)
        return;
    // Notices are queued rather than handled on arrival, so that a burst of them shares one update
    // of the totals, the progress and the arrangement.
    m_pendingNotices.append(notice);
    if (!m_noticeTimer.isActive())
        m_noticeTimer.start();
}

void MainView::handlePendingNotices()
{
    // The window may have begun to close, or the worker may have gone, after these notices were
    // queued.
    if (m_isWindowClosing || !m_worker) {
        m_pendingNotices.clear();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    qsizetype handled = 0;
    // The selected file's panes take a turn of their own: with a slice of other results they would
    // hold the loop too long.
    while (handled < m_pendingNotices.size() && slice.elapsed() < kNoticeSliceMs)
        if (handleNotice(m_pendingNotices.at(handled++)))
            break;
    // The loop goes by index and the handled notices leave in one step. If 12 of 30 are handled
    // when the slice ends, the first 12 are removed and 18 wait for the next turn.
    m_pendingNotices.remove(0, handled);
    // The run's last result arranges the list at once: its final state is never held back.
    if (m_pendingNotices.isEmpty() && m_worker->processingIsDone())
        m_rearrangeTimer.start(0);
    else
        scheduleRearrange();
    // With no selection, the first row is selected as soon as there is one, for instance when the
    // filter begins to let files through.
    if (selectedArrangedRow() < 0 && m_arranged->rowCount() > 0)
        selectArrangedRow(0);
    updateTotalDurationAndFileCount();
    updateTotalProgress();
    if (!m_pendingNotices.isEmpty())
        m_noticeTimer.start();
}

bool MainView::handleNotice(const DataCacherNotice& notice)
{
    // A new result changes the sum of durations, so the next update of the totals adds them up
    // again.
    if (notice.data)
        m_worker->setIsTotalDurationChanged(true);
    // The worker counts the file here. handlePendingNotices asks it after the loop whether the run
    // is done, so this must not be left out for files that failed.
    m_worker->fileIsReady(notice.file);
    // A reason the file already has is kept; the notice just fills an empty one. It is set before
    // the model announces the change and before setFailedText reads it.
    if (!notice.failureReason.isEmpty() && notice.file->failureReason().isEmpty())
        notice.file->setFailureReason(notice.failureReason);
    m_model->itemChanged(notice.file.get());

    if (notice.file == m_worker->currentFile()) {
        stopBusyIndicator();
        // A notice with another status ends the busy state but leaves the panes as they are.
        if (notice.status == DataCacherNotice::Analysed) {
            if (notice.data)
                showVeltrixData(notice.data);
            else {
                clearTheView();
                setFailedText(notice.file);
            }
        }
        // The current file has the same identity as before but a new state, so listeners are told
        // as if it had changed. Answering true ends the slice.
        emit VELTRIX_workerFileDidChange();
        return true;
    }
    return false;
}

void MainView::scheduleRearrange()
{
    // One pass per burst of notices, and while results stream in at most one per interval: a pass
    // over a long filtered list costs milliseconds.
    if (m_rearrangeTimer.isActive())
        return;
    // A pass begun 30 ms ago puts the next one off by 70 ms. One begun 250 ms ago, or no pass so
    // far, gives 0 and runs on the next turn.
    const qint64 since = m_sinceRearrange.isValid() ? m_sinceRearrange.elapsed() : kRearrangeIntervalMs;
    m_rearrangeTimer.start(static_cast<int>(std::max<qint64>(0, kRearrangeIntervalMs - since)));
}

void MainView::arrangedListChanged()
{
    updateTotalDurationAndFileCount();
    emit VELTRIX_windowArrangedFilelistDidChange();
    // The selected file may have been filtered out, which leaves no selection behind.
    if (selectedArrangedRow() < 0 && m_arranged->rowCount() > 0)
        selectArrangedRow(0);
    // The comparison and the sheet are rebuilt from the arranged rows, which costs time on a long
    // list, so here just the tab on show is refreshed.
    if (m_window.currentTab() == MainWindowController::ComparisonTab)
        updateComparisonView();
    if (m_window.currentTab() == MainWindowController::SheetTab)
        updateSheetView();
}

void MainView::setWindowIsClosing()
{
    // The flag goes up before anything is stopped, so that notices still arriving are turned away.
    m_isWindowClosing = true;
    stopBusyIndicator();
    m_rearrangeTimer.stop();
    m_noticeTimer.stop();
    m_pendingNotices.clear();
    m_walkBatchTimer.stop();
    m_walkBatches.clear();
    // The picture job is told to stop but not waited for here; the destructor does that. The
    // cacher's threads, in contrast, are joined below.
    m_pictureStop->store(true);
    m_picturePool.clear();
    if (m_cacher)
        m_cacher->cancelThreadsAndWait();
}

// ---------------------------------------------------------------------------------------------
// Panes

void MainView::clearTheView()
{
    // A video picture still being made belongs to the former file. With a new generation it is
    // stored when it arrives but not shown.
    ++m_pictureGeneration;
    m_ui.cover->setImage({});
    m_ui.labelGeneralKind->clear();
    m_ui.labelGeneralFormat->clear();
    m_ui.labelGeneralSize->clear();
    m_ui.labelGeneralSecondaryHeader1->clear();
    m_ui.labelGeneralSecondary1->clear();
    setStreamsContent(nullptr);
    showExtendedContent(nullptr);
}

void MainView::showVeltrixData(const VeltrixDataPtr& data)
{
    const GeneralInfo* general = data ? data->generalInfo() : nullptr;
    // A result without general information is treated like a failure, because there would be
    // nothing to put in the labels.
    if (!general || general->isEmpty()) {
        clearTheView();
        setFailedText(m_worker ? m_worker->currentFile() : nullptr);
        return;
    }
    m_ui.labelGeneralKind->setText(general->fileKind.value_or(QString()));
    m_ui.labelGeneralFormat->setText(general->format.value_or(QString()));
    m_ui.labelGeneralSize->setText(general->filesize.value_or(QString()));

    const QString duration = general->duration.value_or(QString());
    // One pair of labels serves two purposes: a duration takes precedence, an image size comes
    // next, and with neither both labels are emptied.
    if (duration.isEmpty()) {
        if (general->imageSize.value_or(QString()).isEmpty()) {
            m_ui.labelGeneralSecondaryHeader1->clear();
            m_ui.labelGeneralSecondary1->clear();
        } else {
            m_ui.labelGeneralSecondaryHeader1->setText(tr("Image Size:"));
            m_ui.labelGeneralSecondary1->setText(general->imageSizeMP.value_or(QString()));
        }
    } else {
        m_ui.labelGeneralSecondaryHeader1->setText(tr("Duration:"));
        const QString bitrate = general->bitrate.value_or(QString());
        // A duration of "3:20" with a bitrate of "320 kb/s" reads "3:20 (320 kb/s)". Without a
        // bitrate the duration stands alone.
        m_ui.labelGeneralSecondary1->setText(bitrate.isEmpty() ? duration
                                                               : QStringLiteral("%1 (%2)").arg(duration, bitrate));
    }

    // The generation moves on before the new cover is set, so a late picture of the former file
    // cannot replace it.
    ++m_pictureGeneration;
    const QImage cover = PlatformIcons::imageFromCoverData(general->coverData);
    if (!cover.isNull()) {
        m_ui.cover->setCoverImage(cover);
    } else {
        // Without a cover the icon of the file's kind is shown. For a video it is a placeholder
        // until showVideoPicture has something better. The pixel ratio keeps it sharp: at a ratio
        // of 2, 256 points ask for 512 pixels.
        m_ui.cover->setImage(
            PlatformIcons::iconForFile(data->filename(),
                                       PlatformIcons::kindOf(data->isVideo(), data->isAudio(), data->isImage()))
                .pixmap(QSize(256, 256), m_ui.cover->devicePixelRatioF())
                .toImage());
        if (data->isVideo())
            showVideoPicture(data->filename());
    }

    setStreamsContent(data);
    showExtendedContent(data);
}

VideoPicture::Options MainView::videoPictureOptions(std::shared_ptr<std::atomic<bool>> stop) const
{
    // The same flag goes to the command runner and to the picture options, so raising it once
    // reaches both.
    return {m_settings.get(SettingKeys::writeSharedThumbnails),
            HelperCommandRunners::stoppableCommandRunner(HelperCommandRunners::optionsFromSettings(m_settings), stop),
            stop};
}

void MainView::showVideoPicture(const QString& path)
{
    struct stat status {};
    // The modification time in nanoseconds, so that two changes within one second still differ: 5
    // s and 20 ns give 5000000020. A file that cannot be examined gives 0.
    const qint64 modified = ::stat(nativePath(path).constData(), &status) == 0
                                ? qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec
                                : 0;
    // With the time in the key, a file that was changed gets a new picture, while an unchanged one
    // is answered from the store.
    const QString key = path + QLatin1Char('\n') + QString::number(modified);
    if (const QImage* known = m_videoPictures.object(key)) {
        // A null image is stored as well. It records that the file gave no picture, so the work is
        // not repeated each time the file is selected.
        if (!known->isNull())
            m_ui.cover->setCoverImage(*known);
        return;
    }
    m_picturePool.clear(); // a picture not started yet is for a file no longer shown
    const quint64 generation = m_pictureGeneration;
    // The options are built here, on the calling thread, because they read the settings. The job
    // works on copies of all its values and uses the view just to post its answer.
    m_picturePool.start([this, generation, key, path, options = videoPictureOptions(m_pictureStop)] {
        const QImage picture = VideoPicture::pictureOf(path, options);
        // A job that was told to stop may hold no picture merely because it was cut short. Leaving
        // here keeps that from being stored as the file's answer.
        if (options.stop->load())
            return;
        // The store and the widgets belong to the main thread, so the picture is handed over
        // through the event queue.
        QMetaObject::invokeMethod(
            this,
            [this, generation, key, picture] {
                // The store takes ownership of the new image and may discard it at any later
                // insert, so the cover is set from the captured copy.
                m_videoPictures.insert(key, new QImage(picture));
                if (generation == m_pictureGeneration && !picture.isNull())
                    m_ui.cover->setCoverImage(picture);
            },
            Qt::QueuedConnection);
    });
}

void MainView::setStreamsContent(const VeltrixDataPtr& data)
{
    if (data)
        m_streamsTable->setContent(data);
    else
        m_streamsTable->clear();
}

void MainView::showExtendedContent(const VeltrixDataPtr& data)
{
    if (!data || !data->extendedContent()) {
        m_advOutline->clear();
        return;
    }
    // The search text counts just while its bar is shown. A search without a match gives an empty
    // tree, not the whole one.
    if (isExtSearchBarVisible() && !m_ui.searchField->text().isEmpty())
        m_advOutline->setTree(data->extendedContentHaving(m_ui.searchField->text()).value_or(ExtTreeItemList()));
    else
        m_advOutline->setTree(*data->extendedContent());
    m_advOutline->expandAllItems();
}

void MainView::doubleClickOnGeneralStreams(const QString& treeId)
{
    // A stream without an id has no place in the outline to go to, so the tab does not change
    // either.
    if (treeId.isEmpty())
        return;
    m_window.setCurrentTab(MainWindowController::ExtendedTab);
    m_advOutline->scrollToTreeId(treeId);
}

// ---------------------------------------------------------------------------------------------
// Commands

void MainView::reprocessCurrentFile()
{
    const FilelistItemPtr item = m_worker ? m_worker->currentFile() : nullptr;
    if (!item || !m_cacher)
        return;
    // The old result must go first: showFileAtIndex shows whatever result the item holds. The new
    // one comes back as a notice and fills the panes through handleNotice.
    item->resetVeltrixData();
    m_model->itemChanged(item.get());
    clearTheView();
    startBusyIndicatorLater(item);
    m_cacher->processFileFirstly(item);
}

void MainView::refreshInfo(int arrangedRow)
{
    const FilelistItemPtr item = m_arranged->itemAt(arrangedRow);
    if (!item || !m_cacher)
        return;
    item->resetVeltrixData();
    m_model->itemChanged(item.get());
    // Any row can be refreshed, but the panes are cleared just when it holds the current file. For
    // another file the list row alone changes.
    if (m_worker && item == m_worker->currentFile()) {
        clearTheView();
        startBusyIndicatorLater(item);
    }
    m_cacher->processFileFirstly(item);
}

void MainView::revealInFileManager(int arrangedRow)
{
    const FilelistItemPtr item = m_arranged->itemAt(arrangedRow);
    if (!item)
        return;
    const QString path = item->filename();
    // The containing folder is the fallback when there is no session bus or when the call fails.
    // The file itself is then not highlighted.
    const QUrl folder = NativePath::toUrl(QFileInfo(path).absolutePath());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{NativePath::toUrl(path).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // Asynchronous: a file manager that is slow to start must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The folder is captured by value, because the answer comes long after this method has
    // returned. The watcher is a child of this view and is deleted once it has answered.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            QDesktopServices::openUrl(folder);
        finished->deleteLater();
    });
}

void MainView::copyGeneralInfo()
{
    const VeltrixDataPtr data = m_worker ? m_worker->currentVeltrixData() : nullptr;
    if (!data)
        return;
    // A current result implies a current file, so the worker's file can be used without another
    // test.
    const QString name = QFileInfo(m_worker->currentFile()->filename()).fileName();
    // The name is underlined with as many dashes as it has characters: "a.mkv" gets five. The
    // three values are filled in by one arg call, so a "%2" within a file name is left as it
    // stands.
    QGuiApplication::clipboard()->setText(Utilities::escapedControlCharacters(
        QStringLiteral("%1\n%2\n%3")
            .arg(name, QString(name.size(), QLatin1Char('-')), data->stringForExportGeneral())));
}

bool MainView::isExtSearchBarVisible() const
{
    return !m_ui.searchBar->isHidden();
}

void MainView::showExtSearchBarAnimated()
{
    if (isExtSearchBarVisible()) {
        m_ui.searchField->setFocus();
        return;
    }
    const int height = m_ui.searchBar->sizeHint().height();
    // The limit is set to 0 before the bar is shown, otherwise it would flash up at full height
    // before the animation starts.
    m_ui.searchBar->setMaximumHeight(0);
    m_ui.searchBar->show();
    auto* animation = new QPropertyAnimation(m_ui.searchBar, "maximumHeight", this);
    animation->setDuration(100);
    animation->setStartValue(0);
    animation->setEndValue(height);
    // The limit served the animation alone. Lifting it lets the layout size the bar freely again.
    connect(animation, &QPropertyAnimation::finished, this,
            [this] { m_ui.searchBar->setMaximumHeight(QWIDGETSIZE_MAX); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_ui.searchField->setFocus();
}

void MainView::hideExtSearchBar(bool animated)
{
    if (!isExtSearchBarVisible()) {
        updateFilelistFilter();
        return;
    }
    // If the bar is not on screen, for instance because the window is hidden, there is nothing to
    // animate and it is hidden at once.
    if (!animated || !m_ui.searchBar->isVisible()) {
        m_ui.searchBar->hide();
        m_ui.searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        auto* animation = new QPropertyAnimation(m_ui.searchBar, "maximumHeight", this);
        animation->setDuration(200);
        animation->setStartValue(m_ui.searchBar->height());
        animation->setEndValue(0);
        // The bar is hidden when the animation ends, so isExtSearchBarVisible still answers true
        // for these 200 ms.
        connect(animation, &QPropertyAnimation::finished, this, [this] {
            m_ui.searchBar->hide();
            m_ui.searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    updateFilelistFilter();
}

void MainView::hideExtSearchBarAnimated()
{
    hideExtSearchBar(true);
    m_advOutline->setFocus();
    const VeltrixDataPtr data = m_worker ? m_worker->currentVeltrixData() : nullptr;
    if (data && data->extendedContent()) {
        // The whole tree is set here directly. showExtendedContent would still filter it, because
        // the bar counts as visible during the animation and its text is kept.
        m_advOutline->setTree(*data->extendedContent());
        m_advOutline->expandAllItems();
    }
}

void MainView::updateExtSearch()
{
    updateFilelistFilter();
    const VeltrixDataPtr data = m_worker ? m_worker->currentVeltrixData() : nullptr;
    if (!data)
        return;
    const QString text = m_ui.searchField->text();
    // An empty text gives the whole tree, or an empty one if the result has none. Any other text
    // gives the matching part, which is empty without a match.
    m_advOutline->setTree(text.isEmpty() ? data->extendedContent() ? *data->extendedContent() : ExtTreeItemList()
                                         : data->extendedContentHaving(text).value_or(ExtTreeItemList()));
    m_advOutline->expandAllItems();
}

void MainView::setWrapLongLines()
{
    const bool wrap = m_settings.get(SettingKeys::wrapLongLines);
    m_advOutline->setWrapLongLines(wrap);
    m_streamsTable->setWrapLongLines(wrap);
    m_comparisonView->setWrapLongLines(wrap);
}

void MainView::wrappingChanged()
{
    setWrapLongLines();
}

void MainView::updateTotalDurationAndFileCount()
{
    const QList<FilelistItemPtr>& items = filelist();
    // The label has four states, tested in this order: a walk is running, the list is empty,
    // results are outstanding, all is done. Just the last one allows the export of the whole list.
    if (m_walk) {
        m_ui.labelTotalDuration->show();
        m_ui.labelTotalDuration->setText(tr("Listing files… %n found", nullptr, static_cast<int>(m_walkFound)));
        m_canExportAll = false;
        return;
    }
    if (items.isEmpty()) {
        m_ui.labelTotalDuration->hide();
        m_canExportAll = false;
        return;
    }
    m_ui.labelTotalDuration->show();
    const int arrangedCount = m_arranged->rowCount();
    // With a filter that lets 12 of 40 files through, the label counts 12 and names the 40 as the
    // total.
    const bool everyItemArranged = arrangedCount == items.size();
    const QString files = everyItemArranged ? tr("%n file(s)", nullptr, arrangedCount)
                                            : tr("%n file(s) (of %1 total)", nullptr, arrangedCount).arg(items.size());
    const bool done = m_worker && m_worker->processingIsDone();
    if (!done) {
        m_ui.labelTotalDuration->setText(files);
        m_canExportAll = false;
        return;
    }
    // The sum over the whole list is kept and made anew just after a result has arrived or files
    // were removed, because this method runs after each slice of notices.
    if (m_worker->isTotalDurationChanged()) {
        m_totalDuration = 0;
        for (const FilelistItemPtr& item : items)
            if (const VeltrixDataPtr data = item->veltrixData())
                m_totalDuration += data->duration();
        m_worker->setIsTotalDurationChanged(false);
    }
    int64_t shown = m_totalDuration;
    // The kept sum covers files the filter hides, so with a filter the shown rows are added up
    // separately each time. Rows without a result add nothing.
    if (!everyItemArranged) {
        shown = 0;
        for (int row = 0; row < arrangedCount; ++row)
            if (const VeltrixDataPtr data = m_arranged->itemAt(row)->veltrixData())
                shown += data->duration();
    }
    const QString duration = shown > 0 ? formatDurationUpToSeconds(shown) : QStringLiteral("00:00:00");
    m_ui.labelTotalDuration->setText(tr("%1 in %2").arg(duration, files));
    m_canExportAll = true;
}

void MainView::updateTotalProgress()
{
    if (!m_worker)
        return;
    const int64_t toProcess = m_worker->countToProcess();
    const int64_t processed = m_worker->countProcessed();
    // A progress bar repaints at once on a change of its value, holding the loop while results
    // stream in; with updates off it is drawn with the rest of the window instead.
    m_ui.bgProgress->setUpdatesEnabled(false);
    m_ui.bgProgress->setMaximum(static_cast<int>(toProcess));
    // The value is held within the maximum, since a bar ignores a value outside its range.
    m_ui.bgProgress->setValue(static_cast<int>(std::min(processed, toProcess)));
    m_ui.bgProgress->setUpdatesEnabled(true);
    m_ui.bgProgress->setToolTip(tr("%1 of %2 processed").arg(processed).arg(toProcess));
    // A run of a single file does not bring the bar up; from two files on it is shown until the
    // run is done.
    if (m_worker->processingIsDone())
        m_ui.bgProgress->hide();
    else if (toProcess >= 2)
        m_ui.bgProgress->show();
}

void MainView::updateFilelistFilter()
{
    FilelistItemFilter filter;
    filter.hideUnknownFiles = m_window.isHideUnknownFiles();
    filter.filenameSearch = m_ui.filenameSearchField->text();
    // The window may have no global search field, and that criterion then stays empty.
    if (QLineEdit* global = m_window.globalSearchField())
        filter.globalSearch = global->text();
    filter.rules = m_filterRules;
    // A filter without any criterion is passed as none at all, which also spares the timed passes
    // their rearranging.
    m_arranged->setFilter(filter.isActive() ? std::optional<FilelistItemFilter>(filter) : std::nullopt);
    // Called directly rather than through the timer, so that selection and totals already fit the
    // new filter when this method returns.
    arrangedListChanged();
}

void MainView::filelistItemsDidRemove(const QList<FilelistItemPtr>& items)
{
    if (!m_worker)
        return;
    // The files have already left the list; this takes them out of the worker's counts, which the
    // test below relies on.
    for (const FilelistItemPtr& item : items)
        m_worker->fileIsRemoved(item);
    // Removing the last unprocessed files ends the run: nothing else would report it.
    if (m_worker->countProcessed() >= m_worker->countToProcess())
        m_worker->setProcessingIsDone(true);
    updateTotalProgress();
    // Raised before the totals are updated, otherwise the durations of the removed files would
    // stay in the sum.
    m_worker->setIsTotalDurationChanged(true);
    updateTotalDurationAndFileCount();
    // With no row left, the panes still show a removed file. A row of -1 clears them and the
    // worker's current file.
    if (m_arranged->rowCount() == 0)
        showFileAtIndex(-1);
}

void MainView::updateComparisonView()
{
    QList<VeltrixDataPtr> results;
    QStringList paths;
    const int limit = m_settings.get(SettingKeys::compareFilesLimit);
    const int count = m_arranged->rowCount();
    // The limit counts results, not rows. With a limit of 3 and row 2 still pending, rows 0, 1 and
    // 3 are compared.
    for (int row = 0; row < count && results.size() < limit; ++row) {
        const FilelistItemPtr item = m_arranged->itemAt(row);
        if (const VeltrixDataPtr data = item->veltrixData()) {
            results.append(data);
            // Both lists grow together, so a path has the same index as its result.
            paths.append(item->prefixedPath());
        }
    }
    m_comparisonView->setItems(results, paths);
}

void MainView::updateSheetView()
{
    // The items are set before the selection, because the sheet can select just what it holds.
    m_sheetView->setItems(m_arranged->arrangedItems());
    // The sheet shows the list's file selected; selecting it there selects the same file back.
    const int row = selectedArrangedRow();
    m_sheetView->selectItem(row >= 0 ? m_arranged->itemAt(row).get() : nullptr);
}

ExportEntryList MainView::arrayWithDataForExport() const
{
    ExportEntryList entries;
    const int count = m_arranged->rowCount();
    for (int row = 0; row < count; ++row) {
        const FilelistItemPtr item = m_arranged->itemAt(row);
        // The entries follow the arranged order. Files hidden by the filter, or without a result,
        // are left out, so there may be fewer entries than files in the list.
        if (const VeltrixDataPtr data = item->veltrixData())
            entries.append({item->filename(), item->prefixedPath(), data});
    }
    return entries;
}
