/*
 * Replaces the real analysis with one that records its calls, parks them until a test lets them
 * go, and then returns empty-handed with a reason or with data for the path. Each seam from the
 * factory forwards its files to the shared FakeAnalysis, either directly on the calling thread or,
 * in the ahead mode, through a helper thread of its own. The shared records are guarded by m_lock,
 * and m_changed wakes both parked analyses and tests waiting for a start. A seam's traffic with
 * its helper has a separate lock, m_helperLock. Where both are needed, m_helperLock is taken
 * first, and the helper lets go of it before it analyses.
 */
#include "FakeAnalysis.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QThread>

#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <utility>

// In the ahead mode the seam works like the helper's: a thread of its own analyses the files sent to
// it in order, the file named ahead is sent at once, and while the seam waits it takes that file
// back for a selected one when its analysis has not begun.
class FakeSeam : public AnalysisSeam {
public:
    FakeSeam(FakeAnalysis& analysis, bool usesBridge) : m_analysis(analysis), m_usesBridge(usesBridge)
    {
        std::lock_guard lock(m_analysis.m_lock);
        ++m_analysis.m_seamsCreated;
    }
    ~FakeSeam() override
    {
        // The helper exists only if a file was analysed in the ahead mode.
        if (m_helper.joinable()) {
            {
                // Set under the lock so that the helper can't miss it between testing its
                // condition and going to sleep.
                std::lock_guard lock(m_helperLock);
                m_stopping = true;
            }
            m_helperChanged.notify_all();
            // Joined before the seam is counted as destroyed. An analysis under way is waited for,
            // so a held one delays this until it is released or times out.
            m_helper.join();
        }
        std::lock_guard lock(m_analysis.m_lock);
        ++m_analysis.m_seamsDestroyed;
    }
    std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                               TagrelayStayOpenProcess* bridge) override
    {
        // Having named "b" ahead, the worker must ask for "b" next. Asking for "c" records
        // "/fake/b but asked for /fake/c"; the analysis goes on, and the test finds the entry
        // afterwards.
        if (m_promised && *m_promised != path) {
            std::lock_guard lock(m_analysis.m_lock);
            m_analysis.m_brokenPromises.append(*m_promised + QStringLiteral(" but asked for ") + path);
        }
        // Taking the name and clearing it ties it to this one analysis. It then becomes the
        // promise that the next call is checked against.
        const std::optional<QString> ahead = std::exchange(m_ahead, std::nullopt);
        m_promised = ahead;
        m_withdrawn = false;
        if (!startsAhead())
            return m_analysis.analyse(path, options, bridge, m_reason);
        return analyseOnHelper(path, ahead, options);
    }
    QString failureReason() const override { return m_reason; }
    bool usesWorkerBridge() const override { return m_usesBridge; }
    bool startsAhead() const override { return m_analysis.m_startsAhead; }
    void queueAhead(const QString& path) override
    {
        // Nothing is sent yet: the path goes to the helper with the next analyse().
        m_ahead = path;
        std::lock_guard lock(m_analysis.m_lock);
        m_analysis.m_namedAhead.append(path);
    }
    void setSelectionCheck(SelectionCheck check) override { m_selectionWaits = std::move(check); }
    bool wasWithdrawn() const override { return m_withdrawn; }

