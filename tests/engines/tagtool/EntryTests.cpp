/*
 * Checks how ExifTool's JSON answer becomes the keys, labels, groups and values of one file.
 * Reading goes in two steps, which the helper read() chains: the answer is parsed into a sequence
 * of tags, then the tags are turned into an ordered key list and a lookup from key to entry. The
 * two can differ in size, because a key that occurs twice is listed twice but stored once. Most
 * tests share one large answer about two files; the others build a small one around the tags they
 * need.
 */
#include "../../core/LogCapture.h"

#include "engines/tagtool/ExifToolImageInfo.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// An answer in the form "-json -l -G:0:1:2:4 -D -a" gives, about two files.
const QByteArray kAnswer = R"json([{
  "SourceFile": "a.mp4",
  "ExifTool:ExifTool:ExifTool::ExifToolVersion": {"desc": "ExifTool Version Number", "val": 12.57},
  "File:System:Other::FileName": {"desc": "File Name", "id": "FileName", "val": "a.mp4"},
  "File:System:Other::FileSize": {"desc": "File Size", "num": 16365, "val": "16 kB"},
  "File:File:Other::FileType": {"desc": "File Type", "id": "FileType", "val": "MP4"},
  "QuickTime:QuickTime:Video::Duration": {"desc": "Duration", "id": 4, "num": 2.5, "val": "2.50 s"},
  "QuickTime:Keys:Other::Keywords": {"desc": "Keywords", "val": ["one", "two", 3]},
  "QuickTime:QuickTime:Image::XResolution": {"desc": "X Resolution", "val": 72},
  "QuickTime:QuickTime:Image::Rate": {"desc": "Rate", "val": 1.5},
  "QuickTime:QuickTime:Image::Flag": {"desc": "Flag", "val": true},
  "QuickTime:ItemList:Image::CoverArt": {"desc": "Cover Art", "val": "base64:iVBORw0KGgo="},
  "QuickTime:ItemList:Image:Copy1:CoverArt": {"desc": "Cover Art",
                                               "val": "(Binary data 9 bytes, use -b option to extract)"},
  "XMP:XMP-xmpMM:Other::History": {"desc": "History", "val": [{"Action": "saved", "When": "2020"}]},
  "Odd:Key": {"desc": "Too Few Groups", "val": "x"},
  "QuickTime:QuickTime:Video::NoValue": {"desc": "No Value"},
  "QuickTime:QuickTime:Video::NoLabel": {"val": "x"},
  "Matroska:Matroska:Video:Copy1:Duration": {"desc": "Duration", "val": "00:00:02.500000000"},
  "ExifTool:ExifTool:ExifTool::Warning": {"desc": "Warning", "val": "Truncated"}
}, {
  "SourceFile": "b.mov",
  "File:File:Other::FileType": {"desc": "File Type", "val": "MOV"},
  "QuickTime:QuickTime:Video::OnlyInB": {"desc": "Only In B", "val": "b"}
}])json";

// Passes on the missing value when parsing fails, so that a test can tell an unreadable answer
// from one without tags.
std::optional<ExifToolData> read(const QByteArray& answer)
{
    auto tags = ExifToolImageInfo::_tagsFromAnswer(answer);
    if (!tags)
        return std::nullopt;
    return ExifToolImageInfo::_dataFromTags(*tags);
}

// The tags follow a comma, so at least one member is needed and the last must not end in a comma.
QByteArray oneFile(const char* tags)
{
    return QByteArray(R"([{"SourceFile": "f", )") + tags + "}]";
}

} // namespace

// Left out are SourceFile, the ExifTool and File:System tags, the key with too few groups, the
// tags lacking a value or a label, and everything about the second file.
TEST(TheTagReader, keepsThePrintingOrderOfTheFirstFileAndSkipsIncompleteTags)
{
    const auto data = read(kAnswer);
    ASSERT_TRUE(data);
    // Colons become dots, and the empty copy field shows as two dots in a row; a filled one gives
    // ".Copy1.". Durations lose their groups altogether, so the QuickTime and the Matroska one
    // both read "Duration".
    EXPECT_EQ(data->exifKeys, QStringList({
                                  "File.File.Other..FileType",
                                  "Duration",
                                  "QuickTime.Keys.Other..Keywords",
                                  "QuickTime.QuickTime.Image..XResolution",
                                  "QuickTime.QuickTime.Image..Rate",
                                  "QuickTime.QuickTime.Image..Flag",
                                  "QuickTime.ItemList.Image..CoverArt",
                                  "QuickTime.ItemList.Image.Copy1.CoverArt",
                                  "XMP.XMP-xmpMM.Other..History",
                                  "Duration",
                              }));
    // Ten keys are listed but nine entries stored, since the two durations share one.
    EXPECT_EQ(data->exifData.size(), 9);
    EXPECT_EQ(data->find("File.File.Other..FileType")->value, "MP4") << "the second file's value must not leak in";
}

