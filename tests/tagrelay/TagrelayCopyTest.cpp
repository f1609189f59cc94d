// The bundle lookup of a copy of the library, loaded on its own: this program does not link
// libtagrelay, so the copy is the only one in the process and finds the bundle of its own prefix.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>

using namespace tagrelay_test;

namespace {

// A copy of the library in a prefix of its own, laid out as installed, finds that prefix's bundle, not ours.
class ALibraryCopy : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(_root.file(VELTRIX_PRIVATE_LIBDIR));
        std::filesystem::copy_file(TAGRELAY_LIBRARY, _root.file(VELTRIX_PRIVATE_LIBDIR "/libtagrelay.so"));
        _handle = dlopen(_root.file(VELTRIX_PRIVATE_LIBDIR "/libtagrelay.so").c_str(), RTLD_NOW | RTLD_LOCAL);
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
    static constexpr char kAppPath[] = "_ZN8Tagrelay15exiftoolAppPathB5cxx11Ev";
    static constexpr char kRunOnce[] = "_ZN8Tagrelay27exiftoolOutputWithArgumentsE"
                                       "RKSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS6_EE";

    TempDir _root;
    void* _handle = nullptr;
};

TEST_F(ALibraryCopy, answersNullAndLogsWhenItsBundleHasNoExiftool)
{
    StderrCapture log;
    EXPECT_EQ(symbol<AppPath>(kAppPath)(), std::nullopt);
    EXPECT_EQ(symbol<RunOnce>(kRunOnce)({"-ver"}), std::nullopt);
    EXPECT_EQ(log.text(), "exiftool not found in the framework\n"
                          "exiftool not found in the framework\n");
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
