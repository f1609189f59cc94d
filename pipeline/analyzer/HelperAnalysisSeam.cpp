/*
 * Gets a file analysed in a separate helper process and turns its frames back into data or a
 * failure reason. A call to analyse takes a helper (the spare from warmUp if it matches, otherwise
 * a new one), sends the file and perhaps the next one, then polls until an answer, a cancel, a
 * crash or too long a silence ends the wait. m_sent mirrors the helper's queue, so it changes in
 * step with what is sent and answered, and is cleared whenever the process is dropped. If no
 * helper can be started, the seam switches for good to analysing in the calling thread.
 */
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include "analysis/VeltrixDataCodec.h"
#include "core/Log.h"
#include "pipeline/Settings.h"

#include <QCoreApplication>
#include <tagrelay/TagrelayStayOpenProcess.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include <signal.h>

using AnalysisProgress::Stage;
using namespace std::chrono_literals;

namespace {

// The longest single wait for the helper, and so the delay before the cancel flag, the selection
// and the silence limits are looked at again.
constexpr auto kPollSlice = 50ms;

QString engineName(Stage stage)
{
    switch (stage) {
    case Stage::ImageEngine:
        return QCoreApplication::translate("HelperAnalysisSeam", "the image engine");
    case Stage::MediaEngine:
        return QCoreApplication::translate("HelperAnalysisSeam", "the media engine");
    case Stage::TagTool:
        return QStringLiteral("ExifTool");
    case Stage::FileReading:
        return QCoreApplication::translate("HelperAnalysisSeam", "reading the file");
    case Stage::TimelineEngine:
        return QCoreApplication::translate("HelperAnalysisSeam", "the timeline engine");
    case Stage::VideoDecoder:
        return QCoreApplication::translate("HelperAnalysisSeam", "the video decoder");
    case Stage::Idle:
        break;
    }
    // Reached for Idle, and also for a number outside the enumerators: the stage is cast from what
    // the process object reports, so the switch cannot be relied on to match.
    return QCoreApplication::translate("HelperAnalysisSeam", "the analyzer");
}

// The helper's heartbeat: often enough that a few beats fit in the time limit, at most once a second.
std::chrono::milliseconds heartbeatFor(std::chrono::milliseconds limit)
{
    // The default limit of 20000 ms gives 5000, cut to 1000 ms; a limit of 2000 ms gives 500 ms;
    // one of 20 ms gives 5, raised to 10 ms.
    return std::clamp<std::chrono::milliseconds>(limit / 4, 10ms, 1000ms);
}

// The helper started ahead of the run, and what it was started with.
struct SpareHelper {
    // Guards the other members, since warmUp and the workers' seams reach them from different
    // threads.
    std::mutex lock;
    std::unique_ptr<AnalyzerProcess> process;
    QString program;
    std::chrono::milliseconds heartbeat{0};
};

// One spare for the whole program, built on first use and destroyed at exit together with a helper
// nobody took.
SpareHelper& spareHelper()
{
    static SpareHelper spare;
    return spare;
}

HelperOptions optionsFromSettings(const Settings& settings)
{
    // The settings are in seconds, so 2.5 becomes 2500 ms. Zero or a negative number keeps the
    // default from HelperOptions rather than meaning no limit.
    HelperOptions options;
    const double limit = settings.get(SettingKeys::analyzerTimeLimit);
    if (limit > 0)
        options.timeLimit = std::chrono::milliseconds(static_cast<qint64>(limit * 1000));
    const double grace = settings.get(SettingKeys::analyzerEndGrace);
    if (grace > 0)
        options.endGrace = std::chrono::milliseconds(static_cast<qint64>(grace * 1000));
    return options;
}

void warnOnceAboutFallback(const QString& why)
{
    static std::atomic<bool> warned{false};
    // The exchange lets a single caller through even when several workers fail at once; later
    // reasons are not logged, even if they differ.
    if (!warned.exchange(true))
        VLOG("The analyzer helper cannot start (%s); analysing in the application's own process", qUtf8Printable(why));
}

} // namespace

