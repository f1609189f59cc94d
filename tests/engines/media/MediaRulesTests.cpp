// The engine's own rules, checked without opening any file.
#include "MediaTestSupport.h"

#include "core/Utilities.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Feeds made-up values to the engine's static functions, so the rules can be checked without a
// media file. The codec hint normally needs an open stream; here a HintCase holds the parameter
// values, and hintFor passes them in through a lookup function together with the real codec table.
// The other tests go through sizes, stream kinds, wide strings and picture names in the same
// table-like way, with the edge cases beside the plain ones.
struct HintCase {
    const char* description;
    int kind;
    QHash<QString, QString> values;
    QString expected;
};

QString hintFor(const HintCase& c)
{
    // A parameter that the case leaves out is looked up as an empty string, which is also what the
    // engine answers for an absent one.
    return oMediaInfo::_codecHint(
        c.kind, [&](const QString& parameter) { return c.values.value(parameter); }, oMediaInfo::codecTable());
}

} // namespace

TEST(TheCodecHint, shortensTheListedCodecsAndLeavesOthersEmpty)
{
    // For MPEG-4 Visual video the encoder hint is the answer, as with XviD. The Microsoft hint is
    // the exception: there the codec id decides, so MP43 gives "MS MPEG-4", just as MP42 does
    // without a hint. Audio with the same values gives nothing, because its codec id and hint are
    // not used.
    const HintCase cases[] = {
        {"MP3 audio",
         oMediaInfo::StreamAudio,
         {{"Format", "MPEG Audio"}, {"Format_Version", "Version 1"}, {"Format_Profile", "Layer 3"}},
         "MP3"},
        {"AAC audio is not listed", oMediaInfo::StreamAudio, {{"Format", "AAC"}, {"Format_Profile", "LC"}}, ""},
        {"DTS master audio",
         oMediaInfo::StreamAudio,
         {{"Format", "DTS"}, {"Format_Profile", "MA / Core"}},
         "DTS-HD MA"},
        {"MPEG-4 Visual names its encoder",
         oMediaInfo::StreamVideo,
         {{"Format", "MPEG-4 Visual"}, {"CodecID/Hint", "XviD"}, {"CodecID", "XVID"}},
         "XviD"},
        {"Microsoft's MPEG-4 goes through the table",
         oMediaInfo::StreamVideo,
         {{"Format", "MPEG-4 Visual"}, {"CodecID/Hint", "Microsoft"}, {"CodecID", "MP43"}},
         "MS MPEG-4"},
        {"MPEG-4 Visual without a hint",
         oMediaInfo::StreamVideo,
         {{"Format", "MPEG-4 Visual"}, {"CodecID", "MP42"}},
         "MS MPEG-4"},
        {"MPEG-2 in Matroska",
         oMediaInfo::StreamVideo,
         {{"Format", "MPEG Video"}, {"Format_Version", "Version 2"}, {"CodecID", "V_MPEG2"}},
         "MPEG-2"},
        {"MPEG-2 without a codec id",
         oMediaInfo::StreamVideo,
         {{"Format", "MPEG Video"}, {"Format_Version", "Version 2"}},
         "MPEG-2"},
        {"the video profile takes no part",
         oMediaInfo::StreamVideo,
         {{"Format", "MPEG Video"}, {"Format_Version", "Version 2"}, {"Format_Profile", "Main@Main"}},
         "MPEG-2"},
        {"audio ignores the codec id",
         oMediaInfo::StreamAudio,
         {{"Format", "MPEG-4 Visual"}, {"CodecID", "MP43"}, {"CodecID/Hint", "XviD"}},
         ""},
        {"H.264 is not listed", oMediaInfo::StreamVideo, {{"Format", "AVC"}, {"CodecID", "avc1"}}, ""},
    };
    for (const HintCase& c : cases)
        EXPECT_EQ(hintFor(c), c.expected) << c.description;
}

TEST(TheDecimalStreamSize, showsTheSizeWithTheShareOfTheFile)
{
    // Units go by thousands: 1234567 / 1000000 is shown as 1.23 MB, and the share 0.5 becomes
    // 50.0%.
    EXPECT_EQ(oMediaInfo::_sizeWithProportion("1234567", "0.5"), "1.23 MB (50.0%)");
    EXPECT_EQ(oMediaInfo::_sizeWithProportion("16000", "0.99514"), "16.0 KB (99.5%)");
    // Below 1000 the size stays in whole bytes. The share of 0.049% rounds down to 0.0% but is
    // still shown.
    EXPECT_EQ(oMediaInfo::_sizeWithProportion("999", "0.00049"), "999 bytes (0.0%)");
}

TEST(TheDecimalStreamSize, isEmptyWhenTheSizeOrTheShareIsMissing)
{
    // Both parts are needed; with either one missing there is no half-finished text.
    EXPECT_EQ(oMediaInfo::_sizeWithProportion("", "0.5"), "");
    EXPECT_EQ(oMediaInfo::_sizeWithProportion("1234567", ""), "");
}

