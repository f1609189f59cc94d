/*
 * Strips metadata from files and reports what disappeared. The worker thread takes the paths in
 * order and builds one result per file, then posts it to the owner's thread, where deliver stores
 * it and emits the signals. The stored results are therefore touched only on that thread and need
 * no lock; the cancel flag is the one member both sides change, and it is atomic.
 */
#include "pipeline/MetadataRemoval.h"

#include "core/NativePath.h"

#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <sys/stat.h>

namespace {

struct Leaf {
    QString group;
    // Borrowed from the tree, so a leaf is valid only while the VeltrixData it was collected from
    // is alive.
    const ExtTreeItem* node;
};

// Walks depth first and keeps the tree's order. A leaf below group "A" and its inner group "B" is
// recorded under "A / B"; one at the top level has an empty group.
void collectLeaves(const ExtTreeItemList& nodes, const QString& group, QList<Leaf>& leaves)
{
    for (const ExtTreeItemPtr& node : nodes) {
        if (!node)
            continue;
        if (node->isGroupTree()) {
            const QString inner = group.isEmpty() ? node->name() : group + QStringLiteral(" / ") + node->name();
            if (node->children())
                collectLeaves(*node->children(), inner, leaves);
        } else {
            leaves.append({group, node.get()});
        }
    }
}

QList<Leaf> leavesOf(const VeltrixData* data)
{
    QList<Leaf> leaves;
    if (data && data->extendedContent())
        collectLeaves(*data->extendedContent(), QString(), leaves);
    return leaves;
}

QString keyOf(const Leaf& leaf)
{
    // The null character keeps the parts apart: group "AB" with name "C" and group "A" with name
    // "BC" would otherwise share a key.
    return leaf.group + QChar(0) + leaf.node->name();
}

bool isMarkedReadOnly(const QString& path)
{
    // 0222 covers the write bits of owner, group and others, so one of them set is enough to count
    // as writable. A failing stat also answers false.
    struct stat status {};
    return ::stat(nativePath(path).constData(), &status) == 0 && (status.st_mode & 0222) == 0;
}

} // namespace

QList<RemovedParameter> removedParameters(const VeltrixData* before, const VeltrixData* after)
{
    QHash<QString, int> remaining;
    for (const Leaf& leaf : leavesOf(after))
        ++remaining[keyOf(leaf)];
    QList<RemovedParameter> removed;
    for (const Leaf& leaf : leavesOf(before)) {
        // Each earlier leaf uses up one later leaf with the same key; an absent key starts at 0.
        // With two "GPS" rows before and one after, the count goes from 1 to 0 on the first row
        // and the second is reported as removed.
        int& count = remaining[keyOf(leaf)];
        if (count > 0)
            --count;
        else
            removed.append({leaf.group, leaf.node->name(), leaf.node->stringValue().value_or(QString())});
    }
    return removed;
}

MetadataRemovalRun::MetadataRemovalRun(QStringList paths, oEXIV2::_oEXIV2Metadata groups,
                                       AnalysisOptions analysisOptions, QObject* parent)
    : QObject(parent), m_paths(std::move(paths)), m_groups(groups), m_options(std::move(analysisOptions)),
      m_seamFactory(directAnalysisSeamFactory()), m_remover(engineRemover())
{
}

MetadataRemovalRun::~MetadataRemovalRun()
{
    // Cancelling takes effect between files, so the wait lasts until the file in work is done.
    // Calls still queued for this object are dropped by Qt when it is destroyed.
    cancel();
    if (m_thread)
        m_thread->wait();
}

MetadataRemovalRun::Remover MetadataRemovalRun::engineRemover()
{
    return [](const oEXIV2::_oEXIV2Metadata& groups, const QString& path, QString* reason) {
        return oEXIV2::removeMetadata(groups, path, reason);
    };
}

void MetadataRemovalRun::start()
{
    // The thread object is kept after the run ends, so a run can be started only once.
    if (m_thread)
        return;
    // value() gives an empty path for an empty list, where at() would be out of range.
    emit progress(0, static_cast<int>(m_paths.size()), m_paths.value(0));
    m_thread.reset(QThread::create([this] {
        const std::unique_ptr<AnalysisSeam> seam = m_seamFactory();
        for (const QString& path : m_paths) {
            if (m_cancelled.load())
                break;
            MetadataRemovalResult result = processFile(*seam, path);
            QMetaObject::invokeMethod(
                this, [this, result = std::move(result)]() mutable { deliver(std::move(result)); },
                Qt::QueuedConnection);
        }
        // Queued behind the results for the same receiver, so finished arrives after the last
        // deliver.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_finished = true;
                emit finished();
            },
            Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("MetadataRemoval"));
    m_thread->start();
}

MetadataRemovalResult MetadataRemovalRun::processFile(AnalysisSeam& seam, const QString& path) const
{
    MetadataRemovalResult result;
    result.path = path;
    // Has to come before the remover, which changes the file in place and takes the old parameters
    // with it.
    const VeltrixDataPtr before = seam.analyse(path, m_options, nullptr);
    QString reason;
    if (!m_remover(m_groups, path, &reason)) {
        result.message =
            isMarkedReadOnly(path) ? QStringLiteral("The file is read-only; it was left unchanged.")
            : reason.isEmpty()
                ? QStringLiteral("The metadata could not be removed; the file was left unchanged.")
                : QStringLiteral("The metadata could not be removed (%1); the file was left unchanged.").arg(reason);
        return result;
    }
    result.after = seam.analyse(path, m_options, nullptr);
    result.succeeded = true;
    // The removal itself worked, so succeeded stays true; only the comparison is left out.
    if (!result.after) {
        result.message = QStringLiteral("Metadata removed, but the file could not be analysed again.");
        return result;
    }
    result.removed = removedParameters(before.get(), result.after.get());
    result.message = result.removed.isEmpty()     ? QStringLiteral("Nothing to remove.")
                     : result.removed.size() == 1 ? QStringLiteral("1 parameter removed.")
                                                  : QStringLiteral("%1 parameters removed.").arg(result.removed.size());
    return result;
}

void MetadataRemovalRun::deliver(MetadataRemovalResult result)
{
    m_results.append(std::move(result));
    // Counted after the append: with three files, the first delivery emits fileFinished(0) and
    // progress(1, 3, second path). After the last file the path is empty.
    const int done = static_cast<int>(m_results.size());
    emit fileFinished(done - 1);
    emit progress(done, static_cast<int>(m_paths.size()), m_paths.value(done));
}
