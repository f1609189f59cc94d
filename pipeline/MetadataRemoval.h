#pragma once

#include "analysis/VeltrixData.h"
#include "engines/image/oEXIV2.h"
#include "pipeline/AnalysisSeam.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// One parameter that an analysis shows and a later one does not: its group (nested groups
// joined by " / "), name and the value it had.
struct RemovedParameter {
    QString group;
    QString name;
    QString value;
    bool operator==(const RemovedParameter&) const = default;
};

// The parameters of before that after lacks, compared by group and name, in before's order.
// A name that appears several times in a group counts each time: two GPS rows before and one
// after is one removed. Changed values are no removal. A null or record-less after removed
// everything; a null or record-less before removed nothing.
QList<RemovedParameter> removedParameters(const VeltrixData* before, const VeltrixData* after);

// What the removal did to one file.
struct MetadataRemovalResult {
    QString path;
    bool succeeded = false;
    QString message;                 // for the user: what happened, or why not
    QList<RemovedParameter> removed; // the before/after difference (empty on failure)
    VeltrixDataPtr after;            // the new analysis (null when it failed), for the file list
};

// Removes chosen metadata groups from image files in place, one after the other on a thread of
// its own: analyse, remove, analyse again, compare. Results arrive on the owner's thread.
//
// Use: construct with the files, the groups and the window's analysis options, connect, start().
// progress(done, total, path) comes before each file and after the last; fileFinished per file;
// finished() once at the end (also after cancel(): the files done so far are in results()).
//
// Ownership: owns its thread; the destructor cancels and waits for it (the file in work is
// finished first, never left half-written). Threads: create, start, cancel and read on the owning
// thread; the remover and the seam run on the worker. Failures: per file, in the result; nothing
// throws.
class MetadataRemovalRun : public QObject {
    Q_OBJECT
public:
    // The engine call, behind one function so that it can run elsewhere (the window's runs it in a
    // helper process: HelperCommandRunners::removalRunner). True when the file was processed;
    // otherwise reason, when given, receives why if more is known.
    using Remover = std::function<bool(const oEXIV2::_oEXIV2Metadata&, const QString& path, QString* reason)>;

    MetadataRemovalRun(QStringList paths, oEXIV2::_oEXIV2Metadata groups, AnalysisOptions analysisOptions,
                       QObject* parent = nullptr);
    ~MetadataRemovalRun() override;

    // Before start(): replace the analysis (default: in this process) or the engine call.
    void setAnalysisSeamFactory(AnalysisSeamFactory factory) { m_seamFactory = std::move(factory); }
    void setRemover(Remover remover) { m_remover = std::move(remover); }

    void start();
    void cancel() { m_cancelled.store(true); }
    bool isFinished() const { return m_finished; }
    const QList<MetadataRemovalResult>& results() const { return m_results; }
    const QStringList& paths() const { return m_paths; }

    static Remover engineRemover();

signals:
    void progress(int done, int total, const QString& currentPath);
    void fileFinished(int index);
    void finished();

private:
    MetadataRemovalResult processFile(AnalysisSeam& seam, const QString& path) const;
    void deliver(MetadataRemovalResult result);

    const QStringList m_paths;
    const oEXIV2::_oEXIV2Metadata m_groups;
    const AnalysisOptions m_options;
    AnalysisSeamFactory m_seamFactory;
    Remover m_remover;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled{false};
    QList<MetadataRemovalResult> m_results;
    bool m_finished = false;
};
