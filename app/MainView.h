#pragma once

#include "app/FilelistModel.h"
#include "export/ExportEntry.h"
#include "pipeline/AnalysisSeam.h"
#include "pipeline/DataCacher.h"
#include "pipeline/FilelistItem.h"
#include "pipeline/VideoPicture.h"

#include <QCache>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class ComparisonController;
class SheetController;
class ExtendedOutline;
class FilelistTable;
class FolderWalk;
class QShortcut;
class QToolButton;
class MainWindowController;
class PreviewPanel;
class StreamsTable;
class Settings;
class WindowWorker;
class QItemSelection;
namespace Ui {
class MainWindow;
}

// The content of a main window: it holds the window's file list, runs its analysis on a
// DataCacher, arranges the list through the filter (file-name search, content search, hide
// switch), and shows the selected file's result in the summary and extended panes, with the totals
// line, the run's progress and the result search bar.
//
// Ownership: owns the list (through its models) and the DataCacher of the current run; a replaced
// run's DataCacher is cancelled and deleted once its workers have ended. The WindowWorker, the
// settings and the widgets belong to the window.
// Threads: main thread only; results arrive as queued notices. Re-arranging the list after results
// is coalesced to one pass per turn of the event loop. Failures are shown, never thrown: a file
// without a result reads "Can not process the file".
class MainView : public QObject {
    Q_OBJECT
public:
    MainView(MainWindowController& window, Ui::MainWindow& ui, Settings& settings);
    ~MainView() override;

    // Tests swap the analysis (the default is the pipeline's own).
    void setAnalysisSeamFactory(AnalysisSeamFactory factory) { m_seamFactory = std::move(factory); }

    void setWorker(WindowWorker* worker) { m_worker = worker; }
    WindowWorker* worker() const { return m_worker; }
    DataCacher* cacher() const { return m_cacher.get(); }
    FilelistModel* filelistModel() const { return m_model; }
    FilelistProxyModel* arrangedModel() const { return m_arranged; }
    FilelistTable* filelistTable() const;
    StreamsTable* generalStreamsTable() const { return m_streamsTable; }
    ExtendedOutline* advOutline() const { return m_advOutline; }
    ComparisonController* comparisonController() const { return m_comparisonView; }
    SheetController* sheetController() const { return m_sheetView; }
    const QList<FilelistItemPtr>& filelist() const;
    int64_t totalDuration() const { return m_totalDuration; }
    bool canExportAll() const { return m_canExportAll; }
    bool canExport() const;

    // Runs: a new list (replacing the old one and cancelling its run) or files added to it.
    void processFiles(const QList<QUrl>& urls);
    void processAdditionalFiles(const QList<QUrl>& urls);
    void processAdditionalFilesAndSelectFirst(const QList<QUrl>& urls);
    // index -1 appends, -2 appends and selects the first added row, 0 or more inserts there.
    void processAdditionalFilesAtIndex(const QList<QUrl>& urls, int index);
    // Folders are walked on a thread of their own: their files join the list in batches as they
    // are found (analysed at once), and take their natural order when the walk ends. Until then the
    // count shows below the list with a Stop button (Escape does the same); a stopped walk keeps
    // what it found, and so do a new list and files added while it runs.
    bool isWalkingFolders() const { return m_walk != nullptr; }
    void stopWalkingFolders();

    void showFileAtIndex(int arrangedRow);
    void setWindowIsClosing();
    // Takes a result notice; notices are handled in slices of a few milliseconds on later turns of
    // the event loop, so a flood of fast results never holds the window.
    void dataCacherNewObjectReady(const DataCacherNotice& notice);
    void showVeltrixData(const VeltrixDataPtr& data);
    void clearTheView();

    // Commands.
    void reprocessCurrentFile();
    void refreshInfo(int arrangedRow);
    void revealInFileManager(int arrangedRow);
    void copyGeneralInfo();
    void togglePreviewPanel2();
    void doubleClickOnGeneralStreams(const QString& treeId);
    void hideExtSearchBar(bool animated);
    void hideExtSearchBarAnimated();
    void showExtSearchBarAnimated();
    void updateExtSearch();
    void setWrapLongLines();
    void wrappingChanged();
    void updateTotalDurationAndFileCount();
    void updateTotalProgress();
    void updateFilelistFilter();
    void updateFilenameSearch() { updateFilelistFilter(); }
    void updateGlobalSearch() { updateFilelistFilter(); }
    // A new list of ready-made items (a project's), replacing the old one as processFiles does.
    void processItems(const QList<FilelistItemPtr>& items);
    // The rule editor's rules take part in the list's filter from now on.
    void setFilterRules(const FilelistFilterRules& rules);
    const FilelistFilterRules& filterRules() const { return m_filterRules; }
    // Items whose result was replaced outside a run: their rows and, when shown, the panes.
    void itemsReanalysed(const QList<FilelistItemPtr>& items);
    // Null until the preview panel is first opened.
    PreviewPanel* previewPanel() const { return m_previewPanel; }
    void updateComparisonView();
    // The sheet follows the arranged list while it is shown.
    void updateSheetView();

