/*
 * Runs real files through the data cacher with the direct analysis seam and checks the outcome of
 * each item. A filler turns the paths into items, the cacher hands them to its workers, and its
 * notices come back through the event loop, which the test must keep running until they have
 * arrived. The engine libraries have to be set up before the first analysis.
 */
#include "EventLoop.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "pipeline/DataCacher.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/Settings.h"

#include <gtest/gtest.h>

class TheDirectSeam : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the libraries are ready before any worker thread
    // exists.
    static void SetUpTestSuite()
    {
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
    }
};

TEST_F(TheDirectSeam, analysesTheFixturesOnSeveralWorkersAndFailsAMissingFile)
{
    const QString fixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);
    const QStringList analysable = {
        fixtures + "/media/video.mp4", fixtures + "/media/multi.mkv",  fixtures + "/media/mono.wav",
        fixtures + "/media/cover.mp3", fixtures + "/image/camera.jpg", fixtures + "/image/photo.heic",
        fixtures + "/image/plain.png",
    };
    const QString missing = fixtures + "/media/no-such-file.mov";
    QList<FilelistItemPtr> items = FilelistFiller::fillerWithSourceArray(QStringList(analysable) << missing).filelist();
    // Repeats make the list long enough for several workers, which then share nothing but the queue.
    const QList<FilelistItemPtr> once = items;
    // Two more rounds triple the list: eight listed sources make 24 items. The copies are new
    // items, so each gets a result of its own.
    for (int i = 0; i < 2; ++i) {
        for (const FilelistItemPtr& item : once)
            items.append(FilelistItem::itemWithFilenameAndPrefixedPath(item->filename(), item->prefixedPath()));
    }

    Settings settings(Settings::Source::DefaultsOnly);
    DataCacher cacher(settings, directAnalysisSeamFactory());
    cacher.setThreadMode(DataCacher::kAllProcessorsMode);
    QList<DataCacherNotice> notices;
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady,
                     [&](const DataCacherNotice& notice) { notices.append(notice); });
    cacher.processFiles(items);
    // One notice is due per item, failed ones included; a failure without a notice would keep this
    // waiting.
    ASSERT_TRUE(processEventsUntil([&] { return notices.size() == items.size(); }, 120000));

    for (const FilelistItemPtr& item : items) {
        SCOPED_TRACE(qPrintable(item->filename()));
        ASSERT_TRUE(item->isDone());
        const VeltrixDataPtr data = item->veltrixData();
        if (item->filename() == missing) {
            // A failed item is done too, and carries no data, so the checks below must be skipped
            // for it.
            EXPECT_TRUE(item->isFailed());
            EXPECT_EQ(data, nullptr);
            continue;
        }
        EXPECT_FALSE(item->isFailed());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->filename(), item->filename());
        EXPECT_FALSE(data->isUnknown());
        EXPECT_TRUE(data->isContentHas(QStringLiteral("Format")));
        if (item->filename().endsWith(QLatin1String(".mp4"))) {
            EXPECT_GT(data->duration(), 0);
        }
        if (item->filename().endsWith(QLatin1String(".jpg"))) {
            EXPECT_TRUE(data->isImage());
        }
    }
}
