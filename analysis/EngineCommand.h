#pragma once

#include "core/AnalysisProgress.h"
#include "engines/image/oEXIV2.h"
#include "engines/timeline/StreamTimeline.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

// The engine calls made for commands outside the analysis, in one table: extracting covers,
// previews or attachments into a folder, the engines' own reports (dumps), removing metadata
// from an image, and reading a media file's stream timeline. The command line, the analyzer helper and the window all
// name a command by its Kind and run it through this table, so each command is written once.
//
//     EngineCommand::Result r = EngineCommand::run({EngineCommand::Kind::Dump, path, "exiv2"});
//
// Threads: run on any thread, one command at a time per process (the media reports change
// process-wide library options). The helper runs each command in a process of its own through
// AnalyzerCommand; run itself is the engine call on the calling thread.
// Failures: nothing throws; a command that fails answers ok false, with a reason when more is
// known than that the engine could not read the file.
struct EngineCommand {
    enum class Kind : quint8 {
        ExtractCovers = 1,      // a media file's covers and thumbnails (media engine)
        ExtractPreviews = 2,    // an image's embedded previews (image engine)
        ExtractAttachments = 3, // a Matroska file's attached files (ExifTool)
        Dump = 4,               // an engine's own report (EngineDumps)
        RemoveMetadata = 5,     // metadata groups removed from an image in place (image engine)
        Timeline = 6,           // every packet of a media file, per stream and second (timeline engine)
        VideoFrame = 7,         // a picture of a video as frame.png in the folder (video frame engine)
    };

    struct Request {
        Kind kind = Kind::Dump;
        QString path;     // the file the command is about
        QString argument; // the destination folder, the dump's name, or the removal's groups (groupsName)
    };

    struct Result {
        // An extraction: the file was read and everything found in it was written; a dump: the
        // report was made; a removal: the file was rewritten, or held nothing to remove.
        bool ok = false;
        QString text;          // the report of a dump
        QStringList written;   // the files an extraction wrote, in writing order, also after a failure
        QString failureReason; // when ok is false: why, if more is known than that the engine could not
        QByteArray data;       // a timeline: its compact form (FileTimeline::encode)
    };

    using Runner = std::function<Result(const Request&)>;

    struct Entry {
        Kind kind;
        const char* name; // for the log
        // The engine the command runs in, so that a crash or a hang is blamed on it.
        AnalysisProgress::Stage (*stage)(const Request&);
        Result (*run)(const Request&);
    };
    static std::span<const Entry> table();
    // Null for a byte that names no kind (a request from elsewhere).
    static const Entry* entry(quint8 kind);

    // Marks the command's stage, runs it on the calling thread, and marks Idle again.
    static Result run(const Request& request);

    // The longest side of the picture VideoFrame writes.
    static constexpr int kVideoFrameMaxSide = 1024;
    static constexpr const char* kVideoFrameFileName = "frame.png";

    // The removal's groups as a request argument and back: a comma-separated list of exif,
    // makernote, gps, iptc and xmp (any case); absent when a word is unknown or none is given.
    static std::optional<oEXIV2::_oEXIV2Metadata> groupsNamed(const QString& text);
    static QString groupsName(const oEXIV2::_oEXIV2Metadata& groups);

    // The timeline a successful Timeline command answered; absent for a failure or broken data.
    static std::optional<FileTimeline> timelineOf(const Result& result);
};