private:
    struct Answer {
        std::shared_ptr<const VeltrixData> data;
        QString reason;
    };

    std::shared_ptr<const VeltrixData> analyseOnHelper(const QString& path, const std::optional<QString>& ahead,
                                                       const AnalysisOptions& options)
    {
        // Started on first use. It keeps a copy of that call's options and uses them for every
        // later file.
        if (!m_helper.joinable())
            m_helper = std::thread([this, options] { serve(options); });
        std::unique_lock lock(m_helperLock);
        // True when this file was taken back earlier. Removing the mark means that it is reported
        // once, and that the next request for the file is a normal one.
        const bool takenBack = m_takenBack.remove(path);
        // A file that was sent ahead during the previous call is already with the helper and must
        // not be analysed twice.
        if (!takenBack && !m_sent.contains(path)) {
            m_sent.append(path);
            m_waiting.push_back(path);
        }
        // Keeps at most one further file behind the current one. If the current file was
        // withdrawn, nothing is sent at this point and the file ahead simply becomes the first.
        if (ahead && m_sent.size() <= 1) {
            m_sent.append(*ahead);
            m_waiting.push_back(*ahead);
        }
        m_helperChanged.notify_all();
        if (takenBack) {
            // The null result is no failure here; wasWithdrawn() is how the worker tells the two
            // apart.
            m_withdrawn = true;
            return nullptr;
        }
        while (!m_answers.contains(path)) {
            // The short limit makes this a poll: a new selection does not signal this condition
            // variable. The wait also gives up the lock, so the helper can store its answer.
            m_helperChanged.wait_for(lock, std::chrono::milliseconds(5));
            // The helper takes only what it has not begun: the files still waiting.
            if (m_sent.size() == 2 && m_waiting.size() == 1 && m_waiting.front() == m_sent.at(1) && m_selectionWaits &&
                m_selectionWaits(m_sent.at(1))) {
                // Example: "a" is being analysed, m_sent is a, b and m_waiting is b. With a
                // selected file waiting, "b" leaves both lists and is remembered, so the next
                // request for it reports the withdrawal.
                const QString back = m_sent.takeLast();
                m_waiting.clear();
                m_takenBack.insert(back);
                std::lock_guard record(m_analysis.m_lock);
                m_analysis.m_withdrawn.append(back);
            }
        }
        m_sent.removeOne(path);
        // Taken out rather than read, so that a later request for the same path waits for a new
        // analysis. The answer may have been there already if the file was sent ahead.
        const Answer answer = m_answers.take(path);
        m_reason = answer.reason;
        return answer.data;
    }

    void serve(const AnalysisOptions& options)
    {
        std::unique_lock lock(m_helperLock);
        for (;;) {
            m_helperChanged.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            // Stopping wins over waiting files, so those not begun are dropped.
            if (m_stopping)
                return;
            const QString path = m_waiting.front();
            m_waiting.pop_front();
            // Unlocked during the analysis, so that the worker can meanwhile send a file or take
            // one back.
            lock.unlock();
            Answer answer;
            answer.data = m_analysis.analyse(path, options, nullptr, answer.reason);
            lock.lock();
            m_answers.insert(path, answer);
            m_helperChanged.notify_all();
        }
    }

    FakeAnalysis& m_analysis;
    bool m_usesBridge;
    QString m_reason;
    std::optional<QString> m_ahead;    // named for after the coming analysis
    std::optional<QString> m_promised; // the file the worker must ask for next
    // Called with the path sent ahead while m_helperLock is held; true means that another file
    // should go before it.
    SelectionCheck m_selectionWaits;
    bool m_withdrawn = false;

    std::thread m_helper;
    std::mutex m_helperLock;
    std::condition_variable m_helperChanged;
    bool m_stopping = false;       // guarded by m_helperLock, like the rest below
    QStringList m_sent;            // sent and not answered to the worker yet, in order
    std::deque<QString> m_waiting; // sent and not begun
    QHash<QString, Answer> m_answers;
    QSet<QString> m_takenBack; // taken back, not yet reported to the worker
};

QStringList FakeAnalysis::namedAhead() const
{
    std::lock_guard lock(m_lock);
    return m_namedAhead;
}

QStringList FakeAnalysis::withdrawn() const
{
    std::lock_guard lock(m_lock);
    return m_withdrawn;
}

QStringList FakeAnalysis::brokenPromises() const
{
    std::lock_guard lock(m_lock);
    return m_brokenPromises;
}

// The factory and its seams keep a reference to this object, so it must outlive them.
AnalysisSeamFactory FakeAnalysis::factory(bool usesWorkerBridge)
{
    return [this, usesWorkerBridge] { return std::make_unique<FakeSeam>(*this, usesWorkerBridge); };
}

// Records the call, parks until the file may go on, then gives the outcome. Waiting gives up
// m_lock, so several workers can be parked here at the same time.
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
    // Recorded before the wait, so a test can see a held file as started. The list is therefore in
    // the order of the starts, not of the ends.
    m_calls.append(call);
    ++m_running;
    m_maxConcurrent = std::max(m_maxConcurrent, m_running);
    m_changed.notify_all();
    // Held analyses end by themselves after a while, so a broken test fails instead of hanging.
    m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
        // A release beats either kind of hold. With everything held, releasing "f1" lets "f1" go
        // on while "f0" stays parked; a path under no hold passes at once.
        return m_releasedEverything || m_released.contains(path) || (!m_holdEverything && !m_held.contains(path));
    });
    --m_running;
    const auto failure = m_failures.constFind(path);
    if (failure != m_failures.constEnd()) {
        failureReason = *failure;
        return nullptr;
    }
    // The caller may pass a string kept from an earlier file, whose reason would otherwise remain
    // after a success.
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
    // The release is remembered, so it also counts for an analysis of this path that starts later,
    // even if the path is held again.
    m_released.insert(path);
    m_changed.notify_all();
}

void FakeAnalysis::releaseEverything()
{
    std::lock_guard lock(m_lock);
    // Lasts for the life of the fake: holds set after this no longer stop anything.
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
    // Looks at the recorded calls first, so a start that came before the wait is not missed. At
    // the time limit the condition's last value is returned, false if the file never started.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(m_calls.cbegin(), m_calls.cend(), [&](const Call& call) { return call.path == path; });
    });
}

bool FakeAnalysis::waitUntilStartedCount(qsizetype count, int timeoutMs)
{
    std::unique_lock lock(m_lock);
    // Counts the calls made so far, finished ones included, not those running now.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_calls.size() >= count; });
}

QList<FakeAnalysis::Call> FakeAnalysis::calls() const
{
    // These getters return copies made under the lock, so a test can read them while workers still
    // add calls.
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
    // The highest number of analyses inside analyse() at one moment, parked ones included.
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
