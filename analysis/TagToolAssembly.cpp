/*
 * Builds the summary and the detailed record of a file from the tags ExifTool printed. For the
 * summary, the file's type, duration and bit rate are settled first; then the tag keys are sorted
 * into tracks, each track is classed as video, audio or text, and its tags become one line of
 * parts. The container line is joined from the fields settled before it, so the stream lines come
 * last. The detailed record takes the finished summary as input for its file section and lists the
 * tags by group, without regard to tracks.
 */
#include "analysis/TagToolAssembly.h"

#include "analysis/FileInfoAssembly.h"
#include "analysis/ImageAssembly.h"
#include "analysis/SummaryLines.h"
#include "core/Utilities.h"
#include "engines/image/ImageThumbnails.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolImageInfo.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

using Kind = oMediaInfo::StreamKind;

// Longest side of a cover kept in a result, as on the media path.
constexpr int kCoverPixels = 512;

// ExifTool names its tags with all their group families ("File.File.Other..FileType"), so a tag
// of the file's own group is found by its name wherever its key puts the families.
const ExifToolEntry* fileTag(const ExifToolData& d, const char* name)
{
    if (const ExifToolEntry* exact = d.find(QStringLiteral("File.%1").arg(QLatin1String(name))))
        return exact;
    // The leading dot makes the whole last part of the key match: "File.File.Other..FileType" ends
    // with ".FileType", while a key ending in "MyFileType" does not.
    const QString suffix = QLatin1Char('.') + QLatin1String(name);
    for (const QString& key : d.exifKeys) {
        const ExifToolEntry* entry = d.find(key);
        if (entry && key.startsWith(QLatin1String("File.")) && key.endsWith(suffix))
            return entry;
    }
    return nullptr;
}

// Answers the first Composite tag of that name in key order, wherever the families between stand,
// or null when there is none.
const ExifToolEntry* compositeTag(const ExifToolData& d, const char* name)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(name);
    for (const QString& key : d.exifKeys)
        if (key.startsWith(QLatin1String("Composite.")) && key.endsWith(suffix))
            return d.find(key);
    return nullptr;
}

// The tags of one stream: a QuickTime or Matroska track group, or the audio (and video) fields of
// a format that has no track groups (RIFF, MPEG, FLAC, Vorbis, Opus, AIFF).
struct TrackTags {
    QString family; // group 0
    // Entries by bare tag name. A name can occur several times in one track, so each keeps a list
    // in key order. The pointers are borrowed from the ExifToolData, which must outlive the
    // tracks.
    QHash<QString, QList<const ExifToolEntry*>> tags;

    // The order of the names is their priority: the first name present wins, and of its entries
    // the first one.
    const ExifToolEntry* first(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            if (const auto it = tags.constFind(QLatin1String(name)); it != tags.cend() && !it->isEmpty())
                return it->front();
        return nullptr;
    }
    // Only the entry chosen by first() is read. If its value is blank the answer is empty, and the
    // later names are not tried.
    QString text(std::initializer_list<const char*> names) const
    {
        const ExifToolEntry* entry = first(names);
        return entry ? entry->value.trimmed() : QString();
    }
    // Unlike text(), this passes over entries without a number and goes on to the next entry or
    // name. 0 stands for "not found", and callers treat it so.
    double number(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            for (const ExifToolEntry* entry : tags.value(QLatin1String(name)))
                if (entry->number)
                    return *entry->number;
        return 0;
    }
    // Tests presence only; a tag with an empty value counts.
    bool has(std::initializer_list<const char*> names) const { return first(names) != nullptr; }
    // Looks through all entries of the name, as the telling value need not be the first one.
    bool anyValueContains(const char* name, const char* word) const
    {
        for (const ExifToolEntry* entry : tags.value(QLatin1String(name)))
            if (entry->value.contains(QLatin1String(word), Qt::CaseInsensitive))
                return true;
        return false;
    }
};

struct Tracks {
    // In the order in which the tracks first appear among the keys.
    QList<TrackTags> tracks;
    int chapters = 0;
};

