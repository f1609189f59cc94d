// The main view's side of the window commands: the preview panel, the rule editor's rules, project
// lists and results replaced by the metadata removal.

#include "app/FilelistTable.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "app/preview/PreviewPanel.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/Settings.h"
#include "pipeline/WindowWorker.h"
#include "ui_MainWindow.h"

#include <QItemSelectionModel>
#include <QLabel>

void MainView::togglePreviewPanel2()
{
    if (!m_previewPanel) {
        m_previewPanel = new PreviewPanel(&m_window);
        m_previewPanel->setObjectName(QStringLiteral("previewPanel"));
        m_previewPanel->setVideoPictureOptions(videoPictureOptions(m_panelPictureStop));
        connect(&m_settings, &Settings::changed, m_previewPanel, [this](const QString& key) {
            if (key == SettingKeys::writeSharedThumbnails || key == SettingKeys::analyzerTimeLimit ||
                key == SettingKeys::analyzeInProcess)
                m_previewPanel->setVideoPictureOptions(videoPictureOptions(m_panelPictureStop));
        });
        connect(m_previewPanel, &PreviewPanel::nextRequested, this, [this] {
            const int row = selectedArrangedRow();
            if (row + 1 < m_arranged->rowCount())
                selectArrangedRow(row + 1);
        });
        connect(m_previewPanel, &PreviewPanel::previousRequested, this, [this] {
            const int row = selectedArrangedRow();
            if (row > 0)
                selectArrangedRow(row - 1);
        });
        // The panel follows the list's current file while it is shown.
        connect(this, &MainView::VELTRIX_workerFileDidChange, m_previewPanel, [this] {
            if (!m_previewPanel->isVisible())
                return;
            if (const FilelistItemPtr& current = m_worker ? m_worker->currentFile() : nullptr)
                m_previewPanel->setItem(current);
            else
                m_previewPanel->clear();
        });
    }
    if (!m_previewPanel->isVisible()) {
        // From the list's context menu: the clicked row is the one to preview.
        if (const int clicked = m_ui.filelistTable->clickedRow(); clicked >= 0)
            selectArrangedRow(clicked);
        const FilelistItemPtr current = m_worker ? m_worker->currentFile() : nullptr;
        if (!current)
            return;
        m_previewPanel->setItem(current);
    }
    m_previewPanel->togglePanel();
}

void MainView::processItems(const QList<FilelistItemPtr>& items)
{
    stopWalkingFolders();
    m_ui.filelistTable->clearSelection();
    m_model->setItems({});
    m_totalDuration = 0;
    m_ui.labelTotalDuration->setText(QString());
    if (m_worker)
        m_worker->setCurrentFile(nullptr);

    dropCacher();
    m_pendingNotices.clear(); // the old run's results never reach the new list
    startCacher();
    m_model->setItems(items);
    if (m_worker)
        m_worker->startNewProcessingWithFiles(items, true);
    updateTotalDurationAndFileCount();
    updateTotalProgress();
    m_cacher->processFiles(items);
    if (m_arranged->rowCount() > 0)
        selectArrangedRow(0);
    else
        showFileAtIndex(-1);
}

void MainView::setFilterRules(const FilelistFilterRules& rules)
{
    m_filterRules = rules;
    updateFilelistFilter();
}

void MainView::itemsReanalysed(const QList<FilelistItemPtr>& items)
{
    for (const FilelistItemPtr& item : items)
        m_model->itemChanged(item.get());
    // Content searches and rules look at the results, so the arrangement may change too.
    updateFilelistFilter();
    const FilelistItemPtr current = m_worker ? m_worker->currentFile() : nullptr;
    if (current && items.contains(current)) {
        if (const VeltrixDataPtr data = current->veltrixData())
            showVeltrixData(data);
        emit VELTRIX_workerFileDidChange();
    }
}
