/*
 * Drives a DataCacher over a fake analysis and checks which files are analysed, in which order, on
 * how many workers, and what notices come back. A typical test builds a CacherRun, sets holds or
 * failures on the fake, queues items, waits until an analysis is known to have started, then acts
 * and releases it. Results take two paths: the fake records calls from the workers, while notices
 * are gathered when the test's event loop runs. Tests that check an exact number of notices
 * therefore wait for the workers to end and drain the events first. Files held in the fake replace
 * timing guesses, so states such as "in flight" and "still queued" are certain when they are
 * checked.
 */
#include "EventLoop.h"
#include "FakeAnalysis.h"

#include "pipeline/DataCacher.h"
#include "pipeline/Settings.h"
#include "pipeline/WindowWorker.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <sys/stat.h>

namespace {

// The name "a" gives the path "/fake/a", the same text as path("a"), so items can be matched with
// what the fake recorded. The files need not exist: a missing path still reaches the seam.
QList<FilelistItemPtr> makeItems(const QStringList& names)
{
    QList<FilelistItemPtr> items;
    for (const QString& name : names)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/fake/") + name, name));
    return items;
}

QString path(const QString& name)
{
    return QStringLiteral("/fake/") + name;
}

// Polls a condition that does not depend on the event loop, leaving posted notices where they are.
template <typename Condition> bool waitWithoutEvents(Condition condition, int timeoutMs = 10000)
{
    // The steady clock keeps the limit right even if the system time is set while a test waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        // The limit is looked at only after the condition has failed, so a condition that already
        // holds succeeds whatever the timeout.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One DataCacher over the fake analysis, with the default settings and every notice recorded.
struct CacherRun {
    // The cacher is built from settings and analysis, so both must stay declared before it:
    // members are initialised in the order of their declaration.
    explicit CacherRun(bool usesWorkerBridge = true)
        : cacher(std::make_unique<DataCacher>(settings, analysis.factory(usesWorkerBridge)))
    {
        // The lambda captures this, so a CacherRun has to stay where it was built for as long as
        // the connection lives.
        connection = QObject::connect(cacher.get(), &DataCacher::dataCacherNewObjectReady,
                                      [this](const DataCacherNotice& notice) {
                                          notices.append(notice);
                                          // The window worker gets the same notices as the list,
                                          // which lets a test compare its progress counts with
                                          // what was delivered. The counts matter only where
                                          // startNewProcessingWithFiles was called first.
                                          worker.fileIsReady(notice.file);
                                      });
    }
    // Held analyses are let go first, because destroying the cacher joins its workers and would
    // otherwise wait until the holds time out. The cacher goes before the fake, which its seams
    // refer to.
    ~CacherRun()
    {
        analysis.releaseEverything();
        cacher.reset();
    }

    // Returns as soon as at least this many notices are there. Surplus ones may still follow, so
    // an exact count needs a further drain and a size check.
    bool waitForNotices(qsizetype count)
    {
        return processEventsUntil([&] { return notices.size() >= count; });
    }
    // Waits on live threads rather than on numberOfThreads(), which drops to 0 as soon as a cancel
    // is asked for, even with an analysis still running.
    bool waitForWorkersToEnd()
    {
        return processEventsUntil([&] { return cacher->numberOfLiveThreads() == 0; });
    }
    QList<DataCacherNotice> noticesFor(const FilelistItemPtr& item) const
    {
        QList<DataCacherNotice> found;
        for (const DataCacherNotice& notice : notices) {
            if (notice.file == item)
                found.append(notice);
        }
        return found;
    }

    // Tests change these after the cacher was built but before they queue files, and expect the
    // run to follow the new values.
    Settings settings{Settings::Source::DefaultsOnly};
    FakeAnalysis analysis;
    std::unique_ptr<DataCacher> cacher;
    WindowWorker worker;
    QList<DataCacherNotice> notices;
    QMetaObject::Connection connection;
};

// Captures Qt's log messages while an instance lives. The list, its mutex and the handler are
// static because Qt takes a plain function pointer, which can't carry an object; two instances at
// once would share one list.
class LogLines {
public:
    LogLines()
    {
        // The list outlives the instance that filled it, so lines from an earlier capture have to
        // go.
        lines().clear();
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    static QStringList captured()
    {
        // The copy is made under the lock, since workers may log while the test reads.
        QMutexLocker lock(&mutex());
        return lines();
    }

private:
    // Runs on whichever thread logs the message, hence the lock. The type and context are dropped
    // and nothing is passed on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&mutex());
        lines().append(message);
    }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Expected order for a, b, then c, then d forced: d, a, b, c. Only d's entry carries the forced
// flag.
TEST(TheFileQueue, takesAForcedFileFirstAndAddedFilesAfterThoseQueued)
{
    const QList<FilelistItemPtr> items = makeItems({"a", "b", "c", "d"});
    DataCacherFileQueue queue;
    queue.addFilesToEnd({items[0], items[1]});
    queue.addFilesToEnd({items[2]});
    queue.addForcedFileToStart(items[3]);
    EXPECT_EQ(queue.count(), 4);

    QList<FilelistItemPtr> taken;
    QList<bool> forced;
    // An empty queue hands out an entry without a file, which is what ends this loop.
    for (DataCacherFileQueueItem entry = queue.nextItem(); entry.file; entry = queue.nextItem()) {
        taken.append(entry.file);
        forced.append(entry.forced);
    }
    EXPECT_EQ(taken, (QList<FilelistItemPtr>{items[3], items[0], items[1], items[2]}));
    EXPECT_EQ(forced, (QList<bool>{true, false, false, false}));
    EXPECT_EQ(queue.count(), 0);
}

// An entry taken before removeAll() must not find its way back, or a cancelled run's file would
// turn up in the next run.
TEST(TheFileQueue, takesBackOnlyEntriesFromAfterItWasEmptied)
{
    const QList<FilelistItemPtr> items = makeItems({"old", "new", "rest"});
    DataCacherFileQueue queue;
    queue.addFilesToEnd({items[0], items[2]});
    DataCacherFileQueueItem stale = queue.nextItem();
    queue.removeAll();
    queue.addFilesToEnd({items[1]});
    DataCacherFileQueueItem fresh = queue.nextItem();

    EXPECT_FALSE(queue.returnItem(stale));
    EXPECT_TRUE(queue.returnItem(fresh));
    // Only "new" is in the queue again: the stale entry was refused, and "rest" went with
    // removeAll().
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.nextItem().file, items[1]);
}

// The expected count is one thread for each ten queued files begun, capped by both the mode and
// the processors. Modes outside the known set, such as 0 and 3 here, give one thread.
TEST(TheThreadCount, followsTheModeTheQueueLengthAndTheProcessors)
{
    struct Case {
        int mode;
        qsizetype queued;
        int processors;
        int threads;
    };
    // For instance 25 queued files call for 3 threads in mode 4 on 8 processors, 31 call for 4 in
    // mode 256 on 16, and 200 would call for 20 but stop at 6 processors. Ten files still need one
    // thread, eleven need two.
    const Case cases[] = {
        {1, 500, 8, 1},  {2, 10, 8, 1},    {256, 10, 8, 1}, {4, 25, 8, 3},  {256, 200, 6, 6},
        {2, 11, 8, 2},   {2, 500, 8, 2},   {2, 500, 1, 1},  {4, 500, 2, 2}, {8, 500, 6, 6},
        {8, 500, 16, 8}, {256, 31, 16, 4}, {3, 500, 8, 1},  {0, 500, 8, 1}, {256, 500, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataCacher::numberOfThreadsForMode(c.mode, c.queued, c.processors), c.threads)
            << "mode " << c.mode << ", " << c.queued << " queued, " << c.processors << " processors";
    }
}

TEST(ADataCacher, takesOnlyTheKnownThreadModes)
{
    Settings settings(Settings::Source::DefaultsOnly);
    DataCacher cacher(settings);
    EXPECT_EQ(cacher.mtMode(), 1);
    // Each pair is the mode given and the mode expected. Unknown values fall back to 1 instead of
    // keeping the mode set before: 0 comes right after 256 and still gives 1.
    const std::pair<int, int> modes[] = {{2, 2}, {4, 4}, {8, 8}, {256, 256}, {0, 1}, {3, 1}, {16, 1}, {-1, 1}};
    for (const auto& [given, taken] : modes) {
        cacher.setThreadMode(given);
        EXPECT_EQ(cacher.mtMode(), taken) << given;
    }
}

TEST(ADataCacher, analysesEachFileOnceInQueueOrderAndStoresTheOutcomeOnTheItem)
{
    CacherRun run;
    const QList<FilelistItemPtr> items = makeItems({"a", "b", "c"});
    // Set before the files are queued, since a worker may reach "b" at any moment after that.
    run.analysis.failWith(path("b"), QStringLiteral("the media engine stopped responding"));
    run.cacher->processFiles(items);
    ASSERT_TRUE(run.waitForNotices(3));
    ASSERT_TRUE(run.waitForWorkersToEnd());
    // The workers' end doesn't mean that the last posted notice has arrived. Draining also brings
    // in any surplus notice, which the exact count below would catch.
    drainEvents();

    ASSERT_EQ(run.notices.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const DataCacherNotice& notice = run.notices[i];
        EXPECT_EQ(notice.file, items[i]);
        // A failed analysis is still "Analysed": for "b" the failure shows in the null data and
        // the reason, not in the status.
        EXPECT_EQ(notice.status, DataCacherNotice::Analysed);
        EXPECT_EQ(notice.data, items[i]->veltrixData());
        EXPECT_TRUE(items[i]->isDone());
    }
    EXPECT_EQ(run.notices[0].data->filename(), path("a"));
    EXPECT_FALSE(items[0]->isFailed());
    EXPECT_EQ(run.notices[1].data, nullptr);
    EXPECT_TRUE(items[1]->isFailed());
    EXPECT_EQ(run.notices[1].failureReason, QStringLiteral("the media engine stopped responding"));
    EXPECT_EQ(items[1]->failureReason(), QStringLiteral("the media engine stopped responding"));
    EXPECT_FALSE(items[2]->isFailed());

    const QList<FakeAnalysis::Call> calls = run.analysis.calls();
    ASSERT_EQ(calls.size(), 3);
    for (const FakeAnalysis::Call& call : calls) {
        EXPECT_EQ(call.threadName, QStringLiteral("DataCacherThread"));
        EXPECT_EQ(call.options, run.settings.analysisOptions());
        // The seam accepts a bridge, yet with the default settings the worker passes none.
        EXPECT_FALSE(call.hadBridge);
    }
    // One seam served three files, so it belongs to the worker and not to the file, and it is gone
    // once the worker has ended.
    EXPECT_EQ(run.analysis.seamsCreated(), 1);
    EXPECT_EQ(run.analysis.seamsDestroyed(), 1);
}

// A seam that works ahead (the helper's) is told each next file before the current one's
// analysis, and then asked for it, whatever became of the current one; a cancelled run leaves the
// file taken ahead new, like the one in flight.
TEST(ADataCacher, namesEachNextFileToASeamThatWorksAheadAndAnswersEachOnce)
{
    CacherRun run;
    run.analysis.startAhead();
    const QList<FilelistItemPtr> items = makeItems({"a", "b", "c"});
    // The failure of "a" checks that "b", already promised to the seam, is still asked for next.
    run.analysis.failWith(path("a"), QStringLiteral("the image engine crashed"));
    run.cacher->processFiles(items);
    ASSERT_TRUE(run.waitForNotices(3));
    ASSERT_TRUE(run.waitForWorkersToEnd());
    drainEvents();
    EXPECT_EQ(run.analysis.analysedPaths(), (QStringList{path("a"), path("b"), path("c")}));
    // "a" is missing because a file is named only while another one comes before it.
    EXPECT_EQ(run.analysis.namedAhead(), (QStringList{path("b"), path("c")}));
    EXPECT_TRUE(run.analysis.brokenPromises().isEmpty()) << run.analysis.brokenPromises().join(", ").toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run.notices[i].file, items[i]);
    EXPECT_TRUE(items[0]->isFailed());

    const QList<FilelistItemPtr> next = makeItems({"d", "e", "f"});
    run.analysis.holdUntilReleased(path("d"));
    run.cacher->processFiles(next);
    // The next file is named before the current analysis begins, so once "d" has started, "e" is
    // certain to have been named.
    ASSERT_TRUE(run.analysis.waitUntilStarted(path("d")));
    run.cacher->cancelThreads();
    run.analysis.release(path("d"));
    ASSERT_TRUE(run.waitForWorkersToEnd());
    drainEvents();
    EXPECT_TRUE(run.analysis.namedAhead().contains(path("e")));
    EXPECT_FALSE(next[1]->isDone());
    run.cacher->processFiles({next[1]});
    ASSERT_TRUE(run.waitForNotices(4));
    // Index 3 directly follows the three notices of the first run, so the cancelled run delivered
    // none for "d" or "e".
    EXPECT_EQ(run.notices[3].file, next[1]);
    EXPECT_NE(next[1]->veltrixData(), nullptr);
}

// A FIFO would block the engine that opens it until a writer comes; a device never ends. Such
// paths fail at once with the reason, never reaching the seam, nor named to one that works ahead.
TEST(ADataCacher, failsWhatIsNotARegularFileWithoutHandingItToTheSeam)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link checks that the kind of file is judged by the link's target, not by the link
    // itself.
    const QString link = dir.filePath(QStringLiteral("link-to-pipe.mp4"));
    ASSERT_TRUE(QFile::link(fifo, link));
    const struct {
        QString path;
        QString reason;
    } odd[] = {
        {fifo, QStringLiteral("a named pipe (FIFO), not a regular file")},
        {link, QStringLiteral("a named pipe (FIFO), not a regular file")},
        {QStringLiteral("/dev/null"), QStringLiteral("a device, not a regular file")},
        {dir.path(), QStringLiteral("a folder, not a file")},
    };
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "seam working ahead" : "plain seam");
        CacherRun run;
        if (ahead)
            run.analysis.startAhead();
        QList<FilelistItemPtr> items;
        // Each odd path is followed by an ordinary one, so even indexes must fail and odd indexes
        // must be analysed. Index 4 is odd[2], "/dev/null", and index 5 is its partner
        // "/fake/null".
        for (const auto& o : odd) {
            items.append(FilelistItem::itemWithFilenameAndPrefixedPath(o.path, o.path));
            items.append(makeItems({QFileInfo(o.path).fileName()}));
        }
        run.cacher->processFiles(items);
        ASSERT_TRUE(run.waitForNotices(items.size()));
        ASSERT_TRUE(run.waitForWorkersToEnd());
        QStringList regular;
        for (qsizetype i = 0; i < items.size(); ++i) {
            ASSERT_TRUE(items[i]->isDone());
            if (i % 2 == 1) {
                regular.append(items[i]->filename());
                continue;
            }
            EXPECT_TRUE(items[i]->isFailed());
            EXPECT_EQ(items[i]->failureReason(), odd[i / 2].reason) << odd[i / 2].path.toStdString();
        }
        // Equal lists mean two things: no odd path reached the seam, and refusing one did not
        // disturb the order of the files around it.
        EXPECT_EQ(run.analysis.analysedPaths(), regular);
        for (const auto& o : odd)
            EXPECT_FALSE(run.analysis.namedAhead().contains(o.path)) << o.path.toStdString();
        EXPECT_TRUE(run.analysis.brokenPromises().isEmpty()) << run.analysis.brokenPromises().join(", ").toStdString();
    }
}