HelperAnalysisSeam::HelperAnalysisSeam(HelperOptions options) : m_options(std::move(options)) {}

HelperAnalysisSeam::~HelperAnalysisSeam()
{
    if (m_fallbackBridge)
        m_fallbackBridge->stopProcess();
}

QString HelperAnalysisSeam::stoppedRespondingReason(Stage stage)
{
    if (stage == Stage::FileReading)
        return QCoreApplication::translate("HelperAnalysisSeam", "reading the file stopped making progress");
    return QCoreApplication::translate("HelperAnalysisSeam", "%1 stopped responding").arg(engineName(stage));
}

QString HelperAnalysisSeam::stoppedMakingProgressReason(Stage stage)
{
    return QCoreApplication::translate("HelperAnalysisSeam", "%1 stopped making progress").arg(engineName(stage));
}

QString HelperAnalysisSeam::crashedReason(Stage stage, int signal, int exitStatus)
{
    // An engine stage names the culprit better than a signal does, so it wins: signal 11 during
    // MediaEngine reads "the media engine crashed", while the same signal during Idle reads "the
    // analyzer crashed (signal 11)".
    if (stage != Stage::Idle && stage != Stage::FileReading)
        return QCoreApplication::translate("HelperAnalysisSeam", "%1 crashed").arg(engineName(stage));
    if (signal != 0)
        return QCoreApplication::translate("HelperAnalysisSeam", "the analyzer crashed (signal %1)").arg(signal);
    return QCoreApplication::translate("HelperAnalysisSeam", "the analyzer ended unexpectedly (exit status %1)")
        .arg(exitStatus);
}

void HelperAnalysisSeam::warmUp(const Settings& settings)
{
    if (settings.boolValue(QStringLiteral("analyzeInProcess")))
        return;
    const HelperOptions options = optionsFromSettings(settings);
    if (options.program.isEmpty())
        return;
    SpareHelper& spare = spareHelper();
    // Held while the helper starts, so a seam that comes meanwhile waits and can take this one
    // instead of starting another.
    std::lock_guard lock(spare.lock);
    if (spare.process)
        return;
    spare.program = options.program;
    spare.heartbeat = heartbeatFor(options.timeLimit);
    // No error text is asked for: a failed start leaves the spare empty, and the first seam then
    // tries for itself and reports the reason.
    spare.process = AnalyzerProcess::start(spare.program, spare.heartbeat, nullptr);
}

bool HelperAnalysisSeam::ensureProcess()
{
    if (m_process)
        return true;
    {
        // The spare fits only if it was started with the same program and heartbeat; otherwise it
        // stays for another seam. The inner scope releases the lock before a helper is started
        // below, so workers do not wait for each other's start.
        SpareHelper& spare = spareHelper();
        std::lock_guard lock(spare.lock);
        if (spare.process && spare.program == m_options.program && spare.heartbeat == heartbeatFor(m_options.timeLimit))
            m_process = std::move(spare.process);
    }
    if (m_process)
        return true;
    // This text survives only when the program path is empty, as no start is then attempted.
    QString error = QStringLiteral("no helper program");
    if (!m_options.program.isEmpty())
        m_process = AnalyzerProcess::start(m_options.program, heartbeatFor(m_options.timeLimit), &error);
    if (m_process)
        return true;
    warnOnceAboutFallback(error);
    // Nothing resets m_fallback, so from here on analyse no longer tries a helper and startsAhead
    // answers false.
    m_fallback = std::make_unique<DirectAnalysisSeam>();
    return false;
}

bool HelperAnalysisSeam::send(const QString& path, const AnalysisOptions& options)
{
    const bool sent = m_process->send(AnalyzerProtocol::Type::Analyse, AnalyzerProtocol::encodeAnalyse(path, options));
    // Recorded only once sent, because the answers are matched to m_sent by order alone.
    if (sent)
        m_sent.append(path);
    return sent;
}

