#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tagrelay_internal {

// Owns the read end of a pipe and the thread that reads it: every chunk that arrives goes to
// `sink`, and `onEnd` is called once at end of file or on a read error. Both run on the
// reader thread. Destruction stops the thread even while the pipe's writer is still alive,
// then closes the descriptor.
class PipeReader {
public:
    using Sink = std::function<void(const uint8_t* data, size_t size)>;
    using EndHandler = std::function<void()>;

    static std::unique_ptr<PipeReader> start(UniqueFd fd, Sink sink, EndHandler onEnd, std::string& reason);
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

private:
    PipeReader(UniqueFd fd, PipeEnds wake, Sink sink, EndHandler onEnd);
    void run();

    UniqueFd _fd;
    PipeEnds _wake;
    Sink _sink;
    EndHandler _onEnd;
    std::thread _thread;
};

} // namespace tagrelay_internal
