#include "Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <dlfcn.h>
#include <unistd.h>

namespace tagrelay_internal {

std::optional<std::string> bundleProgram(const char* relativePath)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&bundleProgram), &info) == 0 || info.dli_fname == nullptr)
        return std::nullopt;
    // Resolved, so a link to the library elsewhere still finds the bundle beside the real file.
    const std::unique_ptr<char, decltype(&std::free)> library(realpath(info.dli_fname, nullptr), &std::free);
    if (!library)
        return std::nullopt;
    const std::filesystem::path program =
        (std::filesystem::path(library.get()).parent_path() / TAGRELAY_BUNDLE_FROM_LIBRARY / relativePath)
            .lexically_normal();
    if (access(program.c_str(), X_OK) != 0)
        return std::nullopt;
    return program.string();
}

} // namespace tagrelay_internal
