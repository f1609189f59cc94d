/*
 * Keeps the progress figures of a window's run from two tables of hand-overs per item, one for
 * what was asked and one for what has finished. Starting a run raises the first, each ready report
 * moves the second towards it, and a removal takes one hand-over out again.
 */
#include "pipeline/WindowWorker.h"

#include "pipeline/DataCacher.h"

void WindowWorker::startNewProcessingWithFiles(const QList<FilelistItemPtr>& files, bool cleanStart)
{
    if (cleanStart) {
        m_countToProcess = 0;
        m_countProcessed = 0;
        m_filesToBeDone.clear();
        m_filesDone.clear();
    } else {
        // Only the unfinished rest carries over: with 5 to process, 3 processed and 2 new files,
        // the total becomes 5 - 3 + 2 = 4. The tables per item stay, so a file done once and
        // handed over again stands at 1 of 2 and can count once more.
        m_countToProcess -= m_countProcessed;
        m_countProcessed = 0;
    }
    for (const FilelistItemPtr& file : files)
        ++m_filesToBeDone[file];
    m_countToProcess += files.size();
    m_processingIsDone = false;
}

void WindowWorker::fileIsReady(const FilelistItemPtr& file)
{
    if (countOf(m_filesDone, file) < countOf(m_filesToBeDone, file)) {
        ++m_countProcessed;
        ++m_filesDone[file];
    }
    if (m_countProcessed >= m_countToProcess)
        m_processingIsDone = true;
}

void WindowWorker::fileIsRemoved(const FilelistItemPtr& file)
{
    // Both counts are read before removeOne lowers the first, since the comparison below needs the
    // state before the removal.
    const int64_t toBeDone = countOf(m_filesToBeDone, file);
    const int64_t done = countOf(m_filesDone, file);
    removeOne(m_filesToBeDone, file);
    if (m_countToProcess > 0)
        --m_countToProcess;
    if (done >= toBeDone) {
        removeOne(m_filesDone, file);
        if (m_countProcessed > 0)
            --m_countProcessed;
    }
}

std::optional<QString> WindowWorker::currentFilePath() const
{
    if (!m_currentFilelistItem)
        return std::nullopt;
    return m_currentFilelistItem->filename();
}

VeltrixDataPtr WindowWorker::currentVeltrixData() const
{
    return m_currentFilelistItem ? m_currentFilelistItem->veltrixData() : nullptr;
}

std::optional<MapLocationInfo> WindowWorker::currentMapLocationInfo() const
{
    return m_currentFilelistItem ? m_currentFilelistItem->mapLocationInfo() : std::nullopt;
}

void WindowWorker::setDataCacher(DataCacher* cacher)
{
    m_cacher = cacher;
}

int64_t WindowWorker::countOf(const Counts& counts, const FilelistItemPtr& file)
{
    const auto found = counts.find(file);
    return found == counts.end() ? 0 : found->second;
}

void WindowWorker::removeOne(Counts& counts, const FilelistItemPtr& file)
{
    // An entry that reaches zero is erased, so the table stops holding the item.
    const auto found = counts.find(file);
    if (found != counts.end() && --found->second <= 0)
        counts.erase(found);
}
