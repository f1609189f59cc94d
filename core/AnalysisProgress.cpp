/*
 * Keeps one process-wide record of the stage, a tick count and the number of open engine calls in
 * atomics, with two mutex-guarded slots for the sampler and the rejection reason. Working code
 * leaves its marks through setStage, advance and the scoped objects. snapshot() polls the sampler,
 * turns a new high into a tick and returns the figures together. Listeners run synchronously,
 * inside the call that reports the change.
 */
#include "core/AnalysisProgress.h"

#include <atomic>
#include <mutex>

namespace AnalysisProgress {
namespace {

std::atomic<uint8_t> g_stage{0};
std::atomic<uint64_t> g_ticks{0};
std::atomic<void (*)(Stage)> g_listener{nullptr};
std::atomic<void (*)(int)> g_permilleListener{nullptr};
// A count, not a flag, so calls may nest or overlap: with two open, the end of one leaves 1 and
// snapshot() still reports an engine call.
std::atomic<int> g_engineCalls{0};

struct PriorRejection {
    std::mutex lock;
    std::string reason; // guarded by lock
};

PriorRejection& priorRejectionSlot()
{
    static PriorRejection slot;
    return slot;
}

struct SamplerSlot {
    std::mutex lock;
    std::function<uint64_t()> sample; // guarded by lock
    uint64_t highest = 0;             // guarded by lock: the highest figure seen of this sampler
};

SamplerSlot& samplerSlot()
{
    static SamplerSlot slot;
    return slot;
}

} // namespace

void setStage(Stage stage)
{
    // The exchange reads and replaces in one step, so each caller compares against the very stage
    // it displaced. Setting the same stage again still ticks but does not reach the listener.
    const auto previous = static_cast<Stage>(g_stage.exchange(static_cast<uint8_t>(stage), std::memory_order_relaxed));
    advance();
    if (stage == Stage::Idle)
        setPriorRejection({});
    if (previous != stage)
        if (auto* listener = g_listener.load(std::memory_order_relaxed))
            listener(stage);
}

void setStageListener(void (*listener)(Stage))
{
    g_listener.store(listener);
}

Stage stage()
{
    return static_cast<Stage>(g_stage.load(std::memory_order_relaxed));
}

void advance()
{
    g_ticks.fetch_add(1, std::memory_order_relaxed);
}

void setPermille(int permille)
{
    if (auto* listener = g_permilleListener.load(std::memory_order_relaxed))
        listener(permille);
}

void setPermilleListener(void (*listener)(int))
{
    g_permilleListener.store(listener);
}

Snapshot snapshot()
{
    SamplerSlot& slot = samplerSlot();
    {
        // Held while the sampler runs, which is what makes ~ScopedSampler wait. The sampler must
        // therefore not call snapshot() or create a ScopedSampler: the mutex is not recursive.
        std::lock_guard lock(slot.lock);
        if (slot.sample) {
            // Only a new highest figure counts: an engine that loops over the same stretch is stuck.
            const uint64_t figure = slot.sample();
            // Polled figures of 100, 250, 250, 180, 300 give three ticks: at 100, 250 and 300.
            if (figure > slot.highest) {
                slot.highest = figure;
                advance();
            }
        }
    }
    return {stage(), g_ticks.load(std::memory_order_relaxed), g_engineCalls.load(std::memory_order_relaxed) > 0};
}

ScopedEngineCall::ScopedEngineCall()
{
    g_engineCalls.fetch_add(1, std::memory_order_relaxed);
    advance();
}

ScopedEngineCall::~ScopedEngineCall()
{
    g_engineCalls.fetch_sub(1, std::memory_order_relaxed);
    advance();
}

void setPriorRejection(const std::string& reason)
{
    PriorRejection& slot = priorRejectionSlot();
    std::lock_guard lock(slot.lock);
    slot.reason = reason;
}

std::string priorRejection()
{
    PriorRejection& slot = priorRejectionSlot();
    std::lock_guard lock(slot.lock);
    return slot.reason;
}

ScopedStage::ScopedStage(Stage stage) : m_previous(AnalysisProgress::stage())
{
    setStage(stage);
}

ScopedStage::~ScopedStage()
{
    setStage(m_previous);
}

ScopedSampler::ScopedSampler(std::function<uint64_t()> sample)
{
    SamplerSlot& slot = samplerSlot();
    std::lock_guard lock(slot.lock);
    slot.sample = std::move(sample);
    // Starts again from zero, or a high figure left by an earlier sampler would hide the progress
    // of this one.
    slot.highest = 0;
}

ScopedSampler::~ScopedSampler()
{
    SamplerSlot& slot = samplerSlot();
    std::lock_guard lock(slot.lock);
    slot.sample = nullptr;
}

} // namespace AnalysisProgress
