#include "pipeline/analyzer/AnalyzerLauncher.h"

#include "pipeline/AnalysisSeam.h"
#include "pipeline/analyzer/AnalyzerProcess.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using posixutil::UniqueFd;

namespace {

// The descriptors a forked helper keeps: its socket, and its stage page until mapped.
constexpr int kHelperChannel = 3;
constexpr int kHelperStage = 4;

struct Client {
    std::mutex lock;
    UniqueFd control; // SOCK_SEQPACKET to the launcher
    pid_t pid = -1;
};

Client& client()
{
    static Client* instance = new Client; // used from atexit: never destroyed before it
    return *instance;
}

// What a spawn request carries besides its three descriptors (channel, stage page, status pipe).
struct SpawnRequest {
    qint32 heartbeatMs = 1000;
};

// What the launcher writes on a helper's status pipe when it ends.
struct EndStatus {
    qint32 signal = 0;
    qint32 exitStatus = 0;
};

bool onlyThread()
{
    const std::unique_ptr<DIR, int (*)(DIR*)> tasks(::opendir("/proc/self/task"), &::closedir);
    if (!tasks)
        return false;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks.get()))
        if (entry->d_name[0] != '.')
            ++count;
    return count == 1;
}

void writeFully(int descriptor, const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(descriptor, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += n;
        size -= static_cast<size_t>(n);
    }
}

// The forked helper: the same process set-up as the veltrix-analyzer program, then its service.
[[noreturn]] void runHelper(AnalyzerLauncher::Service service, pid_t launcher, int channel, int stageFile,
                            int heartbeatMs)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != launcher)
        ::_exit(1);
    ::prctl(PR_SET_NAME, "veltrix-analyze");

    // Only the socket and the page stay open, close-on-exec so that ExifTool inherits neither.
    const int highChannel = ::fcntl(channel, F_DUPFD_CLOEXEC, 64);
    const int highStage = ::fcntl(stageFile, F_DUPFD_CLOEXEC, 64);
    if (highChannel < 0 || highStage < 0 || ::dup3(highChannel, kHelperChannel, O_CLOEXEC) < 0 ||
        ::dup3(highStage, kHelperStage, O_CLOEXEC) < 0)
        ::_exit(1);
    ::close_range(kHelperStage + 1, ~0U, 0);
    const posixutil::MappedRegion page = AnalyzerProtocol::mapStagePage(UniqueFd(kHelperStage));
    if (!page)
        ::_exit(1);

    static int argc = 1;
    static char name[] = "veltrix-analyzer";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    setUpImageEngineOnce();
    // Never the program's exit handlers or destructors: they belong to the program's own process.
    ::_exit(service(kHelperChannel, page.get(), std::chrono::milliseconds(heartbeatMs)));
}

struct Helper {
    pid_t pid = -1;
    UniqueFd statusPipe; // where its end is told; the client closing it lets the helper go
    bool ended = false;  // its status was sent; it stays a zombie until the client lets it go
};

EndStatus endStatusOf(const siginfo_t& info)
{
    EndStatus status;
    if (info.si_code == CLD_EXITED)
        status.exitStatus = info.si_status;
    else
        status.signal = info.si_status;
    return status;
}

// Answers the spawn requests until the control socket closes, then kills what is left and ends.
[[noreturn]] void runLauncher(AnalyzerLauncher::Service service, int control, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(0);
    ::prctl(PR_SET_NAME, "veltrix-launch");
    // The program's standard output is its product; nothing of ours may go there or keep it open.
    if (const UniqueFd null(::open("/dev/null", O_RDWR | O_CLOEXEC)); null)
        ::dup2(null.get(), STDIN_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::signal(SIGPIPE, SIG_IGN);
    if (::dup3(control, kHelperChannel, O_CLOEXEC) < 0)
        ::_exit(1);
    control = kHelperChannel;
    ::close_range(control + 1, ~0U, 0);

    sigset_t children;
    sigemptyset(&children);
    sigaddset(&children, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &children, nullptr);
    const UniqueFd childEnded(::signalfd(-1, &children, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!childEnded)
        ::_exit(1);

    std::map<int, Helper> helpers; // by status pipe
    bool forkedOne = false;
    const auto release = [&](std::map<int, Helper>::iterator it) {
        ::kill(-it->second.pid, SIGKILL);
        int status = 0;
        while (::waitpid(it->second.pid, &status, 0) < 0 && errno == EINTR) {
        }
        return helpers.erase(it);
    };

    std::vector<pollfd> watched;
    for (;;) {
        watched.assign({{control, POLLIN, 0}, {childEnded.get(), POLLIN, 0}});
        for (const auto& [pipe, helper] : helpers)
            watched.push_back({pipe, 0, 0}); // only its closing: the client let the helper go
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }

        if (watched[1].revents & POLLIN) {
            signalfd_siginfo drained;
            while (::read(childEnded.get(), &drained, sizeof drained) > 0) {
            }
            for (auto& [pipe, helper] : helpers) {
                if (helper.ended)
                    continue;
                siginfo_t info{};
                if (::waitid(P_PID, static_cast<id_t>(helper.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid == helper.pid) {
                    const EndStatus status = endStatusOf(info);
                    writeFully(pipe, &status, sizeof status);
                    helper.ended = true;
                }
            }
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents & (POLLERR | POLLHUP))
                release(helpers.find(watched[i].fd));
        }

        if (watched[0].revents & POLLIN) {
            SpawnRequest request;
            iovec part{&request, sizeof request};
            alignas(cmsghdr) char space[CMSG_SPACE(3 * sizeof(int))];
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = space;
            message.msg_controllen = sizeof space;
            const ssize_t n = ::recvmsg(control, &message, MSG_CMSG_CLOEXEC);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // Whatever arrived is owned here, also when the request is not ours.
            std::vector<UniqueFd> descriptors;
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                    continue;
                const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (size_t i = 0; i < count; ++i) {
                    int descriptor = -1;
                    std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof descriptor);
                    descriptors.emplace_back(descriptor);
                }
            }
            qint32 reply = -EINVAL;
            if (n == sizeof request && descriptors.size() == 3) {
                // The first helper starts at once and sets up only the engines its files need (a
                // run of one file wants its answer soon); later ones inherit everything set up.
                if (forkedOne)
                    setUpEnginesOnce();
                forkedOne = true;
                const pid_t self = ::getpid();
                const pid_t pid = ::fork();
                if (pid == 0)
                    runHelper(service, self, descriptors[0].get(), descriptors[1].get(), request.heartbeatMs);
                if (pid > 0) {
                    // Also set here, so that the group exists before anybody can signal it.
                    ::setpgid(pid, pid);
                    const int pipe = descriptors[2].get();
                    helpers[pipe] = Helper{pid, std::move(descriptors[2]), false};
                    reply = pid;
                } else {
                    reply = -errno;
                }
            }
            descriptors.clear();
            if (::send(control, &reply, sizeof reply, MSG_NOSIGNAL) != sizeof reply)
                break;
        } else if (watched[0].revents & (POLLERR | POLLHUP)) {
            break;
        }
    }
    for (auto it = helpers.begin(); it != helpers.end();)
        it = release(it);
    ::_exit(0);
}

} // namespace

