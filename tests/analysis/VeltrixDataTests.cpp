#include "analysis/VeltrixData.h"

#include <gtest/gtest.h>

TEST(AnalysisObjects, startWithTheirDefaults)
{
    VeltrixData data(QStringLiteral("/music/a.mp3"));
    data.setInitOptions(std::nullopt);
    EXPECT_EQ(data.filename(), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(data.duration(), 0);
    EXPECT_TRUE(data.useSIUnits());
    EXPECT_FALSE(data.isImage() || data.isVideo() || data.isAudio() || data.isUnknown());
    EXPECT_FALSE(data.useSlowThumbProcessing() || data.otherTracksInGeneral() || data.computeFileHashes() ||
                 data.skipExtAttributes() || data.useExiftoolForVideo());
    EXPECT_FALSE(data.dict().has_value());
    EXPECT_FALSE(data.mapLocation().has_value());
    EXPECT_EQ(data.exiftool(), nullptr);
}

TEST(AnalysisObjects, applyOnlyTheOptionsThatArePresent)
{
    VeltrixData data(QStringLiteral("f"));
    data.setInitOptions(QVariantMap{{QStringLiteral("computeFileHashes"), 1},
                                    {QStringLiteral("displayOtherTracksInGeneral"), true},
                                    {QStringLiteral("skipExtAttributes"), QStringLiteral("true")}});
    EXPECT_TRUE(data.useSIUnits());
    EXPECT_TRUE(data.computeFileHashes());
    EXPECT_TRUE(data.otherTracksInGeneral());
    EXPECT_TRUE(data.skipExtAttributes());
    EXPECT_FALSE(data.useSlowThumbProcessing());

    data.setInitOptions(QVariantMap{{QStringLiteral("useSIUnits"), false}, {QStringLiteral("computeFileHashes"), 0}});
    EXPECT_FALSE(data.useSIUnits());
    EXPECT_FALSE(data.computeFileHashes());
    EXPECT_TRUE(data.otherTracksInGeneral());
}

TEST(AnalysisObjects, useExiftoolOnlyWhenTheVideoUtilityIsExiftool)
{
    const struct {
        QVariant utility;
        bool expected;
    } cases[] = {{QStringLiteral("exiftool"), true}, {QStringLiteral("mediainfo"), false},
                 {QStringLiteral("ExifTool"), false}, {QVariant(1), false}};
    for (const auto& c : cases) {
        VeltrixData data(QStringLiteral("f"));
        data.setInitOptions(QVariantMap{{QStringLiteral("videoUtility"), c.utility}});
        EXPECT_EQ(data.useExiftoolForVideo(), c.expected) << c.utility.toString().toStdString();
    }
}

TEST(AnalysisObjects, dropTheirPathOnRelease)
{
    VeltrixData data(QStringLiteral("/x"));
    data.release();
    EXPECT_TRUE(data.filename().isEmpty());
    EXPECT_FALSE(data.dict().has_value());
}
