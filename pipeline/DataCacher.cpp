/*
 * Runs worker threads that take files from m_fileQueue, analyse each through their own seam and
 * post the results back to this object's thread. m_safeLock guards the worker sets, the in-process
 * tables and the storing of a result. m_threads holds the workers counted on to take new entries,
 * m_liveWorkers those that may still use this object, and m_workers owns the threads until they
 * are reaped. A file is registered as in process before its analysis, and leaves through
 * setFileIsDone() or giveBack().
 */
#include "pipeline/DataCacher.h"

#include "core/Log.h"
#include "core/NativePath.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>

QString DataCacher::notARegularFileReason(const QString& path)
{
    struct stat status {};
    // stat() follows links, so a link to a regular file passes. A path that cannot be examined
    // also gets no reason here and goes on to the analysis.
    if (::stat(nativePath(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    if (S_ISFIFO(status.st_mode))
        return QCoreApplication::translate("DataCacher", "a named pipe (FIFO), not a regular file");
    if (S_ISSOCK(status.st_mode))
        return QCoreApplication::translate("DataCacher", "a socket, not a regular file");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QCoreApplication::translate("DataCacher", "a device, not a regular file");
    if (S_ISDIR(status.st_mode))
        return QCoreApplication::translate("DataCacher", "a folder, not a file");
    return QCoreApplication::translate("DataCacher", "not a regular file");
}

DataCacher::DataCacher(const Settings& settings, AnalysisSeamFactory seamFactory, QObject* parent)
    : QObject(parent), m_settings(settings),
      m_seamFactory(seamFactory ? std::move(seamFactory) : analysisSeamFactoryForSettings(settings))
{
}

DataCacher::~DataCacher()
{
    // A worker must not outlive the object whose queue, locks and settings it uses.
    cancelThreadsAndWait();
}

void DataCacher::setThreadMode(int mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 4:
    case 8:
    case kAllProcessorsMode:
        m_mode = mode;
        break;
    default:
        m_mode = 1;
    }
}

int DataCacher::numberOfThreadsForMode(int mode, qsizetype queuedCount, int processorCount)
{
    if (mode != 2 && mode != 4 && mode != 8 && mode != kAllProcessorsMode)
        return 1;
    const int processors = std::max(processorCount, 1);
    int limit = processors;
    // A mode above the processor count falls back to that count: mode 8 on 6 processors gives a
    // limit of 6.
    if (mode == 2 && processors >= 2)
        limit = 2;
    else if (mode == 4 && processors >= 4)
        limit = 4;
    else if (mode == 8 && processors >= 8)
        limit = 8;
    if (queuedCount < 11 || limit == 1)
        return 1;
    // One worker per ten files, rounded up: 11 files give 2 and 25 give 3, while 200 files with a
    // limit of 8 give 8.
    const qsizetype perTen = (queuedCount + 9) / 10;
    return static_cast<int>(std::min<qsizetype>(perTen, limit));
}

int DataCacher::_numberOfThreadsToWorkWithFilesCount(qsizetype queuedCount) const
{
    return numberOfThreadsForMode(m_mode, queuedCount, QThread::idealThreadCount());
}

qsizetype DataCacher::numberOfThreads() const
{
    std::lock_guard lock(m_safeLock);
    return static_cast<qsizetype>(m_threads.size());
}

qsizetype DataCacher::numberOfLiveThreads() const
{
    std::lock_guard lock(m_safeLock);
    return static_cast<qsizetype>(m_liveWorkers.size());
}

void DataCacher::processFiles(const QList<FilelistItemPtr>& files)
{
    // An empty list is a valid call: it starts workers for whatever is queued already.
    if (!files.isEmpty())
        m_fileQueue.addFilesToEnd(files);
    const qsizetype queued = m_fileQueue.count();
    if (queued == 0)
        return;
    int count = 0;
    {
        std::lock_guard lock(m_safeLock);
        // A registered worker looks at the queue again after it has left m_threads, so it will
        // find the files just added.
        if (!m_threads.empty())
            return;
        count = _numberOfThreadsToWorkWithFilesCount(queued);
    }

    reapEndedThreads();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<Worker>();
        Worker* worker = record.get();
        {
            // Registered before the thread starts. A quick worker could otherwise remove itself
            // first and then be inserted after its end, and later calls would wait on a worker
            // that is gone.
            std::lock_guard lock(m_safeLock);
            m_threads.insert(worker);
            m_liveWorkers.insert(worker);
        }
        std::unique_ptr<QThread> thread(QThread::create([this, worker] { processFilesInThread(*worker); }));
        thread->setObjectName(QStringLiteral("DataCacherThread"));
        thread->start();
        m_workers.push_back({std::move(record), std::move(thread)});
    }
}

void DataCacher::processFileFirstly(const FilelistItemPtr& file)
{
    // Queued before the workers are counted, so a running worker can take it; new ones are started
    // only when none is registered.
    m_fileQueue.addForcedFileToStart(file);
    if (numberOfThreads() == 0)
        processFiles({});
}

void DataCacher::cancelThreads()
{
    {
        // setFileIsInProcess() and setFileIsDone() read the stop flag under this same lock, so
        // once it is released no stopped worker can mark an item done. Clearing m_threads lets a
        // new run start at once while the old workers finish.
        std::lock_guard lock(m_safeLock);
        // Workers that are just leaving are no longer in m_threads but could still take an entry.
        for (Worker* worker : m_liveWorkers)
            worker->stopRequested.store(true);
        m_threads.clear();
    }
    m_fileQueue.removeAll();
}

void DataCacher::cancelThreadsAndWait()
{
    // The stop request comes first, or the wait would last until the queue is used up. The handles
    // go only after the wait, because a QThread must not be destroyed while it runs.
    cancelThreads();
    for (WorkerHandle& handle : m_workers)
        handle.thread->wait();
    m_workers.clear();
}

void DataCacher::reapEndedThreads()
{
    auto ended = std::remove_if(m_workers.begin(), m_workers.end(), [](WorkerHandle& handle) {
        // A thread still running is left for a later call, so reaping does not block on an
        // analysis.
        if (!handle.thread->isFinished())
            return false;
        handle.thread->wait();
        return true;
    });
    m_workers.erase(ended, m_workers.end());
}

void DataCacher::processFilesInThread(Worker& me)
{
    // Read once per worker: a changed setting reaches only workers started afterwards.
    const AnalysisOptions options = m_settings.analysisOptions();
    const bool debug = m_settings.debugDataCacher();
    std::unique_ptr<AnalysisSeam> seam = m_seamFactory();
    // The flag lives in the Worker record, which m_workers keeps until the thread has ended, so it
    // outlives the seam.
    seam->setCancelFlag(&me.stopRequested);
    seam->setSelectionCheck(
        [this](const QString& namedAhead) { return m_fileQueue.forcedFileWaitsBefore(namedAhead); });
    std::unique_ptr<TagrelayStayOpenProcess> bridge;
    if (options.useExiftoolForVideo() && seam->usesWorkerBridge())
        bridge = TagrelayStayOpenProcess::init();

    if (debug) {
        const qsizetype queued = m_fileQueue.count();
        std::lock_guard lock(m_safeLock);
        VLOG("[%p] DC (of %ld) started with number of files: %ld ", static_cast<void*>(&me),
             static_cast<long>(m_threads.size()), static_cast<long>(queued));
    }

    bool cancelled = false;
    // The next entry this worker is to analyse; none when the queue is empty or the worker must stop.
    const auto takeNext = [&]() -> DataCacherFileQueueItem {
        // Entries that need no analysis are dealt with here. An entry handed out has its file
        // registered in m_filesInProcess, so the caller must end it with setFileIsDone() or
        // giveBack(); otherwise later entries for that file would wait for good.
        while (!cancelled) {
            if (me.stopRequested.load()) {
                cancelled = true;
                break;
            }
            DataCacherFileQueueItem entry = m_fileQueue.nextItem();
            if (!entry.file)
                break;
            switch (setFileIsInProcess(me, entry.file)) {
            case Stopped:
                // An entry queued after the cancellation belongs to a later run. Its workers may
                // have left already, finding the queue empty, so the main thread looks again.
                if (m_fileQueue.returnItem(std::move(entry)))
                    QMetaObject::invokeMethod(
                        this, [this] { processFiles({}); }, Qt::QueuedConnection);
                cancelled = true;
                break;
            // No notice is posted: the entry has been counted as waiting, and the worker that has
            // the file answers for it.
            case AnalysedElsewhere:
                break;
            case AlreadyDone:
                dataReady(nullptr, entry.file, DataCacherNotice::AlreadyHandled, 0, QString());
                break;
            case StartAnalysis:
                return entry;
            }
        }
        return {};
    };
    for (;;) {
        DataCacherFileQueueItem entry = takeNext();
        while (entry.file) {
            // A FIFO, a socket or a device never reaches an engine, nor is it named ahead.
            const QString notAFile = notARegularFileReason(entry.file->filename());
            DataCacherFileQueueItem next;
            if (notAFile.isEmpty() && seam->startsAhead()) {
                // This cannot be the current file again, since that one is in process and a second
                // entry for it is only counted. A next entry that is not a regular file is not
                // named to the seam, but still gets its turn and its reason in the following
                // round.
                next = takeNext();
                if (next.file && notARegularFileReason(next.file->filename()).isEmpty())
                    seam->queueAhead(next.file->filename());
            }
            if (debug)
                VLOG("[%p] DC open: %s", static_cast<void*>(&me), qUtf8Printable(entry.file->filename()));
            const VeltrixDataPtr data =
                notAFile.isEmpty() ? seam->analyse(entry.file->filename(), options, bridge.get()) : nullptr;
            // Tested before setFileIsDone(), which would mark the withdrawn file as failed and
            // done.
            if (!data && notAFile.isEmpty() && seam->wasWithdrawn()) {
                // Taken back for a selected file, which this worker has taken ahead in its place.
                giveBack(std::move(entry));
                entry = next.file ? std::move(next) : takeNext();
                continue;
            }
            const QString reason = data ? QString() : notAFile.isEmpty() ? seam->failureReason() : notAFile;
            qsizetype waiting = 0;
            if (!setFileIsDone(me, entry.file, data, reason, waiting)) {
                // Stopped: the entry taken ahead goes the same way, unanswered like this one.
                if (next.file)
                    setFileIsDone(me, next.file, nullptr, QString(), waiting);
                cancelled = true;
                break;
            }
            dataReady(data, entry.file, DataCacherNotice::Analysed, waiting, reason);
            entry = next.file ? std::move(next) : takeNext();
        }
        if (cancelled)
            break;
        {
            // The order matters: files queued before this removal are found by the check below,
            // and a processFiles() call after it starts workers of its own.
            std::lock_guard lock(m_safeLock);
            m_threads.erase(&me);
        }
        // Files queued while this worker was leaving found it still registered and started no one.
        if (m_fileQueue.count() == 0)
            break;
        std::lock_guard lock(m_safeLock);
        // cancelThreads() may have run since the removal. Putting a stopped worker back into
        // m_threads would keep the next run from starting workers.
        if (me.stopRequested.load()) {
            cancelled = true;
            break;
        }
        m_threads.insert(&me);
    }

    // The bridge and the seam end on this thread, before workerEnded() reports that the worker is
    // gone.
    if (bridge) {
        bridge->stopProcess();
        bridge.reset();
    }
    seam.reset();
    {
        std::lock_guard lock(m_safeLock);
        m_threads.erase(&me);
    }
    if (debug) {
        if (cancelled)
            VLOG("[%p] DC cancelled", static_cast<void*>(&me));
        else
            VLOG("[%p] DC normal end", static_cast<void*>(&me));
    }
    workerEnded(me);
}

DataCacher::InProcessAnswer DataCacher::setFileIsInProcess(Worker& worker, const FilelistItemPtr& file)
{
    std::lock_guard lock(m_safeLock);
    if (worker.stopRequested.load())
        return Stopped;
    // Read under the lock that setFileIsDone() holds while it takes the file out of process and
    // marks it done. There is no moment between the two in which a second analysis could start.
    if (file->isDone())
        return AlreadyDone;
    if (m_filesInProcess.count(file.get()) != 0) {
        ++m_filesWaitingForFinishProcessing[file.get()];
        return AnalysedElsewhere;
    }
    m_filesInProcess.insert(file.get());
    return StartAnalysis;
}

void DataCacher::giveBack(DataCacherFileQueueItem entry)
{
    qsizetype waiting = 0;
    {
        std::lock_guard lock(m_safeLock);
        // Taken out of process before it is queued again; a worker picking it up would otherwise
        // count it as waiting for an analysis nobody runs.
        m_filesInProcess.erase(entry.file.get());
        const auto found = m_filesWaitingForFinishProcessing.find(entry.file.get());
        if (found != m_filesWaitingForFinishProcessing.end()) {
            waiting = found->second;
            m_filesWaitingForFinishProcessing.erase(found);
        }
    }
    // The entries that met the file in process go back with it, each to be answered once.
    m_fileQueue.returnItemBehindForced(entry, waiting);
}

bool DataCacher::setFileIsDone(Worker& worker, const FilelistItemPtr& file, const VeltrixDataPtr& data,
                               const QString& failureReason, qsizetype& waiting)
{
    // One step, so nobody ever sees the item done without its result, and every entry that
    // waited for this analysis is answered exactly once.
    std::lock_guard lock(m_safeLock);
    // The tables are cleaned before the stop flag is tested, so a cancelled analysis does not
    // block the same file in a later run.
    m_filesInProcess.erase(file.get());
    const auto found = m_filesWaitingForFinishProcessing.find(file.get());
    waiting = found == m_filesWaitingForFinishProcessing.end() ? 0 : found->second;
    if (found != m_filesWaitingForFinishProcessing.end())
        m_filesWaitingForFinishProcessing.erase(found);
    if (worker.stopRequested.load())
        return false;
    file->setVeltrixData(data);
    file->setFailureReason(failureReason);
    // A null result also counts as done, so a failed file that is queued again is answered, not
    // analysed again.
    file->setIsFailed(!data);
    file->setIsDone(true);
    return true;
}

void DataCacher::dataReady(const VeltrixDataPtr& data, const FilelistItemPtr& file, int status, qsizetype waiting,
                           const QString& failureReason)
{
    // If three more entries met the file in process, this posts one notice with the given status
    // and then three AlreadyHandled ones, all with the same data and reason.
    postNotice({file, data, status, failureReason});
    for (qsizetype i = 0; i < waiting; ++i)
        postNotice({file, data, DataCacherNotice::AlreadyHandled, failureReason});
}

void DataCacher::postNotice(DataCacherNotice notice)
{
    // The signal is emitted from this object's thread, not the worker's. Qt drops queued calls
    // whose object has been destroyed, so the captured this stays valid.
    QMetaObject::invokeMethod(
        this, [this, notice = std::move(notice)] { emit dataCacherNewObjectReady(notice); }, Qt::QueuedConnection);
}

void DataCacher::workerEnded(Worker& me)
{
    bool last = false;
    {
        std::lock_guard lock(m_safeLock);
        // Removal and test share one lock, so when several workers end together only one of them
        // finds the set empty.
        m_liveWorkers.erase(&me);
        last = m_liveWorkers.empty();
    }
    if (!last)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The last worker's thread may still be returning when this runs; it then stays in
            // m_workers until the next reaping.
            reapEndedThreads();
            // A new run may have started since the call was posted. Its own last worker then sends
            // the signal.
            if (numberOfLiveThreads() == 0)
                emit workersDidEnd();
        },
        Qt::QueuedConnection);
}
