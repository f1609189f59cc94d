#pragma once

#include "pipeline/DataCacher.h"
#include "pipeline/FilelistItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <unordered_map>

// The per-window bookkeeping of a run: the item shown now, how many items are to be processed and
// how many are, and whether the total duration must be summed again. Items are counted by
// identity, once per hand-over; an item reported again (a status-2 notice, a second forcing) is
// not counted twice.
//
// Ownership: the counts hold their items; the DataCacher and the project are only referenced (the
// window owns both). Threads: main thread only.
class WindowWorker {
public:
    // A clean start forgets the previous run; otherwise what is still unprocessed carries over.
    void startNewProcessingWithFiles(const QList<FilelistItemPtr>& files, bool cleanStart);
    // Counts the item as processed, unless it has been counted for every hand-over already.
    void fileIsReady(const FilelistItemPtr& file);
    void fileIsRemoved(const FilelistItemPtr& file);

    const FilelistItemPtr& currentFile() const { return m_currentFilelistItem; }
    void setCurrentFile(FilelistItemPtr file) { m_currentFilelistItem = std::move(file); }
    // The current item's full path, result and map location; absent without a current item.
    std::optional<QString> currentFilePath() const;
    VeltrixDataPtr currentVeltrixData() const;
    std::optional<MapLocationInfo> currentMapLocationInfo() const;

    int64_t countToProcess() const { return m_countToProcess; }
    int64_t countProcessed() const { return m_countProcessed; }
    bool processingIsDone() const { return m_processingIsDone; }
    void setProcessingIsDone(bool value) { m_processingIsDone = value; }
    bool isTotalDurationChanged() const { return m_isTotalDurationChanged; }
    void setIsTotalDurationChanged(bool value) { m_isTotalDurationChanged = value; }

    DataCacher* dataCacher() const { return m_cacher; }
    void setDataCacher(DataCacher* cacher);
    QObject* project() const { return m_project; }
    void setProject(QObject* project) { m_project = project; }

private:
    using Counts = std::unordered_map<FilelistItemPtr, int64_t>;
    static int64_t countOf(const Counts& counts, const FilelistItemPtr& file);
    static void removeOne(Counts& counts, const FilelistItemPtr& file);

    FilelistItemPtr m_currentFilelistItem;
    QPointer<DataCacher> m_cacher;
    bool m_isTotalDurationChanged = false;
    Counts m_filesToBeDone;
    Counts m_filesDone;
    int64_t m_countToProcess = 0;
    int64_t m_countProcessed = 0;
    bool m_processingIsDone = false;
    QPointer<QObject> m_project;
};
