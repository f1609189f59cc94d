/*
 * Calls a libm function found by name, then checks that a missing library makes open() return
 * false but makes function() end the program.
 */
#include <posixutil/LazyLibrary.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Function = double (*)(double);

TEST(TheLazyLibrary, opensTheLibraryOnFirstUseAndFindsItsFunctions)
{
    posixutil::LazyLibrary library("libm.so.6");
    // No open() comes first, so the lookup itself has to load the library.
    const auto cosine = reinterpret_cast<Function>(library.function("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
    EXPECT_TRUE(library.open());
    EXPECT_FALSE(posixutil::LazyLibrary("libveltrix-absent.so.0").open());
}

TEST(TheLazyLibraryDeathTest, endsTheProgramWithTheLoadersMessageWhenAPieceIsMissing)
{
    const struct {
        const char* soname;
        const char* function;
        const char* message;
    } cases[] = {
        {"libveltrix-absent.so.0", "cos", "libveltrix-absent.so.0"},
        {"libm.so.6", "veltrix_absent_function", "veltrix_absent_function"},
    };
    for (const auto& c : cases) {
        // The block runs in a child process, whose standard error must match the message as a
        // regular expression.
        EXPECT_DEATH(
            {
                posixutil::LazyLibrary library(c.soname);
                library.function(c.function);
            },
            c.message)
            << c.soname << " " << c.function;
    }
}

} // namespace