    // Feeds of the export and the comparison.
    ExportEntryList arrayWithDataForExport() const;
    bool isExtSearchBarVisible() const;
    // The busy indicator of the summary pane is shown (it appears 0.4 s after a wait starts).
    bool isBusyIndicatorShown() const;

signals:
    void VELTRIX_workerFileDidChange();
    void VELTRIX_windowArrangedFilelistDidChange();

private:
    void startBusyIndicatorLater(const FilelistItemPtr& item);
    void stopBusyIndicator();
    void filelistItemsDidRemove(const QList<FilelistItemPtr>& items);
    void selectionChanged();
    void arrangedListChanged();
    void scheduleRearrange();
    void handlePendingNotices();
    bool handleNotice(const DataCacherNotice& notice); // true when it showed the selected file
    void selectArrangedRow(int row);
    int selectedArrangedRow() const;
    void dropCacher();
    void startCacher();
    // Starts walking when a location is a folder; false (nothing done) when none is.
    bool walkFolders(const QList<QUrl>& urls, int row, bool selectFirst);
    void addWalkedItems(const QList<FilelistItemPtr>& items, qsizetype found);
    void listWalkedBatches();
    void listWalkedBatch(const QList<FilelistItemPtr>& items);
    void walkEnded(const QList<FilelistItemPtr>& items);
    void finishWalk();
    void insertAndProcess(const QList<FilelistItemPtr>& items, int row);
    void setFailedText(const FilelistItemPtr& item);
    void showExtendedContent(const VeltrixDataPtr& data);
    void setStreamsContent(const VeltrixDataPtr& data);
    // Shows a frame of a video without a cover in the summary pane once it is read or decoded.
    void showVideoPicture(const QString& path);
    VideoPicture::Options videoPictureOptions(std::shared_ptr<std::atomic<bool>> stop) const;

    MainWindowController& m_window;
    Ui::MainWindow& m_ui;
    Settings& m_settings;
    WindowWorker* m_worker = nullptr;
    // Empty: the processor picks the helper or the in-process path from the settings at each run.
    AnalysisSeamFactory m_seamFactory;
    std::unique_ptr<DataCacher> m_cacher;
    FilelistModel* m_model = nullptr;
    FilelistProxyModel* m_arranged = nullptr;
    int64_t m_totalDuration = 0;
    bool m_isWindowClosing = false;
    bool m_canExportAll = false;
    QTimer m_rearrangeTimer;
    QElapsedTimer m_sinceRearrange;
    QTimer m_noticeTimer;
    QList<DataCacherNotice> m_pendingNotices;
    std::unique_ptr<FolderWalk> m_walk; // while folders are walked
    int m_walkRow = -1;                 // where the walk's next files go; -1 the end
    bool m_walkSelectsFirst = false;    // its first file is selected once it arrives
    qsizetype m_walkFound = 0;
    QList<QList<FilelistItemPtr>> m_walkBatches;            // arrived, not listed yet
    std::optional<QList<FilelistItemPtr>> m_walkFinalOrder; // the ended walk's, once its batches are listed
    QTimer m_walkBatchTimer;
    QToolButton* m_stopWalkButton = nullptr;
    QShortcut* m_stopWalkShortcut = nullptr;
    QTimer m_busyTimer;
    FilelistItemPtr m_busyItem;
    StreamsTable* m_streamsTable = nullptr;
    ExtendedOutline* m_advOutline = nullptr;
    ComparisonController* m_comparisonView = nullptr;
    SheetController* m_sheetView = nullptr;
    PreviewPanel* m_previewPanel = nullptr;
    FilelistFilterRules m_filterRules;
    // Video pictures: a picture arriving for a file no longer shown (older generation) is only kept.
    quint64 m_pictureGeneration = 0;
    QCache<QString, QImage> m_videoPictures{32};
    std::shared_ptr<std::atomic<bool>> m_pictureStop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_panelPictureStop = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_picturePool; // last: destroyed first, while the members its tasks use remain
};
