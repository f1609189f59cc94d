// The stream timeline as an engine command: in a helper as in process, and never cut short while
// it reads, however long the file.

#include "analysis/EngineCommand.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // A WAV file whose four gigabytes of samples (the most the format holds) are a hole: seconds to
    // read, nothing on the disk. In shared memory where there is some, which reads a hole without
    // filling a page for it.
    constexpr quint32 kDataBytes = 0xffff0000u, kRate = 48000, kBytesPerSecond = kRate * 4;
    const QString shared = QStringLiteral("/dev/shm");
    const bool inMemory = QFileInfo(shared).isDir() && QFileInfo(shared).isWritable();
    QTemporaryDir dir((inMemory ? shared : QDir::tempPath()) + QStringLiteral("/veltrix-timeline-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QFile wave(dir.filePath("long.wav"));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    QDataStream header(&wave);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("RIFF", 4);
    header << quint32(kDataBytes + 36);
    header.writeRawData("WAVEfmt ", 8);
    header << quint32(16) << quint16(1) << quint16(2) << kRate << kBytesPerSecond << quint16(4) << quint16(16);
    header.writeRawData("data", 4);
    header << kDataBytes;
    ASSERT_TRUE(wave.resize(44 + qint64(kDataBytes)));
    wave.close();

    std::mutex lock;
    std::vector<int> seen;
    AnalyzerCommand::Options options;
    // Shorter than the reading takes (seconds): only its progress keeps the helper alive. Not much
    // shorter, so that a loaded machine that holds the helper back for a moment does not end it.
    options.timeLimit = 500ms;
    options.progress = [&](int permille) {
        std::lock_guard guard(lock);
        seen.push_back(permille);
    };
    const EngineCommand::Result result =
        AnalyzerCommand::start({EngineCommand::Kind::Timeline, wave.fileName(), {}}, nullptr, {}, options)
            ->waitForResult();
    ASSERT_TRUE(result.ok) << result.failureReason.toStdString();
    const std::optional<FileTimeline> timeline = EngineCommand::timelineOf(result);
    ASSERT_TRUE(timeline);
    ASSERT_EQ(timeline->streams.size(), 1);
    EXPECT_EQ(timeline->streams[0].bytes, kDataBytes);
    EXPECT_EQ(timeline->streams[0].buckets.size(), (quint64(kDataBytes) + kBytesPerSecond - 1) / kBytesPerSecond);

    std::lock_guard guard(lock);
    ASSERT_GE(seen.size(), 2u) << "the reading's progress is told as it goes";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0);
    EXPECT_LE(seen.back(), 1000);
}