TEST(TheStreamKinds, haveTheLibraryNameAndTheDisplayName)
{
    // The numbers are the library's own stream kinds, so their order here is fixed.
    const struct {
        int kind;
        const char* name;
        const char* human;
    } kinds[] = {
        {0, "General", "Container"}, {1, "Video", "Video"}, {2, "Audio", "Audio"},        {3, "Text", "Subtitles"},
        {4, "Other", "Other"},       {5, "Image", "Image"}, {6, "Menu", "Menu/Chapters"},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(oMediaInfo::streamKindToString(k.kind), QString(k.name));
        EXPECT_EQ(oMediaInfo::streamKindToHumanString(k.kind), QString(k.human));
        // The way back goes by the display name, not by the library's name.
        EXPECT_EQ(oMediaInfo::streamStringToKind(k.human), k.kind) << k.human;
    }
    for (int outside : {-1, 7, 100}) {
        EXPECT_EQ(oMediaInfo::streamKindToString(outside), std::nullopt);
        EXPECT_EQ(oMediaInfo::streamKindToHumanString(outside), std::nullopt);
    }
    // An unknown name answers 0, which is also the container's number, so the two cannot be told
    // apart. The library's own "Menu" counts as unknown, since only "Menu/Chapters" is listed.
    EXPECT_EQ(oMediaInfo::streamStringToKind("Chapters"), 0);
    EXPECT_EQ(oMediaInfo::streamStringToKind("Menu"), 0);
    // Menus (6) are visited straight after subtitles (3), ahead of other (4) and image (5).
    EXPECT_EQ(oMediaInfo::streamKindsInVisitingOrder(), (QList<int>{0, 1, 2, 3, 6, 4, 5}));
}

TEST(TheWideStrings, carryEveryCharacterAsOneUtf32Unit)
{
    const QString text = QStringLiteral("Caf\u00e9 \U0001F3AC/");
    const std::wstring wide = oMediaInfo::WCharString(text);
    // The text has seven characters but eight UTF-16 units, as the one at index 5 needs a
    // surrogate pair in a QString.
    ASSERT_EQ(wide.size(), 7u);
    EXPECT_EQ(static_cast<uint32_t>(wide[3]), 0xE9u);
    EXPECT_EQ(static_cast<uint32_t>(wide[5]), 0x1F3ACu);
    EXPECT_EQ(wide.c_str()[wide.size()], L'\0');
    EXPECT_EQ(oMediaInfo::stringFromWChar(wide.c_str()), text);
    // A null pointer is allowed and gives an empty string, like empty text.
    EXPECT_EQ(oMediaInfo::stringFromWChar(nullptr), QString());
    EXPECT_EQ(oMediaInfo::stringFromWChar(L""), QString());
}

TEST(ThePictureEntries, nameEachPictureByItsTypeAndMimeType)
{
    using E = oMediaInfo::PictureEntry;
    // Several values in one field are separated by " / ". Types and MIME types are matched to
    // pictures by position only when the counts agree: with three pictures and two types, all
    // three become "Cover.jpg". Thumbnails follow the covers under that same name. Equal names are
    // kept here, as a number is added only when the files are written. Slashes in a type turn into
    // underscores, so "../../x/y" cannot lead out of the folder.
    const struct {
        const char* description;
        QString data, type, mime, thumbnails;
        QList<E> expected;
    } cases[] = {
        {"one front cover in PNG", "AAA", "Cover (front)", "image/png", "", {E{"Cover (front).png", "AAA"}}},
        {"two covers of one type",
         "AAA / BBB",
         "Cover (front) / Cover (front)",
         "image/jpeg / image/jpeg",
         "",
         {E{"Cover (front).jpg", "AAA"}, E{"Cover (front).jpg", "BBB"}}},
        {"more pictures than types",
         "AAA / BBB / CCC",
         "Cover (front) / Cover (back)",
         "image/png / image/png",
         "",
         {E{"Cover.jpg", "AAA"}, E{"Cover.jpg", "BBB"}, E{"Cover.jpg", "CCC"}}},
        {"no type and an unknown MIME type", "AAA", "", "application/x-not-a-picture", "", {E{"Cover.jpg", "AAA"}}},
        {"a cover and a thumbnail",
         "AAA",
         "Cover (back)",
         "image/gif",
         "TTT",
         {E{"Cover (back).gif", "AAA"}, E{"Cover.jpg", "TTT"}}},
        {"thumbnails only", "", "", "", "TTT / UUU", {E{"Cover.jpg", "TTT"}, E{"Cover.jpg", "UUU"}}},
        {"a type that names a path stays in the folder",
         "AAA",
         "../../x/y",
         "image/png",
         "",
         {E{".._.._x_y.png", "AAA"}}},
        {"nothing", "", "", "", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oMediaInfo::_pictureEntries(c.data, c.type, c.mime, c.thumbnails), c.expected) << c.description;
}
