/*
 * Describes files through ExifTool and holds the result against the media engine's for the same
 * fixtures. One stay-open process is started for the suite and passed to each analysis, since
 * starting it is separate from using it. Non-image files are checked for their groups, kind flags,
 * stream lines and cover, while images are expected to go to the image engine even when ExifTool
 * is chosen for video. Both engines must agree on which streams exist, their order, codec and
 * picture size, but may differ in the remaining details.
 */
#include "tests/core/LogCapture.h"

#include "analysis/VeltrixData.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

// Only the video utility is set; the other options keep their defaults, so the comparison with the
// media engine's default run differs in the engine alone.
const AnalysisOptions kExiftool{.videoUtility = QStringLiteral("exiftool")};

class TagToolAssemblyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
        // release() hands ownership to the raw static pointer, so TearDownTestSuite has to delete
        // it. The result may be null, which the first test asserts against.
        s_bridge = TagrelayStayOpenProcess::init().release();
    }
    static void TearDownTestSuite()
    {
        delete s_bridge;
        s_bridge = nullptr;
    }
    static inline TagrelayStayOpenProcess* s_bridge = nullptr;
};

// The summary's stream lines by name, each split into its parts.
QMap<QString, QStringList> streamLines(const VeltrixData& data)
{
    // A map sorts by name and holds one entry per name, so the order of the lines is lost here and
    // has to be compared separately.
    QMap<QString, QStringList> lines;
    for (const auto& node : data.generalInfo()->streams->content) {
        // The title is cut off at the first " - " before splitting, so that a comma inside a title
        // cannot create extra parts. "Vorbis, 48.0 kHz, Mono, French - Director's cut" becomes
        // "Vorbis", "48.0 kHz", "Mono" and "French".
        const QString text = node->value()->plainText();
        lines.insert(node->name(), text.section(QStringLiteral(" - "), 0, 0).split(QStringLiteral(", ")));
    }
    return lines;
}

// Returns the part that is wholly of the form "160x120". A line without one, such as audio, gives
// a null string, so two such lines compare as equal.
QString sizePart(const QStringList& parts)
{
    static const QRegularExpression size(QStringLiteral("^\\d+x\\d+$"));
    for (const QString& part : parts)
        if (size.match(part).hasMatch())
            return part;
    return {};
}

QStringList groupNames(const VeltrixData& data)
{
    QStringList names;
    for (const auto& group : *data.extendedContent())
        names.append(group->name());
    return names;
}

} // namespace

TEST_F(TagToolAssemblyTest, describesFilesThatAreNotImagesThroughExifTool)
{
    ASSERT_NE(s_bridge, nullptr);
    const auto movie =
        VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/multi.mkv"), kExiftool, s_bridge);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->isVideo() && movie->isAudio());
    EXPECT_FALSE(movie->isImage() || movie->isUnknown());
    const QStringList groups = groupNames(*movie);
    ASSERT_GE(groups.size(), 2);
    EXPECT_EQ(groups.front(), QStringLiteral("File"));
    EXPECT_EQ(groups.count(QStringLiteral("Container")), 1) << "one group per ExifTool group";
    // ExifTool's short name for the type, where the media engine says "Matroska" for the same
    // file.
    EXPECT_EQ(movie->generalInfo()->format, QStringLiteral("MKV"));
    EXPECT_EQ(movie->generalInfo()->duration, QStringLiteral("00:00:03")) << "the media engine's form";
    // A range rather than the media engine's exact 2003 ms, since the two tools need not report
    // the same fraction of a second.
    EXPECT_GT(movie->duration(), 1900);
    EXPECT_LT(movie->duration(), 2200);
    // All container values sit in a single stream entry, and the export options must have the same
    // count, as the two lists run in parallel.
    EXPECT_EQ(movie->dict()->data.value(QStringLiteral("Container")).size(), 1);
    EXPECT_EQ(movie->dict()->exportOptions.value(QStringLiteral("Container")).size(), 1);
}

TEST_F(TagToolAssemblyTest, leavesImagesToTheImageEngine)
{
    const auto photo =
        VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("image/camera.jpg"), kExiftool, s_bridge);
    ASSERT_TRUE(photo);
    // The options still name exiftool, but that choice concerns video files; the "EXIF" group
    // below shows that the photo got an image's groups.
    EXPECT_TRUE(photo->isImage());
    EXPECT_TRUE(groupNames(*photo).contains(QStringLiteral("EXIF")));
}

