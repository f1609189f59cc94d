/*
 * Reads a media file's packets through FFmpeg, without decoding them, and condenses them into a
 * timeline. The file is opened here and served to the demuxer through read and seek callbacks,
 * which also report progress and notice cancelling. For each packet the loop works out the time,
 * size, key flag and, for some video codecs, the picture type, and passes them to a
 * TimelineBuilder. An error before the first packet fails the reading, while a later one keeps the
 * figures so far with the reason. The owning objects are declared in the order source, I/O
 * context, format context, because they must be released in reverse.
 */
#include "engines/timeline/oTimeline.h"
#include "core/NativePath.h"
#include "engines/ffmpeg/FfmpegLibraries.h"
#include "engines/timeline/TimelineBuilder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadBuffer = 256 * 1024;
// With full reads of 256 KiB the progress is told on every second one.
constexpr uint64_t kProgressStep = 512 * 1024;

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Owns the file descriptor; the I/O context reads through it.
struct FileSource {
    int fd = -1;
    uint64_t size = 0;
    uint64_t consumed = 0; // bytes handed to the demuxer, for the progress
    uint64_t reported = 0; // consumed when the progress was last told
    // Must be set before the first read, since readSource dereferences it unchecked. The callable
    // it points to may be empty.
    const oTimeline::Progress* progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;