// Sorts the keys into tracks by their first two parts. A numbered track is identified by family
// and group, such as "QuickTime:Track1", so equal track numbers of two families stay apart; a
// family without track groups forms one track as a whole. Other keys are ignored.
Tracks tracksOf(const ExifToolData& d)
{
    static const QRegularExpression trackGroup(QStringLiteral("^Track\\d+$"));
    static const QRegularExpression chapterGroup(QStringLiteral("^Chapter\\d+$"));
    static const QStringList trackless = {QStringLiteral("RIFF"),   QStringLiteral("MPEG"), QStringLiteral("FLAC"),
                                          QStringLiteral("Vorbis"), QStringLiteral("Opus"), QStringLiteral("AIFF")};
    Tracks result;
    QStringList order;
    QHash<QString, TrackTags> byId;
    QSet<QString> chapters;
    for (const QString& key : d.exifKeys) {
        const QStringList parts = key.split(QLatin1Char('.'));
        // Full keys have at least five parts, family first and tag name last, and empty parts
        // count: "File.File.Other..FileType" splits into five. Shorter keys such as "Duration"
        // carry no track.
        if (parts.size() < 5)
            continue;
        const QString& family = parts[0];
        const QString& group = parts[1];
        if (family == QLatin1String("Matroska") && chapterGroup.match(group).hasMatch()) {
            // A chapter has several tags, so its group name goes into a set and is counted once.
            chapters.insert(group);
            continue;
        }
        QString id;
        if (trackGroup.match(group).hasMatch())
            id = family + QLatin1Char(':') + group;
        else if (trackless.contains(family))
            id = family;
        else
            continue;
        if (!byId.contains(id)) {
            order.append(id);
            byId[id].family = family;
        }
        if (const ExifToolEntry* entry = d.find(key))
            byId[id].tags[parts.last()].append(entry);
    }
    // The hash has no order, so the recorded one decides how the streams are numbered later.
    for (const QString& id : order)
        result.tracks.append(byId.value(id));
    result.chapters = static_cast<int>(chapters.size());
    return result;
}

// The lookup is in lower case, so table keys must be written in lower case or they are never
// found. "AVC1" finds "avc1" and gives "AVC"; a code not in the table comes back trimmed but
// otherwise as printed.
QString fromTable(const QHash<QString, QString>& table, const QString& code)
{
    return table.value(code.trimmed().toLower(), code.trimmed());
}

// Codec names as the media engine gives them, from the codes ExifTool prints.
QString videoCodec(const TrackTags& t)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("avc1"), QStringLiteral("AVC")},
        {QStringLiteral("avc3"), QStringLiteral("AVC")},
        {QStringLiteral("h264"), QStringLiteral("AVC")},
        {QStringLiteral("x264"), QStringLiteral("AVC")},
        {QStringLiteral("hvc1"), QStringLiteral("HEVC")},
        {QStringLiteral("hev1"), QStringLiteral("HEVC")},
        {QStringLiteral("dvh1"), QStringLiteral("HEVC")},
        {QStringLiteral("dvhe"), QStringLiteral("HEVC")},
        {QStringLiteral("mp4v"), QStringLiteral("MPEG-4 Visual")},
        {QStringLiteral("xvid"), QStringLiteral("XviD")},
        {QStringLiteral("divx"), QStringLiteral("DivX")},
        {QStringLiteral("dx50"), QStringLiteral("DivX")},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG")},
        {QStringLiteral("mjpg"), QStringLiteral("JPEG")},
        {QStringLiteral("mjpa"), QStringLiteral("JPEG")},
        {QStringLiteral("av01"), QStringLiteral("AV1")},
        {QStringLiteral("vp08"), QStringLiteral("VP8")},
        {QStringLiteral("vp09"), QStringLiteral("VP9")},
        {QStringLiteral("apch"), QStringLiteral("ProRes")},
        {QStringLiteral("apcn"), QStringLiteral("ProRes")},
        {QStringLiteral("apcs"), QStringLiteral("ProRes")},
        {QStringLiteral("apco"), QStringLiteral("ProRes")},
        {QStringLiteral("ap4h"), QStringLiteral("ProRes")},
        {QStringLiteral("ap4x"), QStringLiteral("ProRes")},
        {QStringLiteral("s263"), QStringLiteral("H.263")},
        {QStringLiteral("h263"), QStringLiteral("H.263")},
        {QStringLiteral("v_mpeg4/iso/avc"), QStringLiteral("AVC")},
        {QStringLiteral("v_mpegh/iso/hevc"), QStringLiteral("HEVC")},
        {QStringLiteral("v_vp8"), QStringLiteral("VP8")},
        {QStringLiteral("v_vp9"), QStringLiteral("VP9")},
        {QStringLiteral("v_av1"), QStringLiteral("AV1")},
        {QStringLiteral("v_mpeg4/iso/asp"), QStringLiteral("MPEG-4 Visual")},
        {QStringLiteral("v_mpeg2"), QStringLiteral("MPEG-2")},
        {QStringLiteral("v_mjpeg"), QStringLiteral("JPEG")},
        {QStringLiteral("v_theora"), QStringLiteral("Theora")},
    };
    // QuickTime, Matroska and RIFF name the codec in different tags; the first one present is
    // used.
    return fromTable(codes, t.text({"CompressorID", "CodecID", "VideoCodec"}));
}

