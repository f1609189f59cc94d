// The workers' analyzer helper: the same results as in process, and a run that completes whatever
// an engine does to the helper.

#include "EventLoop.h"
#include "HelperProcesses.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "pipeline/DataCacher.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;
using AnalysisProgress::Stage;

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);

// The tests' helper hangs or crashes like an engine in the given stage when asked to analyse this;
// with a file's absolute path appended, it reads that file as a slow disk or a spinning engine would.
QString misbehaving(const char* how, Stage stage)
{
    return QStringLiteral("/veltrix-test/%1/%2").arg(QLatin1String(how)).arg(static_cast<int>(stage));
}

HelperOptions testingHelper()
{
    HelperOptions options;
    options.program = QStringLiteral(VELTRIX_TESTING_ANALYZER);
    return options;
}

QList<FilelistItemPtr> itemsFor(const QStringList& paths)
{
    QList<FilelistItemPtr> items;
    for (const QString& path : paths)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(path, path));
    return items;
}

// Runs the items through a DataCacher with the given seams until every entry has its notice.
QList<DataCacherNotice> runToTheEnd(DataCacher& cacher, const QList<FilelistItemPtr>& items)
{
    QList<DataCacherNotice> notices;
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady,
                     [&](const DataCacherNotice& notice) { notices.append(notice); });
    cacher.processFiles(items);
    EXPECT_TRUE(processEventsUntil([&] { return notices.size() == items.size(); }, 120000));
    EXPECT_TRUE(processEventsUntil([&] { return cacher.numberOfLiveThreads() == 0; }, 30000));
    return notices;
}

class TheAnalyzerHelper : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        markHelperRun();
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
    }
    void SetUp() override { ASSERT_FALSE(AnalyzerProcess::helperProgram().isEmpty()) << "veltrix-analyzer not built"; }
    void TearDown() override
    {
        EXPECT_TRUE(noHelperProcessWithin(2000ms)) << liveHelperProcesses().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(TheAnalyzerHelper, givesTheSameResultsAsTheWorkersOwnThread)
{
    const QStringList paths = {
        kFixtures + "/media/video.mp4",        kFixtures + "/media/multi.mkv",  kFixtures + "/media/cover.mp3",
        kFixtures + "/image/camera.jpg",       kFixtures + "/image/photo.heic", kFixtures + "/media/notes.txt",
        kFixtures + "/media/no-such-file.mov",
    };
    for (const char* engine : {"mediainfo", "exiftool"}) {
        SCOPED_TRACE(engine);
        Settings settings(Settings::Source::DefaultsOnly);
        settings.setValue(QStringLiteral("computeFileHashes"), true);
        settings.setValue(QStringLiteral("videoUtility"), QString::fromLatin1(engine));
        const QList<FilelistItemPtr> helped = itemsFor(paths);
        const QList<FilelistItemPtr> direct = itemsFor(paths);
        {
            DataCacher viaHelper(settings); // the default path
            runToTheEnd(viaHelper, helped);
            DataCacher inProcess(settings, directAnalysisSeamFactory());
            runToTheEnd(inProcess, direct);
        }
        for (qsizetype i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(qPrintable(paths[i]));
            ASSERT_TRUE(helped[i]->isDone());
            EXPECT_EQ(helped[i]->isFailed(), direct[i]->isFailed());
            const VeltrixDataPtr a = helped[i]->veltrixData();
            const VeltrixDataPtr b = direct[i]->veltrixData();
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (!a)
                continue;
            EXPECT_EQ(a->stringForExportText(), b->stringForExportText());
            EXPECT_EQ(a->stringForExportGeneral(), b->stringForExportGeneral());
            EXPECT_EQ(a->duration(), b->duration());
            EXPECT_EQ(a->mapLocation(), b->mapLocation());
            EXPECT_EQ(std::tuple(a->isImage(), a->isVideo(), a->isAudio(), a->isUnknown()),
                      std::tuple(b->isImage(), b->isVideo(), b->isAudio(), b->isUnknown()));
        }
    }
}

TEST_F(TheAnalyzerHelper, failsTheFileAnEngineHangsOrCrashesOnAndGoesOnWithAFreshHelper)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        QString reason;
    } misbehavingFiles[] = {
        {misbehaving("hang", Stage::MediaEngine), QStringLiteral("the media engine stopped responding")},
        {misbehaving("crash", Stage::ImageEngine), QStringLiteral("the image engine crashed")},
        {misbehaving("hang", Stage::TagTool), QStringLiteral("ExifTool stopped responding")},
        {misbehaving("hang", Stage::Idle), QStringLiteral("the analyzer stopped responding")},
        {misbehaving("crash", Stage::Idle), QStringLiteral("the analyzer crashed (signal 11)")},
    };
    HelperOptions options = testingHelper();
    options.timeLimit = 2000ms;
    QStringList paths;
    for (const auto& m : misbehavingFiles) {
        // Each one between files that must still be analysed, ExifTool's movies among them, so a
        // helper killed with its ExifTool child is replaced for the next file.
        paths << m.path << kFixtures + "/media/video.mp4";
    }
    paths << fifo << kFixtures + "/image/camera.jpg";

    Settings settings(Settings::Source::DefaultsOnly);
    settings.setValue(QStringLiteral("videoUtility"), QStringLiteral("exiftool"));
    const QList<FilelistItemPtr> items = itemsFor(paths);
    DataCacher cacher(settings, helperAnalysisSeamFactory(options));
    const QList<DataCacherNotice> notices = runToTheEnd(cacher, items);
    ASSERT_EQ(notices.size(), items.size());

    for (const FilelistItemPtr& item : items) {
        SCOPED_TRACE(qPrintable(item->filename()));
        EXPECT_TRUE(item->isDone());
        const auto m = std::find_if(std::begin(misbehavingFiles), std::end(misbehavingFiles),
                                    [&](const auto& c) { return c.path == item->filename(); });
        if (m != std::end(misbehavingFiles)) {
            EXPECT_TRUE(item->isFailed());
            EXPECT_EQ(item->failureReason(), m->reason);
        } else if (item->filename() == fifo) {
            EXPECT_TRUE(item->isFailed()) << "no engine reads a FIFO, and none waits for a writer";
        } else {
            EXPECT_FALSE(item->isFailed()) << item->failureReason().toStdString();
            ASSERT_NE(item->veltrixData(), nullptr);
            EXPECT_TRUE(item->veltrixData()->isContentHas(QStringLiteral("Format")));
        }
    }
    for (const DataCacherNotice& notice : notices)
        EXPECT_EQ(notice.failureReason, notice.file->failureReason()) << "the reason travels with the notice";
}

