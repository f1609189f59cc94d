// The library's exported surface and its bundle lookup.

#include "TestSupport.h"

#include <tagrelay/Tagrelay.h>
#include <tagrelay/TagrelayStayOpenProcess.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include <dlfcn.h>

using namespace tagrelay_test;

namespace {

std::string libraryPath()
{
    // Asks the dynamic linker which loaded object holds the address of exiftoolVersion, so the
    // path names the library this test really runs against. An empty result makes the later check
    // for libtagrelay.so fail.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Tagrelay::exiftoolVersion), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return info.dli_fname;
}

std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

TEST(TheLibrary, exportsItsVersionAndNoSymbolBeyondItsInterface)
{
    auto* number = static_cast<const double*>(dlsym(RTLD_DEFAULT, "TagrelayVersionNumber"));
    auto* what = static_cast<const char*>(dlsym(RTLD_DEFAULT, "TagrelayVersionString"));
    ASSERT_TRUE(number && what);
    EXPECT_EQ(*number, 211006.0);
    EXPECT_STREQ(what, "@(#)PROGRAM:Tagrelay  PROJECT:Tagrelay-211006\n");

    const std::string path = libraryPath();
    ASSERT_NE(path.find("libtagrelay.so"), std::string::npos) << path;
    std::set<std::string> ours;
    std::istringstream symbols(commandOutput("nm -D -C --defined-only '" + path + "'"));
    for (std::string line; std::getline(symbols, line);) {
        // Each nm line reads address, type letter, name, and a demangled name can itself hold
        // spaces, so the cut comes after the second space: "00001a20 T
        // Tagrelay::exiftoolVersion()" gives "Tagrelay::exiftoolVersion()".
        const std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        if (name.find("agrelay") == std::string::npos || name.rfind("__", 0) == 0)
            continue; // the standard library's template instances, the sanitizers' own names
        // Cutting at the first bracket drops parameters and ABI tags, so
        // Tagrelay::exiftoolVersion[abi:cxx11]() is kept as Tagrelay::exiftoolVersion. Overloads
        // and the several symbols of one destructor fall together in the set.
        ours.insert(name.substr(0, name.find_first_of("[(")));
    }
    const std::set<std::string> expected = {
        "TagrelayVersionNumber",
        "TagrelayVersionString",
        "Tagrelay::exiftoolAppPath",
        "Tagrelay::exiftoolOutputWithArguments",
        "Tagrelay::exiftoolVersion",
        "TagrelayStayOpenProcess::init",
        "TagrelayStayOpenProcess::initWithPrograms",
        "TagrelayStayOpenProcess::~TagrelayStayOpenProcess",
        "TagrelayStayOpenProcess::isRunning",
        "TagrelayStayOpenProcess::outputWithArguments",
        "TagrelayStayOpenProcess::stringOutputWithArguments",
        "TagrelayStayOpenProcess::sendCommand",
        "TagrelayStayOpenProcess::complete",
        "TagrelayStayOpenProcess::stopProcess",
        "TagrelayStayOpenProcess::_closeProcess",
    };
    // Equality works both ways: a missing export fails as surely as an extra one, and so does
    // empty output from a failed nm.
    EXPECT_EQ(ours, expected);
}

} // namespace
