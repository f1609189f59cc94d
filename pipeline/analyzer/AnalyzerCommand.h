#pragma once

#include "analysis/EngineCommand.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Runs one EngineCommand off the caller's thread, in a fresh veltrix-analyzer helper, so
// that an engine that crashes or hangs on the file costs the command, never the application.
//
//     auto command = AnalyzerCommand::start({EngineCommand::Kind::Dump, path, "exiv2"}, this,
//                                           [this](const EngineCommand::Result& r) { show(r); });
//     ...
//     command->abandon(); // the user closed the window: the helper is killed, show() never runs
//
// Ownership: the caller owns the command; the command owns its thread and its helper. Destroying
// it abandons the command and returns at once (within a polling slice of 50 ms).
// Threads: start, abandon, isFinished, waitForResult and the destructor belong to the thread that
// started the command. The completion runs exactly once unless abandoned: queued to the context
// object's thread when a context is given (and not at all when the context is gone by then),
// otherwise on the command's own thread.
// Failures: a helper that crashes or reports nothing within the time limit gives a result with
// ok false and a failureReason ("the media engine stopped responding"); nothing throws. When no
// helper can run (none installed, or inProcess asked), the command runs in process on its own
// thread; abandoning it then drops its result but cannot stop the engine call.
class AnalyzerCommand {
public:
    using Completion = std::function<void(const EngineCommand::Result&)>;
    struct Options {
        bool inProcess = false;
        std::chrono::milliseconds timeLimit{20000}; // on silence, not on total time
        // Thousandths done, for commands that tell it (the timeline), called on the command's own
        // thread whenever the helper's figure changes. Null: nobody listens. A command run in
        // process tells nothing.
        std::function<void(int permille)> progress;
    };

    static std::unique_ptr<AnalyzerCommand> start(EngineCommand::Request request, QObject* context,
                                                  Completion completion, Options options);
    static std::unique_ptr<AnalyzerCommand> start(EngineCommand::Request request, QObject* context,
                                                  Completion completion)
    {
        return start(std::move(request), context, std::move(completion), Options{});
    }
    ~AnalyzerCommand();
    AnalyzerCommand(const AnalyzerCommand&) = delete;
    AnalyzerCommand& operator=(const AnalyzerCommand&) = delete;

    // Kills the helper at once; the completion will not run. Idempotent.
    void abandon();
    bool isFinished() const;
    // Blocks until the command ends, for callers without an event loop; the result of an
    // abandoned command has ok false.
    EngineCommand::Result waitForResult();

    // The dump kinds veltrix-cli offers ("mediainfo", …, "mp4"); a request may name any kind of
    // EngineDumps, so the debug commands run theirs here too.
    static QStringList dumpKinds();
    // The helper's side of the protocol: a request's bytes in, the result's bytes out (the command
    // run through EngineCommand::run).
    static QByteArray runEncodedRequest(const QByteArray& request);
    static QByteArray encodeRequest(const EngineCommand::Request& request);
    static std::optional<EngineCommand::Request> decodeRequest(const QByteArray& bytes);
    static QByteArray encodeResult(const EngineCommand::Result& result);
    static std::optional<EngineCommand::Result> decodeResult(const QByteArray& bytes);

private:
    struct State;
    AnalyzerCommand() = default;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
