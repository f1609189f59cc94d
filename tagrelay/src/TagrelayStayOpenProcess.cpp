/*
 * Sends requests to a running exiftool through one pipe and gathers the answers from two others. A
 * request clears the buffers, writes its lines and then sleeps on the condition variable, while
 * the reader threads append to the buffers and the task's watcher reports its end, all under one
 * mutex. The answer is complete when the sentinel has arrived on both streams, or when the child
 * has died and its pipes have drained. Requests must not overlap, since the buffers hold one
 * answer at a time.
 */
#include <tagrelay/TagrelayStayOpenProcess.h>

#include "Bundle.h"
#include "ChildProcess.h"
#include "Log.h"
#include "PipeReader.h"
#include "Text.h"
#include "UniqueFd.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/wait.h>

using namespace tagrelay_internal;

namespace {

constexpr char kSentinel[] = "{ready}\n";
// Leaves out the terminating zero: the array has 9 bytes, the sentinel 8.
constexpr size_t kSentinelSize = sizeof kSentinel - 1;
constexpr char kTrailer[] = "-echo4\n{ready}\n-execute\n";
constexpr char kCloseCommand[] = "-stay_open\nfalse\n";

// How long destruction lets a process end by itself before the next, harder signal.
constexpr std::chrono::milliseconds kGracePeriod(500);
// After the child's end, how long its pipes may stay open (held by a descendant) before the
// answer is taken as it stands.
constexpr std::chrono::milliseconds kDrainPeriod(200);

// The size is tested first, since stepping 8 bytes back from the end of a shorter buffer would
// leave it.
bool endsWithSentinel(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= kSentinelSize &&
           std::equal(bytes.end() - kSentinelSize, bytes.end(), reinterpret_cast<const uint8_t*>(kSentinel));
}

// Exactly the sentinel and nothing before it: on standard error this means a request without
// complaints.
bool isSentinel(const std::vector<uint8_t>& bytes)
{
    return bytes.size() == kSentinelSize && endsWithSentinel(bytes);
}

std::string printable(const uint8_t* data, size_t size)
{
    const auto text = decodeUtf8(data, size);
    return text ? *text : std::string("(null)");
}

} // namespace

TagrelayStayOpenProcess::TagrelayStayOpenProcess() = default;

std::unique_ptr<TagrelayStayOpenProcess> TagrelayStayOpenProcess::init()
{
    try {
        const auto exiftool = bundleProgram("exiftool/exiftool");
        if (!exiftool) {
            logLine("Tagrelay exception while init(): %s", "exiftool not found in the framework");
            return nullptr;
        }
        const auto wardlet = bundleProgram("wardlet");
        if (!wardlet) {
            logLine("Tagrelay exception while init(): %s", "wardlet not found in the framework");
            return nullptr;
        }
        return initWithPrograms(*exiftool, *wardlet);
    } catch (const std::exception& error) {
        logLine("Tagrelay exception while init(): %s", error.what());
        return nullptr;
    }
}

std::unique_ptr<TagrelayStayOpenProcess> TagrelayStayOpenProcess::initWithPrograms(const std::string& exiftoolPath,
                                                                                   const std::string& wardletPath)
{
    std::unique_ptr<TagrelayStayOpenProcess> bridge;
    std::string reason;
    try {
        // Plain new, because the constructor is private and std::make_unique cannot reach it.
        bridge.reset(new TagrelayStayOpenProcess());
        if (bridge->start(exiftoolPath, wardletPath, reason))
            return bridge;
    } catch (const std::exception& error) {
        reason = error.what();
    }
    logLine("Tagrelay exception while init(): %s", reason.c_str());
    return nullptr; // a partly started bridge closes and reaps its child here
}

