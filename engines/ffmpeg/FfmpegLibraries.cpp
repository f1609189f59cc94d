/*
 * Loads four FFmpeg libraries at run time and defines functions under FFmpeg's own names that
 * forward to them, so callers use the normal headers without the program being linked to the
 * libraries. One table, VELTRIX_FFMPEG_FUNCTIONS, is expanded three times: into pointer fields,
 * into symbol lookups and into the forwarding functions. FfmpegLibraries::load runs open once and
 * returns its error text, empty on success. It must have returned empty before any forwarding
 * function is called, because the pointers are null until then.
 */
#include "engines/ffmpeg/FfmpegLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <mutex>

namespace {

// The values index kSonames and handles, so kSonames must keep this order. The names are also the
// first column of the function table, and kLibraries, being last, is the number of libraries.
enum Library { avutil, avcodec, avformat, swscale, kLibraries };

// A separate step, because # does not expand its operand. Passing major through VELTRIX_SONAME
// first turns the version macro into its number; written directly with #, the file name would
// contain the macro's name.
#define VELTRIX_STRING(x) #x
#define VELTRIX_SONAME(name, major) "lib" #name ".so." VELTRIX_STRING(major)
// The majors the headers were written for: another major has another binary interface.
constexpr const char* kSonames[kLibraries] = {
    VELTRIX_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
    VELTRIX_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    VELTRIX_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
    VELTRIX_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
};

// Each function: its library, return type, name, parameters and the arguments passed on.
#define VELTRIX_FFMPEG_FUNCTIONS(F)                                                                                    \
    F(avutil, void, av_log_set_level, (int level), (level))                                                            \
    F(avutil, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))         \
    F(avutil, void*, av_malloc, (size_t size), (size))                                                                 \
    F(avutil, void, av_free, (void* ptr), (ptr))                                                                       \
    F(avutil, void, av_freep, (void* ptr), (ptr))                                                                      \
    F(avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))                           \
    F(avutil, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))                                    \
    F(avutil, AVFrame*, av_frame_alloc, (void), ())                                                                    \
    F(avutil, void, av_frame_free, (AVFrame * *frame), (frame))                                                        \
    F(avutil, void, av_frame_move_ref, (AVFrame * dst, AVFrame * src), (dst, src))                                     \
    F(avutil, void, av_frame_unref, (AVFrame * frame), (frame))                                                        \
    F(avcodec, unsigned, avcodec_version, (void), ())                                                                  \
    F(avcodec, const char*, avcodec_get_name, (enum AVCodecID id), (id))                                               \
    F(avcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))                                        \
    F(avcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))                               \
    F(avcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))                                         \
    F(avcodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),             \
      (codec, par))                                                                                                    \
    F(avcodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),             \
      (avctx, codec, options))                                                                                         \
    F(avcodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))                                         \
    F(avcodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))              \
    F(avcodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame * frame), (avctx, frame))                  \
    F(avcodec, AVPacket*, av_packet_alloc, (void), ())                                                                 \
    F(avcodec, void, av_packet_free, (AVPacket * *pkt), (pkt))                                                         \
    F(avcodec, void, av_packet_unref, (AVPacket * pkt), (pkt))                                                         \
    F(avcodec, AVCodecParserContext*, av_parser_init, (int codec_id), (codec_id))                                      \
    F(avcodec, void, av_parser_close, (AVCodecParserContext * s), (s))                                                 \
    F(avcodec, int, av_parser_parse2,                                                                                  \
      (AVCodecParserContext * s, AVCodecContext * avctx, uint8_t * *poutbuf, int* poutbuf_size, const uint8_t* buf,    \
       int buf_size, int64_t pts, int64_t dts, int64_t pos),                                                           \
      (s, avctx, poutbuf, poutbuf_size, buf, buf_size, pts, dts, pos))                                                 \
    F(avformat, unsigned, avformat_version, (void), ())                                                                \
    F(avformat, AVFormatContext*, avformat_alloc_context, (void), ())                                                  \
    F(avformat, int, avformat_open_input,                                                                              \
      (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),                      \
      (ps, url, fmt, options))                                                                                         \
    F(avformat, void, avformat_close_input, (AVFormatContext * *s), (s))                                               \
    F(avformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary * *options), (ic, options))        \
    F(avformat, int, av_find_best_stream,                                                                              \
      (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,                          \
       const AVCodec** decoder_ret, int flags),                                                                        \
      (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))                                                \
    F(avformat, int, av_read_frame, (AVFormatContext * s, AVPacket * pkt), (s, pkt))                                   \
    F(avformat, int, av_seek_frame, (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),             \
      (s, stream_index, timestamp, flags))                                                                             \
    F(avformat, uint8_t*, av_stream_get_side_data,                                                                     \
      (const AVStream* stream, enum AVPacketSideDataType type, size_t* size), (stream, type, size))                    \
    F(avformat, AVIOContext*, avio_alloc_context,                                                                      \
      (unsigned char* buffer, int buffer_size, int write_flag, void* opaque,                                           \
       int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),                                                   \
       int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),                                                  \
       int64_t (*seek)(void* opaque, int64_t offset, int whence)),                                                     \
      (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))                                      \
    F(avformat, void, avio_context_free, (AVIOContext * *s), (s))                                                      \
    F(swscale, unsigned, swscale_version, (void), ())                                                                  \
    F(swscale, struct SwsContext*, sws_getContext,                                                                     \
      (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags,  \
       SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),                                               \
      (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))                              \
    F(swscale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))                                  \
    F(swscale, int, sws_scale,                                                                                         \
      (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH,    \
       uint8_t* const dst[], const int dstStride[]),                                                                   \
      (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

// One pointer for each row of the table, null until open succeeds. A function added to the table
// gets its field, its lookup and its forwarding function without further changes here.
struct Functions {
// The type comes from the declaration in FFmpeg's header, not from the table's columns. The
// leading :: names the global function, since the field being declared has the same name.
#define VELTRIX_POINTER(library, result, name, parameters, arguments) decltype(&::name) name = nullptr;
    VELTRIX_FFMPEG_FUNCTIONS(VELTRIX_POINTER)
#undef VELTRIX_POINTER
};

// The table that the forwarding functions call through. open writes it once, as a whole, and
// nothing changes it afterwards.
Functions functions;
// Empty as long as nothing has failed; written only by open and read by load after open has
// finished.
QString loadError;

// Runs under load's call_once. It opens the libraries first and then looks up the functions, and
// stops at the first failure with the loader's message in loadError and functions still null.
void open()
{
    void* handles[kLibraries] = {};
    // All the libraries are opened before any lookup, since the lookups take the handle by the
    // library named in each row. RTLD_LOCAL keeps the libraries' symbols from serving objects
    // loaded later.
    for (int library = 0; library < kLibraries; ++library) {
        // Never closed: the functions stay in use until the program ends.
        handles[library] = ::dlopen(kSonames[library], RTLD_LAZY | RTLD_LOCAL);
        if (!handles[library]) {
            // dlerror describes the latest failure and clears it when read, so it is called right
            // after the failed call, before any other use of the loader.
            loadError = QString::fromLocal8Bit(::dlerror());
            return;
        }
    }
    // The lookups fill a local copy that reaches functions only when complete. A missing symbol
    // therefore never leaves a table in which some pointers work and others are null.
    Functions found;
// Looks the name up through the handle of its own library, so the search finds FFmpeg's function
// and not the forwarding one of the same name defined below. The return leaves open itself, as the
// macro is expanded in its body.
#define VELTRIX_RESOLVE(library, result, name, parameters, arguments)                                                  \
    found.name = reinterpret_cast<decltype(&::name)>(::dlsym(handles[library], #name));                                \
    if (!found.name) {                                                                                                 \
        loadError = QString::fromLocal8Bit(::dlerror());                                                               \
        return;                                                                                                        \
    }
    VELTRIX_FFMPEG_FUNCTIONS(VELTRIX_RESOLVE)
#undef VELTRIX_RESOLVE
    functions = found;
}

} // namespace

QString FfmpegLibraries::load()
{
    static std::once_flag once;
    // open runs for the first caller, and callers on other threads wait until it has finished, so
    // loadError can be read without a lock. A failure is also final: open returns normally, the
    // flag stays set, and later calls give the same text without trying again.
    std::call_once(once, open);
    return loadError;
}

extern "C" {
// The parameters and arguments columns bring their own parentheses, so the av_free row becomes a
// function taking (void* ptr) whose body is return functions.av_free (ptr). Returning a void
// expression is valid C++, so void rows need no macro of their own. There is no null check on the
// pointer.
#define VELTRIX_FORWARD(library, result, name, parameters, arguments)                                                  \
    result name parameters                                                                                             \
    {                                                                                                                  \
        return functions.name arguments;                                                                               \
    }
// Defines the functions with C linkage under the names the headers declare, so calls elsewhere in
// the program link to them. As the headers are included above, a row whose types disagree with
// FFmpeg's declaration fails to compile instead of passing wrong arguments at run time.
VELTRIX_FFMPEG_FUNCTIONS(VELTRIX_FORWARD)
#undef VELTRIX_FORWARD
}
