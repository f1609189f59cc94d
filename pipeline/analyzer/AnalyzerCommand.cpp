#include "pipeline/analyzer/AnalyzerCommand.h"

#include "core/AnalysisProgress.h"
#include "analysis/EngineDumps.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"
#include "pipeline/analyzer/AnalyzerProcess.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>

#include <atomic>
#include <condition_variable>
#include <mutex>

using AnalysisProgress::Stage;
using Kind = AnalyzerCommandRequest::Kind;
using namespace std::chrono_literals;

namespace {

// The engine a dump runs in, so that a crash or a hang is blamed on it.
Stage stageOfDump(EngineDumps::Kind kind)
{
    switch (kind) {
    case EngineDumps::Kind::MediaInfo:
    case EngineDumps::Kind::MediaInfoComplete:
    case EngineDumps::Kind::MediaInfoTrace:
        return Stage::MediaEngine;
    case EngineDumps::Kind::ExifTool:
        return Stage::TagTool;
    case EngineDumps::Kind::Mp4:
        return Stage::FileReading;
    case EngineDumps::Kind::Exiv2:
    case EngineDumps::Kind::Exiv2Structure:
    case EngineDumps::Kind::Xmp:
    case EngineDumps::Kind::FormattedXmp:
    case EngineDumps::Kind::SystemImage:
        break;
    }
    return Stage::ImageEngine;
}

std::optional<AnalyzerCommandRequest> decodeRequest(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint8 kind = 0;
    AnalyzerCommandRequest request;
    stream >> kind >> request.path >> request.argument;
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || kind < 1 || kind > 4)
        return std::nullopt;
    request.kind = static_cast<Kind>(kind);
    return request;
}

} // namespace

struct AnalyzerCommand::State {
    AnalyzerCommandRequest request;
    Options options;
    QPointer<QObject> context;
    bool hasContext = false;
    Completion completion;

    std::atomic<bool> abandoned{false};
    mutable std::mutex lock;
    bool inProcess = false; // guarded by lock: the engine runs on the command's thread
    std::condition_variable finished;
    bool done = false;            // guarded by lock
    AnalyzerCommandResult result; // guarded by lock
};

QStringList AnalyzerCommand::dumpKinds()
{
    QStringList names;
    for (EngineDumps::Kind kind : EngineDumps::commandLineKinds())
        names.append(EngineDumps::name(kind));
    return names;
}

AnalyzerCommandResult AnalyzerCommand::runHere(const AnalyzerCommandRequest& request)
{
    AnalyzerCommandResult result;
    switch (request.kind) {
    case Kind::ExtractCovers:
        AnalysisProgress::setStage(Stage::MediaEngine);
        result.ok = oMediaInfo::saveCoversOfFile(request.path, request.argument);
        break;
    case Kind::ExtractPreviews:
        AnalysisProgress::setStage(Stage::ImageEngine);
        result.ok = oEXIV2::savePreviewsOfFile(request.path, request.argument);
        break;
    case Kind::ExtractAttachments:
        AnalysisProgress::setStage(Stage::TagTool);
        result.ok =
            ExifToolUtilities::saveEmbeddedFilesFromFile(QFileInfo(request.path).absoluteFilePath(), request.argument);
        break;
    case Kind::Dump: {
        const std::optional<EngineDumps::Kind> dump = EngineDumps::kindNamed(request.argument);
        if (!dump) {
            result.failureReason = QStringLiteral("unknown dump '%1'").arg(request.argument);
            break;
        }
        AnalysisProgress::setStage(stageOfDump(*dump));
        if (const std::optional<QString> report = EngineDumps::dumpOfFile(*dump, request.path)) {
            result.ok = true;
            result.text = *report;
        }
        break;
    }
    }
    AnalysisProgress::setStage(Stage::Idle);
    return result;
}

QByteArray AnalyzerCommand::encodeRequest(const AnalyzerCommandRequest& request)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << static_cast<quint8>(request.kind) << request.path << request.argument;
    return bytes;
}

QByteArray AnalyzerCommand::encodeResult(const AnalyzerCommandResult& result)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << result.ok << result.text << result.failureReason;
    return bytes;
}

std::optional<AnalyzerCommandResult> AnalyzerCommand::decodeResult(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    AnalyzerCommandResult result;
    stream >> result.ok >> result.text >> result.failureReason;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return result;
}

