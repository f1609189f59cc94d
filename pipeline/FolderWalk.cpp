#include "pipeline/FolderWalk.h"

#include "pipeline/FilelistFiller.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <thread>

// What the walking thread and the walk share; the thread may outlive the walk object.
struct FolderWalk::Shared {
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    FolderWalk* receiver = nullptr; // null once the walk object is gone; guarded by lock

    // Runs the call on the walk's thread unless the walk is gone by then.
    template <typename Call> void post(Call call)
    {
        std::lock_guard guard(lock);
        if (!receiver)
            return;
        QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
    }
};

FolderWalk::FolderWalk(QStringList paths, QObject* parent)
    : QObject(parent), m_paths(std::move(paths)), m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
}

FolderWalk::~FolderWalk()
{
    m_shared->cancelled = true;
    std::lock_guard guard(m_shared->lock);
    m_shared->receiver = nullptr;
}

void FolderWalk::start()
{
    if (m_running)
        return;
    m_running = true;
    std::thread([shared = m_shared, paths = m_paths] {
        FilelistFiller::Watch watch;
        watch.cancelled = &shared->cancelled;
        watch.batch = [&shared](QList<FilelistItemPtr> batch) {
            // Each batch in natural order: a folder of one batch is listed, and analysed, in its
            // final order from the start.
            FilelistFiller::sortFilelistNaturally(batch);
            shared->post([walk = shared, batch = std::move(batch)] {
                // Read on the walk's own thread, the one that clears it.
                FolderWalk* self = walk->receiver;
                if (!self)
                    return;
                self->m_total += batch.size();
                emit self->itemsFound(batch, self->m_total);
            });
        };
        QList<FilelistItemPtr> items = FilelistFiller::fillerWithSourceArray(paths, watch).takeFilelist();
        shared->post([walk = shared, items = std::move(items)] {
            FolderWalk* self = walk->receiver;
            if (!self)
                return;
            self->m_running = false;
            emit self->finished(items, walk->cancelled);
        });
    }).detach();
}

void FolderWalk::cancel()
{
    m_shared->cancelled = true;
}
