/*
 * Carries one engine command from the caller to a worker thread and its result back. start puts
 * everything into a shared State and launches run, which sends the encoded request to a helper
 * process and polls it for the answer, or calls the engine directly when there is no helper. The
 * result is published under the State's lock before the completion is called or queued. The encode
 * and decode functions are the two ends of the byte format and must keep the same field order.
 */
#include "pipeline/analyzer/AnalyzerCommand.h"

#include "analysis/EngineDumps.h"
#include "core/InPlaceRewrite.h"
#include "core/Log.h"
#include "pipeline/analyzer/AnalyzerProcess.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <QDataStream>
#include <QIODevice>

#include <atomic>
#include <condition_variable>
#include <mutex>

using AnalysisProgress::Stage;
using namespace std::chrono_literals;

struct AnalyzerCommand::State {
    EngineCommand::Request request;
    Options options;
    // Null both when no context was given and when the context has since been destroyed;
    // hasContext tells the two apart.
    QPointer<QObject> context;
    bool hasContext = false;
    Completion completion;

    // Atomic because the polling loop and the queued completion read it without taking the lock.
    std::atomic<bool> abandoned{false};
    mutable std::mutex lock;
    bool inProcess = false; // guarded by lock: the engine runs on the command's thread
    std::condition_variable finished;
    bool done = false;            // guarded by lock
    EngineCommand::Result result; // guarded by lock
};

QStringList AnalyzerCommand::dumpKinds()
{
    QStringList names;
    for (EngineDumps::Kind kind : EngineDumps::commandLineKinds())
        names.append(EngineDumps::name(kind));
    return names;
}

QByteArray AnalyzerCommand::encodeRequest(const EngineCommand::Request& request)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version is pinned on both the writing and the reading side, so the layout does not
    // follow the default of the Qt in use.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << static_cast<quint8>(request.kind) << request.path << request.argument;
    return bytes;
}

std::optional<EngineCommand::Request> AnalyzerCommand::decodeRequest(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint8 kind = 0;
    EngineCommand::Request request;
    stream >> kind >> request.path >> request.argument;
    // The raw byte is looked up before it is used as a kind, so an unknown value is refused, as
    // are truncated bytes and bytes left over at the end.
    const EngineCommand::Entry* entry = EngineCommand::entry(kind);
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || !entry)
        return std::nullopt;
    request.kind = entry->kind;
    return request;
}

QByteArray AnalyzerCommand::encodeResult(const EngineCommand::Result& result)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << result.ok << result.text << result.written << result.failureReason << result.data;
    return bytes;
}

namespace {

// QDataStream's own list reading reserves whatever count the bytes claim; each text takes at least
// its four-byte length, so a count the remaining bytes cannot hold is refused first.
void readTexts(QDataStream& stream, qsizetype size, QStringList& texts)
{
    // With 12 bytes left after the count, at most 3 texts can follow, so a count of 4 marks the
    // stream corrupt before anything is reserved. That status stays set, and decodeResult then
    // answers nullopt.
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count > (size - stream.device()->pos()) / 4) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    texts.reserve(count);
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
        stream >> texts.emplace_back();
}

} // namespace

std::optional<EngineCommand::Result> AnalyzerCommand::decodeResult(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    EngineCommand::Result result;
    stream >> result.ok >> result.text;
    readTexts(stream, bytes.size(), result.written);
    stream >> result.failureReason >> result.data;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return result;
}

QByteArray AnalyzerCommand::runEncodedRequest(const QByteArray& request)
{
    // A request that cannot be decoded still yields an encoded result, so the other side reads a
    // reason instead of getting no answer.
    const std::optional<EngineCommand::Request> decoded = decodeRequest(request);
    if (!decoded)
        return encodeResult({false, {}, {}, QStringLiteral("the analyzer received a broken request")});
    return encodeResult(EngineCommand::run(*decoded));
}

std::unique_ptr<AnalyzerCommand> AnalyzerCommand::start(EngineCommand::Request request, QObject* context,
                                                        Completion completion, Options options)
{
    std::unique_ptr<AnalyzerCommand> command(new AnalyzerCommand);
    auto state = std::make_shared<State>();
    state->request = std::move(request);
    state->options = options;
    state->context = context;
    state->hasContext = context != nullptr;
    state->completion = std::move(completion);
    // The thread captures the shared state and not the command, so it can go on after the command
    // is destroyed.
    command->m_state = state;
    command->m_thread = std::thread([state] { run(state); });
    return command;
}