QByteArray AnalyzerCommand::runEncodedRequest(const QByteArray& request)
{
    const std::optional<AnalyzerCommandRequest> decoded = decodeRequest(request);
    if (!decoded)
        return encodeResult({false, {}, QStringLiteral("the analyzer received a broken request")});
    return encodeResult(runHere(*decoded));
}

std::unique_ptr<AnalyzerCommand> AnalyzerCommand::start(AnalyzerCommandRequest request, QObject* context,
                                                        Completion completion, Options options)
{
    std::unique_ptr<AnalyzerCommand> command(new AnalyzerCommand);
    auto state = std::make_shared<State>();
    state->request = std::move(request);
    state->options = options;
    state->context = context;
    state->hasContext = context != nullptr;
    state->completion = std::move(completion);
    command->m_state = state;
    command->m_thread = std::thread([state] { run(state); });
    return command;
}

// The helper is started, used and killed on this thread: it is tied to the thread that started it.
void AnalyzerCommand::run(const std::shared_ptr<State>& state)
{
    AnalyzerCommandResult result;
    const QString program = state->options.inProcess ? QString() : AnalyzerProcess::helperProgram();
    std::unique_ptr<AnalyzerProcess> process;
    if (!program.isEmpty())
        process = AnalyzerProcess::start(
            program, std::clamp<std::chrono::milliseconds>(state->options.timeLimit / 4, 10ms, 1000ms), nullptr);
    if (!process) {
        {
            std::lock_guard lock(state->lock);
            if (state->abandoned.load()) {
                state->done = true;
                return;
            }
            state->inProcess = true;
        }
        setUpEnginesOnce();
        result = runHere(state->request);
    } else if (!process->send(AnalyzerProtocol::Type::Command, encodeRequest(state->request))) {
        result.failureReason = HelperAnalysisSeam::crashedReason(Stage::Idle, 0, 0);
    } else {
        auto lastHeard = std::chrono::steady_clock::now();
        for (bool waiting = true; waiting && !state->abandoned.load();) {
            AnalyzerProtocol::Message message;
            bool bytesArrived = false;
            switch (process->receive(50ms, message, bytesArrived)) {
            case AnalyzerProcess::Received::Ended:
                result.failureReason = HelperAnalysisSeam::crashedReason(
                    Stage(process->stage()), process->terminatingSignal(), process->exitStatus());
                waiting = false;
                break;
            case AnalyzerProcess::Received::Nothing:
                if (bytesArrived) {
                    lastHeard = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - lastHeard >
                           process->silenceLimit(state->options.timeLimit)) {
                    result.failureReason = HelperAnalysisSeam::stoppedRespondingReason(Stage(process->stage()));
                    waiting = false;
                }
                break;
            case AnalyzerProcess::Received::Message:
                lastHeard = std::chrono::steady_clock::now();
                if (message.type == AnalyzerProtocol::Type::CommandDone) {
                    if (const std::optional<AnalyzerCommandResult> decoded = decodeResult(message.payload))
                        result = *decoded;
                    else
                        result.failureReason = QStringLiteral("the analyzer sent a broken answer");
                    waiting = false;
                }
                break;
            }
        }
    }
    process.reset();

    {
        std::lock_guard lock(state->lock);
        state->result = result;
        state->done = true;
    }
    state->finished.notify_all();
    if (state->abandoned.load() || !state->completion)
        return;
    if (!state->hasContext) {
        state->completion(result);
        return;
    }
    if (QObject* context = state->context.data())
        QMetaObject::invokeMethod(
            context,
            [state, result] {
                if (!state->abandoned.load())
                    state->completion(result);
            },
            Qt::QueuedConnection);
}

AnalyzerCommand::~AnalyzerCommand()
{
    abandon();
    std::unique_lock lock(m_state->lock);
    const bool detach = !m_state->done && m_state->inProcess;
    lock.unlock();
    // An in-process engine call cannot be stopped: its thread finishes alone and its result is dropped.
    if (detach)
        m_thread.detach();
    else
        m_thread.join();
}

void AnalyzerCommand::abandon()
{
    m_state->abandoned.store(true);
}

bool AnalyzerCommand::isFinished() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->done;
}

AnalyzerCommandResult AnalyzerCommand::waitForResult()
{
    std::unique_lock lock(m_state->lock);
    m_state->finished.wait(lock, [this] { return m_state->done; });
    return m_state->result;
}
