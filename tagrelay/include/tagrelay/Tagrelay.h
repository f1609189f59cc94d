#pragma once

#include <tagrelay/TagrelayExport.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
TAGRELAY_EXPORT extern const double TagrelayVersionNumber;
TAGRELAY_EXPORT extern const char TagrelayVersionString[];
}

// One-shot access to ExifTool: every call starts a fresh exiftool process and waits for it.
//
// The programs come from the library's bundle, the folder libexec/tagrelay/ under the prefix of
// the private folder holding libtagrelay.so (lib/<triplet>/veltrix/): "exiftool/exiftool" (a link
// to the system's exiftool) and "wardlet". The same layout holds in the build tree and once installed.
//
// Ownership: nothing outlives a call; the child process and its pipe are owned by the call,
// which reaps the child before it returns.
// Threads: no shared state; every operation may be called from any thread at any time.
// Failures: answered as null (std::nullopt), never thrown; log lines go to standard error.
class TAGRELAY_EXPORT Tagrelay {
public:
    Tagrelay() = delete;

    // Full path of the bundle's exiftool, or null (logging "exiftool not found in the framework")
    // when the bundle has none.
    static std::optional<std::string> exiftoolAppPath();

    // Runs exiftool with exactly these arguments (file paths included), standard input from
    // /dev/null, and answers everything it printed on standard output and standard error,
    // interleaved in one buffer, whatever its exit status. Null when there is no exiftool, or
    // when the process could not be started at all.
    static std::optional<std::vector<uint8_t>> exiftoolOutputWithArguments(const std::vector<std::string>& arguments);

    // What "exiftool -ver" prints, trailing line feed included; null when the run gave no
    // output buffer or the output is not valid UTF-8.
    static std::optional<std::string> exiftoolVersion();
};
