/*
 * Turns a stream of packets into per-second figures for each stream, and turns those figures into
 * CSV, readable text or a binary form that can be read back. The builder's add finds or creates
 * the stream, decides whether the packet's time is usable, puts the packet in a one-second bucket
 * and updates the running totals; finish works out the durations and hands everything over. Two
 * parallel vectors share the stream index: one holds the results, the other the working state that
 * is dropped at the end. encode and decode must list the same fields in the same order and widths.
 */
#include "engines/timeline/StreamTimeline.h"
#include "engines/timeline/TimelineBuilder.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cmath>

// The first value replaces both bounds, as the initial 0 would otherwise stay the minimum of a
// positive series. The count is read before it is raised for that reason.
void TimelineRange::add(double value)
{
    min = count ? std::min(min, value) : value;
    max = count ? std::max(max, value) : value;
    sum += value;
    ++count;
}

// Bytes in one second times 8 is already bits per second: a fullest bucket of 250000 bytes gives
// 2000000.
uint64_t TimelineStream::peakBitRate() const
{
    const int second = peakSecond();
    return second < 0 ? 0 : buckets[second].bytes * 8;
}

int TimelineStream::peakSecond() const
{
    if (buckets.isEmpty())
        return -1;
    // max_element returns the first of equal buckets, so a tie goes to the earliest second.
    const auto peak =
        std::max_element(buckets.cbegin(), buckets.cend(),
                         [](const TimelineBucket& a, const TimelineBucket& b) { return a.bytes < b.bytes; });
    return static_cast<int>(peak - buckets.cbegin());
}

double TimelineStream::meanBitRate() const
{
    // Without a duration the buckets that were filled are the best measure of the time covered.
    const double seconds = durationSeconds > 0 ? durationSeconds : static_cast<double>(buckets.size());
    // For example, 1000000 bytes over 4 seconds give 2000000 bits per second. With neither
    // duration nor buckets the answer is 0, not a division by zero.
    return seconds > 0 ? static_cast<double>(bytes) * 8 / seconds : 0;
}

QString timelineKindName(TimelineStream::Kind kind)
{
    switch (kind) {
    case TimelineStream::Kind::Video:
        return QCoreApplication::translate("FileTimeline", "video");
    case TimelineStream::Kind::Audio:
        return QCoreApplication::translate("FileTimeline", "audio");
    case TimelineStream::Kind::Subtitle:
        return QCoreApplication::translate("FileTimeline", "subtitle");
    case TimelineStream::Kind::Data:
        return QCoreApplication::translate("FileTimeline", "data");
    case TimelineStream::Kind::Other:
        break;
    }
    return QCoreApplication::translate("FileTimeline", "other");
}

// Rows come from buckets, so a stream without packets adds none, while a silent second between two
// packets gets a row of zeros.
QByteArray FileTimeline::csv() const
{
    QByteArray out("stream,second,bytes,packets,keyframes\n");
    for (const TimelineStream& stream : streams) {
        for (qsizetype second = 0; second < stream.buckets.size(); ++second) {
            const TimelineBucket& b = stream.buckets[second];
            out += QByteArray::number(stream.index) + ',' + QByteArray::number(second) + ',' +
                   QByteArray::number(b.bytes) + ',' + QByteArray::number(b.packets) + ',' +
                   QByteArray::number(b.keyframes) + '\n';
        }
    }
    return out;
}

namespace {

QString seconds(double value)
{
    return QCoreApplication::translate("FileTimeline", "%1 s").arg(value, 0, 'f', 3);
}

QString kilobits(double bitsPerSecond)
{
    return QCoreApplication::translate("FileTimeline", "%1 kb/s").arg(bitsPerSecond / 1000, 0, 'f', 1);
}

} // namespace

