#pragma once

#include <posixutil/MappedRegion.h>
#include <posixutil/UniqueFd.h>

#include <chrono>

// The helper's side of the protocol: answers the requests that arrive on its socket until it
// closes. Run by the veltrix-analyzer program and by the helpers AnalyzerLauncher forks.
namespace AnalyzerService {

// Needs a QCoreApplication and the engines set up; channel is the socket, stagePage the page
// shared with the worker (mapStagePage). Answers the process's exit status.
int run(int channel, void* stagePage, std::chrono::milliseconds heartbeatInterval);

// Maps the shared stage page from its descriptor, which is closed then; the page stays mapped as
// long as the answer lives (the process's life). Owns nothing when it cannot be mapped.
posixutil::MappedRegion mapStagePage(posixutil::UniqueFd descriptor);

} // namespace AnalyzerService