TEST_F(TheAnalyzerHelper, isKilledAtOnceWhenTheRunIsDestroyedDuringAHang)
{
    HelperOptions options = testingHelper();
    options.timeLimit = 600000ms; // only the destruction can end this analysis
    const QString hang = misbehaving("hang", Stage::MediaEngine);
    Settings settings(Settings::Source::DefaultsOnly);
    settings.setValue(QStringLiteral("videoUtility"), QStringLiteral("exiftool"));
    // The movie first, so that the hanging helper also has an ExifTool child and its watchdog.
    const QList<FilelistItemPtr> items = itemsFor({kFixtures + "/media/multi.mkv", hang});
    auto cacher = std::make_unique<DataCacher>(settings, helperAnalysisSeamFactory(options));
    QList<DataCacherNotice> notices;
    QObject::connect(cacher.get(), &DataCacher::dataCacherNewObjectReady,
                     [&](const DataCacherNotice& notice) { notices.append(notice); });
    cacher->processFiles(items);
    ASSERT_TRUE(processEventsUntil([&] { return notices.size() == 1; }, 60000));
    ASSERT_TRUE(processEventsUntil([] { return liveHelperProcesses().size() >= 3; }, 10000))
        << liveHelperProcesses().join(QLatin1Char('\n')).toStdString();

    QElapsedTimer timer;
    timer.start();
    cacher.reset();
    // A behaviour check with a generous bound: the destruction does not wait for the engine.
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(items[1]->isDone()) << "a cancelled analysis leaves its item as it was";
}

TEST_F(TheAnalyzerHelper, runsEngineCommandsOffTheCallersThreadAndCanAbandonThem)
{
    QTemporaryDir dir;
    const struct {
        EngineCommand::Request request;
        bool ok;
        const char* needle;
    } cases[] = {
        {{EngineCommand::Kind::Dump, kFixtures + "/media/mono.wav", QStringLiteral("mediainfo")},
         true,
         "Sampling rate"},
        {{EngineCommand::Kind::Dump, kFixtures + "/image/camera.jpg", QStringLiteral("exiv2")},
         true,
         "Exif.Image.Make"},
        {{EngineCommand::Kind::Dump, kFixtures + "/media/no-such-file.wav", QStringLiteral("mediainfo")}, false, ""},
        {{EngineCommand::Kind::ExtractPreviews, kFixtures + "/image/camera.jpg", dir.path()}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.request.path));
        QObject context;
        std::optional<EngineCommand::Result> answer;
        const auto command =
            AnalyzerCommand::start(c.request, &context, [&](const EngineCommand::Result& r) { answer = r; });
        ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }, 30000));
        EXPECT_EQ(answer->ok, c.ok);
        EXPECT_TRUE(answer->text.contains(QString::fromUtf8(c.needle)));
        const EngineCommand::Result here = EngineCommand::run(c.request);
        EXPECT_EQ(here.ok, answer->ok);
        EXPECT_EQ(here.text, answer->text) << "the helper answers what the engine answers in process";
    }
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Abandoned while its helper is still busy: the completion never runs, and nothing is left.
    QObject context;
    bool completed = false;
    auto command = AnalyzerCommand::start(
        {EngineCommand::Kind::Dump, kFixtures + "/media/multi.mkv", QStringLiteral("mediainfo-trace")}, &context,
        [&](const EngineCommand::Result&) { completed = true; });
    command->abandon();
    command.reset();
    drainEvents();
    EXPECT_FALSE(completed);
}