QString FileTimeline::summaryText() const
{
    QStringList lines;
    const auto detail = [&lines](const QString& text) { lines.append(QStringLiteral("  ") + text); };
    for (const TimelineStream& s : streams) {
        // The kind and codec go in through one two-argument call, which replaces both markers in a
        // single pass, so a percent sign in the codec name is not taken for a marker.
        lines.append(
            QCoreApplication::translate("FileTimeline", "Stream %1: %2%3")
                .arg(s.index)
                .arg(timelineKindName(s.kind), s.codec.isEmpty() ? QString() : QStringLiteral(", ") + s.codec));
        detail(QCoreApplication::translate("FileTimeline", "Duration: %1").arg(seconds(s.durationSeconds)));
        detail(QCoreApplication::translate("FileTimeline", "Packets: %1, bytes: %2, key frames: %3")
                   .arg(s.packets)
                   .arg(s.bytes)
                   .arg(s.keyframes));
        // A count above 0 needs two key frames, since the first one only starts an interval.
        if (s.keyframeIntervalFrames.count > 0) {
            const TimelineRange& f = s.keyframeIntervalFrames;
            const TimelineRange& t = s.keyframeIntervalSeconds;
            detail(QCoreApplication::translate("FileTimeline", "Key-frame interval: min %1, mean %2, max %3 frames")
                       .arg(f.min)
                       .arg(f.mean(), 0, 'f', 2)
                       .arg(f.max));
            // The seconds can be missing although the frames are there, when key frames carry no
            // usable time or go backwards.
            if (t.count > 0)
                detail(QCoreApplication::translate("FileTimeline", "Key-frame interval: min %1, mean %2, max %3")
                           .arg(seconds(t.min), seconds(t.mean()), seconds(t.max)));
        } else {
            detail(QCoreApplication::translate("FileTimeline", "Key-frame interval: fewer than two key frames"));
        }
        // The peak second is -1 for a stream without buckets; it is shown as 0, next to a peak
        // rate of 0.
        detail(QCoreApplication::translate("FileTimeline", "Bit rate: mean %1, peak %2 (second %3)")
                   .arg(kilobits(s.meanBitRate()), kilobits(static_cast<double>(s.peakBitRate())))
                   .arg(std::max(s.peakSecond(), 0)));
        if (s.typesKnown)
            detail(QCoreApplication::translate("FileTimeline", "Frame types: I %1, P %2, B %3, other %4")
                       .arg(s.iFrames)
                       .arg(s.pFrames)
                       .arg(s.bFrames)
                       .arg(s.otherFrames));
        else
            detail(QCoreApplication::translate("FileTimeline", "Frame types: not reported for this codec"));
    }
    lines.append(QCoreApplication::translate("FileTimeline", "Packets without timestamp: %1").arg(untimedPackets));
    if (!readError.isEmpty())
        lines.append(QCoreApplication::translate("FileTimeline", "Reading stopped early: %1").arg(readError));
    return lines.join(QLatin1Char('\n'));
}

// The layout is versioned by its first byte; the peer is always the same build's helper.
namespace {
// Raise this whenever a field is added, removed, reordered or resized in encode: decode refuses
// other versions instead of misreading them.
constexpr quint8 kCodecVersion = 1;
// Shared by decode and the builder's add, which ignores packets with a stream index from 65536 up,
// so packets alone cannot grow a timeline past what decode accepts.
constexpr quint32 kMostStreams = 1 << 16;

void write(QDataStream& out, const TimelineRange& r)
{
    out << quint64(r.count) << r.min << r.max << r.sum;
}

// Goes through a quint64 local because the stream operators take Qt's own integer types, which
// need not be the same type as uint64_t.
void read(QDataStream& in, TimelineRange& r)
{
    quint64 count = 0;
    in >> count >> r.min >> r.max >> r.sum;
    r.count = count;
}
} // namespace

// The casts fix the width of each integer on the wire, and the pinned stream version fixes how Qt
// lays out strings and doubles, whichever Qt runs it.
QByteArray FileTimeline::encode() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kCodecVersion << quint64(fileSize) << quint64(untimedPackets) << readError << quint32(streams.size());
    for (const TimelineStream& s : streams) {
        out << qint32(s.index) << quint8(s.kind) << s.codec << quint64(s.bytes) << quint64(s.packets)
            << quint64(s.keyframes) << s.durationSeconds;
        write(out, s.keyframeIntervalFrames);
        write(out, s.keyframeIntervalSeconds);
        out << s.typesKnown << quint64(s.iFrames) << quint64(s.pFrames) << quint64(s.bFrames) << quint64(s.otherFrames);
        out << quint32(s.buckets.size());
        for (const TimelineBucket& b : s.buckets)
            out << quint64(b.bytes) << quint32(b.packets) << quint32(b.keyframes);
    }
    return bytes;
}

