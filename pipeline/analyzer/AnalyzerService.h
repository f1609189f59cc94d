#pragma once

#include <chrono>

// The helper's side of the protocol: answers the requests that arrive on its socket until it
// closes. Run by the veltrix-analyzer program and by the helpers AnalyzerLauncher forks, so the
// programs that start a launcher hand it run (and link veltrix_analyzer_service).
//
// The tests' helper is built from the same source with VELTRIX_ANALYZER_TEST_REQUESTS: it also
// hangs or crashes like an engine on request (see AnalyzerService.cpp). The shipped one cannot.
namespace AnalyzerService {

// Needs a QCoreApplication and the engines set up; channel is the socket, stagePage the page
// shared with the worker (AnalyzerProtocol::mapStagePage). Answers the process's exit status.
int run(int channel, void* stagePage, std::chrono::milliseconds heartbeatInterval);

} // namespace AnalyzerService