TEST(ADataCacher, analysesOnOneWorkerInTheDefaultMode)
{
    CacherRun run;
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names.append(QStringLiteral("file%1").arg(i));
    // With the analyses held, the worker can't finish before the thread count is read. Forty files
    // would call for four workers by length alone, so the mode is what keeps it at one.
    run.analysis.holdEverything();
    run.cacher->setThreadMode(run.settings.mtMode());
    run.cacher->processFiles(makeItems(names));
    EXPECT_EQ(run.cacher->numberOfThreads(), 1);
    run.analysis.releaseEverything();
    ASSERT_TRUE(run.waitForNotices(40));
    EXPECT_EQ(run.analysis.maxConcurrent(), 1);
    EXPECT_EQ(run.analysis.analysedPaths().size(), 40);
}

TEST(ADataCacher, startsOneWorkerPerTenQueuedFilesUpToTheProcessors)
{
    CacherRun run;
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names.append(QStringLiteral("file%1").arg(i));
    // 25 files call for 3 workers, or fewer on a machine with fewer processors. The lower bound of
    // 1 keeps the expectation sensible if the processor count is not known.
    const int expected = std::min(3, std::max(QThread::idealThreadCount(), 1));
    run.analysis.holdEverything();
    run.cacher->setThreadMode(DataCacher::kAllProcessorsMode);
    run.cacher->processFiles(makeItems(names));
    EXPECT_EQ(run.cacher->numberOfThreads(), expected);
    // Waiting until that many analyses have begun, with none allowed to end, makes the peak
    // checked below certain instead of a matter of scheduling.
    ASSERT_TRUE(run.analysis.waitUntilStartedCount(expected));
    run.analysis.releaseEverything();
    ASSERT_TRUE(run.waitForNotices(25));
    EXPECT_EQ(run.analysis.maxConcurrent(), expected);
    EXPECT_EQ(run.analysis.seamsCreated(), expected);
}

