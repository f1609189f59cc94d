/*
 * Gets one representative picture out of a media file by seeking to up to four positions in it and
 * decoding from each until a frame is bright enough. frameOfFile opens the demuxer and the decoder
 * and walks the positions, decodeFrom turns packets into frames at one of them, and imageOf makes
 * a scaled, upright RGB picture of a frame. The positions share one demuxer and one decoder, so
 * the decoder has to be flushed between them. The FFmpeg libraries must be loaded before any other
 * FFmpeg call. A black picture is kept as a last resort, and errors matter only when no picture
 * came at all.
 */
#include "engines/videoframe/VideoFrameDecoder.h"

#include "core/AnalysisProgress.h"
#include "core/NativePath.h"
#include "engines/ffmpeg/FfmpegLibraries.h"

#include <QFile>
#include <QTransform>

#include <cmath>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

namespace VideoFrameDecoder {

namespace {

// FFmpeg's closing functions take the address of the pointer and null it; here that is the
// deleter's own copy, which is enough because unique_ptr has already given the pointer up.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct DecoderFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using DecoderPtr = std::unique_ptr<AVCodecContext, DecoderFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;

// Bounds on the work one position may cost, so that a file of endless undecodable packets ends.
constexpr int kMaxFramesPerPosition = 300;
// Counts the packets of all streams, so a file whose video packets stop while its audio goes on
// also reaches the end.
constexpr int kMaxPacketsPerPosition = 5000;
// Counts the packets the decoder refuses, not the errors met while receiving frames.
constexpr int kMaxDecodeErrors = 50;
// Black frames in a row accepted before trying a later position (two seconds at 25 fps).
constexpr int kBlackRun = 50;
// The positions tried, in tenths of the duration.
constexpr int kTenths[] = {1, 3, 5, 7};

QString errorText(int code)
{
    // av_strerror writes a generic text for codes it does not know, so the message is not empty.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

Frame failure(QString reason)
{
    return {QImage(), std::move(reason)};
}

void silenceLibraryLogOnce()
{
    // The log level is global to the process, so it is set once, however many threads decode.
    static std::once_flag once;
    // A damaged file makes the decoders talk on stderr; the answer carries the reason.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int videoStreamOf(AVFormatContext* format)
{
    const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // The best stream can still be a cover picture, and the search answers a negative code when it
    // finds nothing. Both cases fall through to the loop, which takes the first video stream that
    // is not a cover.
    if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return best;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

// Quarter turns clockwise that the stream's display matrix asks for.
int quarterTurnsOf(const AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // FFmpeg gives the angle counterclockwise, so the sign is changed to get clockwise turns.
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // A matrix that cannot be inverted gives NaN, which must not reach lround.
    if (std::isnan(angle))
        return 0;
    // Rounds to the nearest quarter turn and brings it into 0 to 3. An FFmpeg angle of 90 becomes
    // -90, then -1; the remainder keeps its sign in C++, so adding 4 before the second remainder
    // gives 3.
    return static_cast<int>(((std::lround(angle / 90.0) % 4) + 4) % 4);
}

// Converts, scales and turns one decoded frame; a null image means that this frame cannot be used,
// and the caller goes on without it.
QImage imageOf(const AVFrame* frame, const AVStream* stream, int maxSide)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return {};
    // The frame's own pixel shape wins over the stream's. An unknown shape has a zero numerator,
    // and then the pixels count as square.
    AVRational aspect = frame->sample_aspect_ratio;
    if (aspect.num <= 0 || aspect.den <= 0)
        aspect = stream->sample_aspect_ratio;
    const double pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
    const double width = frame->width * pixelAspect;
    const double height = frame->height;
    // Only the width is stretched by the pixel shape, and a picture is not enlarged. 1440x1080
    // with 4:3 pixels displays as 1920x1080; with maxSide 1024 the scale is 0.533 and the result
    // 1024x576.
    const double scale = std::min(1.0, maxSide / std::max(width, height));
    // At least one pixel is kept, since a very flat picture could round to zero: 4000x1 at maxSide
    // 1024 has a height of 0.256.
    const int outWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int outHeight = std::max(1, static_cast<int>(std::lround(height * scale)));

    const ScalerPtr scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          outWidth, outHeight, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                                          nullptr));
    if (!scaler)
        return {};
    QImage image(outWidth, outHeight, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    // RGB24 is packed into a single plane. QImage pads its rows to four bytes, so the stride has
    // to be bytesPerLine: 1023 pixels take 3069 bytes but the row is 3072.
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    // sws_scale answers the number of rows written; anything but the full height leaves part of
    // the image unset.
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) != outHeight)
        return {};
    // Turning after scaling keeps the maxSide limit, because quarter turns only swap the two
    // sides.
    if (const int turns = quarterTurnsOf(stream))
        image = image.transformed(QTransform().rotate(90.0 * turns));
    return image;
}

// Both fields can be set: an error on the way does not rule out a later picture.
struct Attempt {
    QImage image; // a frame at or after the target; nearly black when nothing better came
    int lastError = 0;
};

// Decodes from the reading position on and keeps the first frame at or after target that is not
// nearly black, or the first black one after a run of them.
Attempt decodeFrom(AVFormatContext* format, AVCodecContext* decoder, const AVStream* stream, int64_t target,
                   int maxSide)
{
    Attempt attempt;
    const PacketPtr packet(av_packet_alloc());
    const FramePtr frame(av_frame_alloc());
    // The last frame before the target, for a video that ends before it (a single still frame).
    const FramePtr early(av_frame_alloc());
    if (!packet || !frame || !early) {
        attempt.lastError = AVERROR(ENOMEM);
        return attempt;
    }
    int frames = 0, packets = 0, errors = 0, blacks = 0;
    bool draining = false;
    while (packets < kMaxPacketsPerPosition && errors < kMaxDecodeErrors) {
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            AnalysisProgress::advance();
            if (read < 0) {
                // The end of the file and a read error are treated alike: the null packet tells
                // the decoder to hand out the frames it still holds back.
                draining = true;
                avcodec_send_packet(decoder, nullptr);
            } else {
                ++packets;
                const bool ours = packet->stream_index == stream->index;
                // Packets of other streams are counted and dropped without reaching the decoder.
                const int sent = ours ? avcodec_send_packet(decoder, packet.get()) : 0;
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    attempt.lastError = sent;
                    ++errors;
                    continue;
                }
                if (!ours)
                    continue;
            }
        }
        // One packet may give no frame or several, so frames are taken until the decoder asks for
        // more input, ends or fails. While draining, this single pass collects all that is left.
        for (;;) {
            const int received = avcodec_receive_frame(decoder, frame.get());
            if (received == AVERROR(EAGAIN))
                break;
            if (received < 0) {
                if (received != AVERROR_EOF)
                    attempt.lastError = received;
                break;
            }
            ++frames;
            const int64_t at = frame->best_effort_timestamp;
            // A backward seek lands before the target, and the frames in between are decoded only
            // to reach it. A frame without a timestamp counts as having arrived, and so does any
            // from the 300th on, which bounds the search.
            if (at != AV_NOPTS_VALUE && at < target && frames < kMaxFramesPerPosition) {
                // av_frame_move_ref overwrites its destination without releasing it, so the
                // previous early frame must be released first.
                av_frame_unref(early.get());
                av_frame_move_ref(early.get(), frame.get());
                continue;
            }
            QImage image = imageOf(frame.get(), stream, maxSide);
            av_frame_unref(frame.get());
            if (image.isNull())
                continue;
            if (!isNearlyBlack(image)) {
                attempt.image = std::move(image);
                return attempt;
            }
            if (attempt.image.isNull())
                attempt.image = std::move(image);
            // A brighter frame returns at once, so the black frames counted here have no bright
            // one between them.
            if (++blacks >= kBlackRun)
                return attempt;
        }
        if (draining)
            break;
    }
    // A width above zero shows that an early frame was stored. It serves only when no frame from
    // the target on gave a picture.
    if (attempt.image.isNull() && early->width > 0)
        attempt.image = imageOf(early.get(), stream, maxSide);
    return attempt;
}

} // namespace

