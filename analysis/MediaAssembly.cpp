/*
 * Builds the summary and the detailed record of a media file by querying an open oMediaInfo object
 * stream by stream. prepareMediainfoGeneral fills the general values first and then derives one
 * readable line per stream from them and the library; it also records the duration and the
 * presence of video or audio in the findings. prepareMediainfoData takes that finished summary for
 * the file rows and lists the parameters of each stream as tree, data and export keys.
 * completeMediaInfo stands apart and turns the library's own text report into a tree.
 */
#include "analysis/MediaAssembly.h"

#include "analysis/FileInfoAssembly.h"
#include "analysis/SummaryLines.h"

#include "core/TextPool.h"
#include "core/Utilities.h"
#include "engines/image/ImageThumbnails.h"
#include "engines/media/oMediaInfo.h"

#include <QRegularExpression>

namespace {

using Kind = oMediaInfo::StreamKind;

// Longest side of a cover kept in a result; the extraction command reads the original again.
constexpr int kCoverPixels = 512;

using SummaryLines::lineWithTitle;
using SummaryLines::streamName;

void add(QStringList& parts, const QString& text)
{
    addStringIfNotEmpty(parts, text);
}

} // namespace

// Expects g.format, g.filesize, g.duration and g.bitrate to be set already: the container line is
// joined from them, and the format decides whether a menu is shown. The findings are only ever
// switched on here, so the caller provides them with their starting values.
void MediaAssembly::detail::_dataFillGeneralStreamsFrom(oMediaInfo& mi, const AnalysisOptions& options, GeneralInfo& g,
                                                        AnalysisFindings& findings)
{
    StreamSummary summary;
    StreamSummaryDict dict;
    const auto keyOf = [](Kind k) { return oMediaInfo::streamKindToHumanString(k).value_or(QString()); };

    const int videos = mi.numberOfStreams(Kind::StreamVideo);
    for (int n = 0; n < videos; ++n) {
        findings.isVideo = true;
        QStringList parts;
        // The engine's own hint comes first, and the library's format name is used when there is
        // none.
        QString codec = mi.myCodecHint(Kind::StreamVideo, n);
        if (codec.isEmpty())
            codec = mi.GetVideo(n, QStringLiteral("Format"));
        add(parts, codec);
        const QString width = mi.GetVideo(n, QStringLiteral("Width"));
        const QString height = mi.GetVideo(n, QStringLiteral("Height"));
        // One dimension alone is of no use, so both must be known.
        if (!width.isEmpty() && !height.isEmpty())
            parts.append(QStringLiteral("%1x%2").arg(width, height));
        const QString frameRate = mi.GetVideo(n, QStringLiteral("FrameRate"));
        if (!frameRate.isEmpty())
            parts.append(QStringLiteral("%1 fps").arg(frameRate));
        QString bitRate = mi.GetVideo(n, QStringLiteral("BitRate/String"));
        // Some streams carry no measured rate, only the nominal one declared by the encoder.
        if (bitRate.isEmpty())
            bitRate = mi.GetVideo(n, QStringLiteral("BitRate_Nominal/String"));
        add(parts, bitRate);
        add(parts, mi.GetVideo(n, QStringLiteral("Language/String")));
        const StyledText line = lineWithTitle(parts, mi.GetVideo(n, QStringLiteral("Title")));
        // The item keeps the zero-based stream index, while streamName also gets the total, which
        // it needs to name the stream.
        dict.video.append(ExtTreeItem::mediaStreamItemWithKey(keyOf(Kind::StreamVideo), streamName("Video", n, videos),
                                                              line, static_cast<uint64_t>(n)));
    }

    const int audios = mi.numberOfStreams(Kind::StreamAudio);
    for (int n = 0; n < audios; ++n) {
        findings.isAudio = true;
        QStringList parts;
        QString codec = mi.myCodecHint(Kind::StreamAudio, n);
        // Audio has one more step than video: the hint for the codec ID is tried before the
        // general format name.
        if (codec.isEmpty())
            codec = mi.GetAudio(n, QStringLiteral("CodecID/Hint"));
        if (codec.isEmpty())
            codec = mi.GetAudio(n, QStringLiteral("Format"));
        add(parts, codec);
        const QString bitRate = mi.GetAudio(n, QStringLiteral("BitRate/String"));
        // The mode is shown only together with a rate, as in "320 kb/s CBR".
        if (!bitRate.isEmpty())
            parts.append(QStringLiteral("%1 %2").arg(bitRate, mi.GetAudio(n, QStringLiteral("BitRate_Mode"))));
        add(parts, mi.GetAudio(n, QStringLiteral("SamplingRate/String")));
        add(parts, SummaryLines::channelsText(mi.GetAudio(n, QStringLiteral("Channel(s)"))));
        add(parts, mi.GetAudio(n, QStringLiteral("Language/String")));
        const StyledText line = lineWithTitle(parts, mi.GetAudio(n, QStringLiteral("Title")));
        dict.audio.append(ExtTreeItem::mediaStreamItemWithKey(keyOf(Kind::StreamAudio), streamName("Audio", n, audios),
                                                              line, static_cast<uint64_t>(n)));
    }

    const int texts = mi.numberOfStreams(Kind::StreamText);
    for (int n = 0; n < texts; ++n) {
        QStringList parts;
        add(parts, mi.GetText(n, QStringLiteral("Format")));
        add(parts, mi.GetText(n, QStringLiteral("Language/String")));
        const StyledText line = lineWithTitle(parts, mi.GetText(n, QStringLiteral("Title")));
        dict.subtitles.append(ExtTreeItem::mediaStreamItemWithKey(
            keyOf(Kind::StreamText), streamName("Subtitles", n, texts), line, static_cast<uint64_t>(n)));
    }

    const int menus = mi.numberOfStreams(Kind::StreamMenu);
    for (int n = 0; n < menus; ++n) {
        // The two positions bound the range of chapter entries, with the end excluded: 100 and 112
        // mean 12 chapters. A missing position converts to 0.
        const long begin = mi.GetMenu(n, QStringLiteral("Chapters_Pos_Begin")).toLong();
        const long end = mi.GetMenu(n, QStringLiteral("Chapters_Pos_End")).toLong();
        // In this container a menu without chapters gets no line. Later menus keep their own index
        // all the same.
        if (end <= begin && g.format == QLatin1String("MPEG-PS"))
            continue;
        const StyledText line(QString::asprintf("%ld chapters", end - begin));
        dict.menu.append(ExtTreeItem::mediaStreamItemWithKey(keyOf(Kind::StreamMenu), streamName("Menu", n, menus),
                                                             line, static_cast<uint64_t>(n)));
    }

    // Must run before dict is moved into the summary below. The order of the terms is the order of
    // the lines.
    summary.content = dict.video + dict.audio + dict.subtitles + dict.menu;
    // These tracks join the flat list only; dict gets no entry for them, so a reader of the
    // grouped form does not see them.
    if (options.displayOtherTracksInGeneral) {
        const int others = mi.numberOfStreams(Kind::StreamOther);
        for (int n = 0; n < others; ++n) {
            QStringList parts;
            add(parts, mi.GetFromStream(Kind::StreamOther, n, QStringLiteral("Type")));
            const StyledText line =
                lineWithTitle(parts, mi.GetFromStream(Kind::StreamOther, n, QStringLiteral("Title")));
            summary.content.append(ExtTreeItem::mediaStreamItemWithKey(
                keyOf(Kind::StreamOther), streamName("Other", n, others), line, static_cast<uint64_t>(n)));
        }
    }

    // Joins whichever of the four values have text, in this order, with commas between them.
    QStringList container;
    for (const auto* value : {&g.format, &g.filesize, &g.duration, &g.bitrate})
        addStringIfNotEmpty(container, *value);
    dict.container = container.join(QStringLiteral(", "));
    summary.dict = std::move(dict);
    g.streams = std::move(summary);
}