// The members are filled in the order they are started. On false, those already set stay in place
// and the destructor shuts them down; pipe ends not yet handed over close with the local
// variables.
bool TagrelayStayOpenProcess::start(const std::string& exiftoolPath, const std::string& wardletPath,
                                    std::string& reason)
{
    PipeEnds in, out, err;
    if (!makePipe(in, reason) || !makePipe(out, reason) || !makePipe(err, reason))
        return false;

    ChildProcess::Streams streams;
    streams.input = in.read.get();
    streams.output = out.write.get();
    streams.error = err.write.get();
    // The handler can run on the watcher thread before spawn has returned, so onTaskEnd must not
    // touch _task.
    _task = ChildProcess::spawn(
        exiftoolPath, {"-stay_open", "true", "-@", "-"}, streams, [this](int) { onTaskEnd(); }, reason);
    if (!_task)
        return false;
    _processId = static_cast<int>(_task->pid());
    // Only the child may hold these ends: its exit must end our reads.
    in.read.reset();
    out.write.reset();
    err.write.reset();

    _infile = std::make_unique<UniqueFd>(std::move(in.write));
    _outfile = PipeReader::start(
        std::move(out.read), [this](const uint8_t* data, size_t size) { onOutput(data, size, false); },
        [this] { onStreamEnd(false); }, reason);
    if (!_outfile)
        return false;
    _errfile = PipeReader::start(
        std::move(err.read), [this](const uint8_t* data, size_t size) { onOutput(data, size, true); },
        [this] { onStreamEnd(true); }, reason);
    if (!_errfile)
        return false;

    // The child's id is passed in decimal, so for process 4321 the only argument is "4321". The
    // streams are inherited. The handler uses nothing of the bridge.
    _watchdog = ChildProcess::spawn(
        wardletPath, {std::to_string(_processId)}, ChildProcess::Streams(),
        [](int status) {
            if (status != -1 && WIFSIGNALED(status))
                logLine("wardlet terminated abnormally with exit code: %i", WTERMSIG(status));
        },
        reason);
    return _watchdog != nullptr;
}

TagrelayStayOpenProcess::~TagrelayStayOpenProcess()
{
    shutDown();
}

// Goes from gentle to hard: the close command and up to 500 ms, then SIGTERM and up to 500 ms
// more, then SIGKILL from the destructor of _task. The readers keep running during these waits, so
// the child cannot get stuck on a full output pipe. A child that is already reaped passes through
// without waiting.
void TagrelayStayOpenProcess::shutDown()
{
    if (_task) {
        const bool asked = _task->isRunning() && writeCloseCommand();
        if (!(asked && _task->waitForExit(kGracePeriod))) {
            _task->sendSignal(SIGTERM);
            _task->waitForExit(kGracePeriod);
        }
    }
    // Reader and watcher threads call back into this object: they end before it does.
    _outfile.reset();
    _errfile.reset();
    _task.reset();
    _infile.reset();
    if (_watchdog) {
        // Removed before the signal, or this intended end would be logged as an abnormal one.
        _watchdog->setExitHandler(nullptr);
        if (_watchdog->sendSignal(SIGTERM))
            _watchdog->waitForExit(kGracePeriod);
        _watchdog.reset();
    }
}

bool TagrelayStayOpenProcess::isRunning() const
{
    return _task && _task->isRunning();
}

std::optional<TagrelayStayOpenProcess::Bytes>
TagrelayStayOpenProcess::outputWithArguments(const std::vector<std::string>& arguments)
{
    try {
        if (!isRunning())
            return std::nullopt;
        std::string command;
        // Every argument is checked before anything is written, so a refused one leaves the stream
        // untouched. The single argument "-ver" becomes "-ver\n", and the child receives
        // "-ver\n-echo4\n{ready}\n-execute\n".
        for (const auto& argument : arguments) {
            if (argument.find_first_of("\n\r") != std::string::npos)
                return std::nullopt;
            command += argument;
            command += '\n';
        }
        if (!sendCommand(command))
            return std::nullopt;
        return complete();
    } catch (const std::exception& error) {
        logLine("Tagrelay exception while command(): %s", error.what());
        return std::nullopt;
    }
}

std::optional<std::string> TagrelayStayOpenProcess::stringOutputWithArguments(const std::vector<std::string>& arguments)
{
    const auto bytes = outputWithArguments(arguments);
    if (!bytes)
        return std::nullopt;
    try {
        return decodeUtf8(*bytes);
    } catch (...) {
        return std::nullopt;
    }
}

