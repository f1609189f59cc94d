/*
 * Sends sample files from the corpus folder through the thumbnailer and the full analysis, and
 * skips a test when its sample is absent.
 */
#include "analysis/VeltrixData.h"
#include "engines/image/ImageThumbnails.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
QString corpusFile(const char* name)
{
    return QStringLiteral(VELTRIX_CORPUS_DIR "/") + QString::fromUtf8(name);
}
} // namespace

TEST(CorpusThumbnails, decodeHeifAndAvifThroughLibheif)
{
    for (const char* name : {"heif/example.heic", "heif/example.avif"}) {
        const QString path = corpusFile(name);
        // The skip leaves the whole test, so a missing first sample also leaves the second
        // unchecked.
        if (!QFileInfo::exists(path))
            GTEST_SKIP() << "sample files are not here";
        const QImage thumb = ImageThumbnails::thumbnailedImageFromURL(path, 256);
        ASSERT_FALSE(thumb.isNull()) << name;
        // Only the longer side must reach 256; the shorter one follows the picture's proportions
        // and just may not collapse to 0.
        EXPECT_EQ(std::max(thumb.width(), thumb.height()), 256) << name;
        EXPECT_GT(std::min(thumb.width(), thumb.height()), 0) << name;
    }
}

TEST(CorpusHostileFiles, aQuickTimeBrandedCrasherGoesToTheMediaEngineNotExiv2)
{
    const QString path = corpusFile("hostile/qt-brand-image-engine-crash.mp4");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "sample files are not here";
    oEXIV2::setupLibrary();
    oMediaInfo::setupLibrary();
    const auto data = VeltrixData::dataAboutFileWithOptions(path, {});
    // Stops here on a null result, which the next lines would dereference.
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->isImage());
    EXPECT_EQ(data->generalInfo()->format, QStringLiteral("MPEG-4"));
}