// Families that already settle the codec are answered before any code is looked up. For the rest
// the code comes from the first format tag present and goes through the table.
QString audioCodec(const TrackTags& t)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("mp4a"), QStringLiteral("AAC")},
        {QStringLiteral("alac"), QStringLiteral("ALAC")},
        {QStringLiteral("ac-3"), QStringLiteral("AC-3")},
        {QStringLiteral("ec-3"), QStringLiteral("E-AC-3")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("lpcm"), QStringLiteral("PCM")},
        {QStringLiteral("sowt"), QStringLiteral("PCM")},
        {QStringLiteral("twos"), QStringLiteral("PCM")},
        {QStringLiteral("in24"), QStringLiteral("PCM")},
        {QStringLiteral("in32"), QStringLiteral("PCM")},
        {QStringLiteral("fl32"), QStringLiteral("PCM")},
        {QStringLiteral("fl64"), QStringLiteral("PCM")},
        {QStringLiteral("raw"), QStringLiteral("PCM")},
        {QStringLiteral(".mp3"), QStringLiteral("MP3")},
        {QStringLiteral("samr"), QStringLiteral("AMR")},
        {QStringLiteral("a_vorbis"), QStringLiteral("Vorbis")},
        {QStringLiteral("a_opus"), QStringLiteral("Opus")},
        {QStringLiteral("a_aac"), QStringLiteral("AAC")},
        {QStringLiteral("a_ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("a_eac3"), QStringLiteral("E-AC-3")},
        {QStringLiteral("a_dts"), QStringLiteral("DTS")},
        {QStringLiteral("a_flac"), QStringLiteral("FLAC")},
        {QStringLiteral("a_mpeg/l3"), QStringLiteral("MP3")},
        {QStringLiteral("a_mpeg/l2"), QStringLiteral("MPEG Audio")},
        {QStringLiteral("a_pcm/int/lit"), QStringLiteral("PCM")},
        {QStringLiteral("a_pcm/int/big"), QStringLiteral("PCM")},
        {QStringLiteral("a_pcm/float/ieee"), QStringLiteral("PCM")},
        {QStringLiteral("microsoft pcm"), QStringLiteral("PCM")},
        {QStringLiteral("microsoft ieee float"), QStringLiteral("PCM")},
        {QStringLiteral("mpeg layer 3"), QStringLiteral("MP3")},
    };
    if (t.family == QLatin1String("MPEG")) {
        // Only version 1 with layer 3 is named MP3; other combinations get the general name.
        const bool mp3 =
            t.text({"MPEGAudioVersion"}) == QLatin1String("1") && t.text({"AudioLayer"}) == QLatin1String("3");
        return mp3 ? QStringLiteral("MP3") : QStringLiteral("MPEG Audio");
    }
    // For these three the family name is also the codec name.
    if (t.family == QLatin1String("FLAC") || t.family == QLatin1String("Vorbis") || t.family == QLatin1String("Opus"))
        return t.family;
    if (t.family == QLatin1String("AIFF"))
        return QStringLiteral("PCM");
    QString code = t.text({"AudioFormat", "CodecID", "Encoding", "AudioCodec"});
    // Matroska's AAC ids carry the profile ("A_AAC/MPEG4/LC").
    if (code.startsWith(QLatin1String("A_AAC"), Qt::CaseInsensitive))
        code = QStringLiteral("A_AAC");
    return fromTable(codes, code);
}

