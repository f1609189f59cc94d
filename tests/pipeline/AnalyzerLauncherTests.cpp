// Helpers forked from the launcher: copies of this program in groups of their own, whose ends are
// told like those of the program's helpers, and nothing left once the launcher is gone.

#include "HelperProcesses.h"

#include "analysis/VeltrixDataCodec.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/AnalyzerProcess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

using namespace std::chrono_literals;
using AnalyzerProtocol::Type;

namespace {

// Checks where helper processes come from and how their ends are reported, both while the launcher
// runs and after it is killed. The tests start a helper with startHelper, send it a request or a
// signal, and read the outcome through answerOf. What the helper object reports is compared with
// what the kernel shows under /proc, partly through statusOf. The fixture requires a running
// launcher, so the test that kills it cannot share a process with a later one.
struct ProcessStatus {
    QByteArray name;
    pid_t parent = -1;
    pid_t group = -1;
};

ProcessStatus statusOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that is already gone yields an empty name and -1 for both ids, which match no real
    // helper.
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The name may itself contain spaces or parentheses, so the fields are split only after the
    // last closing one. For "42 (a b) S 7 42", open is 3 and close is 7: the name is "a b", the
    // rest is "S 7 42", and fields 1 and 2 give parent 7 and group 42.
    const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' '); // state, parent, group, ...
    return {text.mid(open + 1, close - open - 1), static_cast<pid_t>(fields.value(1).toLong()),
            static_cast<pid_t>(fields.value(2).toLong())};
}

// Waits for the helper's answer to what was sent, skipping its progress messages.
AnalyzerProcess::Received answerOf(AnalyzerProcess& helper, AnalyzerProtocol::Message& message)
{
    // 200 slices of 50 ms bound the wait to about ten seconds. A progress message uses up a slice
    // too, so a helper that only reports progress still ends in Nothing.
    for (int slices = 0; slices < 200; ++slices) {
        bool bytesArrived = false;
        const AnalyzerProcess::Received received = helper.receive(50ms, message, bytesArrived);
        if (received == AnalyzerProcess::Received::Ended ||
            (received == AnalyzerProcess::Received::Message && message.type != Type::Progress))
            return received;
    }
    return AnalyzerProcess::Received::Nothing;
}

std::unique_ptr<AnalyzerProcess> startHelper()
{
    QString error;
    auto helper = AnalyzerProcess::start(AnalyzerProcess::helperProgram(), 1000ms, &error);
    // GoogleTest's ASSERT macros need a function returning void, so this only records the failure;
    // callers must check the pointer before using it.
    EXPECT_TRUE(helper) << error.toStdString();
    return helper;
}

const QString kFixture = QStringLiteral(VELTRIX_FIXTURES_DIR "/image/camera.jpg");

class TheAnalyzerLauncher : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AnalyzerLauncher::isRunning()) << "the test program starts one"; }
    void TearDown() override
    {
        EXPECT_TRUE(noHelperProcessWithin(2000ms)) << liveHelperProcesses().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(TheAnalyzerLauncher, forksEachHelperFromACopyOfThisProgramInAGroupOfItsOwn)
{
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // Both helpers are started before either is examined, so the second fork happens while the
    // first helper is held.
    std::unique_ptr<AnalyzerProcess> helpers[] = {startHelper(), startHelper()};
    for (const auto& helper : helpers) {
        ASSERT_TRUE(helper);
        const ProcessStatus status = statusOf(helper->processId());
        EXPECT_EQ(status.parent, AnalyzerLauncher::processId());
        // A group id equal to the process's own id means that the helper leads its group instead
        // of sharing the launcher's.
        EXPECT_EQ(status.group, helper->processId());
        // A fork without an exec keeps the executable, so the link must point to this test program
        // and not to the helper program.
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(helper->processId())), self);

        ASSERT_TRUE(helper->send(Type::Analyse, AnalyzerProtocol::encodeAnalyse(kFixture, {})));
        AnalyzerProtocol::Message answer;
        ASSERT_EQ(answerOf(*helper, answer), AnalyzerProcess::Received::Message);
        ASSERT_EQ(answer.type, Type::Result);
        QString error;
        const auto data = VeltrixDataCodec::decode(answer.payload, &error);
        ASSERT_TRUE(data) << error.toStdString();
        // Linux keeps only 15 bytes of a process name, so "veltrix-analyzer", with its 16, would
        // appear without the final r.
        EXPECT_EQ(data->filename(), kFixture);
        // Named once it runs as a helper, well before its first answer.
        EXPECT_EQ(statusOf(helper->processId()).name, "veltrix-analyze");
    }
}

