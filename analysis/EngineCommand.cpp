/*
 * Runs an engine command by finding its kind in a table that pairs a runner with a function naming
 * the engine at work. run marks that engine's stage, calls the runner on the calling thread and
 * marks Idle afterwards. The runners are thin adapters that hand the request's path and argument
 * to an engine and turn the answer into a Result. The remaining functions translate the arguments
 * and answers that travel as text or bytes: the metadata groups of a removal and the encoded
 * timeline.
 */
#include "analysis/EngineCommand.h"

#include "analysis/EngineDumps.h"
#include "core/NativePath.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"
#include "engines/timeline/oTimeline.h"
#include "engines/videoframe/VideoFrameDecoder.h"

#include <QDir>

#include <QFileInfo>

#include <array>

using AnalysisProgress::Stage;
using Kind = EngineCommand::Kind;
using Result = EngineCommand::Result;
using Request = EngineCommand::Request;

namespace {

// A dump's engine depends on the argument, so the stage is worked out per request. An unknown name
// gives Idle because no engine will run: dump refuses the same name.
Stage stageOfDump(const Request& request)
{
    const std::optional<EngineDumps::Kind> kind = EngineDumps::kindNamed(request.argument);
    if (!kind)
        return Stage::Idle;
    switch (*kind) {
    case EngineDumps::Kind::MediaInfo:
    case EngineDumps::Kind::MediaInfoComplete:
    case EngineDumps::Kind::MediaInfoTrace:
        return Stage::MediaEngine;
    case EngineDumps::Kind::ExifTool:
        return Stage::TagTool;
    case EngineDumps::Kind::Mp4:
        return Stage::FileReading;
    // These kinds leave the switch and share the ImageEngine stage below, the system image decoder
    // included.
    case EngineDumps::Kind::Exiv2:
    case EngineDumps::Kind::Exiv2Structure:
    case EngineDumps::Kind::Xmp:
    case EngineDumps::Kind::FormattedXmp:
    case EngineDumps::Kind::SystemImage:
        break;
    }
    return Stage::ImageEngine;
}

Result extractCovers(const Request& request)
{
    Result result;
    // The list of files is filled through a pointer, apart from the success flag, so that files
    // written before a failure can still be reported.
    result.ok = oMediaInfo::saveCoversOfFile(request.path, request.argument, &result.written);
    return result;
}

Result extractPreviews(const Request& request)
{
    Result result;
    result.ok = oEXIV2::savePreviewsOfFile(request.path, request.argument, &result.written);
    return result;
}

Result extractAttachments(const Request& request)
{
    Result result;
    // Unlike the other two extractions, which pass the path on as given, this one makes it
    // absolute first.
    result.ok = ExifToolUtilities::saveEmbeddedFilesFromFile(NativePath::absolute(request.path), request.argument,
                                                             &result.written);
    return result;
}

Result dump(const Request& request)
{
    Result result;
    const std::optional<EngineDumps::Kind> kind = EngineDumps::kindNamed(request.argument);
    if (!kind) {
        result.failureReason = QStringLiteral("unknown dump '%1'").arg(request.argument);
        return result;
    }
    // Presence decides, not length: an empty report still counts as a success. Without a report,
    // ok stays false and the reason stays empty, which tells the caller no more than that the
    // engine could not make it.
    if (std::optional<QString> report = EngineDumps::dumpOfFile(*kind, request.path)) {
        result.ok = true;
        result.text = std::move(*report);
    }
    return result;
}

Result removeMetadata(const Request& request)
{
    Result result;
    const std::optional<oEXIV2::_oEXIV2Metadata> groups = EngineCommand::groupsNamed(request.argument);
    if (!groups) {
        result.failureReason = QStringLiteral("unknown metadata groups '%1'").arg(request.argument);
        return result;
    }
    // The file is rewritten in place, so the groups are checked first: a misspelt word returns
    // above and leaves the file untouched.
    result.ok = oEXIV2::removeMetadata(*groups, request.path, &result.failureReason);
    return result;
}

// Each step of the reading is progress, so that the helper is never given up while it reads; how far
// it has come goes to the command's caller.
Result timeline(const Request& request)
{
    AnalysisProgress::setPermille(0);
    const oTimeline::Result read = oTimeline::readFile(request.path, [](uint64_t done, uint64_t total) {
        // With 250 of 1000 done this gives 250. The minimum caps the value at 1000 should done
        // overshoot the total, and a total of 0 reports 0 instead of dividing by it.
        AnalysisProgress::setPermille(total ? static_cast<int>(std::min(done, total) * 1000 / total) : 0);
        AnalysisProgress::advance();
    });
    // Leaves the range 0 to 1000 once the reading is over, after a failure as well as a success.
    AnalysisProgress::setPermille(-1);
    Result result;
    result.ok = read.ok;
    if (read.ok)
        result.data = read.timeline.encode();
    else
        result.failureReason = read.message;
    return result;
}

Result videoFrame(const Request& request)
{
    Result result;
    VideoFrameDecoder::Frame frame = VideoFrameDecoder::frameOfFile(request.path, EngineCommand::kVideoFrameMaxSide);
    if (frame.image.isNull()) {
        result.failureReason = frame.failureReason;
        return result;
    }
    // The argument is a folder, which must exist already, since saving an image creates no
    // directories. The file name is fixed, so a second frame written to the same folder replaces
    // the first.
    const QString file = QDir(request.argument).filePath(QLatin1String(EngineCommand::kVideoFrameFileName));
    if (!frame.image.save(file, "PNG")) {
        result.failureReason = QStringLiteral("cannot write %1").arg(file);
        return result;
    }
    result.ok = true;
    result.written.append(file);
    return result;
}

// The table's stage column holds functions because a dump has to look at its request; this one and
// the four after it ignore theirs and answer a constant.
constexpr Stage mediaEngine(const Request&)
{
    return Stage::MediaEngine;
}
constexpr Stage imageEngine(const Request&)
{
    return Stage::ImageEngine;
}
constexpr Stage tagTool(const Request&)
{
    return Stage::TagTool;
}
constexpr Stage timelineEngine(const Request&)
{
    return Stage::TimelineEngine;
}
constexpr Stage videoDecoder(const Request&)
{
    return Stage::VideoDecoder;
}

// The size is written out, so it has to change together with the rows: with too few rows the rest
// would be zeroed entries holding null function pointers, and with too many the code does not
// compile. Lookup goes by kind, so the order of rows is free.
constexpr std::array<EngineCommand::Entry, 7> kTable = {{
    {Kind::ExtractCovers, "extract covers", mediaEngine, extractCovers},
    {Kind::ExtractPreviews, "extract previews", imageEngine, extractPreviews},
    {Kind::ExtractAttachments, "extract attachments", tagTool, extractAttachments},
    {Kind::Dump, "dump", stageOfDump, dump},
    {Kind::RemoveMetadata, "remove metadata", imageEngine, removeMetadata},
    {Kind::Timeline, "timeline", timelineEngine, timeline},
    {Kind::VideoFrame, "video frame", videoDecoder, videoFrame},
}};

// Ties a word to the member it switches, so that groupsNamed and groupsName read the same table
// and cannot drift apart.
struct GroupName {
    const char* name;
    bool oEXIV2::_oEXIV2Metadata::*flag;
};
constexpr GroupName kGroups[] = {
    {"exif", &oEXIV2::_oEXIV2Metadata::exif}, {"makernote", &oEXIV2::_oEXIV2Metadata::makernote},
    {"gps", &oEXIV2::_oEXIV2Metadata::gps},   {"iptc", &oEXIV2::_oEXIV2Metadata::iptc},
    {"xmp", &oEXIV2::_oEXIV2Metadata::xmp},
};

} // namespace

