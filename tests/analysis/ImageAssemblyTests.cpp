/*
 * Checks how image files become sections, summary lines, previews and size texts. Two tests feed
 * made-up values to single helpers; the others run whole fixture files through the analysis, for
 * which the suite setup prepares both engines. Their results are read back by three routes:
 * groupNames for the section titles, summaryLine for the short summary and row for the data
 * entries. The last test also reads the rejection that AnalysisProgress keeps, and clears it
 * before and after.
 */
#include "analysis/ImageAssembly.h"
#include "core/AnalysisProgress.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/image/") + QString::fromUtf8(name);
}

class ImageAssemblyTest : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite. The plain TEST cases do not get this setup.
    static void SetUpTestSuite()
    {
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
    }

    static std::shared_ptr<VeltrixData> analyse(const char* name, const AnalysisOptions& options = {})
    {
        auto data = VeltrixData::dataAboutFileWithOptions(fixture(name), options);
        EXPECT_TRUE(data) << name;
        return data;
    }
};

// Keeps the order of the sections, which the tests compare as well as the names.
QStringList groupNames(const VeltrixData& data)
{
    QStringList names;
    for (const auto& group : *data.extendedContent())
        names.append(group->name());
    return names;
}

// The first line with the name wins. Null stands for a line that is not there, which lets a test
// state that a value is left out.
std::optional<QString> summaryLine(const VeltrixData& data, const char* name)
{
    for (const auto& node : data.generalInfo()->streams->content)
        if (node->name() == QLatin1String(name))
            return node->stringValue();
    return std::nullopt;
}

// Looks only at the first stream of the group. A missing group or key gives null; the empty check
// must stay ahead of front(), which needs an element.
std::optional<QString> row(const VeltrixData& data, const char* group, const char* key)
{
    const auto streams = data.data()->value(QString::fromUtf8(group));
    if (streams.isEmpty() || !streams.front().contains(QString::fromUtf8(key)))
        return std::nullopt;
    return streams.front().value(QString::fromUtf8(key)).value.plainText();
}

} // namespace

TEST(ImageSizes, showMegapixelsAboveThreeTenths)
{
    // 640 x 480 is 307200 pixels and shows as 0.3 MP, while 600 x 500 is exactly 300000 and shows
    // no figure: the limit itself does not count as above.
    const struct {
        const char* w;
        const char* h;
        const char* text;
    } cases[] = {{"4000", "3000", "4000 x 3000 (12.0 MP)"},
                 {"640", "480", "640 x 480 (0.3 MP)"},
                 {"600", "500", "600 x 500"},
                 {"600", "480", "600 x 480"},
                 // Claimed dimensions whose product overflows 64 bits: no figure, no undefined product.
                 {"4294967296", "4294967296", "4294967296 x 4294967296"},
                 {"9223372036854775807", "-2", "9223372036854775807 x -2"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageAssembly::imageSizeMP(QString::fromLatin1(c.w), QString::fromLatin1(c.h)),
                  QString::fromUtf8(c.text));
}

TEST(MakerNoteSections, groupTagsByLibraryGroupInFirstSeenOrder)
{
    // The Canon tags are split by others on purpose: Firmware comes after CanonCs and must still
    // join the Canon group opened by ModelID. "Broken" has no dots to take a group from; it adds
    // no top-level node, yet its data entry and key remain.
    const QList<SourceItem> items = {
        {QStringLiteral("Exif.Canon.ModelID"), QStringLiteral("Model ID"), QStringLiteral("1")},
        {QStringLiteral("Exif.MakerNote.Offset"), QStringLiteral("Offset"), QStringLiteral("2")},
        {QStringLiteral("Exif.CanonCs.Macro"), QStringLiteral("Macro"), QStringLiteral("Off")},
        {QStringLiteral("Exif.Canon.Firmware"), QStringLiteral("Firmware"), QStringLiteral("3")},
        {QStringLiteral("Broken"), QStringLiteral("Broken"), QStringLiteral("4")},
    };
    ExtTreeItemList nodes;
    StreamDict data;
    QStringList keys;
    EXPECT_TRUE(ImageAssembly::detail::_splitIfdItems(items, QStringLiteral("Makernote"), nodes, data, keys));

    // Guards the indexing below, which would run past the end of a shorter list.
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0]->name(), oEXIV2::makernoteGroupName(QStringLiteral("Canon")));
    EXPECT_EQ(nodes[0]->childCount(), 2);
    EXPECT_EQ(nodes[1]->key(), QStringLiteral("Exif.MakerNote.Offset")) << "the header tags stand directly";
    EXPECT_EQ(nodes[2]->name(), oEXIV2::makernoteGroupName(QStringLiteral("CanonCs")));
    EXPECT_EQ(data.size(), 5) << "every item keeps its data entry";
    EXPECT_EQ(keys.size(), 5);
}

