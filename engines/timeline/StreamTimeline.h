#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What one reading of a file's packets tells about each of its streams over time. Plain values:
// no library type, copied freely, immutable once handed over.

// One second of presentation time of one stream: [second, second + 1) from the file's start.
struct TimelineBucket {
    uint64_t bytes = 0;
    uint32_t packets = 0;
    uint32_t keyframes = 0;
    bool operator==(const TimelineBucket&) const = default;
};

// Smallest, mean and largest of a series of intervals; count 0 when there was none.
struct TimelineRange {
    uint64_t count = 0;
    double min = 0;
    double max = 0;
    double sum = 0;
    double mean() const { return count ? sum / static_cast<double>(count) : 0; }
    void add(double value);
    bool operator==(const TimelineRange&) const = default;
};

struct TimelineStream {
    enum class Kind : uint8_t { Other = 0, Video = 1, Audio = 2, Subtitle = 3, Data = 4 };

    int index = 0; // the container's stream index, 0-based
    Kind kind = Kind::Other;
    QString codec;                 // FFmpeg's short codec name ("h264"); empty when unknown
    QList<TimelineBucket> buckets; // bucket i is second i; seconds without packets are zeros

    uint64_t bytes = 0;
    uint64_t packets = 0;
    uint64_t keyframes = 0;
    double durationSeconds = 0; // from its first to the end of its last timed packet; 0 if unknown

    // Between successive key frames: in packets (frames) and in seconds of presentation time.
    TimelineRange keyframeIntervalFrames;
    TimelineRange keyframeIntervalSeconds;

    // Picture types as the codec's parser reports them; typesKnown is false when the codec has
    // no parser that tells them (then the counts are zero).
    bool typesKnown = false;
    uint64_t iFrames = 0;
    uint64_t pFrames = 0;
    uint64_t bFrames = 0;
    uint64_t otherFrames = 0; // S, SI, SP, BI, or none reported for a packet

    // Bits per second: the largest one-second bucket, and all bytes over the duration.
    uint64_t peakBitRate() const;
    int peakSecond() const; // the second of the peak; -1 without buckets
    double meanBitRate() const;

    bool operator==(const TimelineStream&) const = default;
};

struct FileTimeline {
    QList<TimelineStream> streams; // by container index; streams that sent no packet are kept
    uint64_t fileSize = 0;
    // Packets without a usable timestamp (none, or beyond any plausible duration): each was
    // counted in the bucket of the last time known for its stream.
    uint64_t untimedPackets = 0;
    // When the demuxer stopped at broken data before the end of the file: its reason; the figures
    // cover the packets before it. Empty when the whole file was read.
    QString readError;

    bool operator==(const FileTimeline&) const = default;

    // "stream,second,bytes,packets,keyframes", then one row per stream and bucket in that order.
    QByteArray csv() const;
    // The figures of each stream as text for a person (the command line's summary), in the user's language.
    QString summaryText() const;

    // A compact binary form that crosses the helper's channel; decode answers absent for bytes
    // that are not a whole timeline (never trusts the counts it reads).
    QByteArray encode() const;
    static std::optional<FileTimeline> decode(const QByteArray& bytes);
};

QString timelineKindName(TimelineStream::Kind kind);
