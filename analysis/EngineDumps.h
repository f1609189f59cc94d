#pragma once

#include <QList>
#include <QString>

#include <optional>

// The engines' own reports of one file, for the debug commands and `veltrix-cli --dump`: one
// table, so both offer the same dumps under the same names.
//
// Threads: dumpOfFile runs on any thread, but the MediaInfo complete and trace reports briefly
// change process-wide library options (see oMediaInfo), so callers run at most one dump at a
// time. Failures: nothing throws; a dump the engine cannot make answers absent, and the caller
// shows fallbackText instead.
class EngineDumps {
public:
    enum class Kind {
        MediaInfo,         // the standard report
        MediaInfoComplete, // every parameter
        MediaInfoTrace,    // the parse trace
        Exiv2,             // Exif, IPTC and XMP listing
        Exiv2Structure,    // the library's structure print
        Xmp,               // the raw XMP packet
        FormattedXmp,      // the packet's three top-level nodes, the middle one indented
        ExifTool,          // every tag with group and id
        Mp4,               // the MP4/QuickTime metadata boxes
        SystemImage,       // the path and the system image decoder's properties, "key = value"
    };
    EngineDumps() = delete;

    // The kinds veltrix-cli offers, in its order, with their option names ("mediainfo", …, "mp4").
    static const QList<Kind>& commandLineKinds();
    static QString name(Kind kind);
    static std::optional<Kind> kindNamed(const QString& name);

    static std::optional<QString> dumpOfFile(Kind kind, const QString& path);
    // What is shown when a dump answers absent: "no output", or "<No output>" for ExifTool, MP4 and
    // the system image decoder.
    static QString fallbackText(Kind kind);

    // The media engine's parameter list for reading: section titles set apart and underlined.
    static QString mediaInfoParameterList();
    // The rule behind it: lines split at "\r" or "\n", empty ones dropped; a line without ";" (a section
    // title) becomes an empty line, the title and a rule; other lines stay; joined with "\n".
    static QString _formatParameterList(const QString& csv);

    // "%1\n%2\n%3" of the packet's first top-level node, its second pretty-printed and its third;
    // absent when the packet does not parse into exactly three such nodes.
    static std::optional<QString> _formattedXmp(const QString& packet);
};