TEST_F(ImageAssemblyTest, buildsSectionsAndCameraLinesOfAPhoto)
{
    const auto photo = analyse("camera.jpg");
    EXPECT_TRUE(photo->isImage());
    EXPECT_FALSE(photo->isUnknown());
    // The first six sections are pinned in order; the two further XMP sections below need only be
    // present, wherever they stand.
    EXPECT_EQ(groupNames(*photo).mid(0, 6),
              (QStringList{QStringLiteral("File"), QStringLiteral("Image"), QStringLiteral("EXIF"),
                           QStringLiteral("GPS"), QStringLiteral("IPTC"), QStringLiteral("XMP")}));
    EXPECT_TRUE(groupNames(*photo).contains(QStringLiteral("Camera Raw Settings (XMP)")));
    EXPECT_TRUE(groupNames(*photo).contains(QStringLiteral("Photo Sphere Metadata (XMP)")));

    EXPECT_EQ(summaryLine(*photo, "Device"), QStringLiteral("VX-100 (Veltrix Optics)"));
    EXPECT_EQ(summaryLine(*photo, "Aperture"), QStringLiteral("ƒ/2.8"));
    EXPECT_EQ(summaryLine(*photo, "ISO"), QStringLiteral("25600"));
    EXPECT_FALSE(summaryLine(*photo, "Exposure Bias"));
    const auto& lines = photo->generalInfo()->streams->content;
    // The location has to be the last summary line.
    EXPECT_TRUE(lines.last()->isLocation());
    ASSERT_TRUE(photo->mapLocation());
    EXPECT_GT(photo->mapLocation()->latitude, 55.7);
    // Western longitudes are negative, so a lost hemisphere reference, giving +37.6, would fail
    // here.
    EXPECT_LT(photo->mapLocation()->longitude, -37.6);

    EXPECT_EQ(row(*photo, "Image", "ImageOrientation"), QStringLiteral("right, top (270° CW)"));
    EXPECT_EQ(row(*photo, "Image", "ThumbCount"), QStringLiteral("1"));
    EXPECT_FALSE(row(*photo, "Image", "Exif.Image.Orientation")) << "described by the computed line";
    EXPECT_EQ(row(*photo, "XMP", "Xmp.exif.Flash/exif:Fired").value_or(QString()), QStringLiteral("True"));
    const auto xmp = photo->data()->value(QStringLiteral("XMP")).front();
    // The key spells out the path into the XMP structure, while the entry carries a readable name
    // for display.
    EXPECT_EQ(xmp.value(QStringLiteral("Xmp.exif.Flash/exif:Fired")).name, QStringLiteral("Flash Fired"));
}

TEST_F(ImageAssemblyTest, takesTheSmallPreviewAsCoverUnlessAskedToDecode)
{
    const auto quick = analyse("camera.jpg");
    // std::get throws when the variant holds something else, so the test stops here first.
    ASSERT_TRUE(std::holds_alternative<QByteArray>(quick->generalInfo()->coverData));
    // The height of 160 tells the small preview from the decoded picture, whose longer side is
    // 256.
    EXPECT_EQ(QImage::fromData(std::get<QByteArray>(quick->generalInfo()->coverData)).height(), 160);

    AnalysisOptions slowThumbs;
    slowThumbs.useSlowThumbProcessing = true;
    const auto slow = analyse("camera.jpg", slowThumbs);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(slow->generalInfo()->coverData));
    const QImage decoded = QImage::fromData(std::get<QByteArray>(slow->generalInfo()->coverData));
    EXPECT_EQ(std::max(decoded.width(), decoded.height()), 256) << "the file itself, downscaled";
    EXPECT_FALSE(quick->hasCover()) << "images show previews, not covers";
}

TEST_F(ImageAssemblyTest, readsHeifThroughItsOwnReaderAndLeavesVideosToTheMediaEngine)
{
    const auto heic = analyse("photo.heic");
    EXPECT_TRUE(heic->isImage());
    EXPECT_EQ(groupNames(*heic).mid(0, 2), (QStringList{QStringLiteral("File"), QStringLiteral("Image")}));

    // Both flags are checked because a file that nothing recognised would also pass as "not an
    // image".
    for (const char* video : {"tiny.mkv", "tiny.avi"}) {
        const auto data = analyse(video);
        EXPECT_FALSE(data->isImage()) << video;
        EXPECT_TRUE(data->isVideo()) << video;
    }

    const auto png = analyse("plain.png");
    EXPECT_TRUE(png->isImage());
    // The whole list is compared here, so an empty EXIF or XMP section for a picture without
    // metadata would fail.
    EXPECT_EQ(groupNames(*png), (QStringList{QStringLiteral("File"), QStringLiteral("Image")}));
}

TEST_F(ImageAssemblyTest, namesTheDamageOfAHeifFileThatLibheifRejects)
{
    // Exiv2 and libheif both refuse the cut-off file; libheif, whose file it is, is named, and the
    // media engine still gets its turn.
    AnalysisProgress::setStage(AnalysisProgress::Stage::Idle);
    const auto data = VeltrixData::dataAboutFileWithOptions(fixture("damaged.heic"), {});
    // Either outcome will do, no result or one from another engine, as long as the damaged file is
    // not reported as an image.
    EXPECT_FALSE(data && data->isImage());
    const QString rejection = QString::fromStdString(AnalysisProgress::priorRejection());
    // The text begins with a prefix naming the format, followed by the reason, so both the reader
    // and the kind of damage can be told from it.
    EXPECT_TRUE(rejection.startsWith(QLatin1String("damaged HEIF: Invalid input"))) << rejection.toStdString();
    EXPECT_TRUE(rejection.contains(QLatin1String("outside of file bounds"))) << rejection.toStdString();
    // Going back to Idle drops the kept rejection, so it cannot leak into a later analysis; the
    // call at the top does the same for earlier ones.
    AnalysisProgress::setStage(AnalysisProgress::Stage::Idle);
    EXPECT_TRUE(AnalysisProgress::priorRejection().empty());
}
