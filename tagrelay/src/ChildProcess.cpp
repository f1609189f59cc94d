/*
 * Starts a program with posix_spawn and gives it a watcher thread that waits for its end. The
 * watcher first waits without reaping, then reaps under the mutex and sets the flag that the state
 * query, the signal sending and the waits read under the same mutex. Only then are the waiters
 * woken and the exit handler called, on the watcher thread and outside the lock. The destructor
 * kills a child not yet reaped and joins the watcher, so a handler in progress has finished when
 * it returns.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tagrelay_internal {

namespace {

// Owns the spawn attribute objects for the duration of one spawn.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Only records the step; the child carries it out during posix_spawn, so fd has to stay open
    // until then. Answers 0 or an error number, and does not use errno. Target 0 is opened for
    // reading, the others for writing.
    int attach(int fd, int target)
    {
        if (fd == ChildProcess::kInherit)
            return 0;
        if (fd == ChildProcess::kDevNull)
            return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY,
                                                    0);
        return posix_spawn_file_actions_adddup2(&actions, fd, target);
    }
};

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::spawn(const std::string& path, const std::vector<std::string>& arguments,
                                                  const Streams& streams, ExitHandler onExit, std::string& reason)
{
    SpawnSetup setup;
    // From here each step runs only while result is 0, so the first error is the one reported.
    int result = setup.attach(streams.input, STDIN_FILENO);
    if (result == 0)
        result = setup.attach(streams.output, STDOUT_FILENO);
    if (result == 0)
        result = setup.attach(streams.error, STDERR_FILENO);

    // The child starts with no blocked signals and default actions for the ones we use to stop
    // it, whatever the calling thread or the application changed.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    if (result == 0)
        result = posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (result == 0)
        result = posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    if (result == 0)
        result = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (result != 0) {
        reason = std::strerror(result);
        return nullptr;
    }

    // argv points into these strings, so storage must be complete before the first pointer is
    // taken and must outlive the spawn. Path "/p/tool" with the argument "42" gives "/p/tool",
    // "42" and the closing null.
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(path);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    result = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (result != 0) {
        reason = std::strerror(result);
        return nullptr;
    }

    // A throwing new would leave this function with the child running and nobody to reap it; a
    // null result leads to the cleanup below instead.
    std::unique_ptr<ChildProcess> child(new (std::nothrow) ChildProcess(pid, std::move(onExit)));
    if (child) {
        try {
            // The object stays at its heap address when the unique_ptr is handed to the caller, so
            // the thread can keep this plain pointer.
            ChildProcess* const started = child.get();
            child->_watcher = std::thread([started] { started->watch(); });
            return child;
        } catch (const std::exception& error) {
            reason = error.what();
        }
    } else {
        reason = std::strerror(ENOMEM);
    }
    // Without a watcher nobody would reap it: stop and reap it here.
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The id may already belong to another process, so the destructor must not send it a signal.
    if (child)
        child->_reaped = true;
    return nullptr;
}

ChildProcess::ChildProcess(pid_t pid, ExitHandler onExit) : _pid(pid), _onExit(std::move(onExit)) {}

// The watcher reaps under the same lock, so the id still belongs to the child when it is killed.
// The join waits for the exit handler too, so a handler must not destroy its own ChildProcess.
ChildProcess::~ChildProcess()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_reaped)
            kill(_pid, SIGKILL);
    }
    if (_watcher.joinable())
        _watcher.join();
}

void ChildProcess::watch()
{
    // WNOWAIT leaves the child a zombie until it is reaped under the lock, so its id stays
    // reserved while sendSignal may still use it.
    siginfo_t info{};
    int result;
    do {
        result = waitid(P_PID, static_cast<id_t>(_pid), &info, WEXITED | WNOWAIT);
    } while (result != 0 && errno == EINTR);

    int status = -1;
    ExitHandler onExit;
    {
        // The child has already ended here, so waitpid returns without a long wait and the lock is
        // held only briefly.
        std::lock_guard<std::mutex> lock(_mutex);
        int waitStatus = 0;
        pid_t reaped;
        do {
            reaped = waitpid(_pid, &waitStatus, 0);
        } while (reaped < 0 && errno == EINTR);
        if (reaped == _pid)
            status = waitStatus;
        _reaped = true;
        // Called from a copy after unlocking, so the handler can itself use methods that take the
        // lock; isRunning is already false for it.
        onExit = _onExit;
    }
    _reapedChanged.notify_all();
    if (onExit)
        onExit(status);
}

bool ChildProcess::isRunning() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return !_reaped;
}

bool ChildProcess::sendSignal(int signal)
{
    // True means the signal was accepted, not that the child was still running: one that has
    // exited but is not yet reaped accepts it too.
    std::lock_guard<std::mutex> lock(_mutex);
    return !_reaped && kill(_pid, signal) == 0;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _reapedChanged.wait_for(lock, limit, [this] { return _reaped; });
}

void ChildProcess::waitForExit()
{
    std::unique_lock<std::mutex> lock(_mutex);
    _reapedChanged.wait(lock, [this] { return _reaped; });
}

void ChildProcess::setExitHandler(ExitHandler onExit)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _onExit = std::move(onExit);
}

} // namespace tagrelay_internal
