#pragma once

#include <optional>
#include <string>

namespace tagrelay_internal {

// Path of an executable in the library's bundle, <folder of libtagrelay.so>/
// TAGRELAY_BUNDLE_FROM_LIBRARY/`relativePath` (libexec/tagrelay/ under the library's prefix);
// null when the library's own file cannot be located or the program is not an executable there.
std::optional<std::string> bundleProgram(const char* relativePath);

} // namespace tagrelay_internal
