#pragma once

#include "engines/timeline/StreamTimeline.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// The only door to FFmpeg's libraries for the stream timeline: it reads every packet of a file
// once through the demuxer, without decoding anything, and gathers them into a FileTimeline.
// Picture types come from the codec's parser (H.264, HEVC, MPEG-1/2 video, MPEG-4 Part 2, and
// any other codec whose parser tells them), which reads headers only.
//
// Ownership: readFile opens the file itself and owns every FFmpeg handle it creates (the file
// descriptor, the I/O context and its buffer, the demuxer, one parser and its codec context per
// stream), each in one RAII holder, all released before it returns. Only the named file is read:
// the demuxer may open no other file or address (playlists, references, concatenations).
//
// Threads: any thread; readings on different threads are independent. The progress function and
// the cancel flag are used on the reading thread.
//
// Failures: nothing throws. A file that cannot be opened, is not a regular file, is not a media
// container, holds no audio, video or subtitle stream, or breaks the demuxer half way answers
// ok false with a message that is never empty, in the user's language. A cancelled reading
// answers ok false, cancelled.
class oTimeline {
    Q_DECLARE_TR_FUNCTIONS(oTimeline)

public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString message; // why it failed; empty on success
        FileTimeline timeline;
    };
    // Bytes handed to the demuxer so far (a stretch read again counts again) and the file's size;
    // called every few hundred kilobytes, also while the demuxer searches for its next packet.
    using Progress = std::function<void(uint64_t done, uint64_t total)>;

    static Result readFile(const QString& path, const Progress& progress = {},
                           const std::atomic<bool>* cancel = nullptr);

    // "Lavf 59.27.100, Lavc 59.37.100".
    static QString libVersion();
};
