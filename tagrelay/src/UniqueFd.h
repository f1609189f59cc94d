#pragma once

#include <posixutil/UniqueFd.h>

#include <string>

namespace tagrelay_internal {

using posixutil::UniqueFd;

struct PipeEnds {
    UniqueFd read;
    UniqueFd write;
};

// A pipe whose both ends are close-on-exec, so no other child ever inherits them.
bool makePipe(PipeEnds& ends, std::string& reason);

// Writes all of `data`, resuming after partial writes and interruptions. A reader that went
// away answers false with the reason instead of raising SIGPIPE in the calling process.
bool writeAll(int fd, const std::string& data, std::string& reason);

} // namespace tagrelay_internal
