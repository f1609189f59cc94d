#include "FakeAnalysis.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QThread>

#include <chrono>
#include <optional>
#include <utility>

class FakeSeam : public AnalysisSeam {
public:
    FakeSeam(FakeAnalysis& analysis, bool usesBridge) : m_analysis(analysis), m_usesBridge(usesBridge)
    {
        std::lock_guard lock(m_analysis.m_lock);
        ++m_analysis.m_seamsCreated;
    }
    ~FakeSeam() override
    {
        std::lock_guard lock(m_analysis.m_lock);
        ++m_analysis.m_seamsDestroyed;
    }
    std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                               TagrelayStayOpenProcess* bridge) override
    {
        if (m_promised && *m_promised != path) {
            std::lock_guard lock(m_analysis.m_lock);
            m_analysis.m_brokenPromises.append(*m_promised + QStringLiteral(" but asked for ") + path);
        }
        m_promised = std::exchange(m_ahead, std::nullopt);
        return m_analysis.analyse(path, options, bridge, m_reason);
    }
    QString failureReason() const override { return m_reason; }
    bool usesWorkerBridge() const override { return m_usesBridge; }
    bool startsAhead() const override { return m_analysis.m_startsAhead; }
    void queueAhead(const QString& path) override
    {
        m_ahead = path;
        std::lock_guard lock(m_analysis.m_lock);
        m_analysis.m_namedAhead.append(path);
    }

private:
    FakeAnalysis& m_analysis;
    bool m_usesBridge;
    QString m_reason;
    std::optional<QString> m_ahead;    // named for after the coming analysis
    std::optional<QString> m_promised; // the file the worker must ask for next
};

QStringList FakeAnalysis::namedAhead() const
{
    std::lock_guard lock(m_lock);
    return m_namedAhead;
}

QStringList FakeAnalysis::brokenPromises() const
{
    std::lock_guard lock(m_lock);
    return m_brokenPromises;
}

AnalysisSeamFactory FakeAnalysis::factory(bool usesWorkerBridge)
{
    return [this, usesWorkerBridge] { return std::make_unique<FakeSeam>(*this, usesWorkerBridge); };
}

std::shared_ptr<const VeltrixData> FakeAnalysis::analyse(const QString& path, const AnalysisOptions& options,
                                                         TagrelayStayOpenProcess* bridge, QString& failureReason)
{
    std::unique_lock lock(m_lock);
    Call call;
    call.path = path;
    call.threadName = QThread::currentThread()->objectName();
    call.options = options;
    call.hadBridge = bridge != nullptr;
    call.bridgeWasRunning = bridge && bridge->isRunning();
    call.bridgeProcessId = bridge ? bridge->processId() : 0;
    m_calls.append(call);
    ++m_running;
    m_maxConcurrent = std::max(m_maxConcurrent, m_running);
    m_changed.notify_all();
    // Held analyses end by themselves after a while, so a broken test fails instead of hanging.
    m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
        return m_releasedEverything || m_released.contains(path) || (!m_holdEverything && !m_held.contains(path));
    });
    --m_running;
    const auto failure = m_failures.constFind(path);
    if (failure != m_failures.constEnd()) {
        failureReason = *failure;
        return nullptr;
    }
    failureReason.clear();
    return std::make_shared<VeltrixData>(path);
}

void FakeAnalysis::holdUntilReleased(const QString& path)
{
    std::lock_guard lock(m_lock);
    m_held.insert(path);
}

void FakeAnalysis::holdEverything()
{
    std::lock_guard lock(m_lock);
    m_holdEverything = true;
}

void FakeAnalysis::release(const QString& path)
{
    std::lock_guard lock(m_lock);
    m_released.insert(path);
    m_changed.notify_all();
}

void FakeAnalysis::releaseEverything()
{
    std::lock_guard lock(m_lock);
    m_releasedEverything = true;
    m_changed.notify_all();
}

void FakeAnalysis::failWith(const QString& path, const QString& reason)
{
    std::lock_guard lock(m_lock);
    m_failures.insert(path, reason);
}

bool FakeAnalysis::waitUntilStarted(const QString& path, int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(m_calls.cbegin(), m_calls.cend(), [&](const Call& call) { return call.path == path; });
    });
}

bool FakeAnalysis::waitUntilStartedCount(qsizetype count, int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_calls.size() >= count; });
}

QList<FakeAnalysis::Call> FakeAnalysis::calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

QStringList FakeAnalysis::analysedPaths() const
{
    std::lock_guard lock(m_lock);
    QStringList paths;
    for (const Call& call : m_calls)
        paths.append(call.path);
    return paths;
}

int FakeAnalysis::maxConcurrent() const
{
    std::lock_guard lock(m_lock);
    return m_maxConcurrent;
}

int FakeAnalysis::seamsCreated() const
{
    std::lock_guard lock(m_lock);
    return m_seamsCreated;
}

int FakeAnalysis::seamsDestroyed() const
{
    std::lock_guard lock(m_lock);
    return m_seamsDestroyed;
}
