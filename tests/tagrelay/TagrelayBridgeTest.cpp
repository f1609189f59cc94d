// The stay-open bridge against fake-exiftool.pl, which answers each request the way its first
// argument asks.

#include "TestSupport.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <set>

#include <unistd.h>

using namespace tagrelay_test;
using std::chrono::milliseconds;

namespace {

// Follows the arguments of every request. The -echo4 option makes exiftool print its text on
// standard error after processing, and -execute makes it print {ready} on standard output, so both
// streams end with a sentinel.
constexpr char kTrailer[] = "-echo4\n{ready}\n-execute\n";
// Tells exiftool to leave its stay-open loop; the usual trailer follows, so this last command ends
// like a request.
constexpr char kCloseCommand[] = "-stay_open\nfalse\n-echo4\n{ready}\n-execute\n";

class TheBridge : public testing::Test {
protected:
    void SetUp() override
    {
        // The child inherits the environment as it is when it starts, so this must come before
        // start(). The second variable is cleared because one test sets it and the environment
        // outlasts that test within the process.
        setenv("TAGRELAY_FAKE_LOG", _folder.file("wire").c_str(), 1);
        unsetenv("TAGRELAY_FAKE_STUBBORN");
    }

    std::unique_ptr<TagrelayStayOpenProcess> start()
    {
        return TagrelayStayOpenProcess::initWithPrograms(FAKE_EXIFTOOL, WARDLET_PATH);
    }

    // Everything the fake read from its standard input so far.
    std::string wire() const { return readFile(_folder.file("wire")); }

    // Looks at the children of the whole test process, so it holds only when the watchdogs are
    // reaped as well as the exiftool children.
    static bool noChildLeft() { return childrenOfThisProcess().empty(); }