TEST(TheTagReader, namesGroupsByFamilyOneAndDropsExifToolAndFileSystemTags)
{
    const auto data = read(kAnswer);
    ASSERT_TRUE(data);
    // The group shown is the second part of the key: Keys for QuickTime:Keys. File:File is the
    // exception and becomes Container. Duration shows Matroska because the later of the two tags
    // supplied the entry.
    const struct {
        const char* key;
        const char* label;
        const char* ifd;
    } cases[] = {
        {"File.File.Other..FileType", "File Type", "Container"},
        {"QuickTime.Keys.Other..Keywords", "Keywords", "Keys"},
        {"QuickTime.ItemList.Image..CoverArt", "Cover Art", "ItemList"},
        {"XMP.XMP-xmpMM.Other..History", "History", "XMP-xmpMM"},
        {"Duration", "Duration", "Matroska"},
    };
    for (const auto& c : cases) {
        const ExifToolEntry* entry = data->find(c.key);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_EQ(entry->label, c.label) << c.key;
        EXPECT_EQ(entry->ifd, c.ifd) << c.key;
    }
    // Looks over all the keys, so a dropped group that slipped in under an unexpected name is
    // caught as well.
    for (const QString& key : data->exifKeys) {
        EXPECT_FALSE(key.startsWith("ExifTool.") || key.startsWith("File.System.")) << qPrintable(key);
        EXPECT_NE(data->find(key)->ifd, "System");
    }
}

TEST(TheTagReader, writesValuesAsExifToolPrintedThem)
{
    const auto data = read(kAnswer);
    ASSERT_TRUE(data);
    // List elements are joined with a comma and a space, a structure is written in braces as
    // name=value pairs, and true becomes 1. Base64 data stays as text and is not decoded at this
    // stage.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"QuickTime.Keys.Other..Keywords", "one, two, 3"},
        {"QuickTime.QuickTime.Image..XResolution", "72"},
        {"QuickTime.QuickTime.Image..Rate", "1.5"},
        {"QuickTime.QuickTime.Image..Flag", "1"},
        {"QuickTime.ItemList.Image..CoverArt", "base64:iVBORw0KGgo="},
        {"QuickTime.ItemList.Image.Copy1.CoverArt", "(Binary data 9 bytes, use -b option to extract)"},
        {"XMP.XMP-xmpMM.Other..History", "{Action=saved,When=2020}"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(data->find(c.key), nullptr) << c.key;
        EXPECT_EQ(data->find(c.key)->value, c.value) << c.key;
        // Empty even for the plain numbers 72 and 1.5. The duration test below is where numValue
        // gets filled.
        EXPECT_EQ(data->find(c.key)->numValue, std::nullopt) << c.key;
    }
}

TEST(TheTagReader, givesEveryDurationOneKeyAndKeepsItsNumberOfSeconds)
{
    // The value shown comes from the last duration, while the seconds come from the last one that
    // had a number: 2.003 stays when "00:00:02.003000000" follows, but 0.1 replaces 2. The case
    // containing (approx) needs the json delimiter, because a parenthesis followed by a quote
    // would end a plain raw string.
    const struct {
        const char* name;
        const char* tags;
        int listed;
        const char* value;
        std::optional<double> seconds;
    } cases[] = {
        {"printed with its number", R"("Q:Q:Video::Duration": {"desc": "Duration", "num": 2.5, "val": "2.50 s"})", 1,
         "2.50 s", 2.5},
        {"a bare number", R"("Q:Q:Video::Duration": {"desc": "Duration", "val": 3})", 1, "3", 3.0},
        {"text only", R"("M:M:Video::Duration": {"desc": "Duration", "val": "00:00:02.0"})", 1, "00:00:02.0",
         std::nullopt},
        {"a later text keeps the earlier number",
         R"("M:M:Video::Duration": {"desc": "Duration", "num": 2.003, "val": "2.00 s"},
            "M:M:Video:Copy1:Duration": {"desc": "Duration", "val": "00:00:02.003000000"})",
         2, "00:00:02.003000000", 2.003},
        {"a later number wins",
         R"json("Q:Q:Video::Duration": {"desc": "Duration", "num": 2, "val": "2.00 s"},
            "C:C:Other::Duration": {"desc": "Duration", "num": 0.1, "val": "0.10 s (approx)"})json",
         2, "0.10 s (approx)", 0.1},
        {"the name must match exactly",
         R"("Q:Q:Video::TrackDuration": {"desc": "Track Duration", "num": 2, "val": "2.00 s"})", 0, nullptr,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto data = read(oneFile(c.tags));
        ASSERT_TRUE(data) << c.name;
        EXPECT_EQ(data->exifKeys.count("Duration"), c.listed) << c.name;
        const ExifToolEntry* entry = data->find("Duration");
        // A null value marks the case where no duration is expected. TrackDuration keeps its own
        // key, so the lookup must find nothing.
        if (!c.value) {
            EXPECT_EQ(entry, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->value, c.value) << c.name;
        EXPECT_EQ(entry->numValue, c.seconds) << c.name;
    }
}