    FileSource() = default;
    // A copy would close the same descriptor a second time.
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// FFmpeg's read callback: a positive byte count, which may be less than asked, or a negative error
// code.
int readSource(void* opaque, uint8_t* buffer, int size)
{
    auto* source = static_cast<FileSource*>(opaque);
    // This code can come back through av_read_frame, where readFile takes it, together with the
    // set flag, as cancelling.
    if (source->cancel && source->cancel->load(std::memory_order_relaxed))
        return AVERROR_EXIT;
    for (;;) {
        const ssize_t n = ::read(source->fd, buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        // An end of file must be given as this code; FFmpeg does not accept 0 from a read
        // callback.
        if (n == 0)
            return AVERROR_EOF;
        // Counts bytes handed over, not a position, so bytes read again after a seek count again.
        source->consumed += static_cast<uint64_t>(n);
        // Told from here, so that a demuxer scanning a long stretch for its next packet moves on too.
        if (*source->progress && source->consumed >= source->reported + kProgressStep) {
            source->reported = source->consumed;
            (*source->progress)(source->consumed, source->size);
        }
        return static_cast<int>(n);
    }
}

int64_t seekSource(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<FileSource*>(opaque);
    // A question about the size, not a move: it is answered from the stored size and the file
    // position stays where it is.
    if (whence & AVSEEK_SIZE)
        return static_cast<int64_t>(source->size);
    // AVSEEK_FORCE is FFmpeg's own hint bit; it is masked out because lseek knows only the plain
    // whence values.
    const off_t at = ::lseek(source->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// FFmpeg polls this during operations that may block; 1 makes it give up. The pointer is null when
// the caller gave no cancel flag.
int interrupted(void* opaque)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
    return cancel && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// Demuxers that follow references (playlists, concatenations, external tracks) ask for more files:
// only the file the user named is ever read.
int refuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

struct IoContextDeleter {
    void operator()(AVIOContext* io) const
    {
        // avio_context_free does not free the buffer, so that has to happen first, while the
        // context still holds the pointer.
        av_freep(&io->buffer); // the context may have replaced the buffer it was given
        avio_context_free(&io);
    }
};
struct FormatDeleter {
    // Leaves the I/O context alone, because readFile sets AVFMT_FLAG_CUSTOM_IO; IoContextDeleter
    // releases that one.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct ParserDeleter {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The codecs whose parser reads the picture type from the headers; others leave the parser's
// initial value, which tells nothing.
bool parserTellsPictureTypes(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_VP9:
        return true;
    default:
        return false;
    }
}

// Attachments and unknown types become Other, which hasMediaStream does not count.
TimelineStream::Kind kindOf(AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return TimelineStream::Kind::Video;
    case AVMEDIA_TYPE_AUDIO:
        return TimelineStream::Kind::Audio;
    case AVMEDIA_TYPE_SUBTITLE:
        return TimelineStream::Kind::Subtitle;
    case AVMEDIA_TYPE_DATA:
        return TimelineStream::Kind::Data;
    default:
        return TimelineStream::Kind::Other;
    }
}

// A parser with its codec context, for one stream that reports picture types.
struct StreamParser {
    std::unique_ptr<AVCodecParserContext, ParserDeleter> parser;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> codec;
};

// An empty pair is a normal answer, not an error: pictureTypeOf then gives -1 and the stream's
// frame types stay unknown.
StreamParser parserFor(const AVStream* stream)
{
    StreamParser p;
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !parserTellsPictureTypes(stream->codecpar->codec_id))
        return p;
    p.parser.reset(av_parser_init(stream->codecpar->codec_id));
    p.codec.reset(avcodec_alloc_context3(nullptr));
    // The parser reads the parameter sets of the extradata (avcC, hvcC) before the first packet.
    if (!p.parser || !p.codec || avcodec_parameters_to_context(p.codec.get(), stream->codecpar) < 0) {
        // Both are dropped, so that a set parser always comes with a usable codec context;
        // pictureTypeOf tests the parser alone.
        p.parser.reset();
        p.codec.reset();
        return p;
    }
    // Tells the parser that each packet holds whole frames, so it does not search for frame
    // boundaries or hold data back for the next packet.
    p.parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    return p;
}

// -1 means the stream has no parser, 0 that its parser found no type in this packet. The builder
// counts the second as an other frame and ignores the first.
int pictureTypeOf(StreamParser& p, const AVPacket* packet)
{
    if (!p.parser)
        return -1;
    uint8_t* frame = nullptr;
    int frameSize = 0;
    // Cleared each time, or a packet whose type cannot be read would inherit the type of the
    // packet before it.
    p.parser->pict_type = AV_PICTURE_TYPE_NONE;
    // Called only for its effect on pict_type. The frame it returns is unused, and no timestamps
    // are passed, as the times come from the packet itself.
    av_parser_parse2(p.parser.get(), p.codec.get(), &frame, &frameSize, packet->data, packet->size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    return p.parser->pict_type;
}

bool hasMediaStream(const FileTimeline& timeline)
{
    for (const TimelineStream& s : timeline.streams)
        if (s.kind == TimelineStream::Kind::Video || s.kind == TimelineStream::Kind::Audio ||
            s.kind == TimelineStream::Kind::Subtitle)
            return true;
    return false;
}

} // namespace

QString oTimeline::libVersion()
{
    // load gives an error text, empty on success. It comes first because the version functions
    // live in the libraries it opens.
    if (!FfmpegLibraries::load().isEmpty())
        return {};
    // Major, minor and micro are packed into one integer, the lower two with 8 bits each: 3933028
    // is 60 * 65536 + 3 * 256 + 100, so 60.3.100.
    const unsigned f = avformat_version();
    const unsigned c = avcodec_version();
    return QStringLiteral("Lavf %1.%2.%3, Lavc %4.%5.%6")
        .arg(AV_VERSION_MAJOR(f))
        .arg(AV_VERSION_MINOR(f))
        .arg(AV_VERSION_MICRO(f))
        .arg(AV_VERSION_MAJOR(c))
        .arg(AV_VERSION_MINOR(c))
        .arg(AV_VERSION_MICRO(c));
}

oTimeline::Result oTimeline::readFile(const QString& path, const Progress& progress, const std::atomic<bool>* cancel)
{
    Result result;
    // Leaves the other fields of the result as they are, so cancelled can be set just before
    // calling it.
    const auto fail = [&result](QString message) {
        result.ok = false;
        result.message = std::move(message);
        return result;
    };
    if (const QString error = FfmpegLibraries::load(); !error.isEmpty())
        return fail(tr("FFmpeg's libraries cannot be opened: %1").arg(error));
    // This level holds for the whole process, not just for this reading.
    av_log_set_level(AV_LOG_QUIET);

    FileSource source;
    source.progress = &progress;
    source.cancel = cancel;
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; it is
    // taken off again after the check for a regular file.
    source.fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (source.fd < 0)
        return fail(tr("the file cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info = {};
    // FIFOs and devices would block or never end: only regular files are read.
    if (::fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail(tr("not a regular file"));
    ::fcntl(source.fd, F_SETFL, ::fcntl(source.fd, F_GETFL) & ~O_NONBLOCK);
    source.size = static_cast<uint64_t>(info.st_size);

    // Must come from av_malloc, since FFmpeg may free or replace the buffer itself.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBuffer));
    if (!buffer)
        return fail(tr("out of memory"));
    // The 0 and the null write callback make the context read-only. It keeps the address of
    // source, which therefore has to outlive it.
    std::unique_ptr<AVIOContext, IoContextDeleter> io(
        avio_alloc_context(buffer, kReadBuffer, 0, &source, readSource, nullptr, seekSource));
    if (!io) {
        // Without a context nobody owns the buffer yet, so it is freed by hand.
        av_free(buffer);
        return fail(tr("out of memory"));
    }

    AVFormatContext* opening = avformat_alloc_context();
    if (!opening)
        return fail(tr("out of memory"));
    opening->pb = io.get();
    opening->flags |= AVFMT_FLAG_CUSTOM_IO;
    opening->io_open = refuseOtherFiles;
    // The cast only fits the callback's untyped pointer; interrupted reads the flag and never
    // writes it.
    opening->interrupt_callback = {interrupted, const_cast<std::atomic<bool>*>(cancel)};
    // On failure avformat_open_input frees the context itself.
    const int opened = avformat_open_input(&opening, nativePath(path).constData(), nullptr, nullptr);
    if (opened < 0) {
        // Looks at the flag instead of the code, as a cancelled read may surface as some other
        // error while the format is being probed.
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return fail(tr("cancelled"));
        }
        return fail(tr("not a media file FFmpeg can read (%1)").arg(errorText(opened)));
    }
    // Taken over only after a successful open. Being declared after io and source, it is closed
    // before them.
    std::unique_ptr<AVFormatContext, FormatDeleter> format(opening);

    TimelineBuilder builder;
    // Its size is also the number of streams described so far, and the position in it is FFmpeg's
    // stream index.
    std::vector<StreamParser> parsers;
    // Streams may appear while the file is read (MPEG-TS announces them in its tables).
    const auto describeNewStreams = [&] {
        for (unsigned i = static_cast<unsigned>(parsers.size()); i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            builder.describeStream(static_cast<int>(i), kindOf(stream->codecpar->codec_type),
                                   QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id)));
            parsers.push_back(parserFor(stream));
        }
    };
    describeNewStreams();

    // The origin of the time axis: the container's start when it states one, else the first time read.
    std::optional<double> origin;
    if (format->start_time != AV_NOPTS_VALUE)
        origin = static_cast<double>(format->start_time) / AV_TIME_BASE;

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return fail(tr("out of memory"));
    // Counts what the demuxer delivered, including packets skipped below, to tell a failure at the
    // start from one further on.
    uint64_t packetsRead = 0;
    QString stoppedBy;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return fail(tr("cancelled"));
        }
        const int read = av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0) {
            if (read == AVERROR_EXIT && cancel && cancel->load()) {
                result.cancelled = true;
                return fail(tr("cancelled"));
            }
            // Any other error ends the loop like the end of the file does, and the figures
            // gathered so far are kept.
            stoppedBy = errorText(read);
            break;
        }
        ++packetsRead;
        // A negative index becomes a huge unsigned number here; the call then finds nothing new,
        // and the check below skips the packet.
        if (static_cast<unsigned>(packet->stream_index) >= parsers.size())
            describeNewStreams();
        const int index = packet->stream_index;
        if (index < 0 || static_cast<unsigned>(index) >= parsers.size()) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* stream = format->streams[index];
        const double timeBase = av_q2d(stream->time_base);

