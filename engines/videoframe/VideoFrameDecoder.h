#pragma once

#include <QImage>
#include <QString>

// One picture of a video, decoded with FFmpeg: the frame about a tenth into the video, or a
// later one when that frame is nearly all black (a fade-in, a black leader). Attached pictures
// (covers) are not the video; the display aspect ratio and rotation are applied.
//
//     VideoFrameDecoder::Frame frame = VideoFrameDecoder::frameOfFile(path, 1024);
//
// Threads: any thread; each call owns its FFmpeg state. Meant to run in the analyzer helper,
// since a decoder reading a hostile file may crash.
// Failures: nothing throws; a file without a decodable video answers a null image and a reason.
namespace VideoFrameDecoder {

struct Frame {
    QImage image;          // RGB, at most maxSide pixels on its longer side; null on failure
    QString failureReason; // when image is null
};

Frame frameOfFile(const QString& path, int maxSide);

// Whether a picture is nearly all black: the test that makes the decoder look further.
bool isNearlyBlack(const QImage& image);

// The FFmpeg libraries' versions ("libavcodec 59.37.100, …").
QString libraryVersions();

} // namespace VideoFrameDecoder