// AddressSanitizer takes a SIGSEGV itself and ends the process with SIGABRT (abort_on_error).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCrashSignal = SIGABRT;
#else
constexpr int kCrashSignal = SIGSEGV;
#endif

TEST_F(TheAnalyzerLauncher, tellsHowEachHelperEnded)
{
    // A nonzero crash is sent as a signal and request is then ignored; with 0 the request is sent
    // instead. The last two fields are the expected end, where the one that does not apply is 0.
    struct Case {
        const char* what;
        int crash; // a signal the helper gets as from an engine gone wrong, or 0
        Type request;
        int signal;
        int exitStatus;
    };
    const Case cases[] = {
        {"crash", SIGSEGV, Type::Analyse, kCrashSignal, 0},
        {"a request it does not know", 0, Type('?'), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto helper = startHelper();
        ASSERT_TRUE(helper);
        if (c.crash)
            ASSERT_EQ(::kill(helper->processId(), c.crash), 0);
        else
            ASSERT_TRUE(helper->send(c.request, QByteArray(1, '\0')));
        AnalyzerProtocol::Message answer;
        // Ended is required here, so a helper that answered the unknown request with a message
        // would fail the test.
        ASSERT_EQ(answerOf(*helper, answer), AnalyzerProcess::Received::Ended);
        EXPECT_EQ(helper->terminatingSignal(), c.signal);
        EXPECT_EQ(helper->exitStatus(), c.exitStatus);
    }
    const auto killed = startHelper();
    ASSERT_TRUE(killed);
    killed->kill();
    // Nothing is received between kill() and this line, so the signal must already be known when
    // kill() returns.
    EXPECT_EQ(killed->terminatingSignal(), SIGKILL);
}

// Runs alone in its own process (each test does), since the launcher stays gone afterwards.
TEST_F(TheAnalyzerLauncher, takesItsHelpersAlongWhenKilledAndTheProgramsOwnHelperTakesOver)
{
    const auto forked = startHelper();
    ASSERT_TRUE(forked);
    ASSERT_EQ(::kill(AnalyzerLauncher::processId(), SIGKILL), 0);
    AnalyzerProtocol::Message answer;
    // Only the launcher was signalled, yet the helper must end as well, and by SIGKILL, not by an
    // exit of its own.
    EXPECT_EQ(answerOf(*forked, answer), AnalyzerProcess::Received::Ended);
    EXPECT_EQ(forked->terminatingSignal(), SIGKILL);

    const auto started = startHelper();
    ASSERT_TRUE(started);
    EXPECT_FALSE(AnalyzerLauncher::isRunning());
    // The executable tells the two ways of starting apart: a forked helper would show this test
    // program here.
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(started->processId())),
              AnalyzerProcess::helperProgram());
    // A complete analysis shows that the replacement does the same work over the same protocol,
    // not merely that it started.
    ASSERT_TRUE(started->send(Type::Analyse, AnalyzerProtocol::encodeAnalyse(kFixture, {})));
    ASSERT_EQ(answerOf(*started, answer), AnalyzerProcess::Received::Message);
    EXPECT_EQ(answer.type, Type::Result);
}
