// The library's exported surface and its bundle lookup.

#include "TestSupport.h"

#include <tagrelay/Tagrelay.h>
#include <tagrelay/TagrelayStayOpenProcess.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include <dlfcn.h>

using namespace tagrelay_test;

namespace {

std::string libraryPath()
{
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
        const std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        if (name.find("agrelay") == std::string::npos)
            continue; // the standard library's template instances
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
    EXPECT_EQ(ours, expected);
}

// A copy of the library in a folder of its own finds the bundle beside the copy, not ours.
class ALibraryCopy : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(_root.file("lib"));
        std::filesystem::copy_file(libraryPath(), _root.file("lib/libtagrelay.so"));
        _handle = dlopen(_root.file("lib/libtagrelay.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(_handle) << dlerror();
    }
    void TearDown() override
    {
        if (_handle)
            dlclose(_handle);
    }
    template <typename Function> Function symbol(const char* mangled)
    {
        void* address = dlsym(_handle, mangled);
        EXPECT_TRUE(address) << mangled;
        return reinterpret_cast<Function>(address);
    }
    void addBundledExiftool(const std::string& target)
    {
        std::filesystem::create_directories(_root.file("libexec/tagrelay/exiftool"));
        std::filesystem::create_symlink(target, _root.file("libexec/tagrelay/exiftool/exiftool"));
    }

    using AppPath = std::optional<std::string> (*)();
    using RunOnce = std::optional<std::vector<uint8_t>> (*)(const std::vector<std::string>&);
    using Init = std::unique_ptr<TagrelayStayOpenProcess> (*)();
    static constexpr char kAppPath[] = "_ZN8Tagrelay15exiftoolAppPathB5cxx11Ev";
    static constexpr char kRunOnce[] = "_ZN8Tagrelay27exiftoolOutputWithArgumentsERKSt6vectorINSt7__cxx1112basic_"
                                       "stringIcSt11char_traitsIcESaIcEEESaIS6_"
                                       "EE";
    static constexpr char kInit[] = "_ZN23TagrelayStayOpenProcess4initEv";

    TempDir _root;
    void* _handle = nullptr;
};

TEST_F(ALibraryCopy, answersNullAndLogsWhenItsBundleHasNoExiftool)
{
    StderrCapture log;
    EXPECT_EQ(symbol<AppPath>(kAppPath)(), std::nullopt);
    EXPECT_EQ(symbol<RunOnce>(kRunOnce)({"-ver"}), std::nullopt);
    EXPECT_EQ(symbol<Init>(kInit)(), nullptr);
    EXPECT_EQ(log.text(), "exiftool not found in the framework\n"
                          "exiftool not found in the framework\n"
                          "Tagrelay exception while init(): exiftool not found in the framework\n");
}

TEST_F(ALibraryCopy, runsItsBundledExiftoolOnceWithBothStreamsInOneBuffer)
{
    addBundledExiftool(FAKE_EXIFTOOL);
    EXPECT_EQ(symbol<AppPath>(kAppPath)(), _root.file("libexec/tagrelay/exiftool/exiftool"));

    // The stand-in writes to standard output, standard error, standard output, then fails.
    const auto output = symbol<RunOnce>(kRunOnce)({"-ver"});
    ASSERT_TRUE(output) << "the exit status does not matter";
    EXPECT_EQ(text(*output), "1 out\n2 err\n3 out\n");
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

} // namespace
