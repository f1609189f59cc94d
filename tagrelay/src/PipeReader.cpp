/*
 * One thread polls two descriptors: the pipe with the data and a private wake pipe on which
 * nothing is ever written. Chunks go to the sink in the order they are read, and end of file or an
 * error leads to the end handler. The destructor closes the wake pipe's write end and joins, which
 * ends the thread without calling that handler.
 */
#include "PipeReader.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace tagrelay_internal {

// Takes fd by value, so a failed start closes it.
std::unique_ptr<PipeReader> PipeReader::start(UniqueFd fd, Sink sink, EndHandler onEnd, std::string& reason)
{
    PipeEnds wake;
    if (!makePipe(wake, reason))
        return nullptr;
    try {
        std::unique_ptr<PipeReader> reader(
            new PipeReader(std::move(fd), std::move(wake), std::move(sink), std::move(onEnd)));
        PipeReader* const started = reader.get();
        reader->_thread = std::thread([started] { started->run(); });
        return reader;
    } catch (const std::exception& error) {
        reason = error.what();
        return nullptr;
    }
}

PipeReader::PipeReader(UniqueFd fd, PipeEnds wake, Sink sink, EndHandler onEnd)
    : _fd(std::move(fd)), _wake(std::move(wake)), _sink(std::move(sink)), _onEnd(std::move(onEnd))
{
}

PipeReader::~PipeReader()
{
    if (_thread.joinable()) {
        // Closing the wake pipe's write end makes its read end readable (end of file).
        _wake.write.reset();
        _thread.join();
    }
}

void PipeReader::run()
{
    uint8_t buffer[65536];
    for (;;) {
        pollfd watched[2] = {{_fd.get(), POLLIN, 0}, {_wake.read.get(), POLLIN, 0}};
        const int ready = poll(watched, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the data, so bytes still in the pipe at a stop are dropped.
        if (watched[1].revents != 0)
            return; // stopped by the owner: no end to report
        // Any event counts, not only POLLIN: a closed writer may show as POLLHUP alone, and the
        // read then answers 0.
        if (watched[0].revents == 0)
            continue;
        const ssize_t n = ::read(_fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            _sink(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            break;
        }
    }
    if (_onEnd)
        _onEnd();
}

} // namespace tagrelay_internal
