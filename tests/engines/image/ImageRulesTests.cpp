/*
 * Tests the functions of the ImageRules namespace with literal values, so neither image files nor
 * the library set-up are needed. The rules cover orientation, position text, binary values, and
 * the choice of preview, TIFF group and container brand. Many cases sit at a limit or an order of
 * preference, so changing a rule means changing its rows here.
 */
#include "engines/image/ImageRules.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using namespace ImageRules;

TEST(TheOrientationRule, givesDegreesForTheFourRotationsOnly)
{
    // Orientations 2, 4, 5 and 7 are mirrored, and 0 and 9 lie outside the Exif range of 1 to 8;
    // none of them gets a text.
    const std::pair<long, const char*> cases[] = {{1, "0°"},    {3, "180° CW"}, {6, "270° CW"}, {8, "90° CW"},
                                                  {2, nullptr}, {4, nullptr},   {5, nullptr},   {7, nullptr},
                                                  {0, nullptr}, {9, nullptr}};
    for (const auto& [orientation, degrees] : cases) {
        const std::optional<QString> result = orientationDegrees(orientation);
        if (degrees)
            EXPECT_EQ(result, QString::fromUtf8(degrees)) << orientation;
        else
            EXPECT_FALSE(result) << orientation;
    }
}

TEST(ThePositionRule, writesDegreesWithoutSpacesAndHemisphereLetters)
{
    // The spaces inside each coordinate go, and a single one remains between latitude and
    // longitude.
    EXPECT_EQ(gpsText(QStringLiteral("55deg 45' 21\""), QLatin1Char('N'), QStringLiteral("37deg 37' 3.5\""),
                      QLatin1Char('W')),
              QStringLiteral("55°45'21\"N 37°37'3.5\"W"));
}

TEST(ThePositionRule, turnsThreeComponentsIntoSignedDecimalDegrees)
{
    // 55 + 45/60 + 21/3600 = 55.755833; the southern hemisphere turns the sign.
    EXPECT_NEAR(gpsDecimal({55, 45, 21.0f}, QLatin1Char('N')), 55.755833, 1e-6);
    EXPECT_NEAR(gpsDecimal({55, 45, 21.0f}, QLatin1Char('S')), -55.755833, 1e-6);
    // A lower-case letter counts too: 37 + 37/60 + 3/3600 = 37.6175, negative for west.
    EXPECT_NEAR(gpsDecimal({37, 37, 3}, QLatin1Char('w')), -37.6175, 1e-6);
    EXPECT_NEAR(gpsDecimal({37, 37, 3}, QLatin1Char('E')), 37.6175, 1e-6);
    // Anything but degrees, minutes and seconds gives exactly 0.0, even degrees with decimal
    // minutes.
    EXPECT_EQ(gpsDecimal({55, 45.35f}, QLatin1Char('N')), 0.0);
    EXPECT_EQ(gpsDecimal({}, QLatin1Char('N')), 0.0);
}

TEST(TheBinarySummary, replacesOnlyLongIntegerOrUndefinedValuesWhoseTextOutgrowsThem)
{
    const QString longText(200, QLatin1Char('7'));
    EXPECT_EQ(binarySummary(true, 64, longText), QStringLiteral("(Binary data, 64 bytes)"));
    // Pins the limit: 33 bytes are summarised, 32 are not, although the text has 200 characters in
    // both cases.
    EXPECT_EQ(binarySummary(true, 33, longText), QStringLiteral("(Binary data, 33 bytes)"));
    EXPECT_FALSE(binarySummary(true, 32, longText));
    EXPECT_FALSE(binarySummary(false, 64, longText));
    // A text of 64 characters for 64 bytes has not outgrown the value and stays.
    EXPECT_FALSE(binarySummary(true, 64, QString(64, QLatin1Char('a'))));
}

TEST(ThePreviewChoice, prefersTheFirstTallJpegThenTheFirstTallPreviewThenTheLast)
{
    const QString jpeg = QStringLiteral("image/jpeg");
    const QString tiff = QStringLiteral("image/tiff");
    // The result is an index. The TIFF of height 1080 is passed over because a tall JPEG follows
    // it.
    EXPECT_EQ(choosePreview({{120, jpeg}, {1080, tiff}, {2000, jpeg}}), 2);
    EXPECT_EQ(choosePreview({{120, tiff}, {240, tiff}}), 1);
    // A height of 256 already counts as tall, or the answer would be 2.
    EXPECT_EQ(choosePreview({{120, tiff}, {256, tiff}, {300, tiff}}), 1);
    EXPECT_EQ(choosePreview({{120, jpeg}, {150, jpeg}}), 1);
    // The JPEG is too low to be preferred, so the tall TIFF wins over the last entry.
    EXPECT_EQ(choosePreview({{300, tiff}, {120, jpeg}}), 0);
    EXPECT_EQ(choosePreview({}), -1);
}

TEST(ThePrimaryTiffGroup, isTheFullSizeImageAndAJpegOneOnlyAsTheLastChoice)
{
    struct Case {
        QHash<QString, long> subfileTypes;
        QList<QString> jpegGroups;
        const char* expected;
    };
    // Subfile type 0 marks a full-size image, 1 a reduced one. In the third row Image is full-size
    // but JPEG, so SubImage1 goes before it; in the fourth the JPEG group is the only full-size
    // one and is taken. With nothing known the answer is Image.
    const Case cases[] = {
        {{{"Image", 1}, {"SubImage1", 1}, {"SubImage2", 0}}, {}, "SubImage2"},
        {{}, {}, "Image"},
        {{{"Image", 0}, {"SubImage1", 0}}, {"Image"}, "SubImage1"},
        {{{"Image", 1}, {"SubImage1", 0}}, {"SubImage1"}, "SubImage1"},
        {{{"Image", 0}, {"SubImage3", 0}}, {}, "Image"},
        {{{"SubImage9", 0}}, {}, "SubImage9"},
    };
    for (const Case& c : cases) {
        // A group without the tag must answer with no value. QHash::value alone would give 0,
        // which means full-size.
        auto type = [&](const QString& group) -> std::optional<long> {
            return c.subfileTypes.contains(group) ? std::optional<long>(c.subfileTypes.value(group)) : std::nullopt;
        };
        auto jpeg = [&](const QString& group) { return c.jpegGroups.contains(group); };
        EXPECT_EQ(tiffPrimaryGroup(type, jpeg), QString::fromLatin1(c.expected));
    }
}

TEST(TheContainerBrandRule, letsStillImageBrandsThroughOnly)
{
    for (const char* brand : {"mif1", "miaf", "msf1", "crx ", "JXL ", "avif", "avis", "heic", "heix", "hevc", "heim"})
        EXPECT_TRUE(isStillImageBrand(QByteArray(brand))) << brand;
    // Brands are matched as four exact bytes: "crx " with its space passes and "crx" does not, and
    // "JXL " passes but "jxl " does not.
    for (const char* brand : {"isom", "qt  ", "mp41", "mp42", "M4A ", "3gp4", "crx", "jxl ", "avc1", "MSNV"})
        EXPECT_FALSE(isStillImageBrand(QByteArray(brand))) << brand;
}

} // namespace
