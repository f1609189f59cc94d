/*
 * Redirects standard error, makes temporary folders, reads the process table and polls with a
 * deadline, then joins such helpers into one scenario that kills a bridge's owner. That scenario
 * makes the test process adopt orphans, starts the holder, learns the exiftool child's id from its
 * output and finds wardlet by scanning /proc. The holder is killed only when wardlet is asleep
 * between probes. Both orphans are then reaped here, which shows that they ended, and the captured
 * log shows that wardlet acted.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tagrelay_test {

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    char name[] = "/tmp/tagrelay-stderr-XXXXXX";
    _file = mkstemp(name);
    // The name goes at once while the open descriptor keeps the file alive, so nothing stays in
    // /tmp even if the test crashes later.
    unlink(name);
    _saved = dup(STDERR_FILENO);
    dup2(_file, STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    // Text still buffered must reach the file before descriptor 2 points back to its old target,
    // or it would appear there.
    std::fflush(stderr);
    dup2(_saved, STDERR_FILENO);
    close(_saved);
    close(_file);
}

std::string StderrCapture::text() const
{
    std::fflush(stderr);
    std::string content;
    char buffer[4096];
    ssize_t n;
    off_t offset = 0;
    // The descriptor shares its file offset with standard error, so a plain read would move the
    // place where the next message is written. pread takes its own offset, which also lets each
    // call return the whole text from the start.
    while ((n = pread(_file, buffer, sizeof buffer, offset)) > 0) {
        content.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    return content;
}

TempDir::TempDir()
{
    char name[] = "/tmp/tagrelay-test-XXXXXX";
    if (mkdtemp(name) != nullptr)
        _path = name;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!_path.empty())
        std::filesystem::remove_all(_path, ignored);
}

std::vector<ProcessEntry> childrenOf(pid_t parent)
{
    std::vector<ProcessEntry> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return children;
    while (dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readFile("/proc/" + name + "/stat");
        // The command name stands in parentheses and may itself hold spaces or a ')', so parsing
        // starts after the last one: "812 (a) b) S 77" leaves " S 77", state S and parent 77. A
        // process that ended since readdir gives empty text and is skipped.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = '?';
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid != parent)
            continue;
        std::string commandLine = readFile("/proc/" + name + "/cmdline");
        for (char& c : commandLine)
            if (c == '\0')
                c = ' ';
        children.push_back({static_cast<pid_t>(std::stol(name)), state, commandLine});
    }
    closedir(proc);
    return children;
}

std::vector<ProcessEntry> childrenOfThisProcess()
{
    return childrenOf(getpid());
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once, even with a limit of
    // zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace tagrelay_test

#include <gtest/gtest.h>

#include <climits>
#include <csignal>

#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

extern char** environ;

namespace tagrelay_test {

namespace {

bool reap(pid_t pid, int& status, std::chrono::milliseconds limit)
{
    // waitpid gives 0 while the child runs and -1 for a process that is not ours; both mean
    // another try until the limit.
    return waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
}

} // namespace

void expectChildrenToEndWhenTheHolderIsKilled(const std::vector<std::string>& arguments)
{
    // Orphans come to us, so we can see how they ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Whatever fails below, no process of the test may outlive it.
    struct Cleanup {
        ~Cleanup()
        {
            for (const auto& entry : childrenOfThisProcess()) {
                kill(entry.pid, SIGKILL);
                waitpid(entry.pid, nullptr, 0);
            }
        }
    } cleanup;
    StderrCapture log;

    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> storage{TAGRELAY_HOLDER};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    // The pointers are taken only once storage is complete, because a growing vector could move
    // its strings.
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t holder = -1;
    ASSERT_EQ(posix_spawn(&holder, TAGRELAY_HOLDER, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end closed, a holder that exits without printing can give end of
    // file instead of a 10 second wait in poll.
    close(output[1]);

    std::string line;
    char c;
    pollfd readable{output[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) == 1 && read(output[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(output[0]);
    ASSERT_FALSE(line.empty()) << "the holder started no bridge";
    const pid_t child = static_cast<pid_t>(std::stol(line));

    // Until wardlet's exec is done, its command line is still the holder's.
    pid_t watchdog = -1;
    waitUntil(
        [&] {
            for (const auto& entry : childrenOf(holder))
                if (entry.commandLine.find("wardlet") != std::string::npos)
                    watchdog = entry.pid;
            return watchdog > 0;
        },
        std::chrono::seconds(5));
    ASSERT_GT(watchdog, 0);
    // Once wardlet sleeps between probes, it has noted its parent, whose death it must see.
    const std::string sleeping = "/proc/" + std::to_string(watchdog) + "/wchan";
    ASSERT_TRUE(
        waitUntil([&] { return readFile(sleeping).find("nanosleep") != std::string::npos; }, std::chrono::seconds(5)));

    int status = 0;
    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, &status, 0), holder);

    ASSERT_TRUE(reap(child, status, std::chrono::seconds(1))) << "exiftool outlived its owner";
    ASSERT_TRUE(reap(watchdog, status, std::chrono::seconds(1))) << "wardlet outlived its owner";
    // The second reap has overwritten status, so this looks at wardlet's exit, not exiftool's.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(log.text().find("Watchdog activated. Done.\n"), std::string::npos) << log.text();
}

} // namespace tagrelay_test
