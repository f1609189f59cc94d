#pragma once

#include <tagrelay/TagrelayExport.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tagrelay_internal {
class ChildProcess;
class PipeReader;
} // namespace tagrelay_internal
namespace posixutil {
class UniqueFd;
} // namespace posixutil

// A bridge to one exiftool child kept running in stay-open mode ("-stay_open true -@ -"), so
// that each request costs only its argument lines instead of a Perl start-up.
//
// A request is written as its arguments, one per line, followed by
// "-echo4\n{ready}\n-execute\n"; exiftool then ends both its standard error and its standard
// output with the sentinel "{ready}\n". Standard error holding anything before its sentinel
// means the request failed.
//
// Ownership: the bridge owns the exiftool child (`_task`), the wardlet process watching it
// (`_watchdog`), the write end of the child's standard input (`_infile`) and the read ends of
// its standard output and standard error (`_outfile`, `_errfile`, each with its reader
// thread). All of them live exactly as long as the bridge. Every process it starts is reaped:
// a child that exits by itself is reaped at once, and destruction asks the child to close,
// waits briefly, escalates to SIGTERM and then SIGKILL, terminates the watchdog, and returns
// only once both are reaped. So no zombie and no orphan is ever left behind; should the
// owning process die instead, wardlet interrupts the child.
//
// Threads: a bridge is used by one thread at a time and its requests are strictly sequential
// (the protocol carries no request identifier). Separate bridges are independent and may run
// on separate threads. Internally, two reader threads fill the answer buffers and two threads
// wait for the processes' ends; the requesting thread sleeps on a condition variable.
//
// Failures are answers, never exceptions: `init` answers null, a request answers null (or the
// partial output when the child died mid-request), and the reason goes to standard error.
class TagrelayStayOpenProcess {
public:
    using Bytes = std::vector<uint8_t>;

    // Starts the bundle's exiftool in stay-open mode and the bundle's wardlet beside it.
    // Null on failure, logged as "Tagrelay exception while init(): <reason>"; a child that was
    // already started is closed and reaped before returning.
    TAGRELAY_EXPORT static std::unique_ptr<TagrelayStayOpenProcess> init();

    // The same with explicitly given programs instead of the bundle's (tests run a stand-in
    // exiftool this way). The paths are executed as given, never searched for.
    TAGRELAY_EXPORT static std::unique_ptr<TagrelayStayOpenProcess> initWithPrograms(const std::string& exiftoolPath,
                                                                                     const std::string& wardletPath);

    TAGRELAY_EXPORT ~TagrelayStayOpenProcess();
    TagrelayStayOpenProcess(const TagrelayStayOpenProcess&) = delete;
    TagrelayStayOpenProcess& operator=(const TagrelayStayOpenProcess&) = delete;

    // True while the child exists and has not exited.
    TAGRELAY_EXPORT bool isRunning() const;

    // Process id of the exiftool child, as taken right after it started.
    int processId() const { return _processId; }

    // One request; answers its standard output without the sentinel. Null, with nothing
    // written, when the child is not running or an argument holds a line feed or carriage
    // return (the child reads one argument per line); null when the write failed or exiftool
    // reported anything on standard error (the rest of that request's answer is read and
    // dropped, so it never becomes the next request's answer). The answer is taken only once
    // both streams ended in their sentinel, so an error line arriving after the output still
    // fails the request. When the child dies during the request, the output collected so far
    // is answered, sentinel-less.
    TAGRELAY_EXPORT std::optional<Bytes> outputWithArguments(const std::vector<std::string>& arguments);

    // The same, decoded as UTF-8; null also when the output is not valid UTF-8.
    TAGRELAY_EXPORT std::optional<std::string> stringOutputWithArguments(const std::vector<std::string>& arguments);

    // The steps of a request, public for completeness; callers use `outputWithArguments`.
    // `sendCommand` takes argument lines (each ending in a line feed), appends the execute
    // trailer and writes it all; false when the write failed. `complete` waits for the answer
    // to the command just written, without time limit while the child runs.
    TAGRELAY_EXPORT bool sendCommand(const std::string& command);
    TAGRELAY_EXPORT std::optional<Bytes> complete();

    // Asks the child to leave stay-open mode (it exits by itself and is reaped then) and
    // terminates the watchdog. No request may follow; release the bridge afterwards.
    TAGRELAY_EXPORT void stopProcess();

    // Writes the close command ("-stay_open\nfalse\n" plus the trailer); its answer is never read.
    TAGRELAY_EXPORT void _closeProcess();

private:
    TagrelayStayOpenProcess();
    bool start(const std::string& exiftoolPath, const std::string& wardletPath, std::string& reason);
    bool writeCloseCommand();
    void shutDown();
    void onOutput(const uint8_t* data, size_t size, bool fromError);
    void onStreamEnd(bool fromError);
    void onTaskEnd();

    std::unique_ptr<tagrelay_internal::ChildProcess> _task;
    std::unique_ptr<tagrelay_internal::ChildProcess> _watchdog;
    std::unique_ptr<posixutil::UniqueFd> _infile;
    std::unique_ptr<tagrelay_internal::PipeReader> _outfile;
    std::unique_ptr<tagrelay_internal::PipeReader> _errfile;
    int _processId = 0;

    // Shared with the reader and watcher threads, guarded by _mutex; _changed wakes `complete`.
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    Bytes _outBuffer;
    Bytes _errBuffer;
    bool _hasErrData = false;
    bool _hasOutData = false;
    bool _outEnded = false;
    bool _errEnded = false;
    bool _taskEnded = false;
};
