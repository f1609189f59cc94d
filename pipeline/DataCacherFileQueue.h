#pragma once

#include "pipeline/FilelistItem.h"

#include <QList>

#include <mutex>
#include <vector>

// One entry of the work queue.
struct DataCacherFileQueueItem {
    bool forced = false; // pushed to the front for the file the user is looking at
    FilelistItemPtr file;
    quint64 generation = 0; // the queue's generation when the entry was added
};

// The work queue shared by one DataCacher's workers. The last element of the array is taken next:
// files added to the end are taken after everything already queued, in their given order; a
// forced file is taken before everything.
//
// Threads: every operation takes the queue lock for its whole duration and holds nothing else, so
// the queue may be used from any thread. Never call it while holding another lock of the
// DataCacher.
class DataCacherFileQueue {
public:
    void addFilesToEnd(const QList<FilelistItemPtr>& files);
    void addForcedFileToStart(const FilelistItemPtr& file);
    // Puts an entry back so that it is taken next again, for a worker that took it but may not
    // analyse it; an entry from before the last removeAll stays dropped (answers false).
    bool returnItem(DataCacherFileQueueItem entry);
    // Puts an entry back, with that many more entries of its file, to be taken right after the
    // forced entries waiting; an entry from before the last removeAll stays dropped (answers false).
    bool returnItemBehindForced(const DataCacherFileQueueItem& entry, qsizetype extraEntries);
    // Whether the entry taken next is forced and for another file than the one at that path.
    bool forcedFileWaitsBefore(const QString& path) const;
    // Removes and answers the next entry; an entry without file when the queue is empty.
    DataCacherFileQueueItem nextItem();
    qsizetype count() const;
    // Drops every entry and starts a new generation.
    void removeAll();

private:
    mutable std::mutex m_queueLock;
    std::vector<DataCacherFileQueueItem> m_fileQueue; // guarded by m_queueLock
    quint64 m_generation = 0;                         // guarded by m_queueLock
};