TEST(ADataCacher, analysesASelectedQueuedFileNextAndCountsItOnce)
{
    CacherRun run;
    const QList<FilelistItemPtr> items = makeItems({"a", "b", "c", "d"});
    run.analysis.holdUntilReleased(path("a"));
    run.worker.startNewProcessingWithFiles(items, true);
    run.cacher->processFiles(items);
    // "a" has to have left the queue before "d" is forced to its start; otherwise "d" would be
    // analysed first.
    ASSERT_TRUE(run.analysis.waitUntilStarted(path("a")));
    run.cacher->processFileFirstly(items[3]);
    run.analysis.release(path("a"));
    // Four files give five notices, as "d" has two entries: the forced one, which is analysed, and
    // its original one, reached last and answered as already handled.
    ASSERT_TRUE(run.waitForNotices(5));
    ASSERT_TRUE(run.waitForWorkersToEnd());
    drainEvents();

    EXPECT_EQ(run.analysis.analysedPaths(), (QStringList{path("a"), path("d"), path("b"), path("c")}));
    ASSERT_EQ(run.notices.size(), 5);
    EXPECT_EQ(run.notices[1].file, items[3]);
    EXPECT_EQ(run.notices[1].status, DataCacherNotice::Analysed);
    EXPECT_EQ(run.notices[4].file, items[3]);
    EXPECT_EQ(run.notices[4].status, DataCacherNotice::AlreadyHandled);
    EXPECT_EQ(run.notices[4].data, nullptr);
    EXPECT_NE(items[3]->veltrixData(), nullptr) << "a notice without result leaves the item's result alone";
    EXPECT_EQ(run.worker.countToProcess(), 4);
    // The second notice for "d" must not push the progress to 5 of 4.
    EXPECT_EQ(run.worker.countProcessed(), 4);
    EXPECT_TRUE(run.worker.processingIsDone());
}