void HelperAnalysisSeam::dropProcess()
{
    // The three go together: with the process gone, neither the queued files nor a pending
    // withdrawal will be answered.
    m_process.reset();
    m_sent.clear();
    m_withdrawing = false;
}

std::shared_ptr<const VeltrixData> HelperAnalysisSeam::analyse(const QString& path, const AnalysisOptions& options,
                                                               TagrelayStayOpenProcess* bridge)
{
    m_failureReason.clear();
    m_withdrawn = false;
    // Taken out at once so that the name serves this call only and cannot be sent again by a later
    // one.
    std::optional<QString> ahead = std::exchange(m_ahead, std::nullopt);
    if (m_fallback || !ensureProcess()) {
        // The worker passes no bridge because usesWorkerBridge is false, so the fallback opens its
        // own on first need and keeps it for later files.
        if (!bridge && options.useExiftoolForVideo()) {
            if (!m_fallbackBridge)
                m_fallbackBridge = TagrelayStayOpenProcess::init();
            bridge = m_fallbackBridge.get();
        }
        auto data = m_fallback->analyse(path, options, bridge);
        m_failureReason = m_fallback->failureReason();
        return data;
    }

    // What the helper's beats told: an engine call has read the whole file, and an earlier engine
    // turned the file down (named before the reason the later one is given up for).
    bool atEnd = false;
    QString priorRejection;
    // Two beats at least: an engine at the end that still moves is heard within it.
    const auto endGrace =
        std::max<std::chrono::milliseconds>(m_options.endGrace, 2 * heartbeatFor(m_options.timeLimit));
    // Ends this file and the helper with it, including a file sent ahead, which is sent afresh
    // when its turn comes. An earlier rejection is put first, as in "earlier reason; the media
    // engine stopped responding".
    const auto giveUp = [&](const QString& reason) {
        dropProcess();
        m_failureReason = priorRejection.isEmpty() ? reason : priorRejection + QStringLiteral("; ") + reason;
        return nullptr;
    };
    // The stage, signal and exit status are read before giveUp runs, since it destroys the process
    // they come from.
    const auto crashed = [&] {
        return giveUp(
            crashedReason(Stage(m_process->stage()), m_process->terminatingSignal(), m_process->exitStatus()));
    };
    // Asked ahead already, the file is on its way; anything else the helper holds is not ours.
    if (m_sent.isEmpty() || m_sent.constFirst() != path) {
        if (!m_sent.isEmpty())
            dropProcess();
        if (!m_process || !send(path, options)) {
            // The helper ended while idle, so this file has nothing to do with it: one fresh helper.
            dropProcess();
            // A failed start has set m_fallback, so the nested call takes the in-process branch
            // and goes no deeper.
            if (!ensureProcess())
                return analyse(path, options, bridge);
            // A second refusal fails the file instead of trying again, so a helper that keeps
            // dying cannot hold the worker in a loop.
            if (!send(path, options)) {
                m_process->kill();
                return crashed();
            }
        }
    }
    // The next file waits in the helper's socket, so the helper goes on while this worker decodes.
    if (ahead && m_sent.size() == 1)
        send(*ahead, options);

    using AnalyzerProtocol::Type;
    // Counted from after the requests are sent, so the time spent starting a helper is not taken
    // for silence.
    auto lastHeard = std::chrono::steady_clock::now();
    for (;;) {
        if (m_cancel && m_cancel->load())
            return giveUp(QStringLiteral("cancelled"));
        // A file selected meanwhile goes before the one sent ahead, if the helper has not begun it.
        if (!m_withdrawing && m_sent.size() == 2 && m_selectionWaits && m_selectionWaits(m_sent.at(1)))
            m_withdrawing = m_process->send(Type::Withdraw, {});
        AnalyzerProtocol::Message message;
        bool bytesArrived = false;
        switch (m_process->receive(kPollSlice, message, bytesArrived)) {
        case AnalyzerProcess::Received::Ended:
            return crashed();
        case AnalyzerProcess::Received::Nothing:
            // Part of a frame counts as life, so a large result that arrives slowly is not cut
            // off. Otherwise the shorter limit applies once atEnd is set: with a grace of 2000 ms
            // and a silence limit of 20000 ms, the helper is given up after 2 seconds instead of
            // 20.
            if (bytesArrived) {
                lastHeard = std::chrono::steady_clock::now();
            } else if (const auto silence = std::chrono::steady_clock::now() - lastHeard;
                       atEnd && silence > std::min(endGrace, m_process->silenceLimit(m_options.timeLimit))) {
                // All the data is read and the engine shows no work of its own: it is spinning.
                return giveUp(stoppedMakingProgressReason(Stage(m_process->stage())));
            } else if (silence > m_process->silenceLimit(m_options.timeLimit)) {
                return giveUp(stoppedRespondingReason(Stage(m_process->stage())));
            }
            continue;
        case AnalyzerProcess::Received::Message:
            lastHeard = std::chrono::steady_clock::now();
            break;
        }
        switch (message.type) {
        case Type::Progress:
            // Bit 0 of the second byte is the flag, so 3 sets it and 2 clears it. Each beat
            // replaces both values, which returns atEnd to false when a later engine starts over;
            // a payload of two bytes or fewer leaves no rejection text.
            atEnd = message.payload.size() > 1 && (message.payload[1] & 1);
            priorRejection = QString::fromUtf8(message.payload.mid(2));
            continue;
        case Type::Result: {
            // Answers come in the order of m_sent, so this one belongs to the front entry. A file
            // sent ahead moves to the front, where the next analyse expects it.
            m_sent.removeFirst();
            QString error;
            std::shared_ptr<const VeltrixData> data = VeltrixDataCodec::decode(message.payload, &error);
            if (!data)
                return giveUp(QStringLiteral("the analyzer sent a broken result (%1)").arg(error));
            return data;
        }
        case Type::Failed:
            // The helper itself is well, so it is kept, and a file sent ahead stays on its way.
            m_sent.removeFirst();
            m_failureReason = QString::fromUtf8(message.payload);
            return nullptr;
        case Type::Withdrawn:
            // In place of the answer for the file sent second, which is this one by now: the
            // worker asks for the file it named ahead next.
            if (!m_withdrawing || m_sent.constFirst() != path)
                return giveUp(QStringLiteral("the analyzer sent an unexpected answer"));
            // The flag may have been set during the previous analyse, as it outlives the call
            // until the helper's answer arrives. The failure reason stays empty here; wasWithdrawn
            // tells this null from a failure.
            m_withdrawing = false;
            m_sent.removeFirst();
            m_withdrawn = true;
            return nullptr;
        case Type::NothingWithdrawn:
            if (!m_withdrawing)
                return giveUp(QStringLiteral("the analyzer sent an unexpected answer"));
            // The second file stays in m_sent because its ordinary answer is still to come.
            m_withdrawing = false;
            continue;
        default:
            return giveUp(QStringLiteral("the analyzer sent an unexpected answer"));
        }
    }
}

AnalysisSeamFactory helperAnalysisSeamFactory(HelperOptions options)
{
    // Each seam gets its own copy of the options, and with it a helper of its own.
    return [options = std::move(options)] { return std::make_unique<HelperAnalysisSeam>(options); };
}

AnalysisSeamFactory analysisSeamFactoryForSettings(const Settings& settings)
{
    if (settings.boolValue(QStringLiteral("analyzeInProcess")))
        return directAnalysisSeamFactory();
    HelperOptions options = optionsFromSettings(settings);
    // Catches only a missing program; one that is found but does not start is handled later, by
    // each seam in ensureProcess.
    if (options.program.isEmpty()) {
        warnOnceAboutFallback(QStringLiteral("veltrix-analyzer not found"));
        return directAnalysisSeamFactory();
    }
    return helperAnalysisSeamFactory(std::move(options));
}
