/*
 * Drives a WindowWorker through runs of file items and checks its two counters, the items to
 * process and the items processed, and what it tells about the current item. Each test builds its
 * own worker, so no count carries over between tests. A run begins with
 * startNewProcessingWithFiles, whose second argument chooses between a clean start and an
 * extension of the run; fileIsReady and fileIsRemoved then move the counters.
 */
#include "pipeline/WindowWorker.h"

#include <gtest/gtest.h>

namespace {

FilelistItemPtr item(const QString& name)
{
    return FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/fake/") + name, name);
}

// Has its coordinates from construction on, so putting it on an item is all it takes to give that
// item a location.
class LocatedData : public VeltrixData {
public:
    explicit LocatedData(const QString& path) : VeltrixData(path) { setMapLocation(MapLocation{48.8577, 2.295}); }
};

} // namespace

TEST(TheWindowWorker, countsEachHandedOverItemOnceHoweverOftenItIsReported)
{
    WindowWorker worker;
    const FilelistItemPtr a = item("a");
    const FilelistItemPtr b = item("b");
    worker.startNewProcessingWithFiles({a, b}, true);
    EXPECT_EQ(worker.countToProcess(), 2);
    EXPECT_FALSE(worker.processingIsDone());

    // Neither the second report of a nor an item that was never handed over may count: 1 of 2
    // stays 1 of 2 until b arrives.
    worker.fileIsReady(a);
    worker.fileIsReady(a);
    worker.fileIsReady(item("stranger"));
    EXPECT_EQ(worker.countProcessed(), 1);
    EXPECT_FALSE(worker.processingIsDone());
    worker.fileIsReady(b);
    EXPECT_EQ(worker.countProcessed(), 2);
    EXPECT_TRUE(worker.processingIsDone());
}

TEST(TheWindowWorker, carriesTheUnprocessedItemsIntoAnExtendedRun)
{
    WindowWorker worker;
    const FilelistItemPtr a = item("a");
    const FilelistItemPtr b = item("b");
    const FilelistItemPtr c = item("c");
    const FilelistItemPtr d = item("d");
    worker.startNewProcessingWithFiles({a, b, c}, true);
    worker.fileIsReady(a);

    // With false, b and c are still waiting and d joins them, which makes 3; the finished a drops
    // out of both counters.
    worker.startNewProcessingWithFiles({d}, false);
    EXPECT_EQ(worker.countToProcess(), 3);
    EXPECT_EQ(worker.countProcessed(), 0);
    EXPECT_FALSE(worker.processingIsDone());
    worker.fileIsReady(a); // counted in the earlier part of the run already
    for (const FilelistItemPtr& file : {b, c, d})
        worker.fileIsReady(file);
    EXPECT_EQ(worker.countProcessed(), 3);
    EXPECT_TRUE(worker.processingIsDone());

    worker.startNewProcessingWithFiles({a}, true);
    EXPECT_EQ(worker.countToProcess(), 1);
    EXPECT_EQ(worker.countProcessed(), 0);
    worker.fileIsReady(a);
    EXPECT_EQ(worker.countProcessed(), 1) << "a clean start forgets what was counted before";
}

TEST(TheWindowWorker, uncountsARemovedItemByWhetherItWasProcessed)
{
    struct Case {
        const char* name;
        bool processed;
        int64_t toProcessDrop;
        int64_t processedDrop;
    };
    const Case cases[] = {{"processed", true, 1, 1}, {"waiting", false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowWorker worker;
        const FilelistItemPtr removed = item("removed");
        const FilelistItemPtr other = item("other");
        worker.startNewProcessingWithFiles({removed, other}, true);
        // Keeps the processed count at 1 or more before the removal, so a wrong decrement in the
        // waiting case shows up instead of stopping at zero. The counters go from 2 and 2 to 1 and
        // 1 for a processed item, from 2 and 1 to 1 and 1 for a waiting one.
        worker.fileIsReady(other);
        if (c.processed)
            worker.fileIsReady(removed);
        const int64_t toProcess = worker.countToProcess();
        const int64_t processed = worker.countProcessed();
        worker.fileIsRemoved(removed);
        EXPECT_EQ(toProcess - worker.countToProcess(), c.toProcessDrop);
        EXPECT_EQ(processed - worker.countProcessed(), c.processedDrop);
    }
}

TEST(TheWindowWorker, neverCountsBelowZero)
{
    WindowWorker worker;
    const FilelistItemPtr a = item("a");
    worker.fileIsRemoved(a);
    EXPECT_EQ(worker.countToProcess(), 0);
    EXPECT_EQ(worker.countProcessed(), 0);
}

TEST(TheWindowWorker, describesTheCurrentItem)
{
    WindowWorker worker;
    EXPECT_EQ(worker.currentFilePath(), std::nullopt);
    EXPECT_EQ(worker.currentVeltrixData(), nullptr);
    EXPECT_EQ(worker.currentMapLocationInfo(), std::nullopt);

    const FilelistItemPtr current = item("trip.mov");
    worker.setCurrentFile(current);
    EXPECT_EQ(worker.currentFilePath(), QStringLiteral("/fake/trip.mov"));
    EXPECT_EQ(worker.currentMapLocationInfo(), std::nullopt);

    // The data arrives after the item became current and setCurrentFile is not called again, so a
    // copy of the data taken at that call would fail here.
    current->setVeltrixData(std::make_shared<LocatedData>(current->filename()));
    EXPECT_EQ(worker.currentVeltrixData(), current->veltrixData());
    EXPECT_EQ(worker.currentMapLocationInfo(), (MapLocationInfo{48.8577, 2.295, QStringLiteral("/fake/trip.mov")}));
}