// An unlisted subtitle code is shown as printed, and a track without either tag gives an empty
// text that the caller drops.
QString textCodec(const TrackTags& t)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("s_text/utf8"), QStringLiteral("UTF-8")},
        {QStringLiteral("s_text/ass"), QStringLiteral("ASS")},
        {QStringLiteral("s_text/ssa"), QStringLiteral("SSA")},
        {QStringLiteral("s_text/webvtt"), QStringLiteral("WebVTT")},
        {QStringLiteral("s_hdmv/pgs"), QStringLiteral("PGS")},
        {QStringLiteral("s_vobsub"), QStringLiteral("VobSub")},
        {QStringLiteral("tx3g"), QStringLiteral("Timed Text")},
    };
    return fromTable(codes, t.text({"CodecID", "OtherFormat"}));
}

// "English" from "eng"; "" for undetermined or unknown codes.
QString languageName(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("und"))
        return {};
    // Three-letter codes are tried before two-letter ones, so "deu" and "de" both give "German".
    QLocale::Language language = QLocale::codeToLanguage(trimmed, QLocale::ISO639Part2);
    if (language == QLocale::AnyLanguage)
        language = QLocale::codeToLanguage(trimmed, QLocale::ISO639Part1);
    return language == QLocale::AnyLanguage || language == QLocale::C ? QString() : QLocale::languageToString(language);
}

