// The timeline engine on FFmpeg's libraries and the small fixtures.
#include "engines/timeline/oTimeline.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(VELTRIX_FIXTURES_DIR)).filePath(name);
}

// The pointer leads into the given timeline, which must outlive it; null means that no stream has
// this kind.
const TimelineStream* firstOfKind(const FileTimeline& timeline, TimelineStream::Kind kind)
{
    for (const TimelineStream& s : timeline.streams)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

} // namespace

TEST(TheTimelineEngine, findsAKeyFrameAtTheStartOfEverySecondOfAOneSecondGop)
{
    const oTimeline::Result r = oTimeline::readFile(fixture("timeline/gop.mkv"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const TimelineStream* video = firstOfKind(r.timeline, TimelineStream::Kind::Video);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "h264");
    // Four seconds of 25 pictures each. Four key frames have three gaps between them, so the
    // interval count below is 3.
    ASSERT_EQ(video->buckets.size(), 4);
    for (const TimelineBucket& second : video->buckets) {
        EXPECT_EQ(second.keyframes, 1u);
        EXPECT_EQ(second.packets, 25u);
    }
    EXPECT_EQ(video->keyframes, 4u);
    EXPECT_EQ(video->keyframeIntervalFrames.count, 3u);
    EXPECT_EQ(video->keyframeIntervalFrames.min, 25);
    EXPECT_EQ(video->keyframeIntervalFrames.max, 25);
    EXPECT_NEAR(video->keyframeIntervalSeconds.min, 1.0, 1e-6);
    EXPECT_NEAR(video->keyframeIntervalSeconds.max, 1.0, 1e-6);
    // At 25 pictures a second one lasts 0.04 s, so the tolerance of 0.05 allows the duration to
    // end at either the start or the end of the last picture.
    EXPECT_NEAR(video->durationSeconds, 4.0, 0.05);
    EXPECT_EQ(r.timeline.untimedPackets, 0u);

    const TimelineStream* audio = firstOfKind(r.timeline, TimelineStream::Kind::Audio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_FALSE(audio->typesKnown);
}

TEST(TheTimelineEngine, findsThePictureTypesTheDecodersFindWithTheParsersAlone)
{
    // file,I,P,B per fixture, as FFmpeg's decoders typed the frames when the fixtures were made.
    QFile expected(fixture("timeline/expected-types.csv"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // Trimming removes the final line break, which would otherwise leave an empty last line
    // without four fields.
    const QList<QByteArray> lines = expected.readAll().trimmed().split('\n');
    ASSERT_GE(lines.size(), 5);
    // Skips the header line.
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> f = line.split(',');
        ASSERT_EQ(f.size(), 4);
        SCOPED_TRACE(line.toStdString());
        const oTimeline::Result r = oTimeline::readFile(fixture("timeline/" + QString::fromUtf8(f[0])));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const TimelineStream* video = firstOfKind(r.timeline, TimelineStream::Kind::Video);
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->typesKnown);
        EXPECT_EQ(video->iFrames, f[1].toULongLong());
        EXPECT_EQ(video->pFrames, f[2].toULongLong());
        EXPECT_EQ(video->bFrames, f[3].toULongLong());
        EXPECT_EQ(video->otherFrames, 0u);
        EXPECT_EQ(video->keyframes, video->iFrames);
    }
}

TEST(TheTimelineEngine, putsPacketsWithoutTimestampsIntoTheLastKnownSecondAndSaysHowMany)
{
    // A raw H.264 stream: no container, no timestamp on any packet.
    const oTimeline::Result r = oTimeline::readFile(fixture("timeline/untimed.h264"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.timeline.streams.size(), 1);
    const TimelineStream& video = r.timeline.streams[0];
    EXPECT_EQ(video.packets, 50u);
    // No packet ever gives a time, so all 50 are untimed and land in second 0, the only bucket.
    EXPECT_EQ(r.timeline.untimedPackets, video.packets);
    ASSERT_EQ(video.buckets.size(), 1);
    EXPECT_EQ(video.buckets[0].packets, 50u);
    EXPECT_EQ(video.bytes, video.buckets[0].bytes);
    // The picture types come from the parsed data and do not depend on timestamps.
    EXPECT_GT(video.bFrames, 0u);
    EXPECT_TRUE(r.timeline.summaryText().contains(QStringLiteral("Packets without timestamp: 50")));
}

TEST(TheTimelineEngine, failsWithAReasonOnFilesItCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.mkv");
    // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever and
    // hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile empty(dir.filePath("empty.mp4"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // The cases are a truncated file, a text file, the pipe, an empty file, a missing one and a
    // folder.
    for (const QString& path : {fixture("timeline/truncated.mp4"), fixture("media/notes.txt"), fifo,
                                dir.filePath("empty.mp4"), dir.filePath("missing.mkv"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        const oTimeline::Result r = oTimeline::readFile(path);
        EXPECT_FALSE(r.ok);
        // Callers can tell a failure from a cancelled run, since ok is false for both.
        EXPECT_FALSE(r.cancelled);
        EXPECT_FALSE(r.message.isEmpty());
    }
}

TEST(TheTimelineEngine, keepsWhatATruncatedFileHoldsBeforeItsEnd)
{
    const oTimeline::Result whole = oTimeline::readFile(fixture("timeline/gop.mkv"));
    const oTimeline::Result cut = oTimeline::readFile(fixture("timeline/truncated.mkv"));
    ASSERT_TRUE(whole.ok);
    // Ending early is no failure: what was read up to the cut comes back as a normal result.
    ASSERT_TRUE(cut.ok) << cut.message.toStdString();
    uint64_t cutBytes = 0, wholeBytes = 0;
    for (const TimelineStream& s : cut.timeline.streams)
        cutBytes += s.bytes;
    for (const TimelineStream& s : whole.timeline.streams)
        wholeBytes += s.bytes;
    EXPECT_GT(cutBytes, 0u);
    EXPECT_LT(cutBytes, wholeBytes);
    // The packets are parts of the file, so their sizes together cannot exceed what is left of it.
    EXPECT_LE(cutBytes, cut.timeline.fileSize);
}

TEST(TheTimelineEngine, tellsItsProgressAndStopsWhenCancelled)
{
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    const oTimeline::Result r = oTimeline::readFile(
        fixture("timeline/mpeg2.ts"), [&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(r.ok);
    ASSERT_FALSE(calls.empty());
    // The last report must say that everything is done, with the file size as the total, so a
    // progress display reaches its end.
    EXPECT_EQ(calls.back().first, calls.back().second);
    EXPECT_EQ(calls.back().second, r.timeline.fileSize);

    // Set before the call, so the run has to stop by itself at one of its checks. The empty braces
    // pass no progress function.
    std::atomic<bool> cancel{true};
    const oTimeline::Result cancelled = oTimeline::readFile(fixture("timeline/mpeg2.ts"), {}, &cancel);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
}

TEST(TheTimelineEngine, neverOpensFilesAPlaylistNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Puts a readable segment beside the playlist, so an engine that followed the entry would
    // succeed. With the segment missing, the test would pass for the wrong reason.
    ASSERT_TRUE(QFile::copy(fixture("timeline/mpeg2.ts"), dir.filePath("segment.ts")));
    QFile playlist(dir.filePath("list.m3u8"));
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nsegment.ts\n#EXT-X-ENDLIST\n");
    // Closing writes out the buffered text before the engine opens the file.
    playlist.close();
    const oTimeline::Result r = oTimeline::readFile(playlist.fileName());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
}

TEST(TheTimelineEngine, survivesTheHostileCorpus)
{
    const QDir hostile(QStringLiteral(VELTRIX_CORPUS_DIR "/hostile"));
    // Skips rather than fails where the corpus folder does not exist.
    if (!hostile.exists())
        GTEST_SKIP() << "no corpus";
    for (const QString& name : hostile.entryList(QDir::Files)) {
        const oTimeline::Result r = oTimeline::readFile(hostile.filePath(name));
        // Either outcome is fine as long as a failure has a reason; the main point is that each
        // call returns at all.
        EXPECT_TRUE(r.ok || !r.message.isEmpty()) << name.toStdString();
    }
}
