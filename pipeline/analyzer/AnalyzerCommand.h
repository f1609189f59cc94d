#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// An engine call made for a command outside the analysis: extracting covers, previews or
// attachments into a folder, or one of the engines' own reports (the debug dumps).
struct AnalyzerCommandRequest {
    enum class Kind : quint8 { ExtractCovers = 1, ExtractPreviews = 2, ExtractAttachments = 3, Dump = 4 };
    Kind kind = Kind::Dump;
    QString path;     // the file the command is about
    QString argument; // the destination folder, or the dump kind (AnalyzerCommand::dumpKinds)
};

struct AnalyzerCommandResult {
    bool ok = false;
    QString text;          // the report of a dump; empty otherwise
    QString failureReason; // when ok is false: why, if more is known than that the engine could not
};

// Runs one AnalyzerCommandRequest off the caller's thread, in a fresh veltrix-analyzer helper, so
// that an engine that crashes or hangs on the file costs the command, never the application.
//
//     auto command = AnalyzerCommand::start({AnalyzerCommandRequest::Kind::Dump, path, "exiv2"}, this,
//                                           [this](const AnalyzerCommandResult& r) { show(r); });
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
    using Completion = std::function<void(const AnalyzerCommandResult&)>;
    struct Options {
        bool inProcess = false;
        std::chrono::milliseconds timeLimit{20000}; // on silence, not on total time
    };

    static std::unique_ptr<AnalyzerCommand> start(AnalyzerCommandRequest request, QObject* context,
                                                  Completion completion, Options options);
    static std::unique_ptr<AnalyzerCommand> start(AnalyzerCommandRequest request, QObject* context,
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
    AnalyzerCommandResult waitForResult();

    // The dump kinds veltrix-cli offers ("mediainfo", …, "mp4"); a request may name any kind of
    // EngineDumps, so the debug commands run theirs here too.
    static QStringList dumpKinds();
    // The engine call itself, on the calling thread (the helper's side, and the in-process path).
    static AnalyzerCommandResult runHere(const AnalyzerCommandRequest& request);
    // The helper's side of the protocol: a request's bytes in, the result's bytes out.
    static QByteArray runEncodedRequest(const QByteArray& request);
    static QByteArray encodeRequest(const AnalyzerCommandRequest& request);
    static QByteArray encodeResult(const AnalyzerCommandResult& result);
    static std::optional<AnalyzerCommandResult> decodeResult(const QByteArray& bytes);

private:
    struct State;
    AnalyzerCommand() = default;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
