#pragma once

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include <dlfcn.h>

namespace posixutil {

// A shared library opened on its first use and never closed. A program defines its own stubs of
// the library's functions (POSIXUTIL_LAZY_FUNCTION) instead of linking the library, so that only
// the processes that call it pay for loading it and everything it depends on. Thread-safe.
class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens it now, for instance before forking processes that will call it. False when it cannot.
    bool open()
    {
        std::call_once(m_once, [this] {
            m_handle = ::dlopen(m_soname, RTLD_LAZY | RTLD_LOCAL);
            if (!m_handle)
                m_error = ::dlerror();
        });
        return m_handle != nullptr;
    }

    // The address of a function. A library or function that is missing is a broken installation
    // (the package depends on the library): the program ends with the loader's message.
    void* function(const char* name)
    {
        void* address = open() ? ::dlsym(m_handle, name) : nullptr;
        if (!address) {
            std::fprintf(stderr, "%s\n", m_handle ? ::dlerror() : m_error.c_str());
            std::abort();
        }
        return address;
    }

private:
    const char* m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace posixutil

// Defines the C function `name`, which calls the library's own, found on its first call. The
// parameters are checked against the library's header, which must be included before.
#define POSIXUTIL_LAZY_FUNCTION(library, result, name, parameters, arguments)                                          \
    extern "C" result name parameters                                                                                  \
    {                                                                                                                  \
        static const auto real = reinterpret_cast<decltype(&::name)>((library).function(#name));                       \
        return real arguments;                                                                                         \
    }
