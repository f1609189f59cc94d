#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace tagrelay_internal {

// Owns one child process from its start to its reaping. A watcher thread waits for the child's
// end and reaps it at once, so an exited child never stays a zombie; signals are only sent
// while the child is not yet reaped, so they can never reach a process that reused its id.
// Destruction kills a child that is still running (owners stop it gently before) and returns
// once it is reaped.
class ChildProcess {
public:
    // Descriptors to place on the child's standard streams.
    static constexpr int kInherit = -1;
    static constexpr int kDevNull = -2;
    struct Streams {
        int input = kInherit;
        int output = kInherit;
        int error = kInherit;
    };
    // Called on the watcher thread once the child is reaped, with its wait status (-1 when
    // the status was lost).
    using ExitHandler = std::function<void(int status)>;

    // Starts `path` with argv[0] = path followed by `arguments`. Null on failure, with the reason.
    static std::unique_ptr<ChildProcess> spawn(const std::string& path, const std::vector<std::string>& arguments,
                                               const Streams& streams, ExitHandler onExit, std::string& reason);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return _pid; }
    bool isRunning() const;
    // False when the child was already reaped or the signal could not be sent.
    bool sendSignal(int signal);
    // True once the child is reaped; false when it still runs at the end of `limit`.
    bool waitForExit(std::chrono::milliseconds limit);
    void waitForExit();
    // Replaces the exit handler; a handler removed here is not called any more, unless the
    // watcher was already calling it.
    void setExitHandler(ExitHandler onExit);

private:
    explicit ChildProcess(pid_t pid, ExitHandler onExit);
    void watch();

    const pid_t _pid;
    mutable std::mutex _mutex;
    std::condition_variable _reapedChanged;
    bool _reaped = false;
    ExitHandler _onExit;
    std::thread _watcher;
};

} // namespace tagrelay_internal
