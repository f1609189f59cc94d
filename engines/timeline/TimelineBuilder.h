#pragma once

#include "engines/timeline/StreamTimeline.h"

#include <limits>
#include <optional>
#include <vector>

// Gathers packets, in reading order, into a FileTimeline. Memory grows with the duration (one
// bucket per stream and second), never with the number of packets: the intervals are running
// figures, not lists.
//
// Threads: one builder per reading, on one thread. Failures: none; a timestamp beyond any
// plausible duration (a week, or a total of kBucketBudget buckets over all streams) is treated
// as no timestamp, so a hostile file cannot make the builder allocate without bound.
class TimelineBuilder {
public:
    static constexpr int kLongestSecond = 7 * 24 * 3600;
    static constexpr qsizetype kBucketBudget = 4 * 1024 * 1024;

    // Picture types as FFmpeg numbers them (AVPictureType): 0 none, 1 I, 2 P, 3 B, others above.
    struct Packet {
        int stream = 0;
        std::optional<double> seconds; // presentation time from the file's start; absent: none
        double durationSeconds = 0;    // 0 when unknown
        uint64_t size = 0;
        bool key = false;
        int pictureType = -1; // -1: the stream's codec has no parser that tells it
    };

    // Streams are added as the container announces them; a packet of a stream not yet announced
    // adds it with kind Other.
    void describeStream(int index, TimelineStream::Kind kind, const QString& codec);
    void add(const Packet& packet);
    FileTimeline finish(uint64_t fileSize);

private:
    struct Running {
        std::optional<double> lastKnownSecond; // of this stream, for packets without one
        std::optional<double> firstTime;
        double endTime = -std::numeric_limits<double>::infinity();
        uint64_t framesSinceKey = 0;
        bool seenKey = false;
        std::optional<double> lastKeyTime;
    };
    TimelineStream& stream(int index);
    void place(TimelineStream& stream, int second, const Packet& packet);

    std::vector<TimelineStream> m_streams;
    std::vector<Running> m_running;
    qsizetype m_buckets = 0;
    uint64_t m_untimed = 0;
};
