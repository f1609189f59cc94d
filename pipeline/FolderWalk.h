#pragma once

#include "pipeline/FilelistItem.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

// Walks dropped locations (FilelistFiller) on a thread of its own, so that a huge folder or a
// stalled network mount never holds up the caller's event loop. The files found arrive in batches,
// each in natural order; when the walk ends, finished carries the whole list in that order.
//
//     auto* walk = new FolderWalk(paths, this);
//     connect(walk, &FolderWalk::itemsFound, this, &X::append);
//     connect(walk, &FolderWalk::finished, this, &X::arrange);
//     walk->start();
//
// Ownership: the caller owns the walk. Destroying it cancels the walk and returns at once: the
// thread is left to end on its own (a file system call may block it for long) and nothing it finds
// after that reaches anyone. Threads: every member belongs to the thread that made the walk, the
// signals arrive there. Failures: folders that cannot be listed contribute nothing.
class FolderWalk : public QObject {
    Q_OBJECT
public:
    FolderWalk(QStringList paths, QObject* parent = nullptr);
    ~FolderWalk() override;

    void start();
    // Stops the walk at its next entry; the batches found so far still arrive, then finished with
    // cancelled true.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // Files found since the last batch, and how many in all so far.
    void itemsFound(const QList<FilelistItemPtr>& batch, qsizetype total);
    // Every file found, sorted as FilelistFiller sorts.
    void finished(const QList<FilelistItemPtr>& items, bool cancelled);

private:
    struct Shared;
    QStringList m_paths;
    std::shared_ptr<Shared> m_shared;
    qsizetype m_total = 0;
    bool m_running = false;
};
