/*
 * Runs the real wardlet program against throwaway processes and checks its exit status, its
 * message on standard error and how fast it reacts. A victim process blocks on a pipe, so a test
 * decides whether it ends by itself or by a signal, and its wait status tells which. Closing
 * unused pipe ends matters throughout, because end of file comes only when the last writer is
 * gone. The order of reaping matters too, since a zombie still answers to its process id.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kInterval = milliseconds(250); // the 100 ms poll plus room for a loaded machine

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() { EXPECT_EQ(pipe2(&read, O_CLOEXEC), 0); }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    // The -1 marks an end as closed, so tests can close early and the destructor will not close a
    // number that has since been given to another file.
    void closeRead()
    {
        if (read >= 0)
            close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            close(write);
        write = -1;
    }
};

// Reads until end of file or until the deadline.
std::string readAll(int fd, Clock::duration limit = std::chrono::seconds(2))
{
    std::string text;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // The time left is worked out anew for each pass, so the limit covers the whole read:
        // after 1.5 of 2 seconds, poll waits at most 500 ms. On a timeout the caller gets the text
        // read so far.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return text;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Waits for a child of ours; answers false when it is still running at the deadline.
bool waitForChild(pid_t pid, int& status, Clock::duration limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        // A negative answer means there is no such child to wait for, so waiting longer cannot
        // help. status holds a result only when the answer is true.
        if (done < 0 || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The caller owns both: it must close the descriptor and reap the process.
struct WardletRun {
    pid_t pid = -1;
    int stderrFd = -1;
};

WardletRun startWardlet(const std::vector<std::string>& arguments)
{
    Pipe err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    std::vector<std::string> storage{WARDLET_PATH};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    WardletRun run;
    EXPECT_EQ(posix_spawn(&run.pid, WARDLET_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // err closes both its ends on return, so the caller gets a duplicate of the read end. dup
    // clears close-on-exec, hence the next line. Wardlet is then left with the write end, and its
    // exit ends the caller's read.
    run.stderrFd = dup(err.read);
    fcntl(run.stderrFd, F_SETFD, FD_CLOEXEC);
    return run;
}

// A process that waits until its pipe closes and then exits normally; SIGINT keeps its default
// action, so its wait status tells whether it was interrupted.
pid_t startVictim(Pipe& release)
{
    const pid_t pid = fork();
    if (pid == 0) {
        char byte;
        // The child's own copy of the write end would keep its read from ever seeing end of file.
        close(release.write);
        while (read(release.read, &byte, 1) > 0) {
        }
        _exit(0);
    }
    release.closeRead();
    return pid;
}

TEST(Wardlet, rejectsAWrongArgumentCountOrAnArgumentThatIsNoProcessId)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"1", "2"}, {"0"}, {"-5"}, {"abc"}, {"12abc"}, {""}, {"99999999999"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        WardletRun run = startWardlet(arguments);
        const std::string message = readAll(run.stderrFd);
        close(run.stderrFd);
        int status = 0;
        ASSERT_TRUE(waitForChild(run.pid, status, std::chrono::seconds(2)));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(message, "Usage: wardlet <ChildPID>\n");
    }
}

TEST(Wardlet, exitsAtOnceWhenTheChildDoesNotExist)
{
    WardletRun run = startWardlet({std::to_string(INT_MAX)}); // above any pid_max
    const std::string message = readAll(run.stderrFd);
    close(run.stderrFd);
    int status = 0;
    ASSERT_TRUE(waitForChild(run.pid, status, kInterval));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(message, "Watchdog exit: process is gone away\n");
}

TEST(Wardlet, endsWithinAnIntervalWithoutSignallingWhenTheChildExits)
{
    Pipe release;
    const pid_t victim = startVictim(release);
    WardletRun run = startWardlet({std::to_string(victim)});

    std::this_thread::sleep_for(milliseconds(300));
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, WNOHANG), 0) << "wardlet must keep watching a living child";

    release.closeWrite();
    // The victim must be reaped before wardlet can notice its end, because kill with signal 0
    // still succeeds on a zombie. The clock therefore starts after this wait.
    ASSERT_EQ(waitpid(victim, &status, 0), victim);
    const auto exited = Clock::now();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child was signalled";

    ASSERT_TRUE(waitForChild(run.pid, status, kInterval));
    EXPECT_LT(Clock::now() - exited, kInterval);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(run.stderrFd), "Watchdog exit: process is gone away\n");
    close(run.stderrFd);
}

TEST(Wardlet, interruptsTheChildWithinAnIntervalWhenItsParentIsKilled)
{
    // Orphans are handed to us, so the new parent is not init: wardlet must react to any change.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    Pipe release;
    const pid_t victim = startVictim(release);
    const std::string victimText = std::to_string(victim);
    char* const argv[] = {const_cast<char*>(WARDLET_PATH), const_cast<char*>(victimText.c_str()), nullptr};

    Pipe report; // the parent tells us wardlet's pid
    Pipe err;
    // The victim is our child and wardlet the child of this extra process, so killing the latter
    // takes away wardlet's parent and leaves the victim's in place. We still hold the victim's
    // release pipe, so it does not exit by itself.
    const pid_t parent = fork();
    if (parent == 0) {
        const pid_t watchdog = fork();
        if (watchdog == 0) {
            dup2(err.write, STDERR_FILENO);
            execv(WARDLET_PATH, argv);
            _exit(127);
        }
        (void)!write(report.write, &watchdog, sizeof watchdog);
        for (;;)
            pause();
    }
    report.closeWrite();
    // Needed for the last readAll: if we still held a write end, it would run to its 2 second
    // limit rather than stop at wardlet's exit.
    err.closeWrite();
    pid_t watchdog = -1;
    ASSERT_EQ(read(report.read, &watchdog, sizeof watchdog), static_cast<ssize_t>(sizeof watchdog));

    // Once wardlet sleeps between probes, it has noted its parent, whose death it must see.
    const std::string sleeping = "/proc/" + std::to_string(watchdog) + "/wchan";
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (readFile(sleeping).find("nanosleep") == std::string::npos) {
        ASSERT_LT(Clock::now(), deadline);
        std::this_thread::sleep_for(milliseconds(2));
    }

    int status = 0;
    ASSERT_EQ(kill(parent, SIGKILL), 0);
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    const auto killed = Clock::now();

    // The wait allows a full second, so a slow reaction fails the timing check below instead of
    // looking like no reaction.
    ASSERT_TRUE(waitForChild(victim, status, std::chrono::seconds(1)));
    EXPECT_LT(Clock::now() - killed, kInterval);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);

    // The orphaned wardlet has become our child through the subreaper setting, which is what lets
    // waitpid collect it here.
    ASSERT_TRUE(waitForChild(watchdog, status, std::chrono::seconds(1)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readAll(err.read), "Watchdog activated. Done.\n");
}

} // namespace
