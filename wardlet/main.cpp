// wardlet <ChildPID>: stops the child when the process that started us dies without closing it.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr, "Usage: wardlet <ChildPID>\n");
    return 1;
}

// Only a whole decimal number in the range of process ids is accepted; anything else is a
// wrong argument, never a process id we would signal.
pid_t parseProcessId(const char* text)
{
    if (*text == '\0')
        return 0;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0 || value > INT_MAX)
        return 0;
    return static_cast<pid_t>(value);
}

void sleepOneInterval()
{
    timespec interval{0, 100 * 1000 * 1000};
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return usage();
    const pid_t parent = getppid();
    const pid_t child = parseProcessId(argv[1]);
    if (child <= 0)
        return usage();

    // Once the parent is gone we are handed to another process, so any change of the parent id
    // means the one that owns the child died without closing it.
    while (getppid() == parent) {
        if (kill(child, 0) != 0) {
            std::fprintf(stderr, "Watchdog exit: process is gone away\n");
            return 0;
        }
        sleepOneInterval();
    }

    const int result = kill(child, SIGINT);
    if (result == 0) {
        std::fprintf(stderr, "Watchdog activated. Done.\n");
    } else {
        const int error = errno;
        std::fprintf(stderr, "Watchdog failed to kill the process %i, result=%i, errno=%s\n", static_cast<int>(child),
                     result, std::strerror(error));
    }
    return 0;
}
