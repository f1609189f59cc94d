#pragma once

#include <string>
#include <utility>

namespace tagrelay_internal {

// Sole owner of one file descriptor; closes it on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : _fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : _fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return _fd; }
    bool valid() const { return _fd >= 0; }
    int release() { return std::exchange(_fd, -1); }
    void reset(int fd = -1);

private:
    int _fd = -1;
};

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