    // Outlives the bridge, which is a local of the test body, so the log's folder is still there
    // while the bridge shuts its child down.
    TempDir _folder;
};

TEST_F(TheBridge, writesEachArgumentOnItsOwnLineAndAnswersTheOutputWithoutTheSentinel)
{
    auto bridge = start();
    ASSERT_TRUE(bridge);
    EXPECT_TRUE(bridge->isRunning());

    const auto answer = bridge->outputWithArguments({"echo", "a file name with spaces", "-x"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(text(*answer), "a file name with spaces\n-x\n");
    // The space needs no quoting, since only a line break separates arguments on the wire.
    EXPECT_EQ(wire(), std::string("echo\na file name with spaces\n-x\n") + kTrailer);

    const auto second = bridge->outputWithArguments({"echo", "again"});
    ASSERT_TRUE(second);
    EXPECT_EQ(text(*second), "again\n");
}

TEST_F(TheBridge, answersAnEmptyBufferWhenTheCommandPrintedNothing)
{
    auto bridge = start();
    ASSERT_TRUE(bridge);
    const auto answer = bridge->outputWithArguments({"empty"});
    ASSERT_TRUE(answer) << "an empty answer is not a failure";
    EXPECT_TRUE(answer->empty());
}

TEST_F(TheBridge, reassemblesAnAnswerWhoseSentinelsArriveInPieces)
{
    StderrCapture log;
    auto bridge = start();
    ASSERT_TRUE(bridge);
    const auto answer = bridge->outputWithArguments({"pieces"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(text(*answer), "hello\n");
    // An empty log shows that no fragment of a sentinel was taken for error text.
    EXPECT_EQ(log.text(), "");
}

TEST_F(TheBridge, answersNullWhenExiftoolReportsOnStandardErrorAndKeepsTheNextAnswerClean)
{
    struct Case {
        const char* mode;
        const char* logged; // a regular expression
    };
    // The pattern must match the whole log, so one extra line fails the case. In the last case
    // "Warning: x" and its line break make the 11 unexpected bytes, while the total is left open.
    const Case cases[] = {
        {"error", "ET ErrorText: `Error: File not found - x`\n"},
        {"error-late-output", "ET ErrorText: `Error: File not found - x`\n"},
        {"late-error", "ET ErrorText: `Error: late`\n"},
        {"warning-in-pieces",
         "ET Error: we have 11 bytes of unexpected signal data \\([0-9]+ bytes of content\\): `Warning: x\n`\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StderrCapture log;
        auto bridge = start();
        ASSERT_TRUE(bridge);
        EXPECT_FALSE(bridge->outputWithArguments({c.mode}));
        EXPECT_TRUE(std::regex_match(log.text(), std::regex(c.logged))) << log.text();

        // The failed request's own output must not pass for the answer to this one.
        const auto next = bridge->outputWithArguments({"echo", "next"});
        ASSERT_TRUE(next);
        EXPECT_EQ(text(*next), "next\n");
    }
}

TEST_F(TheBridge, answersNullAndWritesNothingWhenAnArgumentHoldsALineBreak)
{
    auto bridge = start();
    ASSERT_TRUE(bridge);
    // On the wire a line break ends an argument, so each of these would reach exiftool as more
    // arguments than were passed. The last would smuggle in an option that deletes the backups of
    // originals without asking.
    const std::vector<std::vector<std::string>> requests = {
        {"echo", "/tmp/one\nline"},
        {"echo", "/tmp/one\rline"},
        {"echo\n-delete_original!"},
    };
    for (const auto& arguments : requests) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_FALSE(bridge->outputWithArguments(arguments));
        // An empty wire shows that the request is refused as a whole before its first byte; a
        // half-written one would spill into the next request.
        EXPECT_EQ(wire(), "");
    }
    const auto answer = bridge->outputWithArguments({"echo", "still here"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(text(*answer), "still here\n");
}

TEST_F(TheBridge, decodesTheAnswerAsUtf8AndAnswersNullForOtherBytes)
{
    auto bridge = start();
    ASSERT_TRUE(bridge);
    // The fake is given its output in hexadecimal: c3 a9 is é in UTF-8. In the next request e9
    // opens a three-byte sequence, but a line break follows it.
    EXPECT_EQ(bridge->stringOutputWithArguments({"bytes", "c3a90a"}), std::optional<std::string>("\xc3\xa9\n"));
    EXPECT_EQ(bridge->stringOutputWithArguments({"bytes", "e90a"}), std::nullopt);
    EXPECT_EQ(bridge->stringOutputWithArguments({"bytes", "eda080"}), std::nullopt); // an encoded surrogate
    // The same bytes that fail as a string come through unchanged here, so the failure lies in the
    // decoding alone.
    const auto raw = bridge->outputWithArguments({"bytes", "e90a"});
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw, (std::vector<uint8_t>{0xe9, 0x0a}));
}

TEST_F(TheBridge, answersThePartialOutputWhenTheChildDiesAndLeavesNoProcessBehind)
{
    StderrCapture log;
    auto bridge = start();
    ASSERT_TRUE(bridge);
    const auto answer = bridge->outputWithArguments({"die"});
    ASSERT_TRUE(answer) << "the output so far is the answer";
    EXPECT_EQ(text(*answer), "partial output");
    EXPECT_NE(log.text().find("task " + std::to_string(bridge->processId()) + " is dead\n"), std::string::npos)
        << log.text();
    EXPECT_FALSE(bridge->isRunning());

    // Taken after the child's death, so the comparison below shows that the refused request added
    // nothing.
    const std::string written = wire();
    EXPECT_FALSE(bridge->outputWithArguments({"echo", "too late"}));
    EXPECT_EQ(wire(), written) << "nothing may be written to a dead child";

    // The child is reaped at once; wardlet notices it is gone, ends, and is reaped too.
    EXPECT_TRUE(waitUntil(noChildLeft, milliseconds(1000)));
    EXPECT_NE(log.text().find("Watchdog exit: process is gone away\n"), std::string::npos);
}

TEST_F(TheBridge, reportsAFailedWriteAndStaysUsableForDestruction)
{
    StderrCapture log;
    auto bridge = start();
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(bridge->outputWithArguments({"close-input"}));
    // The answer may arrive before the child has closed its input. Its descriptor 0 vanishes from
    // /proc once it has, and only then is the next write certain to find no reader.
    const std::string input = "/proc/" + std::to_string(bridge->processId()) + "/fd/0";
    ASSERT_TRUE(waitUntil([&] { return access(input.c_str(), F_OK) != 0; }, milliseconds(1000)));
    // Reaching here at all means the write did not kill us with SIGPIPE.
    EXPECT_FALSE(bridge->outputWithArguments({"echo", "unheard"}));
    EXPECT_NE(log.text().find("Tagrelay exception while command(): Broken pipe\n"), std::string::npos) << log.text();
    EXPECT_TRUE(bridge->isRunning());

    // The child can no longer read a close command, yet destruction must not hang on it.
    const auto before = std::chrono::steady_clock::now();
    bridge.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(1000));
    EXPECT_TRUE(noChildLeft());
}

TEST_F(TheBridge, initAnswersNullAndLeavesNoProcessWhenAProgramCannotStart)
{
    struct Case {
        const char* exiftool;
        const char* wardlet;
    };
    // Each case pairs one missing program with one that exists, so the failure can only come from
    // the missing one.
    const Case cases[] = {
        {"/nonexistent/exiftool", WARDLET_PATH},
        {FAKE_EXIFTOOL, "/nonexistent/wardlet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exiftool);
        StderrCapture log;
        EXPECT_FALSE(TagrelayStayOpenProcess::initWithPrograms(c.exiftool, c.wardlet));
        EXPECT_EQ(log.text(), "Tagrelay exception while init(): No such file or directory\n");
        EXPECT_TRUE(noChildLeft()) << "a child started before the failure must be stopped and reaped";
    }
}

TEST_F(TheBridge, stopsWithTheCloseCommandAndReapsBothProcesses)
{
    StderrCapture log;
    auto bridge = start();
    ASSERT_TRUE(bridge);
    // One is exiftool, the other its watchdog wardlet.
    ASSERT_EQ(childrenOfThisProcess().size(), 2u);
    bridge->stopProcess();

    EXPECT_TRUE(waitUntil(noChildLeft, milliseconds(1000))) << "no zombie may stay while the bridge lives";
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_EQ(wire(), kCloseCommand);
    EXPECT_FALSE(bridge->outputWithArguments({"echo", "after the stop"}));
    EXPECT_EQ(wire(), kCloseCommand);
    // Destroyed before the log is read, so that anything logged during destruction is checked too.
    bridge.reset();
    EXPECT_EQ(log.text().find("wardlet terminated abnormally"), std::string::npos) << "we terminated it ourselves";
}

TEST_F(TheBridge, destructionClosesTheChildAndReturnsOnlyOnceEveryProcessIsReaped)
{
    auto bridge = start();
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(bridge->outputWithArguments({"empty"}));
    bridge.reset();
    EXPECT_EQ(wire(), std::string("empty\n") + kTrailer + kCloseCommand);
    // Checked without waitUntil: the children must be gone by the time reset() returns.
    EXPECT_TRUE(noChildLeft());
}

TEST_F(TheBridge, destructionAfterAStopClosesAgainAndStopsAChildThatIgnoresIt)
{
    setenv("TAGRELAY_FAKE_STUBBORN", "1", 1);
    auto bridge = start();
    ASSERT_TRUE(bridge);
    bridge->stopProcess();
    // Gives the child time to act on the close command, so that its still running means it ignored
    // it.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_TRUE(bridge->isRunning());

    bridge.reset();
    // One close command comes from stopProcess, the second from the destructor, which must then
    // end the child by other means.
    EXPECT_EQ(wire(), std::string(kCloseCommand) + kCloseCommand);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(TheBridge, logsAWatchdogKilledByASignalAndGoesOn)
{
    StderrCapture log;
    auto bridge = start();
    ASSERT_TRUE(bridge);
    pid_t watchdog = -1;
    for (const auto& entry : childrenOfThisProcess())
        if (entry.commandLine.find("wardlet") != std::string::npos)
            watchdog = entry.pid;
    // This guard matters: kill() with a pid of -1 would signal every process this user may signal.
    ASSERT_GT(watchdog, 0);
    ASSERT_EQ(kill(watchdog, SIGKILL), 0);

    EXPECT_TRUE(waitUntil([&] { return log.text().find("wardlet terminated abnormally") != std::string::npos; },
                          milliseconds(1000)));
    // The 9 is the number of SIGKILL. The comparison is exact, so the message must appear once and
    // alone.
    EXPECT_EQ(log.text(), "wardlet terminated abnormally with exit code: 9\n");
    EXPECT_EQ(childrenOfThisProcess().size(), 1u) << "the killed wardlet must be reaped";
    const auto answer = bridge->outputWithArguments({"echo", "on"});
    ASSERT_TRUE(answer);
    EXPECT_EQ(text(*answer), "on\n");
}

// Pipe inodes a process holds open on the descriptors [first, last], read from /proc.
std::set<std::string> pipesOf(pid_t pid, int first = 0, int last = 1023)
{
    // The link of a pipe descriptor reads "pipe:[inode]", the same for both ends, so equal texts
    // in two processes mean a shared pipe. Closed descriptors make readlink fail and are skipped.
    // It adds no terminator, hence the zeroed buffer and the byte held back.
    std::set<std::string> pipes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
    for (int fd = first; fd <= last; ++fd) {
        char target[256] = {};
        if (readlink((folder + std::to_string(fd)).c_str(), target, sizeof target - 1) > 0 &&
            std::string(target).rfind("pipe:", 0) == 0)
            pipes.insert(target);
    }
    return pipes;
}

TEST_F(TheBridge, givesNoOtherChildAnEndOfItsPipes)
{
    auto first = start();
    ASSERT_TRUE(first);
    const std::set<std::string> firstPipes = pipesOf(first->processId(), 0, 2);
    // Three distinct inodes show that standard input, output and error each have a pipe of their
    // own.
    ASSERT_EQ(firstPipes.size(), 3u);

    auto second = start();
    ASSERT_TRUE(second);
    ASSERT_EQ(childrenOfThisProcess().size(), 4u);
    // Only the first exiftool may hold these pipes. Its own wardlet is checked along with the
    // second pair, since a stray write end anywhere keeps a reader from seeing the end of the
    // stream.
    for (const auto& entry : childrenOfThisProcess()) {
        if (entry.pid == first->processId())
            continue;
        SCOPED_TRACE(entry.commandLine);
        for (const auto& pipe : pipesOf(entry.pid))
            EXPECT_EQ(firstPipes.count(pipe), 0u) << pipe << " would keep the first child's stream open";
    }
}

TEST_F(TheBridge, itsChildIsInterruptedWhenTheOwningProcessIsKilled)
{
    expectChildrenToEndWhenTheHolderIsKilled({FAKE_EXIFTOOL, WARDLET_PATH});
}

} // namespace
