#pragma once

#include "pipeline/AnalysisSeam.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

class TagrelayStayOpenProcess;

// A stand-in for the analysis behind the worker's seam: it records every call, can hold a file's
// analysis until the test releases it, and can fail a file. Shared by the seams of all workers.
class FakeAnalysis {
public:
    struct Call {
        QString path;
        QString threadName;
        AnalysisOptions options;
        bool hadBridge = false;
        bool bridgeWasRunning = false;
        int bridgeProcessId = 0;
    };

    AnalysisSeamFactory factory(bool usesWorkerBridge = true);

    void holdUntilReleased(const QString& path);
    void holdEverything();
    void release(const QString& path);
    void releaseEverything();
    void failWith(const QString& path, const QString& reason);
    // Seams that take the worker's next file ahead and analyse it on a thread of their own (as the
    // helper's does); each seam records the files named to it, and whether it was then asked for
    // exactly the file it was promised. Such a seam takes back a file sent ahead and not begun
    // when the worker says a selected file waits.
    void startAhead() { m_startsAhead = true; }
    QStringList namedAhead() const;
    QStringList withdrawn() const;
    QStringList brokenPromises() const;

    // Waits (up to the limit) until the file's analysis has begun.
    bool waitUntilStarted(const QString& path, int timeoutMs = 10000);
    bool waitUntilStartedCount(qsizetype count, int timeoutMs = 10000);

    QList<Call> calls() const;
    QStringList analysedPaths() const;
    int maxConcurrent() const;
    int seamsCreated() const;
    int seamsDestroyed() const;

private:
    friend class FakeSeam;
    std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                               TagrelayStayOpenProcess* bridge, QString& failureReason);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QSet<QString> m_held;
    bool m_holdEverything = false;
    bool m_releasedEverything = false;
    QSet<QString> m_released;
    QHash<QString, QString> m_failures;
    QList<Call> m_calls;
    int m_running = 0;
    int m_maxConcurrent = 0;
    int m_seamsCreated = 0;
    int m_seamsDestroyed = 0;
    bool m_startsAhead = false;
    QStringList m_namedAhead;
    QStringList m_withdrawn;
    QStringList m_brokenPromises;
};
