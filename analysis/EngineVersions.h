#pragma once

#include <QString>

// The versions of the engines this build runs, for the preferences' experimental pane and the
// About box.
//
// Threads: current() may block (it runs "exiftool -ver"), so it runs off the main thread; any
// thread will do. Failures: a version that cannot be had reads "".
struct EngineVersions {
    QString mediaInfo; // the library's own text, as "MediaInfoLib - v23.04"
    QString exiv2;     // "0.27.6"
    QString libheif;   // "1.15.1"
    QString exifTool;  // "12.57"
    QString ffmpeg;    // the timeline's libraries, as "Lavf 59.27.100, Lavc 59.37.100"

    static EngineVersions current();
    // "%1, exiftool - v%2" with the MediaInfo and ExifTool versions, then a line with Exiv2's
    // and libheif's, then one with FFmpeg's.
    QString text() const;
};