GeneralInfo MediaAssembly::prepareMediainfoGeneral(const QString& path, const AnalysisOptions& options, oMediaInfo& mi,
                                                   AnalysisFindings& findings)
{
    // A file without a duration, such as a still picture, counts as 0. "5025.700" is cut to "5025"
    // before the conversion, because toLongLong would reject the fraction and return 0.
    const QString duration = mi.GetGeneral(0, QStringLiteral("Duration"));
    // The library gives milliseconds, sometimes with a fraction; the integer part counts.
    findings.duration =
        duration.isEmpty() ? 0 : static_cast<int64_t>(duration.section(QLatin1Char('.'), 0, 0).toLongLong());

    GeneralInfo g;
    FileInfoAssembly::getFileInfo(path, options, g);
    const QString format = mi.GetGeneral(0, QStringLiteral("Format"));
    // Set to a visible text so that the summary and its container line never start with a blank
    // format.
    g.format = format.isEmpty() ? QStringLiteral("Unknown Format") : format;
    g.formatProfile = mi.GetGeneral(0, QStringLiteral("Format_Profile"));
    g.duration = formatDurationUpToSeconds(findings.duration);
    g.bitrate = mi.GetGeneral(0, QStringLiteral("OverallBitRate/String"));
    g.imageSize = QString();

    // Cover art is preferred, and the thumbnail field is read only when there is none.
    QString cover = mi.GetGeneral(0, QStringLiteral("Cover_Data"));
    if (cover.isEmpty())
        cover = mi.GetGeneral(0, QStringLiteral("Thumbnail_Data"));
    if (!cover.isEmpty()) {
        // Several pictures come in one string, separated by " / "; only the first is kept.
        const QString first = cover.section(QStringLiteral(" / "), 0, 0);
        // Strict decoding yields no result for malformed text, whereas the default would skip the
        // bad characters and return damaged bytes.
        const auto decoded = QByteArray::fromBase64Encoding(first.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // A finished result lives as long as its list: keep album art small, not at print size.
        if (decoded && !decoded.decoded.isEmpty())
            g.coverData = ImageThumbnails::boundedPictureData(decoded.decoded, kCoverPixels);
    }

    // Comes last because it reads the format, size, duration and bitrate set above.
    detail::_dataFillGeneralStreamsFrom(mi, options, g, findings);
    return g;
}

void MediaAssembly::detail::_addStreamItemsToData(StreamDict& stream, QStringList& exportKeys, ExtTreeItemList& nodes,
                                                  const QString& key, const QString& displayName, const QString& value)
{
    // Keys, labels and short values repeat across thousands of results: keep one copy of each.
    const QString k = interned(key);
    const QString name = interned(displayName);
    const QString v = interned(value);
    // The same key goes into the data, the export list and the tree, so the three stay in step.
    // The list also preserves the order of the parameters.
    stream.insert(k, DataEntry{name, v});
    exportKeys.append(k);
    nodes.append(ExtTreeItem::itemWithKey(k, name, v));
}

ResultRecord MediaAssembly::prepareMediainfoData(const QString& path, const AnalysisOptions& options, oMediaInfo& mi,
                                                 const GeneralInfo& general)
{
    ResultRecord record;
    const QString fileGroup = QStringLiteral("File");
    // The file rows come before the streams and use group number 0; stream groups count from 1.
    record.extended.append(ExtTreeItem::groupTreeWithKey(
        fileGroup, fileGroup,
        appendStream(record, fileGroup, assembleStream(FileInfoAssembly::prepareFileStream(path, general))), 0));

    // Keys under which the value is read again through another parameter name.
    const bool si = options.useSIUnits;
    // Returns an empty string when the name needs no replacement. The size keys depend on the unit
    // option, but "Duration/String" is replaced in either case.
    const auto replacement = [si](const QString& name) -> QString {
        if (si && name == QLatin1String("StreamSize/String"))
            return QStringLiteral("StreamSize/String/SI");
        if (si && name == QLatin1String("Source_StreamSize/String"))
            return QStringLiteral("Source_StreamSize/String/SI");
        if (name == QLatin1String("Duration/String"))
            return QStringLiteral("Duration/String1");
        return {};
    };

    for (const int kind : oMediaInfo::streamKindsInVisitingOrder()) {
        const QString display = oMediaInfo::streamKindToHumanString(kind).value_or(QString());
        const int count = mi.numberOfStreams(kind);
        QList<StreamDict> streams;
        QList<QStringList> keyLists;
        for (int n = 0; n < count; ++n) {
            StreamDict stream;
            QStringList keys;
            ExtTreeItemList nodes;
            // Takes the stream index before the kind, the reverse of GetI below.
            const int parameters = mi.numberOfOptionsInStreamAtIndex(n, kind);
            for (int i = 0; i < parameters; ++i) {
                const QString name = mi.GetI(kind, n, i, oMediaInfo::InfoName);
                // The first letter of the options tells whether the library would show the
                // parameter in its own report. Testing it first avoids fetching text for hidden
                // ones.
                if (!mi.GetI(kind, n, i, oMediaInfo::InfoOptions).startsWith(QLatin1Char('Y')))
                    continue;
                QString value = mi.GetI(kind, n, i, oMediaInfo::InfoText);
                if (value.isEmpty())
                    continue;
                QString displayName = mi.GetI(kind, n, i, oMediaInfo::InfoNameText);
                if (displayName.isEmpty())
                    displayName = name;
                QString key = name;
                // The stored key names the parameter that the value was read from, while the label
                // remains that of the original one.
                if (const QString other = replacement(name); !other.isEmpty()) {
                    key = other;
                    value = mi.GetFromStream(kind, n, other);
                }
                detail::_addStreamItemsToData(stream, keys, nodes, key, displayName, value);
            }
            // A stream with no rows is left out of the tree and of both lists, which keeps streams
            // and keyLists at equal length.
            if (nodes.isEmpty())
                continue;
            // A number is added only when there are several streams. It comes from the library's
            // index, so it does not close up when an earlier stream was skipped.
            const QString groupName = count == 1 ? display : QStringLiteral("%1 #%2").arg(display).arg(n + 1);
            record.extended.append(
                ExtTreeItem::groupTreeWithKey(display, groupName, nodes, static_cast<uint64_t>(n + 1)));
            streams.append(stream);
            keyLists.append(keys);
        }
        // The kind gets a data entry even when its list is empty; export keys are stored only if
        // there are some.
        record.data.insert(display, streams);
        if (!keyLists.isEmpty())
            record.exportOptions.insert(display, keyLists);
    }
    return record;
}

// Reads the report line by line: a line with one " : " is a name and value, and other text opens a
// new group that takes the rows after it. Rows before the first heading land at the top level.
ExtTreeItemList MediaAssembly::completeMediaInfo(oMediaInfo& mi)
{
    ExtTreeItemList result;
    ExtTreeItemList* current = &result;
    std::shared_ptr<ExtTreeItemList> currentChildren;
    // The library ends lines with "\n" here where it used "\r" on the Mac; either splits a line.
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString& element : mi.Inform().split(lineBreak)) {
        // Blank lines separate the sections, and a "\r\n" pair also splits into an extra empty
        // element.
        if (element.isEmpty())
            continue;
        const QStringList parts = element.split(QStringLiteral(" : "));
        if (parts.size() == 2) {
            current->append(ExtTreeItem::itemWithName(parts[0].trimmed(), parts[1].trimmed()));
            continue;
        }
        auto group = ExtTreeItem::groupTreeWithKey(QString(), element, {}, 0);
        // A heading is no parameter, so the group is left without a key.
        group->setKey(std::nullopt);
        result.append(group);
        // Keeps the child list alive while current points into it. Rows are added after the group
        // is already in the result, which works because the group shares this list.
        currentChildren = group->children();
        current = currentChildren.get();
    }
    return result;
}