        TimelineBuilder::Packet p;
        p.stream = index;
        p.size = packet->size > 0 ? static_cast<uint64_t>(packet->size) : 0;
        p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        // The presentation time is preferred; the decoding time stands in when the container gives
        // no other.
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (time != AV_NOPTS_VALUE && timeBase > 0) {
            const double seconds = static_cast<double>(time) * timeBase;
            // Fixed once for all streams, so they share one axis. With a time base of 1/90000, a
            // time of 900000 is 10 s; an origin of 9.5 s places the packet at 0.5. Packets before
            // the origin get negative times, which the builder accepts.
            if (!origin)
                origin = seconds;
            p.seconds = seconds - *origin;
        }
        if (packet->duration > 0 && timeBase > 0)
            p.durationSeconds = static_cast<double>(packet->duration) * timeBase;
        // Has to come before the unref below, since the parser reads the packet's data.
        p.pictureType = pictureTypeOf(parsers[static_cast<size_t>(index)], packet.get());
        builder.add(p);
        // The same packet object serves every turn of the loop, so its data must be released
        // before the next read.
        av_packet_unref(packet.get());
    }
    // A last report, as the end of the file is seldom a full progress step after the previous one.
    if (progress)
        progress(source.consumed, source.size);

    // Kinds and codecs may have become known while reading.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        builder.describeStream(static_cast<int>(i), kindOf(format->streams[i]->codecpar->codec_type),
                               QString::fromUtf8(avcodec_get_name(format->streams[i]->codecpar->codec_id)));
    // Empties the builder, so the descriptions above had to be updated first.
    result.timeline = builder.finish(source.size);
    if (!stoppedBy.isEmpty() && packetsRead == 0)
        return fail(tr("the demuxer stopped at its first packet (%1)").arg(stoppedBy));
    // Checked after reading, not after opening, because streams and their kinds may turn up late.
    if (!hasMediaStream(result.timeline))
        return fail(tr("no audio, video or subtitle stream"));
    // Set although ok is true: a timeline that covers only part of the file counts as a success,
    // with the reason kept for the reader.
    result.timeline.readError = stoppedBy;
    result.ok = true;
    return result;
}
