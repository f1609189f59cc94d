#pragma once

#include <QString>

// The FFmpeg functions the engines call are defined here and forward to the libraries, which are
// opened on the first load(). Every entry point of an FFmpeg engine calls load() before any FFmpeg
// function. Thread-safe.
namespace FfmpegLibraries {

// Empty when the libraries are open; otherwise why they cannot be (then no FFmpeg function may be
// called).
QString load();

} // namespace FfmpegLibraries
