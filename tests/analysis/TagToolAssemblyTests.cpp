#include "tests/core/LogCapture.h"

#include "analysis/VeltrixData.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

const AnalysisOptions kExiftool{.videoUtility = QStringLiteral("exiftool")};

class TagToolAssembly : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
        s_bridge = TagrelayStayOpenProcess::init().release();
    }
    static void TearDownTestSuite()
    {
        delete s_bridge;
        s_bridge = nullptr;
    }
    static inline TagrelayStayOpenProcess* s_bridge = nullptr;
};

QStringList groupNames(const VeltrixData& data)
{
    QStringList names;
    for (const auto& group : *data.extendedContent())
        names.append(group->name());
    return names;
}

}  // namespace

TEST_F(TagToolAssembly, describesFilesThatAreNotImagesThroughExifTool)
{
    ASSERT_NE(s_bridge, nullptr);
    const auto movie =
        VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/multi.mkv"), kExiftool, s_bridge);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->isUnknown()) << "the tag tool never sets the video or audio kind";
    EXPECT_FALSE(movie->isImage() || movie->isVideo());
    const QStringList groups = groupNames(*movie);
    ASSERT_GE(groups.size(), 2);
    EXPECT_EQ(groups.front(), QStringLiteral("File"));
    EXPECT_EQ(groups.count(QStringLiteral("Container")), 1) << "one group per ExifTool group";
    EXPECT_EQ(movie->generalInfo()->format, QStringLiteral("MKV"));
    EXPECT_FALSE(movie->generalInfo()->duration->isEmpty());
    EXPECT_GT(movie->duration(), 1900);
    EXPECT_LT(movie->duration(), 2200);
    EXPECT_EQ(movie->dict()->data.value(QStringLiteral("Container")).size(), 1);
    EXPECT_EQ(movie->dict()->exportOptions.value(QStringLiteral("Container")).size(), 1);
}

TEST_F(TagToolAssembly, leavesImagesToTheImageEngine)
{
    const auto photo =
        VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("image/camera.jpg"), kExiftool, s_bridge);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(photo->isImage());
    EXPECT_TRUE(groupNames(*photo).contains(QStringLiteral("EXIF")));
}

TEST_F(TagToolAssembly, failsWithoutABridgeAndSaysSo)
{
    LogCapture log;
    EXPECT_FALSE(VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/mono.wav"), kExiftool, nullptr));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Failed to parse with exiftool: ") + fixture("media/mono.wav")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}