TEST_F(TheAnalyzerHelper, neverCutsShortALongDigestThatKeepsReporting)
{
    // Digests of 512 MiB take seconds; the limit is a fraction of that, so only the digest's own
    // progress reports keep the helper alive. Not much less than a second, though: a machine busy
    // with other tests may starve one chunk's digests for a few hundred milliseconds.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(512) << 20));
    }
    HelperOptions options;
    options.timeLimit = 1200ms;
    Settings settings(Settings::Source::DefaultsOnly);
    settings.setValue(QStringLiteral("computeFileHashes"), true);
    const QList<FilelistItemPtr> items = itemsFor({big});
    DataCacher cacher(settings, helperAnalysisSeamFactory(options));
    runToTheEnd(cacher, items);
    ASSERT_TRUE(items[0]->isDone());
    EXPECT_FALSE(items[0]->isFailed()) << items[0]->failureReason().toStdString();
    ASSERT_NE(items[0]->veltrixData(), nullptr);
    const GeneralInfo* general = items[0]->veltrixData()->generalInfo();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->md5, QStringLiteral("aa559b4e3523a6c931f08f4df52d58f2")); // MD5 of 512 MiB of zeros
}

TEST_F(TheAnalyzerHelper, tellsNewDataFromAnEngineGoingOverTheSameBytes)
{
    // A slow disk moves on and is never cut; an engine that has read the whole file and goes over
    // it again, or that reads its first block again and again, is given up after the short grace
    // (well within the time limit: the reason tells which rule gave up). Each reads as an engine
    // does, through the helper's test reader.
    QTemporaryDir dir;
    const QByteArray block(4096, 'v');
    const struct {
        const char* name;
        const char* how;
        Stage stage;
        QString reason;
    } readers[] = {
        {"slow-disk.bin", "slow", Stage::MediaEngine, QStringLiteral("read slowly to the end")},
        {"spins-at-end.bin", "spin", Stage::MediaEngine, QStringLiteral("the media engine stopped making progress")},
        {"rereads-start.bin", "reread", Stage::ImageEngine, QStringLiteral("the image engine stopped making progress")},
    };
    HelperOptions options = testingHelper();
    options.timeLimit = 1500ms;
    options.endGrace = 200ms;
    QStringList paths;
    for (const auto& r : readers) {
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 48 blocks: the slow reader takes about two seconds, several time limits.
        for (int i = 0; i < 48; ++i)
            ASSERT_EQ(file.write(block), block.size());
        paths << misbehaving(r.how, r.stage) + path;
    }
    Settings settings(Settings::Source::DefaultsOnly);
    const QList<FilelistItemPtr> items = itemsFor(paths);
    DataCacher cacher(settings, helperAnalysisSeamFactory(options));
    runToTheEnd(cacher, items);
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(readers[i].name);
        ASSERT_TRUE(items[i]->isDone());
        EXPECT_TRUE(items[i]->isFailed());
        EXPECT_EQ(items[i]->failureReason(), readers[i].reason);
    }
}

namespace {

// A file the tests' helper reads slowly, as from a slow disk: about 40 ms per block.
QString slowRead(const QTemporaryDir& dir, int blocks)
{
    const QString file = dir.filePath(QStringLiteral("slow-%1.bin").arg(blocks));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(4096 * blocks, 'v'));
    return misbehaving("slow", Stage::MediaEngine) + file;
}

} // namespace

