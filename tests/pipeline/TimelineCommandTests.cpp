// The stream timeline as an engine command: in a helper as in process, and never cut short while
// it reads, however long the file.

#include "analysis/EngineCommand.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;

namespace {

const QString kTimelineFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR "/timeline/");

} // namespace

TEST(TheTimelineCommand, answersTheSameThroughTheHelperAsInProcess)
{
    for (const char* name : {"gop.mkv", "mpeg4.avi", "truncated.mp4"}) {
        SCOPED_TRACE(name);
        const EngineCommand::Request request{EngineCommand::Kind::Timeline, kTimelineFixtures + name, {}};
        const EngineCommand::Result helper = AnalyzerCommand::start(request, nullptr, {})->waitForResult();
        const EngineCommand::Result here = EngineCommand::run(request);
        EXPECT_EQ(helper.ok, here.ok);
        EXPECT_EQ(helper.failureReason, here.failureReason);
        EXPECT_EQ(EngineCommand::timelineOf(helper), EngineCommand::timelineOf(here));
        EXPECT_EQ(EngineCommand::timelineOf(helper).has_value(), here.ok);
    }
    EXPECT_EQ(HelperAnalysisSeam::crashedReason(AnalysisProgress::Stage::TimelineEngine, 11, 0),
              QStringLiteral("the timeline engine crashed"));
}

TEST(TheTimelineCommand, tellsItsProgressAndIsNeverCutShortWhileItReads)
{
    // MPEG-TS files may be joined end to end: a long file in a few lines.
    QFile piece(kTimelineFixtures + "mpeg2.ts");
    ASSERT_TRUE(piece.open(QIODevice::ReadOnly));
    const QByteArray bytes = piece.readAll();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile joined(dir.filePath("long.ts"));
    ASSERT_TRUE(joined.open(QIODevice::WriteOnly));
    constexpr int kPieces = 800;
    for (int i = 0; i < kPieces; ++i)
        ASSERT_EQ(joined.write(bytes), bytes.size());
    joined.close();

    std::mutex lock;
    std::vector<int> seen;
    AnalyzerCommand::Options options;
    // Shorter than the reading takes: only its progress keeps the helper alive. Not much shorter,
    // so that a loaded machine that holds the helper back for a moment does not end it.
    options.timeLimit = 400ms;
    options.progress = [&](int permille) {
        std::lock_guard guard(lock);
        seen.push_back(permille);
    };
    const EngineCommand::Result result =
        AnalyzerCommand::start({EngineCommand::Kind::Timeline, joined.fileName(), {}}, nullptr, {}, options)
            ->waitForResult();
    ASSERT_TRUE(result.ok) << result.failureReason.toStdString();
    const std::optional<FileTimeline> timeline = EngineCommand::timelineOf(result);
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->fileSize, static_cast<uint64_t>(bytes.size()) * kPieces);
    ASSERT_FALSE(timeline->streams.isEmpty());
    EXPECT_EQ(timeline->streams[0].packets, 100u * kPieces);

    std::lock_guard guard(lock);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0);
    EXPECT_LE(seen.back(), 1000);
}