TEST(TheTagReader, keepsEachTagsFigure)
{
    // A numeric val comes first, then a numeric num, and otherwise there is no figure. So 44100
    // wins over the num of 0, "56 kbps" falls back to 56000, and "vide" gives nothing.
    const struct {
        const char* name;
        const char* tag;
        std::optional<double> figure;
    } cases[] = {
        {"a number as it is", R"("Q:Track1:Video::ImageWidth": {"desc": "Image Width", "val": 160})", 160.0},
        {"a printed number's raw figure",
         R"("M:M:Audio::AudioBitrate": {"desc": "Bitrate", "num": 56000, "val": "56 kbps"})", 56000.0},
        {"the value over a table index", R"("M:M:Audio::SampleRate": {"desc": "Sample Rate", "num": 0, "val": 44100})",
         44100.0},
        {"a text without a figure",
         R"("Q:Track1:Video::HandlerType": {"desc": "Handler", "num": "vide", "val": "Video Track"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto data = read(oneFile(c.tag));
        ASSERT_TRUE(data) << c.name;
        // Stops the test before front() is called on an empty list.
        ASSERT_EQ(data->exifKeys.size(), 1) << c.name;
        EXPECT_EQ(data->find(data->exifKeys.front())->number, c.figure) << c.name;
    }
}

// Two cover tags are present and the first in printing order is chosen. The name alone is not
// enough: a Picture tag holding ordinary text gives no key.
TEST(TheTagReader, findsTheFirstEmbeddedPictureByItsTagName)
{
    const auto withPictures = read(kAnswer);
    ASSERT_TRUE(withPictures);
    EXPECT_EQ(ExifToolImageInfo::_pictureKey(*withPictures), QStringLiteral("QuickTime.ItemList.Image..CoverArt"));
    const auto textOnly =
        read(oneFile(R"("ID3:ID3v2_3:Image::Picture": {"desc": "Picture", "val": "a picture of the band"})"));
    ASSERT_TRUE(textOnly);
    EXPECT_EQ(ExifToolImageInfo::_pictureKey(*textOnly), std::nullopt) << "a text that only shares the name";
}

TEST(TheTagReader, answersNullForAnswersWithoutAFileObject)
{
    // A file object must be the first element of an array, so valid JSON of another shape is
    // turned down just like broken JSON.
    const struct {
        const char* name;
        QByteArray answer;
    } cases[] = {
        {"empty", ""},
        {"empty array", "[]"},
        {"object root", R"({"SourceFile": "f"})"},
        {"scalar root", "42"},
        {"cut short", kAnswer.left(kAnswer.size() / 2)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ExifToolImageInfo::_tagsFromAnswer(c.answer)) << c.name;

    // Set up after the loop, so that the one line expected is about the stray comma in the next
    // answer and not about the cases above.
    LogCapture log;
    EXPECT_FALSE(ExifToolImageInfo::_tagsFromAnswer(R"([{"SourceFile": "f",}])"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith("json parser found error: "));
}

// The tags have to be kept as a sequence up to this point, since a map-like JSON object would lose
// both the repetition and the order. Both listings of Title lead to the same entry, which holds
// "second".
TEST(TheTagReader, listsARepeatedTagKeyEachTimeWithItsLastValue)
{
    const auto data = read(oneFile(R"("QuickTime:QuickTime:Video::Title": {"desc": "Title", "val": "first"},
        "QuickTime:QuickTime:Video::Artist": {"desc": "Artist", "val": "a"},
        "QuickTime:QuickTime:Video::Title": {"desc": "Title", "val": "second"})"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->exifKeys, QStringList({"QuickTime.QuickTime.Video..Title", "QuickTime.QuickTime.Video..Artist",
                                           "QuickTime.QuickTime.Video..Title"}));
    EXPECT_EQ(data->find("QuickTime.QuickTime.Video..Title")->value, "second");
    EXPECT_EQ(data->find("QuickTime.QuickTime.Video..Artist")->value, "a");
}

// The only tag belongs to the dropped ExifTool group. The result is present but empty, which sets
// it apart from the missing value given for an unreadable answer.
TEST(TheTagReader, readsAFileWithoutTagsAsNoEntries)
{
    const auto data =
        read(R"([{"SourceFile": "f", "ExifTool:ExifTool:ExifTool::Error": {"desc": "Error", "val": "x"}}])");
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->exifKeys.isEmpty());
    EXPECT_TRUE(data->exifData.isEmpty());
}