// Gives the count as text, the form that channelsText expects. A number from the tags comes first;
// without one, a channel mode containing "Single" means 1 and any other mode means 2, so "Joint
// Stereo" ends as "Stereo" in the line.
QString channelCount(const TrackTags& t)
{
    if (const double n = t.number({"AudioChannels", "NumChannels", "Channels"}); n > 0)
        return QString::number(static_cast<int>(n));
    const QString mode = t.text({"ChannelMode"});
    if (mode.isEmpty())
        return {};
    return mode.contains(QLatin1String("Single"), Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("2");
}

// None marks a track that gets no summary line.
enum class TrackKind { None, Video, Audio, Text };

// The declared type decides before any guess from other tags, and TrackType is tested fully before
// HandlerType. Within one name, video is tested before audio and audio before text.
TrackKind kindOf(const TrackTags& t)
{
    for (const char* name : {"TrackType", "HandlerType"}) {
        if (t.anyValueContains(name, "Video"))
            return TrackKind::Video;
        if (t.anyValueContains(name, "Audio") || t.anyValueContains(name, "Sound"))
            return TrackKind::Audio;
        if (t.anyValueContains(name, "Subtitle") || t.anyValueContains(name, "Text") ||
            t.anyValueContains(name, "Caption"))
            return TrackKind::Text;
    }
    // Without a usable type the track is judged by tags typical of a kind. Video goes first, so a
    // track with both a VideoFrameRate and an AudioFormat counts as video.
    if (t.has({"CompressorID", "VideoFrameRate"}))
        return TrackKind::Video;
    if (t.has({"AudioFormat", "AudioSampleRate", "SampleRate", "NumChannels", "AudioChannels"}))
        return TrackKind::Audio;
    return TrackKind::None;
}

// The order of the calls is the order in the line, and missing values leave no gap: "AVC,
// 1920x1080, 25.000 fps" results when bit rate and language are unknown.
QStringList videoParts(const TrackTags& t)
{
    QStringList parts;
    addStringIfNotEmpty(parts, videoCodec(t));
    const double width = t.number({"ImageWidth", "SourceImageWidth"});
    const double height = t.number({"ImageHeight", "SourceImageHeight"});
    // One side alone says nothing useful, so the size needs both.
    if (width > 0 && height > 0)
        parts.append(QStringLiteral("%1x%2").arg(static_cast<qint64>(width)).arg(static_cast<qint64>(height)));
    addStringIfNotEmpty(parts, SummaryLines::frameRateText(t.number({"VideoFrameRate"})));
    addStringIfNotEmpty(parts, SummaryLines::bitRateText(t.number({"AverageBitrate"})));
    addStringIfNotEmpty(parts, languageName(t.text({"TrackLanguage", "MediaLanguageCode"})));
    return parts;
}

// Same scheme as the video parts: codec, bit rate, sampling rate, channels, language, with empty
// ones left out.
QStringList audioParts(const TrackTags& t)
{
    QStringList parts;
    addStringIfNotEmpty(parts, audioCodec(t));
    double bitRate = t.number({"AudioBitrate", "NominalBitrate", "AverageBitrate"});
    // Falls back to the byte rate: 176400 bytes a second times 8 is 1411200, shown as "1 411
    // kb/s". If that is missing too, 0 stays and the part is dropped.
    if (bitRate <= 0)
        bitRate = t.number({"AvgBytesPerSec"}) * 8;
    addStringIfNotEmpty(parts, SummaryLines::bitRateText(bitRate));
    addStringIfNotEmpty(parts, SummaryLines::samplingRateText(t.number({"AudioSampleRate", "SampleRate"})));
    addStringIfNotEmpty(parts, SummaryLines::channelsText(channelCount(t)));
    addStringIfNotEmpty(parts, languageName(t.text({"TrackLanguage", "MediaLanguageCode"})));
    return parts;
}

// Subtitle lines carry only codec and language, and may have no parts at all.
QStringList textParts(const TrackTags& t)
{
    QStringList parts;
    addStringIfNotEmpty(parts, textCodec(t));
    addStringIfNotEmpty(parts, languageName(t.text({"TrackLanguage", "MediaLanguageCode"})));
    return parts;
}

// One summary line per stream, named and keyed as the media engine's lines, and the kinds found.
void fillStreamLines(const ExifToolData& d, GeneralInfo& g, AnalysisFindings& findings)
{
    // The caller must have set format, file size, duration and bit rate in g before this, as the
    // container line below reads them.
    const Tracks found = tracksOf(d);
    struct Line {
        QStringList parts;
        QString title;
    };
    QList<Line> video, audio, text;
    for (const TrackTags& track : found.tracks) {
        const QString title = track.text({"TrackName"});
        // A format without track groups keeps its picture and its sound in one group (AVI).
        const bool trackless =
            !track.tags.contains(QStringLiteral("TrackNumber")) && !track.tags.contains(QStringLiteral("TrackID"));
        // Such a RIFF group can yield a video line and an audio line at once. kindOf gives a
        // single kind, so this case is handled apart and does not reach the switch.
        if (trackless && track.family == QLatin1String("RIFF")) {
            if (track.has({"VideoCodec", "ImageWidth"}))
                video.append({videoParts(track), QString()});
            if (track.has({"Encoding", "NumChannels", "AudioSampleRate", "SampleRate"}))
                audio.append({audioParts(track), QString()});
            continue;
        }
        switch (kindOf(track)) {
        case TrackKind::Video:
            video.append({videoParts(track), title});
            break;
        case TrackKind::Audio:
            audio.append({audioParts(track), title});
            break;
        case TrackKind::Text:
            text.append({textParts(track), title});
            break;
        case TrackKind::None:
            break;
        }
    }

    const auto keyOf = [](Kind k) { return oMediaInfo::streamKindToHumanString(k).value_or(QString()); };
    // Turns a list of one kind into tree items. The list's size decides the naming: one audio
    // track is "Audio", two are "Audio #1" and "Audio #2". The item's last argument stays the
    // zero-based index.
    const auto lines = [&](const QList<Line>& list, Kind kind, const char* word) {
        ExtTreeItemList items;
        for (int n = 0; n < list.size(); ++n)
            items.append(ExtTreeItem::mediaStreamItemWithKey(
                keyOf(kind), SummaryLines::streamName(word, n, static_cast<int>(list.size())),
                SummaryLines::lineWithTitle(list[n].parts, list[n].title), static_cast<uint64_t>(n)));
        return items;
    };
    StreamSummaryDict dict;
    dict.video = lines(video, Kind::StreamVideo, "Video");
    dict.audio = lines(audio, Kind::StreamAudio, "Audio");
    dict.subtitles = lines(text, Kind::StreamText, "Subtitles");
    // Chapters share one menu line that gives their number.
    if (found.chapters > 0)
        dict.menu.append(
            ExtTreeItem::mediaStreamItemWithKey(keyOf(Kind::StreamMenu), QStringLiteral("Menu"),
                                                StyledText(QStringLiteral("%1 chapters").arg(found.chapters)), 0));
    QStringList container;
    // Empty fields are skipped, so a file without a duration gives no doubled comma.
    for (const auto* value : {&g.format, &g.filesize, &g.duration, &g.bitrate})
        addStringIfNotEmpty(container, *value);
    dict.container = container.join(QStringLiteral(", "));

    StreamSummary summary;
    // The combined list must be built before the next line moves dict away.
    summary.content = dict.video + dict.audio + dict.subtitles + dict.menu;
    summary.dict = std::move(dict);
    g.streams = std::move(summary);

    const ExifToolEntry* mime = fileTag(d, "MIMEType");
    const QString mimeType = mime ? mime->value : QString();
    // Either sign is enough: the MIME type holds even when no track was recognised, and a
    // recognised track holds when the MIME type is missing or of another sort. Both flags can be
    // set for one file.
    findings.isVideo = mimeType.startsWith(QLatin1String("video/")) || !video.isEmpty();
    findings.isAudio = mimeType.startsWith(QLatin1String("audio/")) || !audio.isEmpty();
}

} // namespace