void AnalyzerLauncher::startEarly(Service service)
{
    Client& state = client();
    std::lock_guard lock(state.lock);
    if (state.control || !onlyThread())
        return;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    UniqueFd ours(ends[0]);
    UniqueFd theirs(ends[1]);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ours.reset();
        runLauncher(service, theirs.get(), parent);
    }
    theirs.reset();
    if (pid < 0)
        return;
    state.control = std::move(ours);
    state.pid = pid;
    static const bool registered = std::atexit(&AnalyzerLauncher::stop) == 0;
    (void)registered;
}

bool AnalyzerLauncher::isRunning()
{
    Client& state = client();
    std::lock_guard lock(state.lock);
    return state.control.valid();
}

pid_t AnalyzerLauncher::processId()
{
    Client& state = client();
    std::lock_guard lock(state.lock);
    return state.control ? state.pid : -1;
}

std::optional<AnalyzerLauncher::Spawned> AnalyzerLauncher::spawn(int channel, int stageFile,
                                                                 std::chrono::milliseconds heartbeat, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    Client& state = client();
    std::lock_guard lock(state.lock);
    if (!state.control)
        return failed(QStringLiteral("no launcher runs"));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return failed(QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    UniqueFd status(ends[0]);
    UniqueFd statusForLauncher(ends[1]);

    SpawnRequest request;
    request.heartbeatMs = static_cast<qint32>(heartbeat.count());
    iovec part{&request, sizeof request};
    const int descriptors[3] = {channel, stageFile, statusForLauncher.get()};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof descriptors)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof descriptors);
    std::memcpy(CMSG_DATA(header), descriptors, sizeof descriptors);

    ssize_t n = 0;
    do
        n = ::sendmsg(state.control.get(), &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    statusForLauncher.reset();
    qint32 reply = 0;
    if (n == sizeof request) {
        do
            n = ::recv(state.control.get(), &reply, sizeof reply, 0);
        while (n < 0 && errno == EINTR);
    }
    if (n != sizeof reply) {
        // The launcher is gone: the program's own helpers take over from here.
        state.control.reset();
        return failed(QStringLiteral("the launcher has ended"));
    }
    if (reply <= 0)
        return failed(QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(-reply))));
    return Spawned{static_cast<pid_t>(reply), std::move(status)};
}

void AnalyzerLauncher::stop()
{
    Client& state = client();
    std::lock_guard lock(state.lock);
    if (state.pid <= 0)
        return;
    state.control.reset();
    // It kills its helpers and ends at once; a launcher stuck anyway is not waited for long.
    // (glibc 2.36's own wrapper lacks C linkage in C++.)
    const UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, state.pid, 0)));
    pollfd fd{ended.get(), POLLIN, 0};
    if (!ended || ::poll(&fd, 1, 1000) <= 0)
        ::kill(state.pid, SIGKILL);
    int status = 0;
    while (::waitpid(state.pid, &status, 0) < 0 && errno == EINTR) {
    }
    state.pid = -1;
}

bool AnalyzerLauncher::readEndStatus(int descriptor, int& signal, int& exitStatus)
{
    EndStatus status;
    ssize_t n = 0;
    do
        n = ::read(descriptor, &status, sizeof status);
    while (n < 0 && errno == EINTR);
    if (n != sizeof status)
        return false;
    signal = status.signal;
    exitStatus = status.exitStatus;
    return true;
}