// A null picture counts as black. The fixed three-byte format is what lets the loop step through a
// row by 3 * x.
bool isNearlyBlack(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return true;
    // 64 bits keep the products below from overflowing. At 1024x576, 589824 pixels, 11796 bright
    // ones still mean black and 11797 do not.
    qint64 bright = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar* p = row + 3 * x;
            // The weights add up to 1000, so this compares brightness with 40 of 255 in whole
            // numbers: a grey of 40 is dark, one of 41 is bright.
            if (p[0] * 299 + p[1] * 587 + p[2] * 114 > 40 * 1000)
                ++bright;
        }
    }
    // Fewer than one pixel in fifty above a dark grey.
    return bright * 50 < qint64(image.width()) * image.height();
}

Frame frameOfFile(const QString& path, int maxSide)
{
    if (const QString error = FfmpegLibraries::load(); !error.isEmpty())
        return failure(QStringLiteral("FFmpeg's libraries cannot be opened: %1").arg(error));
    silenceLibraryLogOnce();
    AVFormatContext* opened = nullptr;
    // On failure avformat_open_input frees the context itself, so ownership is taken only after it
    // succeeds.
    if (const int rc = avformat_open_input(&opened, nativePath(path).constData(), nullptr, nullptr); rc < 0)
        return failure(QStringLiteral("FFmpeg cannot open the file: %1").arg(errorText(rc)));
    const FormatPtr format(opened);
    if (const int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0)
        return failure(QStringLiteral("damaged video: %1").arg(errorText(rc)));

    const int index = videoStreamOf(format.get());
    if (index < 0)
        return failure(QStringLiteral("no video stream"));
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return failure(QStringLiteral("no decoder for %1 video")
                           .arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id))));
    const DecoderPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        return failure(errorText(AVERROR(ENOMEM)));
    if (const int rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar); rc < 0)
        return failure(QStringLiteral("damaged video: %1").arg(errorText(rc)));
    decoder->thread_count = 1; // one picture: threads would only add start-up cost
    if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0)
        return failure(
            QStringLiteral("the %1 decoder refused the video: %2").arg(QString::fromUtf8(codec->name), errorText(rc)));

    // In units of the stream's time base. The container's duration is in microseconds and is
    // rescaled: ten seconds become 900000 at 1/90000. Zero stands for unknown.
    int64_t duration = stream->duration;
    if (duration == AV_NOPTS_VALUE || duration <= 0)
        duration = format->duration > 0 ? av_rescale_q(format->duration, AV_TIME_BASE_Q, stream->time_base) : 0;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    QImage blackFrame;
    int lastError = 0;
    for (const int tenths : kTenths) {
        // Timestamps need not begin at zero. With start 90000 and duration 900000, the first
        // target is 180000.
        const int64_t target = duration > 0 ? start + duration * tenths / 10 : start;
        if (duration > 0 && av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0 &&
            tenths != kTenths[0])
            break; // a file that cannot seek gives what reading on from the start gave
        // Drops the frames of the previous position and ends its draining; without this the
        // decoder would refuse new packets after reaching the end of the file.
        avcodec_flush_buffers(decoder.get());
        Attempt attempt = decodeFrom(format.get(), decoder.get(), stream, target, maxSide);
        if (attempt.lastError)
            lastError = attempt.lastError;
        if (!attempt.image.isNull() && !isNearlyBlack(attempt.image))
            return {std::move(attempt.image), {}};
        // Keeps the black picture of the earliest position that gave one.
        if (blackFrame.isNull())
            blackFrame = std::move(attempt.image);
        // Without a duration every position would have the same target, so one attempt is enough.
        if (duration <= 0)
            break;
    }
    if (!blackFrame.isNull())
        return {std::move(blackFrame), {}};
    if (lastError)
        return failure(QStringLiteral("damaged video: %1").arg(errorText(lastError)));
    return failure(QStringLiteral("no frame of the video could be decoded"));
}

QString libraryVersions()
{
    if (!FfmpegLibraries::load().isEmpty())
        return {};
    // FFmpeg packs a version into one integer, major * 65536 + minor * 256 + micro: 3876196 is
    // 59.37.100.
    const auto version = [](const char* name, unsigned v) {
        return QStringLiteral("%1 %2.%3.%4")
            .arg(QLatin1String(name))
            .arg(AV_VERSION_MAJOR(v))
            .arg(AV_VERSION_MINOR(v))
            .arg(AV_VERSION_MICRO(v));
    };
    return QStringList{version("libavformat", avformat_version()), version("libavcodec", avcodec_version()),
                       version("libswscale", swscale_version())}
        .join(QStringLiteral(", "));
}

} // namespace VideoFrameDecoder
