#pragma once

namespace tagrelay_internal {

// One line on standard error; Tagrelay has no logging framework of its own.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tagrelay_internal