// Reads into locals first and builds a stream only after its header passed the checks. Truncated
// input, another version, an unknown kind, an impossible count or bytes left over at the end all
// give nullopt, never a partial timeline.
std::optional<FileTimeline> FileTimeline::decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    quint64 fileSize = 0, untimed = 0;
    quint32 count = 0;
    QString readError;
    in >> version >> fileSize >> untimed >> readError >> count;
    if (in.status() != QDataStream::Ok || version != kCodecVersion || count > kMostStreams)
        return std::nullopt;
    FileTimeline timeline;
    // The members are set one by one from quint64 locals, as in the per-stream part below.
    timeline.fileSize = fileSize;
    timeline.untimedPackets = untimed;
    timeline.readError = readError;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TimelineStream s;
        qint32 index = 0;
        quint8 kind = 0;
        quint64 total = 0, packets = 0, keyframes = 0, iFrames = 0, pFrames = 0, bFrames = 0, others = 0;
        in >> index >> kind >> s.codec >> total >> packets >> keyframes >> s.durationSeconds;
        read(in, s.keyframeIntervalFrames);
        read(in, s.keyframeIntervalSeconds);
        in >> s.typesKnown >> iFrames >> pFrames >> bFrames >> others;
        quint32 buckets = 0;
        in >> buckets;
        // Each bucket takes 16 bytes: a count the remaining bytes cannot hold is not ours.
        if (in.status() != QDataStream::Ok || kind > quint8(TimelineStream::Kind::Data) ||
            buckets > (bytes.size() - in.device()->pos()) / 16)
            return std::nullopt;
        s.index = index;
        s.kind = TimelineStream::Kind(kind);
        s.bytes = total;
        s.packets = packets;
        s.keyframes = keyframes;
        s.iFrames = iFrames;
        s.pFrames = pFrames;
        s.bFrames = bFrames;
        s.otherFrames = others;
        // The count was checked against the bytes left, so this reservation is bounded by the size
        // of the input: 1600 remaining bytes allow at most 100 buckets.
        s.buckets.reserve(buckets);
        for (quint32 b = 0; b < buckets; ++b) {
            quint64 bucketBytes = 0;
            quint32 bucketPackets = 0, bucketKeys = 0;
            in >> bucketBytes >> bucketPackets >> bucketKeys;
            s.buckets.append({bucketBytes, bucketPackets, bucketKeys});
        }
        timeline.streams.append(std::move(s));
    }
    // Requires the end of the input as well, so a valid timeline followed by extra bytes is
    // refused.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return timeline;
}

// The builder.

void TimelineBuilder::describeStream(int index, TimelineStream::Kind kind, const QString& codec)
{
    // May be called again for the same index: it replaces only the kind and codec and leaves the
    // figures gathered so far.
    TimelineStream& s = stream(index);
    s.kind = kind;
    s.codec = codec;
}

// Fills gaps, so a first request for index 3 creates streams 0 to 3. Both vectors grow together,
// which lets add index m_running right after this call. The reference is valid only until another
// stream is added.
TimelineStream& TimelineBuilder::stream(int index)
{
    while (static_cast<int>(m_streams.size()) <= index) {
        TimelineStream s;
        s.index = static_cast<int>(m_streams.size());
        m_streams.push_back(std::move(s));
        m_running.emplace_back();
    }
    return m_streams[static_cast<size_t>(index)];
}

void TimelineBuilder::place(TimelineStream& s, int second, const Packet& packet)
{
    // Resizing fills skipped seconds with zeros. m_buckets grows by the same amount: going from 3
    // buckets to second 5 adds 5 + 1 - 3 = 3.
    if (second >= s.buckets.size()) {
        m_buckets += second + 1 - s.buckets.size();
        s.buckets.resize(second + 1);
    }
    TimelineBucket& b = s.buckets[second];
    b.bytes += packet.size;
    ++b.packets;
    if (packet.key)
        ++b.keyframes;
}

