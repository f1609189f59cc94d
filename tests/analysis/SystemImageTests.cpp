/*
 * Checks the image path that reads properties through the system decoder, using PNG files written
 * on the spot with two text entries. A file first becomes a flat list of items keyed "Group.Name";
 * from that list come the general summary and then, together with the separately prepared file
 * rows, the display tree. The last test covers a file that is not an image.
 */
#include "tests/core/LogCapture.h"

#include "analysis/FileInfoAssembly.h"
#include "analysis/SystemImageAssembly.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The size is part of the file name, so images of different sizes can share one directory. The two
// texts are stored in the PNG and come back as items of the "PNG" group.
QString savePng(const QTemporaryDir& dir, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.setText(QStringLiteral("Author"), QStringLiteral("Ada"));
    image.setText(QStringLiteral("Comment"), QStringLiteral("green"));
    const QString path = dir.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(SystemImageProperties, areFlatItemsGroupedByTheirPropertyGroup)
{
    // Removes the directory with its files on destruction, so it must stay alive for as long as
    // the saved path is used.
    QTemporaryDir dir;
    const auto info = SystemImageAssembly::imageioInfoFromFile(savePng(dir, QSize(640, 480)));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->itemForKey(QStringLiteral("Container.PixelWidth"))->rawValue, QVariant(640));
    EXPECT_EQ(info->itemForKey(QStringLiteral("Container.PixelWidth"))->label, QStringLiteral("PixelWidth"));
    EXPECT_EQ(info->itemForKey(QStringLiteral("PNG.Author"))->value, QStringLiteral("Ada"));
    const QStringList keys = info->keys();
    EXPECT_LT(keys.indexOf(QStringLiteral("Container.PixelHeight")),
              keys.indexOf(QStringLiteral("Container.PixelWidth")))
        << "property names are sorted within their group";
    EXPECT_LT(keys.indexOf(QStringLiteral("Container.PixelWidth")), keys.indexOf(QStringLiteral("PNG.Author")));
}

TEST(SystemImageProperties, giveASummaryAndATreeAfterTheFileRows)
{
    QTemporaryDir dir;
    // The sizes lie on either side of the point where megapixels are added: 640 x 480 is 307,200
    // pixels and shows 0.3 MP, while 600 x 500 is 300,000 and shows the dimensions alone.
    for (const auto& [size, text] :
         {std::pair{QSize(640, 480), "640 x 480 (0.3 MP)"}, std::pair{QSize(600, 500), "600 x 500"}}) {
        const QString path = savePng(dir, size);
        const auto info = SystemImageAssembly::imageioInfoFromFile(path);
        ASSERT_TRUE(info);
        const GeneralInfo general = SystemImageAssembly::prepareImageioGeneral(path, {}, *info);
        EXPECT_EQ(general.format, QStringLiteral("HEIC"));
        EXPECT_EQ(general.imageSizeMP, QString::fromUtf8(text));

        AnalysisFindings findings;
        const auto fileInfo = FileInfoAssembly::prepareFileInfo(path, {});
        const ResultRecord parts = SystemImageAssembly::prepareImageioExtended(*info, *fileInfo, general, findings);
        ASSERT_EQ(parts.extended.size(), 3);
        EXPECT_EQ(parts.extended[0]->name(), QStringLiteral("File"));
        EXPECT_EQ(parts.extended[1]->name(), QStringLiteral("Container"));
        EXPECT_EQ(parts.extended[2]->name(), QStringLiteral("PNG"));
        // This path fills the tree but no per-stream data; the tree is also handed out through the
        // findings.
        EXPECT_TRUE(parts.data.isEmpty());
        ASSERT_TRUE(findings.treeData);
        EXPECT_EQ(findings.treeData->size(), 3);
        // File rows marked skipInExtended may exist in the file info but must not reach the "File"
        // group.
        for (const auto& node : *parts.extended[0]->children())
            EXPECT_FALSE(fileInfo->itemForKey(*node->key())->skipInExtended) << node->key()->toStdString();
    }
}

TEST(SystemImageProperties, areAbsentForWhatTheDecoderCannotOpen)
{
    LogCapture log;
    EXPECT_FALSE(SystemImageAssembly::imageioInfoFromFile(QStringLiteral(VELTRIX_FIXTURES_DIR "/media/notes.txt")));
    // Fatal, because front() below needs a line; it also requires that the failure is logged just
    // once.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith(QStringLiteral("failed to load source: ")));
}
