// The gathering of packets into buckets and figures, and the compact form, without FFmpeg.
#include "engines/timeline/TimelineBuilder.h"

#include <gtest/gtest.h>

namespace {

// A pictureType of 1, 2 or 3 counts as an I, P or B frame. The default of -1 means no type is
// known, as for the audio packets in sample().
TimelineBuilder::Packet packet(int stream, std::optional<double> seconds, uint64_t size, bool key = false,
                               int pictureType = -1)
{
    TimelineBuilder::Packet p;
    p.stream = stream;
    p.seconds = seconds;
    p.size = size;
    p.key = key;
    p.pictureType = pictureType;
    return p;
}

// Shared by several tests, whose figures must change with it. The video stream puts 1000 + 200
// bytes into second 0, 300 + 50 into second 1, 900 into second 2, none into second 3 and 100 into
// second 4.
FileTimeline sample()
{
    TimelineBuilder builder;
    builder.describeStream(0, TimelineStream::Kind::Video, QStringLiteral("h264"));
    builder.describeStream(1, TimelineStream::Kind::Audio, QStringLiteral("aac"));
    builder.add(packet(0, 0.0, 1000, true, 1));
    builder.add(packet(1, 0.0, 10, true));
    builder.add(packet(0, 0.5, 200, false, 3));
    builder.add(packet(0, 1.2, 300, false, 2));
    builder.add(packet(0, std::nullopt, 50, false, 2)); // goes to second 1, the last known
    builder.add(packet(0, 2.0, 900, true, 1));
    builder.add(packet(0, 4.5, 100, true, 1));
    builder.add(packet(1, 3.9, 10, true));
    return builder.finish(12345);
}

} // namespace

TEST(TheTimelineBuilder, putsEachPacketIntoTheSecondOfItsPresentationTime)
{
    const FileTimeline t = sample();
    ASSERT_EQ(t.streams.size(), 2);
    const TimelineStream& video = t.streams[0];
    // A bucket holds bytes, packets and key frames. The empty second 3 keeps a bucket of zeros, so
    // the index of a bucket is always its second.
    EXPECT_EQ(video.buckets, (QList<TimelineBucket>{{1200, 2, 1}, {350, 2, 0}, {900, 1, 1}, {0, 0, 0}, {100, 1, 1}}));
    EXPECT_EQ(video.bytes, 2550u);
    EXPECT_EQ(video.packets, 6u);
    EXPECT_EQ(video.keyframes, 3u);
    const TimelineStream& audio = t.streams[1];
    // Each stream ends at its own last packet: 3.9 s gives the audio four buckets while the video
    // has five.
    EXPECT_EQ(audio.buckets.size(), 4);
    EXPECT_EQ(audio.buckets[3], (TimelineBucket{10, 1, 1}));
    EXPECT_EQ(t.fileSize, 12345u);
}

TEST(TheTimelineBuilder, sendsPacketsWithoutTimestampToTheLastKnownSecondAndCountsThem)
{
    TimelineBuilder builder;
    builder.add(packet(0, std::nullopt, 7)); // nothing known yet: second 0
    builder.add(packet(0, 3.7, 10));
    builder.add(packet(0, std::nullopt, 20));
    builder.add(packet(0, std::nullopt, 30));
    builder.add(packet(1, 5.0, 1));
    builder.add(packet(1, std::nullopt, 2)); // the last known of its own stream, not of the file
    const FileTimeline t = builder.finish(0);
    // One before any time was known, two after 3.7 s and one in stream 1.
    EXPECT_EQ(t.untimedPackets, 4u);
    ASSERT_EQ(t.streams.size(), 2);
    EXPECT_EQ(t.streams[0].buckets[0], (TimelineBucket{7, 1, 0}));
    // 10 + 20 + 30 bytes: both untimed packets follow the one at 3.7 s.
    EXPECT_EQ(t.streams[0].buckets[3], (TimelineBucket{60, 3, 0}));
    EXPECT_EQ(t.streams[1].buckets[5], (TimelineBucket{3, 2, 0}));
}

