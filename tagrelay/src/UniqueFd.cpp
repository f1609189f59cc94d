#include "UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace tagrelay_internal {

bool makePipe(PipeEnds& ends, std::string& reason)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    ends.read.reset(fds[0]);
    ends.write.reset(fds[1]);
    return true;
}

bool writeAll(int fd, const std::string& data, std::string& reason)
{
    // A library must not change the process's SIGPIPE disposition, so the signal is blocked in
    // this thread for the write, and one raised by it is consumed before unblocking.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;

    int error = 0;
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
            break;
        }
    }

    if (error == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    if (error != 0)
        reason = std::strerror(error);
    return error == 0;
}

} // namespace tagrelay_internal