// With a seam that works ahead, "b" is on its way while "a" is analysed. A file selected then comes
// right after "a": "b", not begun, is taken back and analysed after it. Selecting "b" itself takes
// nothing back.
TEST(ADataCacher, analysesASelectedFileRightAfterTheOneInFlightWhenTheSeamWorksAhead)
{
    // For index 4, "a" is in flight and "b" already sent. "b" is withdrawn, "e" goes next and "b"
    // follows it. For index 1 the selected file is the one sent ahead, so nothing moves.
    const struct {
        int selected;
        QStringList analysed;
        QStringList withdrawn;
    } cases[] = {
        {4, {"a", "e", "b", "c", "d"}, {"b"}},
        {2, {"a", "c", "b", "d", "e"}, {"b"}},
        {1, {"a", "b", "c", "d", "e"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        CacherRun run;
        run.analysis.startAhead();
        const QList<FilelistItemPtr> items = makeItems({"a", "b", "c", "d", "e"});
        run.analysis.holdUntilReleased(path("a"));
        run.worker.startNewProcessingWithFiles(items, true);
        run.cacher->processFiles(items);
        ASSERT_TRUE(run.analysis.waitUntilStarted(path("a")));
        run.cacher->processFileFirstly(items[c.selected]);
        if (c.withdrawn.isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // time enough to take it back wrongly
        else
            ASSERT_TRUE(waitWithoutEvents([&] { return !run.analysis.withdrawn().isEmpty(); }));
        run.analysis.release(path("a"));
        ASSERT_TRUE(run.waitForNotices(6));
        ASSERT_TRUE(run.waitForWorkersToEnd());
        drainEvents();

        QStringList expected;
        for (const QString& name : c.analysed)
            expected.append(path(name));
        EXPECT_EQ(run.analysis.analysedPaths(), expected);
        QStringList answered;
        for (const DataCacherNotice& notice : run.notices) {
            if (notice.status == DataCacherNotice::Analysed)
                answered.append(notice.file->filename());
        }
        EXPECT_EQ(answered, expected) << "results come in the order of the analyses";
        QStringList withdrawn;
        for (const QString& name : c.withdrawn)
            withdrawn.append(path(name));
        EXPECT_EQ(run.analysis.withdrawn(), withdrawn);
        EXPECT_EQ(run.notices.size(), 6) << "one notice per queue entry, the selection's included";
        EXPECT_TRUE(run.analysis.brokenPromises().isEmpty()) << run.analysis.brokenPromises().join(", ").toStdString();
        EXPECT_EQ(run.worker.countProcessed(), 5);
        EXPECT_TRUE(run.worker.processingIsDone());
        for (const FilelistItemPtr& item : items)
            EXPECT_NE(item->veltrixData(), nullptr) << item->filename().toStdString();
    }
}

TEST(ADataCacher, answersAFileForcedWhileAnotherWorkerAnalysesItOnlyWhenThatAnalysisEnds)
{
    // The thread count is capped by the processors, so a single one would never give the second
    // worker this test relies on.
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "needs two processors for two workers";
    CacherRun run;
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names.append(QStringLiteral("f%1").arg(i));
    const QList<FilelistItemPtr> items = makeItems(names);
    run.analysis.holdEverything();
    run.cacher->setThreadMode(2);
    run.cacher->processFiles(items);
    ASSERT_EQ(run.cacher->numberOfThreads(), 2);
    ASSERT_TRUE(run.analysis.waitUntilStarted(path("f0")));
    ASSERT_TRUE(run.analysis.waitUntilStarted(path("f1")));

    // "f0" is in flight on one worker, so the forced entry will be taken by the other, which finds
    // the file busy.
    run.cacher->processFileFirstly(items[0]);
    // Releasing by name leaves "f0" held: the hold on everything stays in force for paths that
    // were not released.
    for (int i = 1; i < 12; ++i)
        run.analysis.release(path(names[i]));
    // Eleven files are free to finish. The two entries for "f0" bring the total to thirteen later.
    ASSERT_TRUE(run.waitForNotices(11));
    drainEvents();
    EXPECT_TRUE(run.noticesFor(items[0]).isEmpty()) << "the forcing entry's worker sends nothing at once";

    run.analysis.release(path("f0"));
    ASSERT_TRUE(run.waitForNotices(13));
    ASSERT_TRUE(run.waitForWorkersToEnd());
    drainEvents();
    ASSERT_EQ(run.notices.size(), 13);
    const DataCacherNotice& first = run.notices[11];
    const DataCacherNotice& second = run.notices[12];
    EXPECT_EQ(first.file, items[0]);
    EXPECT_EQ(first.status, DataCacherNotice::Analysed);
    ASSERT_NE(first.data, nullptr);
    EXPECT_EQ(second.file, items[0]);
    EXPECT_EQ(second.status, DataCacherNotice::AlreadyHandled);
    // The waiting entry is answered with the finished result, after the analysis's own notice. A
    // queued duplicate that is merely reached later carries no data instead.
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(run.analysis.analysedPaths().count(path("f0")), 1);
}

TEST(ADataCacher, dropsTheQueueAndTheResultInFlightWhenCancelled)
{
    CacherRun run;
    const QList<FilelistItemPtr> items = makeItems({"a", "b", "c"});
    run.analysis.holdUntilReleased(path("a"));
    run.cacher->processFiles(items);
    ASSERT_TRUE(run.analysis.waitUntilStarted(path("a")));

    run.cacher->cancelThreads();
    // Cancelling does not wait: the count is 0 at once although the worker is still inside the
    // held analysis. Only numberOfLiveThreads() follows its real end.
    EXPECT_EQ(run.cacher->numberOfThreads(), 0);
    EXPECT_EQ(run.cacher->queuedCount(), 0);
    run.analysis.release(path("a"));
    ASSERT_TRUE(run.waitForWorkersToEnd());
    drainEvents();

    EXPECT_TRUE(run.notices.isEmpty());
    // "b" and "c" were dropped from the queue, and "a" was analysed but its result thrown away, so
    // none of the three is marked done.
    EXPECT_EQ(run.analysis.analysedPaths(), QStringList{path("a")});
    for (const FilelistItemPtr& item : items) {
        EXPECT_FALSE(item->isDone()) << qPrintable(item->filename());
        EXPECT_EQ(item->veltrixData(), nullptr);
    }

    // The dropped analysis left the item new, so a later run analyses it again.
    run.cacher->processFiles({items[0]});
    ASSERT_TRUE(run.waitForNotices(1));
    EXPECT_EQ(run.notices[0].status, DataCacherNotice::Analysed);
    EXPECT_NE(items[0]->veltrixData(), nullptr);
}

TEST(ADataCacher, joinsItsWorkersWhenCancelledAndWaitingOrDestroyed)
{
    for (const bool byDestruction : {false, true}) {
        SCOPED_TRACE(byDestruction ? "destroyed" : "cancelThreadsAndWait");
        CacherRun run;
        const QList<FilelistItemPtr> items = makeItems({"long", "next"});
        run.analysis.holdUntilReleased(path("long"));
        run.cacher->processFiles(items);
        ASSERT_TRUE(run.analysis.waitUntilStarted(path("long")));

        // The long analysis ends only once the stop has been asked for.
        DataCacher* cacher = run.cacher.get();
        // The test's thread blocks below until the worker has ended, so the release has to come
        // from another thread. The raw pointer is taken beforehand because reset() changes
        // run.cacher itself.
        std::thread releaser([&] {
            waitWithoutEvents([&] { return cacher->numberOfThreads() == 0; });
            run.analysis.release(path("long"));
        });
        if (byDestruction) {
            run.cacher.reset();
        } else {
            run.cacher->cancelThreadsAndWait();
            EXPECT_EQ(run.cacher->numberOfLiveThreads(), 0);
        }
        releaser.join();
        // No events are processed between the stop and this check, so the equal counts show that
        // the call itself waited for the workers.
        EXPECT_EQ(run.analysis.seamsDestroyed(), run.analysis.seamsCreated());
        EXPECT_FALSE(items[0]->isDone());
        EXPECT_EQ(run.analysis.analysedPaths(), QStringList{path("long")});
        // A notice posted before the stop would be delivered here and fail the check that follows.
        drainEvents();
        EXPECT_TRUE(run.notices.isEmpty());
    }
}

TEST(ADataCacher, startsExactlyOneWorkerForAFileSelectedWhileIdle)
{
    CacherRun run;
    const QList<FilelistItemPtr> items = makeItems({"selected"});
    run.analysis.holdEverything();
    run.cacher->setThreadMode(DataCacher::kAllProcessorsMode);
    run.cacher->processFileFirstly(items[0]);
    // Even in the mode that may use all processors, one file calls for one worker. The seam count
    // at the end shows that no second one came later.
    EXPECT_EQ(run.cacher->numberOfThreads(), 1);
    run.analysis.releaseEverything();
    ASSERT_TRUE(run.waitForNotices(1));
    EXPECT_EQ(run.notices[0].status, DataCacherNotice::Analysed);
    EXPECT_EQ(run.analysis.seamsCreated(), 1);
}

TEST(ADataCacher, storesResultsButDeliversNothingOnceItsReceiverIsGone)
{
    CacherRun run;
    const QList<FilelistItemPtr> items = makeItems({"a", "b"});
    run.cacher->processFiles(items);
    // The workers must end without the event loop running, so that their notices are still
    // undelivered when the receiver is disconnected.
    ASSERT_TRUE(waitWithoutEvents([&] { return run.cacher->numberOfLiveThreads() == 0; }));
    QObject::disconnect(run.connection);
    drainEvents();

    EXPECT_TRUE(run.notices.isEmpty());
    // The items hold their results although nobody received a notice: storing does not depend on a
    // connected receiver.
    for (const FilelistItemPtr& item : items) {
        EXPECT_TRUE(item->isDone());
        EXPECT_NE(item->veltrixData(), nullptr);
    }
}

TEST(ADataCacher, givesEachWorkerItsOwnExifToolBridgeAndStopsItAtTheEnd)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/exiftool")))
        GTEST_SKIP() << "exiftool is not installed";
    for (const bool seamUsesBridge : {true, false}) {
        SCOPED_TRACE(seamUsesBridge ? "worker's bridge" : "seam without bridge");
        CacherRun run(seamUsesBridge);
        // The video setting makes the workers want an exiftool bridge. Whether the seam is given
        // one then depends on its own answer to usesWorkerBridge().
        run.settings.setValue(QStringLiteral("videoUtility"), QStringLiteral("exiftool"));
        run.cacher->processFiles(makeItems({"a", "b"}));
        ASSERT_TRUE(run.waitForNotices(2));
        ASSERT_TRUE(run.waitForWorkersToEnd());

        const QList<FakeAnalysis::Call> calls = run.analysis.calls();
        ASSERT_EQ(calls.size(), 2);
        EXPECT_TRUE(calls[0].options.useExiftoolForVideo());
        EXPECT_EQ(calls[0].hadBridge, seamUsesBridge);
        if (!seamUsesBridge)
            continue;
        EXPECT_TRUE(calls[0].bridgeWasRunning);
        EXPECT_TRUE(calls[1].bridgeWasRunning);
        // The same process id for both files shows that the bridge is started once per worker and
        // reused.
        EXPECT_EQ(calls[0].bridgeProcessId, calls[1].bridgeProcessId);
        // Must be an ASSERT: kill() gives 0 and negative ids a wider meaning than one process, so
        // they must not reach it.
        ASSERT_GT(calls[0].bridgeProcessId, 0);
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH means that it is
        // gone and was waited for, as a zombie would still be found.
        EXPECT_EQ(::kill(calls[0].bridgeProcessId, 0), -1) << "the worker's exiftool outlived it";
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST(ADataCacher, logsItsWorkersStepsWhenDebugging)
{
    // Declared before the run so that it is destroyed after it: the handler stays in place until
    // the workers are joined.
    LogLines log;
    CacherRun run;
    run.settings.setValue(QStringLiteral("debugDataCacher"), true);
    run.cacher->processFiles(makeItems({"a", "b"}));
    ASSERT_TRUE(run.waitForNotices(2));
    // The first run has to be over before the next begins, or the lines of the two could mix and
    // the expected order would not hold.
    ASSERT_TRUE(run.waitForWorkersToEnd());

    run.analysis.holdUntilReleased(path("held"));
    run.cacher->processFiles(makeItems({"held"}));
    ASSERT_TRUE(run.analysis.waitUntilStarted(path("held")));
    run.cacher->cancelThreads();
    run.analysis.release(path("held"));
    ASSERT_TRUE(run.waitForWorkersToEnd());

    // The bracketed hexadecimal value differs between runs, so it is matched by its form, with or
    // without "0x".
    const QString id = QStringLiteral("\\[(0x)?[0-9a-f]+\\]");
    const QStringList expected = {
        id + QStringLiteral(" DC \\(of 1\\) started with number of files: 2 "),
        id + QStringLiteral(" DC open: /fake/a"),
        id + QStringLiteral(" DC open: /fake/b"),
        id + QStringLiteral(" DC normal end"),
        id + QStringLiteral(" DC \\(of 1\\) started with number of files: 1 "),
        id + QStringLiteral(" DC open: /fake/held"),
        id + QStringLiteral(" DC cancelled"),
    };
    const QStringList lines = LogLines::captured();
    // An ASSERT because the loop indexes expected by the captured lines. Every Qt message counts,
    // so an unrelated one fails here too, and the joined text shows which.
    ASSERT_EQ(lines.size(), expected.size()) << qPrintable(lines.join(QLatin1Char('\n')));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Anchoring makes the whole line match, including the blank after the number of files.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected[i]));
        EXPECT_TRUE(pattern.match(lines[i]).hasMatch()) << qPrintable(lines[i]);
    }
}
