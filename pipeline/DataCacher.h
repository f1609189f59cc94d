#pragma once

#include "pipeline/AnalysisSeam.h"
#include "pipeline/DataCacherFileQueue.h"
#include "pipeline/FilelistItem.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QThread;
class Settings;

// What a worker reports for one queue entry.
struct DataCacherNotice {
    enum Status {
        Analysed = 1,      // this notice's worker analysed the item
        AlreadyHandled = 2 // the item was analysed already, or by another worker: one more queue entry of it
    };

    FilelistItemPtr file;
    VeltrixDataPtr data; // null when there is none
    int status = Analysed;
    QString failureReason; // the seam's reason when the analysis failed; usually empty
};
Q_DECLARE_METATYPE(DataCacherNotice)

// Analyses file list items on 1 to N worker threads ("DataCacherThread") over one shared queue,
// stores each result on its item and reports every queue entry with one notice, unless the run
// was cancelled. A file forced to the front (the one the user selected) comes right after the
// analyses in flight: a seam that works ahead takes back the file it sent ahead when that file's
// analysis has not begun, and the worker queues that file again behind the forced ones.
//
// The delegate is whoever connects to dataCacherNewObjectReady: notices are queued to the thread
// the DataCacher lives on and emitted there in the order the workers sent them; a worker never
// waits for them. Disconnecting drops the notices still on their way.
//
// Ownership: the DataCacher owns its worker threads. Each worker owns its seam and, when the
// settings choose ExifTool, its stay-open bridge; both are created and destroyed on the worker.
// Destroying the DataCacher cancels the workers and joins them: at once with the helper, whose
// analysis in flight is killed; after the analysis in flight with an in-process seam.
// The settings object must outlive the DataCacher.
//
// Threads: the public methods run on the thread that created the DataCacher (the main thread).
// processFilesInThread, setFileIsInProcess, setFileIsDone and dataReady run only on workers. Two
// locks exist: the queue's lock and m_safeLock (the worker sets, the waiting counts and the items'
// result fields); they are never held together.
//
// Cancelling (cancelThreads, cancelThreadsAndWait, destruction) drops the rest of the queue and the
// result of every analysis in flight: such an item is left as it was (not done, no result), so a
// later run analyses it again.
//
// Failures: an analysis that answers null leaves its item done and failed; its notice carries no
// result but the seam's reason. A path that is not a regular file fails without the seam, with
// notARegularFileReason. A bridge that cannot start leaves its worker without one, and the
// files that need ExifTool then fail. Nothing throws.
class DataCacher : public QObject {
    Q_OBJECT
public:
    // Thread modes; any other value becomes 1.
    static constexpr int kAllProcessorsMode = 256;

    // Without a seam factory the settings choose: the analyzer helper, or the worker's own thread
    // when "analyzeInProcess" is on or no helper is installed.
    explicit DataCacher(const Settings& settings, AnalysisSeamFactory seamFactory = {}, QObject* parent = nullptr);
    ~DataCacher() override;

    // Queues the items (null or empty: nothing) and starts workers unless some are running.
    void processFiles(const QList<FilelistItemPtr>& files);
    // Queues the item to be taken next and starts one worker unless some are running.
    void processFileFirstly(const FilelistItemPtr& file);

    void setThreadMode(int mode);
    int mtMode() const { return m_mode; }

    // Asks every worker to stop and drops the queue; returns at once.
    void cancelThreads();
    // The same, then waits until every worker has ended.
    void cancelThreadsAndWait();

    // Workers started and neither ended nor cancelled.
    qsizetype numberOfThreads() const;
    // Worker threads still alive, cancelled ones included.
    qsizetype numberOfLiveThreads() const;
    qsizetype queuedCount() const { return m_fileQueue.count(); }

    // Threads for N queued entries: 1 in mode 1 or for fewer than 11 entries, else one per started
    // ten entries, at most the mode's limit (2, 4 or 8 when the processors allow, else all
    // processors).
    static int numberOfThreadsForMode(int mode, qsizetype queuedCount, int processorCount);

    // Why the path is not analysed at all: it names a FIFO, a socket, a device or a folder
    // (symbolic links followed), which no engine may open (reading a FIFO waits for a writer
    // forever). Empty for a regular file and for a path that does not exist (the engines say so).
    static QString notARegularFileReason(const QString& path);

signals:
    void dataCacherNewObjectReady(const DataCacherNotice& notice);
    // Every worker thread has ended (after a normal end or a cancellation).
    void workersDidEnd();

private:
    int _numberOfThreadsToWorkWithFilesCount(qsizetype queuedCount) const;
    struct Worker {
        std::atomic<bool> stopRequested{false};
    };
    enum InProcessAnswer { StartAnalysis = 0, AlreadyDone = 1, AnalysedElsewhere = 2, Stopped = 3 };

    void processFilesInThread(Worker& me);
    InProcessAnswer setFileIsInProcess(Worker& worker, const FilelistItemPtr& file);
    // A file the seam took back unanalysed: queued again right behind the forced entries.
    void giveBack(DataCacherFileQueueItem entry);
    bool setFileIsDone(Worker& worker, const FilelistItemPtr& file, const VeltrixDataPtr& data,
                       const QString& failureReason, qsizetype& waiting);
    void dataReady(const VeltrixDataPtr& data, const FilelistItemPtr& file, int status, qsizetype waiting,
                   const QString& failureReason);
    void postNotice(DataCacherNotice notice);
    void workerEnded(Worker& me);
    void reapEndedThreads();

    struct WorkerHandle {
        std::unique_ptr<Worker> record; // outlives the thread that uses it
        std::unique_ptr<QThread> thread;
    };

    const Settings& m_settings;
    const AnalysisSeamFactory m_seamFactory;
    int m_mode = 1;

    DataCacherFileQueue m_fileQueue;

    mutable std::mutex m_safeLock;
    // Guarded by m_safeLock: the workers started and not yet ended nor cancelled; every worker whose
    // thread still runs (a cancelled one included); the items being analysed (kept alive by their
    // workers); per item being analysed, the queue entries that met it meanwhile.
    std::unordered_set<Worker*> m_threads;
    std::unordered_set<Worker*> m_liveWorkers;
    std::unordered_set<FilelistItem*> m_filesInProcess;
    std::unordered_map<FilelistItem*, qsizetype> m_filesWaitingForFinishProcessing;

    std::vector<WorkerHandle> m_workers; // owner thread only
};