std::span<const EngineCommand::Entry> EngineCommand::table()
{
    return kTable;
}

// Takes the raw byte, so a value from outside can be checked before it is treated as a Kind. The
// answer points into the constant table and stays valid for the life of the program.
const EngineCommand::Entry* EngineCommand::entry(quint8 kind)
{
    for (const Entry& e : kTable)
        if (static_cast<quint8>(e.kind) == kind)
            return &e;
    return nullptr;
}

EngineCommand::Result EngineCommand::run(const Request& request)
{
    const Entry* command = entry(static_cast<quint8>(request.kind));
    if (!command)
        return {false, {}, {}, QStringLiteral("unknown command")};
    // The stage has to be set before the runner starts, or a crash inside the engine would be
    // blamed on whatever was marked before. Idle follows whether or not the command succeeded.
    AnalysisProgress::setStage(command->stage(request));
    Result result = command->run(request);
    AnalysisProgress::setStage(Stage::Idle);
    return result;
}

// "Exif, GPS" sets exif and gps, and a repeated word does no harm. "exif,foo" is refused as a
// whole, so that a typing error does not lead to a partial removal. So is "exif, ": its second
// part is a space, which is not skipped as empty but trims to a word no group has.
std::optional<oEXIV2::_oEXIV2Metadata> EngineCommand::groupsNamed(const QString& text)
{
    oEXIV2::_oEXIV2Metadata groups;
    bool any = false;
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString w = word.trimmed().toLower();
        const auto group = std::find_if(std::begin(kGroups), std::end(kGroups),
                                        [&w](const GroupName& g) { return w == QLatin1String(g.name); });
        if (group == std::end(kGroups))
            return std::nullopt;
        groups.*(group->flag) = true;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return groups;
}

// Names come out in table order, whatever order they were given in: xmp and exif give "exif,xmp".
// No group set gives an empty text, which groupsNamed refuses.
QString EngineCommand::groupsName(const oEXIV2::_oEXIV2Metadata& groups)
{
    QStringList names;
    for (const GroupName& g : kGroups)
        if (groups.*(g.flag))
            names.append(QLatin1String(g.name));
    return names.join(QLatin1Char(','));
}

std::optional<FileTimeline> EngineCommand::timelineOf(const Result& result)
{
    if (!result.ok)
        return std::nullopt;
    return FileTimeline::decode(result.data);
}
