#pragma once

// Plain C++17 and POSIX: shared by libtagrelay and the analyzer, never installed.

#include <utility>

#include <unistd.h>

namespace posixutil {

// Sole owner of one file descriptor: closes it when destroyed or reset. Move-only. A negative
// value owns nothing. Not thread-safe; hand it over by moving.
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
    explicit operator bool() const { return valid(); }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(_fd, -1); }
    // Closes the descriptor owned so far (a failing close still frees it) and owns fd instead.
    void reset(int fd = -1)
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = fd;
    }

private:
    int _fd = -1;
};

// The two ends of a socket pair or a pipe.
struct FdPair {
    UniqueFd first;
    UniqueFd second;
};

} // namespace posixutil
