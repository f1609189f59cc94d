/*
 * Keeps the work queue in a vector whose back is the entry handed out next, so taking or forcing
 * an entry is a cheap push or pop. Entries carry the generation current when they were added. Both
 * return methods compare it with the queue's own, so an entry taken before removeAll cannot come
 * back after it.
 */
#include "pipeline/DataCacherFileQueue.h"

#include <iterator>

void DataCacherFileQueue::addFilesToEnd(const QList<FilelistItemPtr>& files)
{
    std::vector<DataCacherFileQueueItem> rebuilt;
    rebuilt.reserve(static_cast<size_t>(files.size()));
    std::lock_guard lock(m_queueLock);
    // Walks backwards because the back is taken first: files A, B in front of a queued X become B,
    // A, X, taken as X, A, B.
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        if (*it)
            rebuilt.push_back({false, *it, m_generation});
    }
    rebuilt.insert(rebuilt.end(), std::make_move_iterator(m_fileQueue.begin()),
                   std::make_move_iterator(m_fileQueue.end()));
    m_fileQueue = std::move(rebuilt);
}

void DataCacherFileQueue::addForcedFileToStart(const FilelistItemPtr& file)
{
    std::lock_guard lock(m_queueLock);
    if (file)
        m_fileQueue.push_back({true, file, m_generation});
}

bool DataCacherFileQueue::returnItem(DataCacherFileQueueItem entry)
{
    std::lock_guard lock(m_queueLock);
    if (!entry.file || entry.generation != m_generation)
        return false;
    m_fileQueue.push_back(std::move(entry));
    return true;
}

bool DataCacherFileQueue::returnItemBehindForced(const DataCacherFileQueueItem& entry, qsizetype extraEntries)
{
    std::lock_guard lock(m_queueLock);
    if (!entry.file || entry.generation != m_generation)
        return false;
    // Steps back over the forced run: returning x with one extra entry to a, b, F gives a, b, x,
    // x, F.
    auto at = m_fileQueue.end();
    while (at != m_fileQueue.begin() && std::prev(at)->forced)
        --at;
    DataCacherFileQueueItem plain{false, entry.file, entry.generation};
    m_fileQueue.insert(at, static_cast<size_t>(extraEntries) + 1, plain);
    return true;
}

bool DataCacherFileQueue::forcedFileWaitsBefore(const QString& path) const
{
    std::lock_guard lock(m_queueLock);
    return !m_fileQueue.empty() && m_fileQueue.back().forced && m_fileQueue.back().file->filename() != path;
}

DataCacherFileQueueItem DataCacherFileQueue::nextItem()
{
    std::lock_guard lock(m_queueLock);
    if (m_fileQueue.empty())
        return {};
    DataCacherFileQueueItem entry = std::move(m_fileQueue.back());
    m_fileQueue.pop_back();
    return entry;
}

qsizetype DataCacherFileQueue::count() const
{
    std::lock_guard lock(m_queueLock);
    return static_cast<qsizetype>(m_fileQueue.size());
}

void DataCacherFileQueue::removeAll()
{
    // Declared before the lock, so the entries are destroyed after the mutex is released.
    std::vector<DataCacherFileQueueItem> dropped;
    std::lock_guard lock(m_queueLock);
    dropped.swap(m_fileQueue);
    ++m_generation;
}