bool TagrelayStayOpenProcess::sendCommand(const std::string& command)
{
    try {
        if (!_infile || !_infile->valid())
            return false;
        {
            // The answer to this command is all that may arrive from here on.
            std::lock_guard<std::mutex> lock(_mutex);
            _outBuffer.clear();
            _errBuffer.clear();
            // Only the state of one answer is reset. The three end flags stay set, since a closed
            // stream or an exited child does not come back.
            _hasOutData = false;
            _hasErrData = false;
        }
        std::string reason;
        if (!writeAll(_infile->get(), command + kTrailer, reason)) {
            logLine("Tagrelay exception while command(): %s", reason.c_str());
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        logLine("Tagrelay exception while command(): %s", error.what());
        return false;
    }
}

// Each pass judges the state as it stands and then sleeps. The lock is held from the checks to the
// wait, so a change made by another thread in between cannot be missed, and a wake-up without
// cause merely repeats the checks.
std::optional<TagrelayStayOpenProcess::Bytes> TagrelayStayOpenProcess::complete()
{
    std::unique_lock<std::mutex> lock(_mutex);
    bool examined = false; // standard error reached the sentinel's length and was judged
    bool failed = false;
    std::optional<std::chrono::steady_clock::time_point> drainDeadline;

    // The answer is a parameter by value, so it has been copied or moved out before the buffers
    // are cleared.
    auto finish = [this](std::optional<Bytes> answer) {
        _outBuffer.clear();
        _errBuffer.clear();
        _hasOutData = false;
        _hasErrData = false;
        return answer;
    };

    for (;;) {
        if (_hasErrData) {
            _hasErrData = false;
            // Standard error is judged once, when it first holds 8 bytes. "{ready}\n" alone
            // passes. "Error: x\n{ready}\n", 17 bytes, fails the request and logs the 9 bytes
            // before the sentinel. With only "{ready" there, 6 bytes, it waits for more.
            if (!examined && _errBuffer.size() >= kSentinelSize) {
                examined = true;
                if (!isSentinel(_errBuffer)) {
                    failed = true;
                    if (endsWithSentinel(_errBuffer)) {
                        const std::string text =
                            trimmed(printable(_errBuffer.data(), _errBuffer.size() - kSentinelSize));
                        logLine("ET ErrorText: `%s`", text.c_str());
                    } else {
                        // The sentinel is still to come. The request has failed already, but the
                        // loop goes on until standard error ends in it.
                        logLine("ET Error: we have %ld bytes of unexpected signal data (%ld bytes of content): `%s`",
                                static_cast<long>(_errBuffer.size()), static_cast<long>(_outBuffer.size()),
                                printable(_errBuffer.data(), _errBuffer.size()).c_str());
                    }
                }
            }
        }
        _hasOutData = false;

        // Both streams end in their sentinel once exiftool is through with the request. Waiting
        // for both, also after a failure, keeps a late part of this answer from being taken as
        // the next one's.
        if (examined && endsWithSentinel(_outBuffer) && (!failed || endsWithSentinel(_errBuffer))) {
            if (failed)
                return finish(std::nullopt);
            // Cuts the sentinel off: from "12.5\n{ready}\n", 13 bytes, the first 5 are answered.
            Bytes answer(_outBuffer.begin(), _outBuffer.end() - kSentinelSize);
            return finish(std::move(answer));
        }

        // The exit can be noticed before the readers have delivered the last bytes, so the answer
        // is not taken at once.
        if (_taskEnded) {
            const auto now = std::chrono::steady_clock::now();
            // Set on the first pass that sees the child gone and not moved afterwards, so a
            // descendant that keeps writing cannot prolong the wait beyond 200 ms.
            if (!drainDeadline)
                drainDeadline = now + kDrainPeriod;
            if ((_outEnded && _errEnded) || now >= *drainDeadline) {
                logLine("task %i is dead", _processId);
                if (failed)
                    return finish(std::nullopt);
                return finish(std::move(_outBuffer));
            }
            _changed.wait_until(lock, *drainDeadline);
        } else {
            _changed.wait(lock);
        }
    }
}

// Does not wait for either process: their watchers reap them, and the destructor does the waiting.
// The child's standard input stays open until then.
void TagrelayStayOpenProcess::stopProcess()
{
    if (isRunning())
        _closeProcess();
    if (_watchdog) {
        _watchdog->setExitHandler(nullptr);
        _watchdog->sendSignal(SIGTERM);
    }
}

void TagrelayStayOpenProcess::_closeProcess()
{
    writeCloseCommand();
}

// Goes through sendCommand, so it also empties the buffers and drops an answer not yet taken. True
// says only that the command was written, not that the child has obeyed.
bool TagrelayStayOpenProcess::writeCloseCommand()
{
    return sendCommand(kCloseCommand);
}

// Runs on the two reader threads. A chunk may hold any part of an answer, even half a sentinel, so
// it is only appended here and judged in complete.
void TagrelayStayOpenProcess::onOutput(const uint8_t* data, size_t size, bool fromError)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Bytes& buffer = fromError ? _errBuffer : _outBuffer;
        buffer.insert(buffer.end(), data, data + size);
        (fromError ? _hasErrData : _hasOutData) = true;
    }
    // Notified after unlocking, so the woken thread does not have to wait for this one to release
    // the mutex.
    _changed.notify_all();
}

// Called by a reader at end of file or on a read error. With both flags set, complete need not sit
// out the drain period of a dead child.
void TagrelayStayOpenProcess::onStreamEnd(bool fromError)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        (fromError ? _errEnded : _outEnded) = true;
    }
    _changed.notify_all();
}

// Runs on the watcher thread of _task once the child is reaped. Without this wake-up a request
// would sleep forever when the child dies before its sentinels.
void TagrelayStayOpenProcess::onTaskEnd()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _taskEnded = true;
    }
    _changed.notify_all();
}
