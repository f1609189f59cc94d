#pragma once

// Plain C++17 and POSIX: shared by libtagrelay and the analyzer, never installed.

#include <cstddef>
#include <utility>

#include <sys/mman.h>

namespace posixutil {

// Sole owner of one memory mapping: unmaps it when destroyed or reset. Move-only. Not
// thread-safe itself; what other threads or processes do with the mapped bytes is the user's
// affair.
class MappedRegion {
public:
    MappedRegion() = default;
    ~MappedRegion() { reset(); }
    MappedRegion(MappedRegion&& other) noexcept
        : _address(std::exchange(other._address, nullptr)), _size(std::exchange(other._size, 0))
    {
    }
    MappedRegion& operator=(MappedRegion&& other) noexcept
    {
        if (this != &other) {
            reset();
            _address = std::exchange(other._address, nullptr);
            _size = std::exchange(other._size, 0);
        }
        return *this;
    }
    MappedRegion(const MappedRegion&) = delete;
    MappedRegion& operator=(const MappedRegion&) = delete;

    // Shares size bytes of the file behind fd, readable and writable; owns nothing when the mapping
    // fails (errno tells why).
    static MappedRegion shared(int fd, std::size_t size)
    {
        MappedRegion region;
        void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED) {
            region._address = address;
            region._size = size;
        }
        return region;
    }

    void* get() const { return _address; }
    std::size_t size() const { return _size; }
    bool valid() const { return _address != nullptr; }
    explicit operator bool() const { return valid(); }
    void reset()
    {
        if (_address)
            ::munmap(_address, _size);
        _address = nullptr;
        _size = 0;
    }

private:
    void* _address = nullptr;
    std::size_t _size = 0;
};

} // namespace posixutil
