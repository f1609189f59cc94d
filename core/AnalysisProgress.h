#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How far the analysis running in this process has come, for a watcher that must tell a slow
// analysis from a stuck one (the analyzer helper reports it to its worker). The analysis marks the
// engine it is in and advances a counter wherever it finishes a unit of work; an engine call that
// cannot be interrupted (the media library's opening of a file) registers a sampler that tells its
// own progress while the call runs.
//
// Threads: the marks are atomic and may come from any thread; a watcher reads snapshot() from a
// thread of its own. The helper runs one analysis at a time, so one process-wide state is enough;
// in the window's own process the marks are counted and never read.
// Failures: none; a sampler must not throw.
namespace AnalysisProgress {

enum class Stage : uint8_t {
    Idle = 0,
    ImageEngine = 1,
    MediaEngine = 2,
    TagTool = 3,
    FileReading = 4,
    TimelineEngine = 5, // FFmpeg reading the packets of a media file (the timeline)
    VideoDecoder = 6,   // FFmpeg decoding a picture of a video
};

// Whether a number read from another process names a stage.
constexpr bool isStage(unsigned value)
{
    switch (static_cast<Stage>(value)) {
    case Stage::Idle:
    case Stage::ImageEngine:
    case Stage::MediaEngine:
    case Stage::TagTool:
    case Stage::FileReading:
    case Stage::TimelineEngine:
    case Stage::VideoDecoder:
        return value <= 0xff;
    }
    return false;
}

struct Snapshot {
    Stage stage = Stage::Idle;
    uint64_t ticks = 0;        // grows whenever the analysis moves on; never goes back
    bool inEngineCall = false; // inside an engine's own reading of the file (ScopedEngineCall)
    bool operator==(const Snapshot&) const = default;
};

void setStage(Stage stage);
Stage stage();
// Called on every change of stage, on the analysing thread, so that a watcher knows the engine
// before the engine can crash; set once before any analysis runs. Null: nobody listens.
void setStageListener(void (*listener)(Stage));
void advance();
Snapshot snapshot();

// How much of the current work is done, in thousandths, for work that can tell it (the timeline's
// reading of a file); -1 when it is unknown again. The listener hears every figure on the working
// thread (the helper shares it with its worker); set once before any work runs. Null: nobody listens.
void setPermille(int permille);
void setPermilleListener(void (*listener)(int permille));

// Sets a stage for its lifetime and puts the previous one back.
class ScopedStage {
public:
    explicit ScopedStage(Stage stage);
    ~ScopedStage();
    ScopedStage(const ScopedStage&) = delete;
    ScopedStage& operator=(const ScopedStage&) = delete;

private:
    Stage m_previous;
};

// Marks, for its lifetime, a library call that reads the file and that this process cannot look
// into (the media library's opening, Exiv2's and libheif's reading). A watcher that sees such a call
// reach the end of the file and then move no more gives it only a short grace: the data is all
// read, so what is left is the engine's own work, which shows in its progress figure if anywhere.
class ScopedEngineCall {
public:
    ScopedEngineCall();
    ~ScopedEngineCall();
    ScopedEngineCall(const ScopedEngineCall&) = delete;
    ScopedEngineCall& operator=(const ScopedEngineCall&) = delete;
};

// Why an engine before the current one turned the file down ("damaged HEIF: <libheif's message>"),
// so that a failure of the next engine can name both; empty when none did. setStage(Idle) clears it.
void setPriorRejection(const std::string& reason);
std::string priorRejection();

// Registers, for its lifetime, a function answering an engine's own progress figure; snapshot()
// counts every rise of that figure as progress. Unregistering waits for a sample in flight, so the
// function may use objects that end with the sampler's scope.
class ScopedSampler {
public:
    explicit ScopedSampler(std::function<uint64_t()> sample);
    ~ScopedSampler();
    ScopedSampler(const ScopedSampler&) = delete;
    ScopedSampler& operator=(const ScopedSampler&) = delete;
};

} // namespace AnalysisProgress