TEST_F(TagToolAssemblyTest, failsWithoutABridgeAndSaysSo)
{
    LogCapture log;
    // With no bridge the analysis returns nothing rather than falling back to the media engine,
    // and the log names the file.
    EXPECT_FALSE(VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/mono.wav"), kExiftool, nullptr));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Failed to parse with exiftool: ") + fixture("media/mono.wav")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TagToolAssemblyTest, knowsMoviesAndSongsByTheirTypeOrTracks)
{
    // The cases cover files with both kinds of track, one with video alone, and songs. An embedded
    // cover must not turn an MP3 into a video, and a text file is neither.
    const struct {
        const char* file;
        bool video, audio;
    } cases[] = {{"media/video.mp4", true, true},      {"media/multi.mkv", true, true},
                 {"media/quicktime.mov", true, false}, {"media/cover.mp3", false, true},
                 {"media/covers2.mp3", false, true},   {"media/mono.wav", false, true},
                 {"media/song.m4a", false, true},      {"media/notes.txt", false, false}};
    for (const auto& c : cases) {
        const auto data = VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture(c.file), kExiftool, s_bridge);
        ASSERT_TRUE(data) << c.file;
        EXPECT_EQ(data->isVideo(), c.video) << c.file;
        EXPECT_EQ(data->isAudio(), c.audio) << c.file;
        // Unknown is exactly the absence of both flags, so the table needs no column for it.
        EXPECT_EQ(data->isUnknown(), !c.video && !c.audio) << c.file;
    }
}

TEST_F(TagToolAssemblyTest, givesOneLinePerStreamThatReadsLikeTheMediaEngines)
{
    for (const char* name : {"media/video.mp4", "media/multi.mkv", "media/quicktime.mov", "media/cover.mp3",
                             "media/covers2.mp3", "media/mono.wav", "media/song.m4a"}) {
        SCOPED_TRACE(name);
        const auto tool = VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture(name), kExiftool, s_bridge);
        // The same file with default options gives the media engine's record to compare with.
        const auto media = VeltrixData::dataAboutFileWithOptions(fixture(name), {});
        ASSERT_TRUE(tool && media);
        const QMap<QString, QStringList> ours = streamLines(*tool);
        const QMap<QString, QStringList> theirs = streamLines(*media);
        // Equal names are checked first, so a stream missing on one side shows up here rather than
        // as an empty line in the loop.
        EXPECT_EQ(ours.keys(), theirs.keys());
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            const QStringList mine = ours.value(it.key());
            ASSERT_FALSE(mine.isEmpty()) << it.key().toStdString();
            // The codec leads each line. Other parts are left out of the comparison because they
            // can differ: the media engine gives "48.0 kb/s VBR" for the second audio stream of
            // multi.mkv, and ExifTool's line has no rate.
            EXPECT_EQ(mine.front(), it->front()) << it.key().toStdString() << ": the codec";
            EXPECT_EQ(sizePart(mine), sizePart(*it)) << it.key().toStdString() << ": the size";
        }
        // Compares the keys in list order, which the name-sorted maps above cannot show. A line
        // without a key counts as an empty string, so positions stay aligned.
        const auto keysOf = [](const VeltrixData& d) {
            QStringList keys;
            for (const auto& node : d.generalInfo()->streams->content)
                keys.append(node->key().value_or(QString()));
            return keys;
        };
        EXPECT_EQ(keysOf(*tool), keysOf(*media));
    }

    const auto mkv = VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/multi.mkv"), kExiftool, s_bridge);
    const QStringList lines = mkv->stringForExportGeneral().split(QLatin1Char('\n'));
    // Pins the complete text once, including the titles and languages that the comparison above
    // leaves out.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Container: MKV, 21.5 KB, 00:00:03, 86.0 kb/s"),
                                  QStringLiteral("Video: AVC, 160x120, 25.000 fps"),
                                  QStringLiteral("Audio #1: Vorbis, 48.0 kHz, Mono, English"),
                                  QStringLiteral("Audio #2: Vorbis, 48.0 kHz, Mono, French - Director's cut"),
                                  QStringLiteral("Subtitles: UTF-8, English - Commentary"),
                                  QStringLiteral("Menu: 2 chapters")}));
    const auto wav = VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/mono.wav"), kExiftool, s_bridge);
    // Here the line does have a bit rate: 128 kb/s at 8 000 Hz in mono works out at 16 bits per
    // sample.
    EXPECT_EQ(streamLines(*wav).value(QStringLiteral("Audio")),
              (QStringList{QStringLiteral("PCM"), QStringLiteral("128 kb/s"), QStringLiteral("8 000 Hz"),
                           QStringLiteral("Mono")}));
}

TEST_F(TagToolAssemblyTest, showsTheEmbeddedPictureAsTheCover)
{
    for (const char* name : {"media/cover.mp3", "media/song.m4a", "media/video.mp4"}) {
        const auto data = VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture(name), kExiftool, s_bridge);
        ASSERT_TRUE(data) << name;
        EXPECT_TRUE(data->hasCover()) << name;
        // get_if gives null when the cover is held in another form, so the assertion requires the
        // encoded bytes to be kept as they are, not a decoded image.
        const auto* bytes = std::get_if<QByteArray>(&data->generalInfo()->coverData);
        ASSERT_NE(bytes, nullptr) << name << ": kept encoded";
        EXPECT_EQ(QImage::fromData(*bytes).size(), QSize(64, 64)) << name;
    }
    const auto wav = VeltrixData::dataAboutFileWithOptionsAndExifTool(fixture("media/mono.wav"), kExiftool, s_bridge);
    ASSERT_TRUE(wav);
    EXPECT_FALSE(wav->hasCover());
}
