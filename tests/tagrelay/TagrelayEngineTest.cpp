// Tagrelay against the system's exiftool, reached through the bundle in the build tree.

#include "TestSupport.h"

#include <tagrelay/Tagrelay.h>
#include <tagrelay/TagrelayStayOpenProcess.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include <dlfcn.h>

using namespace tagrelay_test;

namespace {

// Asks the system's program through the shell, without the library, for an independent value to
// compare with. The line break stays in the result. When the program cannot be run the result is
// empty, which the pattern in the version test rejects.
std::string systemExiftoolVersion()
{
    std::string output;
    if (FILE* pipe = popen("/usr/bin/exiftool -ver", "r")) {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// Offers one file with two lines and one path that is never created, so a request can be made to
// succeed, to fail or to do both.
class TheRealExiftool : public testing::Test {
protected:
    void SetUp() override
    {
        writeFile(_folder.file("sample.txt"), "hello\nworld\n");
        _missing = _folder.file("missing.txt");
    }
    TempDir _folder;
    std::string _missing;
};

TEST_F(TheRealExiftool, isFoundInTheBundleOfTheLibrarysPrefix)
{
    Dl_info info{};
    // dladdr names the loaded object that contains an address, so the expected path starts from
    // where the library really lies and not from a configured folder.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Tagrelay::exiftoolVersion), &info), 0);
    const auto libraryFolder = std::filesystem::canonical(info.dli_fname).parent_path();

    const auto path = Tagrelay::exiftoolAppPath();
    ASSERT_TRUE(path);
    // This comparison only folds the ".." parts and leaves links alone, so it checks the path as
    // answered. The next one follows links down to the system's program.
    EXPECT_EQ(std::filesystem::path(*path),
              (libraryFolder / TAGRELAY_BUNDLE_FROM_LIBRARY / "exiftool/exiftool").lexically_normal());
    EXPECT_EQ(std::filesystem::canonical(*path), std::filesystem::canonical("/usr/bin/exiftool"));
}

TEST_F(TheRealExiftool, reportsTheSameVersionOnceAndThroughTheBridge)
{
    const std::string expected = systemExiftoolVersion();
    // Without this check an empty answer on both sides would pass as equal.
    ASSERT_TRUE(std::regex_match(expected, std::regex("[0-9]+\\.[0-9]+\n"))) << expected;
    EXPECT_EQ(Tagrelay::exiftoolVersion(), expected);

    auto bridge = TagrelayStayOpenProcess::init();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->stringOutputWithArguments({"-ver"}), expected);
}

TEST_F(TheRealExiftool, answersAJsonRequestWithTheFilesTags)
{
    auto bridge = TagrelayStayOpenProcess::init();
    ASSERT_TRUE(bridge);
    const auto json = bridge->stringOutputWithArguments({"-json", _folder.file("sample.txt")});
    ASSERT_TRUE(json);
    EXPECT_NE(json->find("\"SourceFile\": \"" + _folder.file("sample.txt") + "\""), std::string::npos) << *json;
    EXPECT_NE(json->find("\"FileType\": \"TXT\""), std::string::npos) << *json;
    // Two lines, from "hello" and "world" in the sample; the count shows that the file itself was
    // read.
    EXPECT_NE(json->find("\"LineCount\": 2"), std::string::npos) << *json;
    // Taking off the sentinel must leave the line break that ends the JSON.
    EXPECT_EQ(json->back(), '\n');
}

TEST_F(TheRealExiftool, failsARequestForAMissingFileWithoutSpoilingTheNextAnswer)
{
    auto bridge = TagrelayStayOpenProcess::init();
    ASSERT_TRUE(bridge);
    // Begins only after the bridge has started, so it holds what the failing request logs and
    // nothing from the start.
    StderrCapture log;
    EXPECT_FALSE(bridge->outputWithArguments({"-json", _missing}));
    // exiftool writes the error line and the sentinel separately; read at once or apart, both
    // are a failure.
    EXPECT_TRUE(std::regex_search(log.text(), std::regex("ET ErrorText: `Error: File not found - " + _missing +
                                                         "`|ET Error: we have [0-9]+ bytes")))
        << log.text();

    // exiftool answered that request on standard output too ("{ready}" alone): taken for this
    // answer, it would make it empty.
    EXPECT_EQ(bridge->stringOutputWithArguments({"-ver"}), systemExiftoolVersion());
}

TEST_F(TheRealExiftool, runsOnceWithStandardOutputAndErrorInOneBuffer)
{
    // One good and one missing file in a single run give both streams something to say. The -s
    // option prints tag names instead of descriptions, which is why the line below begins with
    // FileName.
    const auto output =
        Tagrelay::exiftoolOutputWithArguments({"-s", "-FileName", _folder.file("sample.txt"), _missing});
    ASSERT_TRUE(output);
    const std::string content = text(*output);
    EXPECT_NE(content.find("FileName                        : sample.txt\n"), std::string::npos) << content;
    EXPECT_NE(content.find("Error: File not found - " + _missing + "\n"), std::string::npos) << content;
    // The single run must have reaped its child before it returned.
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

TEST_F(TheRealExiftool, isInterruptedByWardletWhenTheOwningProcessIsKilled)
{
    expectChildrenToEndWhenTheHolderIsKilled({});
}

} // namespace