void TimelineBuilder::add(const Packet& packet)
{
    if (packet.stream < 0 || packet.stream >= static_cast<int>(kMostStreams))
        return;
    TimelineStream& s = stream(packet.stream);
    Running& r = m_running[static_cast<size_t>(packet.stream)];

    // Reordered or preroll packets may come slightly before the file's start: their second is the
    // first, while the intervals and the duration keep their own time.
    std::optional<double> time = packet.seconds;
    // The finite test keeps NaN and infinity away from the floor and integer casts below; the
    // upper limit keeps the second within an int.
    if (time && std::isfinite(*time) && *time < kLongestSecond) {
        const auto second = static_cast<qsizetype>(std::floor(std::max(*time, 0.0)));
        // Only the buckets this packet would add count against the budget. A time inside the
        // existing buckets is still accepted when the budget is used up.
        if (m_buckets + std::max<qsizetype>(0, second + 1 - s.buckets.size()) > kBucketBudget)
            time.reset();
    } else {
        time.reset();
    }

    if (time) {
        // Kept clamped to 0, as it is only used to choose a bucket. A packet at -0.04 goes to
        // bucket 0, while firstTime below keeps -0.04.
        r.lastKnownSecond = std::max(*time, 0.0);
        r.firstTime = r.firstTime ? std::min(*r.firstTime, *time) : *time;
        // Packets arrive in reading order, which may differ from presentation order, so the end is
        // the largest end seen and not that of the latest packet.
        r.endTime = std::max(r.endTime, *time + std::max(packet.durationSeconds, 0.0));
        place(s, static_cast<int>(std::floor(*r.lastKnownSecond)), packet);
    } else {
        ++m_untimed;
        // Until the stream has had a usable time, its untimed packets go to second 0.
        place(s, r.lastKnownSecond ? static_cast<int>(std::floor(*r.lastKnownSecond)) : 0, packet);
    }

    s.bytes += packet.size;
    ++s.packets;
    if (packet.key) {
        ++s.keyframes;
        // For packets K P P K, the counter is 1 after the first key packet and 3 when the second
        // arrives, so the interval is 3 frames. This must run before the reset below.
        if (r.seenKey)
            s.keyframeIntervalFrames.add(static_cast<double>(r.framesSinceKey));
        if (r.lastKeyTime && time && *time >= *r.lastKeyTime)
            s.keyframeIntervalSeconds.add(*time - *r.lastKeyTime);
        r.seenKey = true;
        r.framesSinceKey = 0;
        // Takes over an absent time too, so after an untimed key packet no interval in seconds is
        // measured that would span two groups.
        r.lastKeyTime = time;
    }
    // Also runs for the key packet itself, which is the first frame of its own interval; packets
    // before the first key frame are dropped by the reset.
    ++r.framesSinceKey;

    // Type 0 still sets typesKnown and is counted as other; only a negative type means that
    // nothing could be told.
    if (packet.pictureType >= 0) {
        s.typesKnown = true;
        switch (packet.pictureType) {
        case 1:
            ++s.iFrames;
            break;
        case 2:
            ++s.pFrames;
            break;
        case 3:
            ++s.bFrames;
            break;
        default:
            ++s.otherFrames;
            break;
        }
    }
}

FileTimeline TimelineBuilder::finish(uint64_t fileSize)
{
    FileTimeline timeline;
    timeline.fileSize = fileSize;
    timeline.untimedPackets = m_untimed;
    for (size_t i = 0; i < m_streams.size(); ++i) {
        TimelineStream& s = m_streams[i];
        const Running& r = m_running[i];
        // firstTime and endTime are set together, so the infinite starting value of endTime is not
        // used here. A first packet at 0.5 and a last end at 10.0 give 9.5 seconds.
        if (r.firstTime)
            s.durationSeconds = std::max(0.0, r.endTime - *r.firstTime);
        timeline.streams.append(std::move(s));
    }
    // The streams were moved from, so everything is cleared, and the builder starts empty if it is
    // used again.
    m_streams.clear();
    m_running.clear();
    m_buckets = 0;
    m_untimed = 0;
    return timeline;
}