// The file facts come first, since later steps overwrite some of them and the bit rate needs the
// size in bytes. The findings receive the duration in milliseconds only if there is a Duration
// tag, and the stream kinds at the end.
GeneralInfo TagToolAssembly::prepareExiftoolGeneral(const QString& path, const AnalysisOptions& options,
                                                    const ExifToolImageInfo& info, AnalysisFindings& findings)
{
    const ExifToolData& d = info.data();
    GeneralInfo g;
    FileInfoAssembly::getFileInfo(path, options, g);
    g.imageSize = QString();
    const ExifToolEntry* type = fileTag(d, "FileType");
    g.format = type ? type->value : QString();
    const ExifToolEntry* duration = d.find(QStringLiteral("Duration"));
    // The printed text is kept as a fallback; it is replaced further down when the duration in
    // milliseconds is positive.
    g.duration = duration ? duration->value : QString();
    const double seconds = duration ? duration->numValue.value_or(0.0) : 0.0;
    if (duration) {
        // Milliseconds that do not fit 64 bits (or are not a number) give no duration.
        const double milliseconds = std::trunc(seconds * 1000.0);
        // The bounds lie just inside the signed 64-bit range of about 9.22e18, as casting a larger
        // value would be undefined. NaN fails both comparisons and gives 0. An ordinary 12.3456
        // seconds is cut to 12345.
        const bool fits = milliseconds > -9.2e18 && milliseconds < 9.2e18;
        findings.duration = fits ? static_cast<int64_t>(milliseconds) : 0;
    }
    // The media engine's forms: whole seconds rounded up, and the bit rate of the whole file.
    if (findings.duration > 0)
        g.duration = formatDurationUpToSeconds(findings.duration);
    // ExifTool's own average is preferred. Otherwise the file size is spread over the duration:
    // 10000000 bytes in 80 seconds are 1000000 bits a second, shown as "1 000 kb/s". The test for
    // positive seconds prevents a division by zero, and an unknown size counts as 0 and leaves the
    // text empty.
    double bitRate = 0;
    if (const ExifToolEntry* average = compositeTag(d, "AvgBitrate"); average && average->number)
        bitRate = *average->number;
    else if (seconds > 0)
        bitRate = g.filesizeinbytes.value_or(QString()).toDouble() * 8 / seconds;
    g.bitrate = SummaryLines::bitRateText(bitRate);

    if (info.picture() && !info.picture()->isEmpty())
        g.coverData = ImageThumbnails::boundedPictureData(*info.picture(), kCoverPixels);
    // Comes last because it joins the format, size, duration and bit rate set above into the
    // container line.
    fillStreamLines(d, g, findings);
    return g;
}

// Makes one section per tag group, in order of first appearance, with the file section in front.
ResultRecord TagToolAssembly::prepareExiftoolData(const QString& path, const ExifToolImageInfo& info,
                                                  const GeneralInfo& general)
{
    const ExifToolData& d = info.data();
    const QString file = QStringLiteral("File");
    QStringList order{file};
    QHash<QString, QList<SourceItem>> groups;
    // Seeds the File group with the file's own items, so tags whose group is also named File
    // follow them in the same section.
    groups[file] = FileInfoAssembly::prepareFileStream(path, general);
    for (const QString& key : d.exifKeys) {
        const ExifToolEntry* entry = d.find(key);
        // A key without an entry is passed over, before its group could be opened.
        if (!entry)
            continue;
        if (!groups.contains(entry->ifd))
            order.append(entry->ifd);
        // The item keeps the full key with its families, which tells apart tags that share a
        // label.
        groups[entry->ifd].append({key, entry->label, entry->value});
    }

    ResultRecord record;
    // Walks the recorded order, as the hash would give the sections in an arbitrary one.
    for (const QString& group : order)
        ImageAssembly::appendSection(record, groups.value(group), group, group);
    return record;
}
