// veltrix-analyzer: runs analyses for one DataCacher worker (or one AnalyzerCommand), so that an
// engine that crashes or never returns takes down this process, not the application.
//
// veltrix-analyzer --parent PID --heartbeat-ms N
// Standard input and output are the worker's socket (AnalyzerProtocol frames); anything an engine
// prints to standard output goes to standard error instead. The process ends when its socket
// closes, and is killed when the thread that started it ends.

#include "pipeline/AnalysisSeam.h"
#include "pipeline/analyzer/AnalyzerProcess.h"
#include "pipeline/analyzer/AnalyzerService.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    pid_t parent = 0;
    long heartbeatMs = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--parent") == 0)
            parent = static_cast<pid_t>(std::atol(argv[i + 1]));
        else if (std::strcmp(argv[i], "--heartbeat-ms") == 0)
            heartbeatMs = std::max(1L, std::atol(argv[i + 1]));
    }
    // Never outlive the thread that started us, even when it ended before this line.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parent <= 0 || ::getppid() != parent)
        return 1;

    const int channel = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (channel < 0)
        return 1;
    // Nothing else may write into the protocol or read from it.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    if (const posixutil::UniqueFd null(::open("/dev/null", O_RDONLY | O_CLOEXEC)); null)
        ::dup2(null.get(), STDIN_FILENO);

    QCoreApplication app(argc, argv);
    setUpEnginesOnce();
    const posixutil::MappedRegion page =
        AnalyzerProtocol::mapStagePage(posixutil::UniqueFd(AnalyzerProtocol::kStageDescriptor));
    if (!page)
        return 1;
    return AnalyzerService::run(channel, page.get(), std::chrono::milliseconds(heartbeatMs));
}