// The helper is started, used and killed on this thread: it is tied to the thread that started it.
void AnalyzerCommand::run(const std::shared_ptr<State>& state)
{
    EngineCommand::Result result;
    const QString program = state->options.inProcess ? QString() : AnalyzerProcess::helperProgram();
    // The interval passed to the helper is a quarter of the time limit, kept between 10 ms and 1
    // s: 20000 ms gives 5000, cut to 1000, and 20 ms gives 5, raised to 10.
    std::unique_ptr<AnalyzerProcess> process;
    if (!program.isEmpty())
        process = AnalyzerProcess::start(
            program, std::clamp<std::chrono::milliseconds>(state->options.timeLimit / 4, 10ms, 1000ms), nullptr);
    if (!process) {
        {
            // The check and the setting of inProcess share one lock with the destructor. Either
            // the destructor sees inProcess and detaches, or this thread sees abandoned and
            // returns without starting an engine call that the join would have to wait for.
            std::lock_guard lock(state->lock);
            if (state->abandoned.load()) {
                state->done = true;
                return;
            }
            state->inProcess = true;
        }
        setUpEnginesOnce();
        result = EngineCommand::run(state->request);
    } else if (!process->send(AnalyzerProtocol::Type::Command, encodeRequest(state->request))) {
        result.failureReason = HelperAnalysisSeam::crashedReason(Stage::Idle, 0, 0);
    } else {
        auto lastHeard = std::chrono::steady_clock::now();
        // Starts below every valid figure, so that a first figure of 0 is reported too.
        int permille = -1;
        // abandoned is looked at between receives of at most 50 ms, which bounds how long the
        // destructor waits for this loop.
        for (bool waiting = true; waiting && !state->abandoned.load();) {
            AnalyzerProtocol::Message message;
            bool bytesArrived = false;
            const AnalyzerProcess::Received received = process->receive(50ms, message, bytesArrived);
            if (const int now = process->permille(); now != permille && now >= 0 && state->options.progress) {
                permille = now;
                state->options.progress(now);
            }
            switch (received) {
            case AnalyzerProcess::Received::Ended:
                result.failureReason = HelperAnalysisSeam::crashedReason(
                    Stage(process->stage()), process->terminatingSignal(), process->exitStatus());
                waiting = false;
                break;
            case AnalyzerProcess::Received::Nothing:
                // Part of a message also counts as a sign of life, so a large answer that arrives
                // slowly does not run into the silence limit.
                if (bytesArrived) {
                    lastHeard = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - lastHeard >
                           process->silenceLimit(state->options.timeLimit)) {
                    result.failureReason = HelperAnalysisSeam::stoppedRespondingReason(Stage(process->stage()));
                    waiting = false;
                }
                break;
            case AnalyzerProcess::Received::Message:
                // Any complete message restarts the silence clock, but only CommandDone ends the
                // wait.
                lastHeard = std::chrono::steady_clock::now();
                if (message.type == AnalyzerProtocol::Type::CommandDone) {
                    if (const std::optional<EngineCommand::Result> decoded = decodeResult(message.payload))
                        result = *decoded;
                    else
                        result.failureReason = QStringLiteral("the analyzer sent a broken answer");
                    waiting = false;
                }
                break;
            }
        }
    }
    // An abandoned helper command leaves the loop and comes through here as well, so its half-done
    // rewrite is also recovered.
    process.reset();
    // A helper that died or was killed while rewriting a file in place leaves its journal entry:
    // the old content goes back now that the helper can no longer write (a finished rewrite
    // leaves none, and this does nothing).
    if (state->request.kind == EngineCommand::Kind::RemoveMetadata) {
        if (const std::optional<bool> recovered = InPlaceRewrite::recover(state->request.path); !recovered)
            VLOG("The old content of %s could not be put back; it is kept in %s", qUtf8Printable(state->request.path),
                 qUtf8Printable(InPlaceRewrite::journalFolder()));
    }

    {
        std::lock_guard lock(state->lock);
        state->result = result;
        state->done = true;
    }
    // Waiters are woken before the completion is called, so waitForResult can return while the
    // completion has yet to run.
    state->finished.notify_all();
    if (state->abandoned.load() || !state->completion)
        return;
    // Without a context the completion runs on this thread, and a destructor called meanwhile
    // joins and so waits for it to return.
    if (!state->hasContext) {
        state->completion(result);
        return;
    }
    if (QObject* context = state->context.data())
        QMetaObject::invokeMethod(
            context,
            [state, result] {
                // Checked again because the command may be abandoned between queueing and
                // delivery. The captured state keeps the completion alive even if the command is
                // gone by then.
                if (!state->abandoned.load())
                    state->completion(result);
            },
            Qt::QueuedConnection);
}

AnalyzerCommand::~AnalyzerCommand()
{
    abandon();
    std::unique_lock lock(m_state->lock);
    // A thread that has already published its result is joined even if it ran in process, as no
    // engine call is left to wait for.
    const bool detach = !m_state->done && m_state->inProcess;
    // Released before the join, because the thread needs this lock to publish its result and the
    // two would otherwise wait for each other forever.
    lock.unlock();
    // An in-process engine call cannot be stopped: its thread finishes alone and its result is dropped.
    if (detach)
        m_thread.detach();
    else
        m_thread.join();
}

void AnalyzerCommand::abandon()
{
    // Only raises the flag; the helper is let go by the command's own thread once its current
    // receive returns.
    m_state->abandoned.store(true);
}

bool AnalyzerCommand::isFinished() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->done;
}

EngineCommand::Result AnalyzerCommand::waitForResult()
{
    std::unique_lock lock(m_state->lock);
    // The condition covers a command that finished before the wait began as well as spurious
    // wake-ups. The result is returned as a copy, so asking again gives the same answer.
    m_state->finished.wait(lock, [this] { return m_state->done; });
    return m_state->result;
}
