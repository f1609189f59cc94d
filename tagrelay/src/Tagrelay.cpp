/*
 * Runs exiftool once per call and collects what it prints. The public operations wrap two local
 * helpers, one that finds the program and one that spawns it, reads its pipe to the end and then
 * waits for it. They turn an exception into null, and no state is kept between calls.
 */
#include <tagrelay/Tagrelay.h>

#include "Bundle.h"
#include "ChildProcess.h"
#include "Log.h"
#include "Text.h"
#include "UniqueFd.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

using namespace tagrelay_internal;

extern "C" {
const double TagrelayVersionNumber = 211006;
const char TagrelayVersionString[] = "@(#)PROGRAM:Tagrelay  PROJECT:Tagrelay-211006\n";
}

namespace {

// The exported operations call these rather than each other, so a second copy of the library
// loaded into the same process still uses its own bundle.
std::optional<std::string> loggedExiftoolPath()
{
    auto path = bundleProgram("exiftool/exiftool");
    if (!path)
        logLine("exiftool not found in the framework");
    return path;
}

std::optional<std::vector<uint8_t>> runOnce(const std::vector<std::string>& arguments)
{
    const auto path = loggedExiftoolPath();
    if (!path)
        return std::nullopt;

    std::string reason;
    PipeEnds output;
    std::unique_ptr<ChildProcess> child;
    // Whichever of the two steps fails fills reason for the log line below.
    if (makePipe(output, reason)) {
        ChildProcess::Streams streams;
        streams.input = ChildProcess::kDevNull;
        streams.output = output.write.get();
        streams.error = output.write.get();
        child = ChildProcess::spawn(*path, arguments, streams, nullptr, reason);
    }
    if (!child) {
        logLine("Tagrelay exception while exiftoolOutputWithArguments(): %s", reason.c_str());
        return std::nullopt;
    }
    output.write.reset(); // the child holds the only write end now, so its exit ends the reading

    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
    // would never exit if it were waited for first. A read error other than EINTR ends the loop
    // and keeps the bytes so far.
    for (;;) {
        const ssize_t n = ::read(output.read.get(), buffer, sizeof buffer);
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    // The output can end before the process does, and destroying a ChildProcess that still runs
    // kills it.
    child->waitForExit();
    return bytes;
}

} // namespace

std::optional<std::string> Tagrelay::exiftoolAppPath()
{
    try {
        return loggedExiftoolPath();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> Tagrelay::exiftoolOutputWithArguments(const std::vector<std::string>& arguments)
{
    try {
        return runOnce(arguments);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> Tagrelay::exiftoolVersion()
{
    try {
        const auto bytes = runOnce({"-ver"});
        if (!bytes)
            return std::nullopt;
        return decodeUtf8(*bytes);
    } catch (...) {
        return std::nullopt;
    }
}
