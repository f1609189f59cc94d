#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tagrelay_internal {

void logLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length >= 0) {
        std::string line(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(line.data(), line.size(), format, arguments);
        line.back() = '\n';
        // One call per line, so lines logged from different threads never interleave.
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    va_end(arguments);
}

} // namespace tagrelay_internal