TEST(TheTimelineBuilder, treatsImplausibleTimestampsAsNoneSoMemoryStaysBounded)
{
    TimelineBuilder builder;
    builder.add(packet(0, 1.5, 10));
    builder.add(packet(0, 1e12, 10));                                     // years away
    builder.add(packet(0, std::numeric_limits<double>::quiet_NaN(), 10)); // broken arithmetic
    builder.add(packet(0, -0.2, 10));                                     // preroll: the first second
    // Each of these 39 streams has one packet so late that it would need a bucket for every second
    // before it.
    for (int stream = 1; stream < 40; ++stream)                           // a week each would pass the budget
        builder.add(packet(stream, TimelineBuilder::kLongestSecond - 1.0, 1));
    const FileTimeline t = builder.finish(0);
    // Second 1 holds the packet at 1.5 s and the two with unusable times, which follow it as the
    // last known second. The negative time counts as second 0.
    EXPECT_EQ(t.streams[0].buckets, (QList<TimelineBucket>{{10, 1, 0}, {30, 3, 0}}));
    qsizetype total = 0;
    for (const TimelineStream& s : t.streams)
        total += s.buckets.size();
    EXPECT_LE(total, TimelineBuilder::kBucketBudget);
    // The two unusable times account for 2, so a higher count shows that the budget also turned
    // late packets into untimed ones.
    EXPECT_GT(t.untimedPackets, 2u);
}

TEST(TheTimelineBuilder, measuresKeyFrameIntervalsTypesAndBitRates)
{
    // Takes a copy, because the timeline that sample() returns is gone at the end of this
    // statement.
    const TimelineStream video = sample().streams[0];
    // Key frames at packets 0, 4 and 5 (0-based among the stream's packets), at 0, 2 and 4.5 s.
    EXPECT_EQ(video.keyframeIntervalFrames.count, 2u);
    // The distances are 4 - 0 = 4 and 5 - 4 = 1 packets, hence a mean of 2.5.
    EXPECT_EQ(video.keyframeIntervalFrames.min, 1);
    EXPECT_EQ(video.keyframeIntervalFrames.max, 4);
    EXPECT_DOUBLE_EQ(video.keyframeIntervalFrames.mean(), 2.5);
    EXPECT_DOUBLE_EQ(video.keyframeIntervalSeconds.min, 2.0);
    EXPECT_DOUBLE_EQ(video.keyframeIntervalSeconds.max, 2.5);
    EXPECT_TRUE(video.typesKnown);
    EXPECT_EQ(video.iFrames, 3u);
    EXPECT_EQ(video.pFrames, 2u);
    EXPECT_EQ(video.bFrames, 1u);
    EXPECT_EQ(video.peakBitRate(), 1200u * 8);
    EXPECT_EQ(video.peakSecond(), 0);
    // The duration is the time of the last packet, not the number of buckets, so the mean rate
    // divides by 4.5 and not by 5.
    EXPECT_DOUBLE_EQ(video.durationSeconds, 4.5);
    EXPECT_DOUBLE_EQ(video.meanBitRate(), 2550.0 * 8 / 4.5);
    EXPECT_FALSE(sample().streams[1].typesKnown);
}

TEST(TheTimelineCsv, hasOneRowPerStreamAndSecondIncludingEmptySeconds)
{
    TimelineBuilder builder;
    builder.add(packet(0, 0.1, 5, true));
    builder.add(packet(0, 2.1, 6));
    builder.add(packet(1, 0.0, 7));
    // Stream 0 gets a row of zeros for second 1; stream 1 ends after its only second and is not
    // padded to the length of stream 0.
    EXPECT_EQ(builder.finish(0).csv(), QByteArray("stream,second,bytes,packets,keyframes\n"
                                                  "0,0,5,1,1\n0,1,0,0,0\n0,2,6,1,0\n"
                                                  "1,0,7,1,0\n"));
}

TEST(TheTimelineCodec, givesBackTheSameTimelineAndRefusesBrokenBytes)
{
    FileTimeline t = sample();
    // Set so that the round trip covers the error text too, which sample() does not fill in.
    t.readError = QStringLiteral("Invalid data found when processing input");
    const QByteArray bytes = t.encode();
    EXPECT_EQ(FileTimeline::decode(bytes), t);

    // Cuts to nothing, one byte, half, and all but the last byte; each must be refused, not read
    // as a shorter timeline.
    for (qsizetype cut : {qsizetype(0), qsizetype(1), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(FileTimeline::decode(bytes.left(cut))) << cut;
    EXPECT_FALSE(FileTimeline::decode(bytes + "x"));
    // A stream whose bucket count (the last four bytes) promises more than the bytes hold.
    TimelineBuilder one;
    // A stream without packets has no buckets, so its bucket count ends the encoding and can be
    // overwritten from the back.
    one.describeStream(0, TimelineStream::Kind::Audio, QStringLiteral("flac"));
    QByteArray lying = one.finish(0).encode();
    // Proves the bytes valid before the change, so the refusal below is due to the count alone.
    ASSERT_TRUE(FileTimeline::decode(lying));
    lying.replace(lying.size() - 4, 4, QByteArray(4, '\xff'));
    EXPECT_FALSE(FileTimeline::decode(lying));
}