// The protocol: a Withdraw takes back the request just before it when that request has not begun
// (answered in its place), and is answered after the request's own answer when it had begun.
TEST_F(TheAnalyzerHelper, answersAWithdrawalInPlaceOfARequestNotBegunOrAfterOneBegun)
{
    using AnalyzerProtocol::Type;
    QTemporaryDir dir;
    QString error;
    auto helper = AnalyzerProcess::start(QStringLiteral(VELTRIX_TESTING_ANALYZER), 100ms, &error);
    ASSERT_NE(helper, nullptr) << error.toStdString();
    // The answers other than progress, in order.
    const auto answers = [&](int count) {
        QList<Type> types;
        QElapsedTimer timer;
        timer.start();
        while (types.size() < count && timer.elapsed() < 30000) {
            AnalyzerProtocol::Message message;
            bool bytesArrived = false;
            const AnalyzerProcess::Received received = helper->receive(50ms, message, bytesArrived);
            if (received == AnalyzerProcess::Received::Ended)
                break;
            if (received == AnalyzerProcess::Received::Message && message.type != Type::Progress)
                types.append(message.type);
        }
        return types;
    };
    const auto analyse = [&](const QString& path) {
        return helper->send(Type::Analyse, AnalyzerProtocol::encodeAnalyse(path, AnalysisOptions{}));
    };

    // Both requests sent before the first ends: the second is taken back, the helper goes on.
    ASSERT_TRUE(analyse(kFixtures + "/media/mono.wav"));
    ASSERT_TRUE(analyse(kFixtures + "/media/cover.mp3"));
    ASSERT_TRUE(helper->send(Type::Withdraw, {}));
    ASSERT_TRUE(analyse(kFixtures + "/image/camera.jpg"));
    EXPECT_EQ(answers(3), (QList<Type>{Type::Result, Type::Withdrawn, Type::Result}));

    // Sent once the analysis is under way: it comes too late, and says so after the answer.
    ASSERT_TRUE(analyse(slowRead(dir, 10)));
    ASSERT_TRUE(processEventsUntil([&] { return Stage(helper->stage()) == Stage::MediaEngine; }, 30000));
    ASSERT_TRUE(helper->send(Type::Withdraw, {}));
    EXPECT_EQ(answers(2), (QList<Type>{Type::Failed, Type::NothingWithdrawn}));
}

// The seam: a file the worker selects while another is analysed goes before the file sent ahead,
// which the same helper analyses afterwards.
TEST_F(TheAnalyzerHelper, takesBackTheFileSentAheadForASelectedFile)
{
    QTemporaryDir dir;
    const QString slow = slowRead(dir, 10);
    const QString ahead = kFixtures + "/media/cover.mp3";
    const QString selected = kFixtures + "/image/camera.jpg";
    HelperAnalysisSeam seam(testingHelper());
    bool selectionWaits = true;
    QStringList asked;
    seam.setSelectionCheck([&](const QString& namedAhead) {
        asked.append(namedAhead);
        return selectionWaits;
    });
    const AnalysisOptions options;

    seam.queueAhead(ahead);
    EXPECT_EQ(seam.analyse(slow, options, nullptr), nullptr);
    EXPECT_EQ(seam.failureReason(), QStringLiteral("read slowly to the end"));
    EXPECT_FALSE(seam.wasWithdrawn());
    EXPECT_TRUE(asked.contains(ahead));
    const pid_t helper = seam.helperProcessId();

    seam.queueAhead(selected);
    EXPECT_EQ(seam.analyse(ahead, options, nullptr), nullptr);
    EXPECT_TRUE(seam.wasWithdrawn());
    EXPECT_TRUE(seam.failureReason().isEmpty());

    selectionWaits = false;
    seam.queueAhead(ahead);
    const auto first = seam.analyse(selected, options, nullptr);
    ASSERT_NE(first, nullptr) << seam.failureReason().toStdString();
    EXPECT_EQ(first->filename(), selected);
    const auto second = seam.analyse(ahead, options, nullptr);
    ASSERT_NE(second, nullptr) << seam.failureReason().toStdString();
    EXPECT_EQ(second->filename(), ahead);
    EXPECT_FALSE(seam.wasWithdrawn());
    EXPECT_EQ(seam.helperProcessId(), helper) << "taking a file back costs no helper";
}

// The window's case: a file selected while the first is analysed is answered right after it.
TEST_F(TheAnalyzerHelper, answersASelectedFileRightAfterTheOneInFlight)
{
    QTemporaryDir dir;
    const QList<FilelistItemPtr> items = itemsFor({slowRead(dir, 25), kFixtures + "/media/cover.mp3",
                                                   kFixtures + "/media/mono.wav", kFixtures + "/image/camera.jpg"});
    Settings settings(Settings::Source::DefaultsOnly);
    DataCacher cacher(settings, helperAnalysisSeamFactory(testingHelper()));
    QStringList answered;
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady, [&](const DataCacherNotice& notice) {
        if (notice.status == DataCacherNotice::Analysed)
            answered.append(notice.file->filename());
    });
    cacher.processFiles(items);
    QElapsedTimer started;
    started.start();
    // Well into the slow file's second of reading, with the next file long sent ahead.
    processEventsUntil([&] { return started.elapsed() > 300; });
    ASSERT_TRUE(answered.isEmpty());
    cacher.processFileFirstly(items[3]);
    ASSERT_TRUE(processEventsUntil([&] { return answered.size() == 4; }, 60000));
    const QStringList expected{items[0]->filename(), items[3]->filename(), items[1]->filename(), items[2]->filename()};
    EXPECT_EQ(answered.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}
