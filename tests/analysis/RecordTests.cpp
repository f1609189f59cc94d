/*
 * Exercises the readers of a finished VeltrixData on records built by hand, so no file is opened
 * and no media library is needed. FinishedAnalysis makes the setters reachable, and movie() fills
 * a record with several streams, private items and data that has no visible group. The tests then
 * read that record as export groups, as text, through search and as a map location, and check each
 * reader when there is no record. A change to movie() shifts the literal expectations of most
 * tests here.
 */
#include "analysis/VeltrixData.h"

#include <gtest/gtest.h>

namespace {

// A result made by hand.
class FinishedAnalysis : public VeltrixData {
public:
    using VeltrixData::setDict;
    using VeltrixData::setIsImage;
    using VeltrixData::VeltrixData;
};

SourceItem item(const char* key, const char* label, const char* value, bool isPrivate = false)
{
    SourceItem s{QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(value)};
    s.isPrivateInfo = isPrivate;
    return s;
}

// Fills the raw data and the visible tree in one step: appendStream gets the record itself, and
// what it returns becomes the children of the new group node. The group is the kind under which
// streams are collected, while the title is what the tree shows, so two calls with the group
// "Video" give one kind with two streams.
void addGroup(ResultRecord& record, const QString& group, const QString& title, uint64_t index,
              const QList<SourceItem>& items)
{
    record.extended.append(
        ExtTreeItem::groupTreeWithKey(group, title, appendStream(record, group, assembleStream(items)), index));
}

// A movie: file rows (two private), two video streams, one audio stream, and a kind without
// shown streams that "data" holds but "exportOptions" lacks.
FinishedAnalysis movie()
{
    FinishedAnalysis data(QStringLiteral("/films/clip.mov"));
    ResultRecord record;
    record.general.format = QStringLiteral("MPEG-4");
    record.general.filesize = QStringLiteral("1.50 MB");
    record.general.duration = QStringLiteral("00:01:00");
    // Empty fields, there to show that the general summary leaves them out instead of printing
    // empty parts between commas.
    record.general.bitrate = QString();
    record.general.imageSize = QString();
    StyledText line;
    // The text carries its own "Video: " label, which is why the exported summary below has the
    // word twice.
    line.append(QStringLiteral("Video: "), true).append(QStringLiteral("AVC, 1920 x 1080"));
    record.general.streams = StreamSummary{{ExtTreeItem::mediaStreamItemWithKey("Video", "Video", line, 0)}, {}};
    addGroup(record, QStringLiteral("File"), QStringLiteral("File"), 0,
             {item("FileName", "Name", "clip.mov"), item("FileKind", "Kind", "QuickTime video", true),
              item("FileLocation", "Location", "/films", true)});
    addGroup(record, QStringLiteral("Video"), QStringLiteral("Video #1"), 1,
             {item("Format", "Format", "AVC"), item("Title", "Title", "Main ISO 100")});
    addGroup(record, QStringLiteral("Video"), QStringLiteral("Video #2"), 2, {item("Format", "Format", "HEVC")});
    addGroup(record, QStringLiteral("Audio"), QStringLiteral("Audio"), 0,
             {item("Format", "Format", "AAC"), item("Secret", "Secret", "s", true)});
    // Inserted directly rather than through addGroup, so the kind has neither a tree group nor
    // export options.
    record.data.insert(QStringLiteral("Text"), {});
    StreamDict container;
    // Latitude, longitude and height, each with its sign. It sits in the data only, so it can
    // serve as a location without appearing in any text export or search.
    container.insert(QStringLiteral("com.apple.quicktime.location.ISO6709"),
                     DataEntry{QStringLiteral("Location"), QStringLiteral("-33.8688+151.2093+058.000/")});
    record.data.insert(QStringLiteral("Container"), {container});
    data.setDict(record);
    return data;
}

// Reduces one exported stream to its option keys, so that tests can compare which items were kept
// and in what order.
QStringList options(const QList<ExportItem>& items)
{
    QStringList keys;
    for (const ExportItem& i : items)
        keys.append(i.option);
    return keys;
}

} // namespace

TEST(ExportRecords, listShownKindsInDisplayOrderAndDropPrivateItemsWhenAsked)
{
    const FinishedAnalysis data = movie();
    const ExportRecord all = *data.computeExportInfo();
    // The tree has four groups, but export groups are per kind: both videos share one, and "Text"
    // and "Container" are missing because they have no export options.
    ASSERT_EQ(all.groups.size(), 3);
    EXPECT_EQ(all.groups[0].name, QStringLiteral("File"));
    EXPECT_EQ(all.groups[1].name, QStringLiteral("Video"));
    EXPECT_EQ(all.groups[2].name, QStringLiteral("Audio"));
    EXPECT_EQ(all.groups[1].streams.size(), 2);
    EXPECT_EQ(all.fileName, QStringLiteral("/films/clip.mov"));
    EXPECT_EQ(options(all.groups[0].streams[0]),
              (QStringList{QStringLiteral("FileName"), QStringLiteral("FileKind"), QStringLiteral("FileLocation")}));
    EXPECT_EQ(all.groups[1].streams[1][0].value, StyledText(QStringLiteral("HEVC")));

    // Passing true drops private items from every kind, not just from "File": the file rows go
    // from three to one and the audio items from two to one.
    const ExportRecord open = *data.computeExportInfoWithoutFilePrivate(true);
    EXPECT_EQ(options(open.groups[0].streams[0]), QStringList{QStringLiteral("FileName")});
    EXPECT_EQ(options(open.groups[2].streams[0]), QStringList{QStringLiteral("Format")});
}

TEST(TextRenderings, separateGroupsByOneBlankLineAndDropPrivateLeavesWhenAsked)
{
    const FinishedAnalysis data = movie();
    // Text follows the tree, so each video stream is a block under its own title. Blank lines
    // stand only between groups, and the text has no newline at its end.
    EXPECT_EQ(data.stringForExportText(), QStringLiteral("File\nName: clip.mov\nKind: QuickTime video\nLocation: /films"
                                                         "\n\nVideo #1\nFormat: AVC\nTitle: Main ISO 100"
                                                         "\n\nVideo #2\nFormat: HEVC"
                                                         "\n\nAudio\nFormat: AAC\nSecret: s"));
    EXPECT_EQ(data.stringForExportTextWithoutFilePrivate(),
              QStringLiteral("File\nName: clip.mov\n\nVideo #1\nFormat: AVC\nTitle: Main ISO 100"
                             "\n\nVideo #2\nFormat: HEVC\n\nAudio\nFormat: AAC"));
}

TEST(TextRenderings, keepNestedAndAllPrivateGroupTitles)
{
    const auto secret = ExtTreeItem::itemWithKey("k", "Kind", "x");
    // The private mark is taken over from a SourceItem, since itemWithKey is given no flag.
    secret->setSourceFlags(item("k", "Kind", "x", true));
    const auto inner = ExtTreeItem::groupTreeWithKey("Inner", "Inner", {secret}, 0);
    const auto outer = ExtTreeItem::groupTreeWithKey("Outer", "Outer", {inner}, 0);
    QStringList lines;
    VeltrixData::_convertFromDataArray({outer}, lines, true);
    // The only leaf is private and is dropped, yet both titles stay. The empty string is the blank
    // line that separates the nested group from its parent's title.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Outer"), QString(), QStringLiteral("Inner")}));
}

TEST(GeneralSummaries, joinTheFilledFieldsAndListTheStreamLines)
{
    // Three of the five fields are filled, so three parts are joined. Each stream line is the
    // node's name, a colon and its text, here "Video: " followed by "Video: AVC, 1920 x 1080".
    EXPECT_EQ(movie().stringForExportGeneral(),
              QStringLiteral("Container: MPEG-4, 1.50 MB, 00:01:00\nVideo: Video: AVC, 1920 x 1080"));
    // Without a record the label is still written, with nothing after it.
    EXPECT_EQ(VeltrixData(QStringLiteral("x")).stringForExportGeneral(), QStringLiteral("Container: "));
}

TEST(ResultReaders, answerAbsentOrFalseWithoutARecord)
{
    // Constructed with a path alone and never given a record, so each reader has to cope with its
    // absence.
    const VeltrixData empty(QStringLiteral("x"));
    EXPECT_EQ(empty.generalInfo(), nullptr);
    EXPECT_FALSE(empty.computeExportInfo());
    EXPECT_FALSE(empty.hasCover() || empty.hasPreviews() || empty.isContentHas(QStringLiteral("a")));
    EXPECT_TRUE(empty.stringForExportText().isEmpty());
    EXPECT_FALSE(empty.findMapLocation());
}

TEST(CoversAndPreviews, areTestedFromTheSummary)
{
    FinishedAnalysis image(QStringLiteral("a.jpg"));
    ResultRecord record;
    record.general.coverData = QByteArray("jpeg");
    record.general.thumbCount = QStringLiteral("2");
    image.setDict(record);
    image.setIsImage(true);
    // The cover data is set, but the image flag rules: an image does not count as having a cover.
    EXPECT_FALSE(image.hasCover());
    EXPECT_TRUE(image.hasPreviews());

    FinishedAnalysis song(QStringLiteral("a.mp3"));
    // The count is text, and "0" must read as no previews. The cover bytes stay from above, so
    // this file differs from the image only in its count and its missing image flag.
    record.general.thumbCount = QStringLiteral("0");
    song.setDict(record);
    EXPECT_TRUE(song.hasCover());
    EXPECT_FALSE(song.hasPreviews());
}

TEST(ContentSearch, keepsMatchingLeavesAndTheirGroupsOnly)
{
    const FinishedAnalysis data = movie();
    // The search ignores case: "iso" finds "Main ISO 100" in the first video. The ISO6709 key in
    // the container data does not count, as it is not part of the tree.
    const ExtTreeItemList found = *data.extendedContentHaving(QStringLiteral("iso"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name(), QStringLiteral("Video #1"));
    // "Format: AVC" does not match, so the group comes back with one of its two leaves.
    ASSERT_EQ(found[0]->childCount(), 1);
    EXPECT_EQ(found[0]->children()->at(0)->name(), QStringLiteral("Title"));
    EXPECT_FALSE(found[0]->children()->at(0)->isPrivateInfo());
    EXPECT_EQ(data.extendedContent()->at(1)->childCount(), 2) << "the record's own tree stays whole";

    EXPECT_TRUE(data.extendedContentHaving(QStringLiteral("Audio"))->isEmpty()) << "group titles do not match";
    // An empty search text filters nothing and returns all four groups, whereas isContentHas
    // answers false for it.
    EXPECT_EQ(data.extendedContentHaving(QString())->size(), 4);
    EXPECT_TRUE(data.isContentHas(QStringLiteral("hevc")));
    EXPECT_FALSE(data.isContentHas(QString()));
    // "Video #2" occurs only as a group title, and titles are not searched.
    EXPECT_FALSE(data.isContentHas(QStringLiteral("Video #2")));
}

TEST(MapLocations, comeFromImageGpsOrTheQuickTimeLocation)
{
    const std::optional<MapLocation> sydney = movie().findMapLocation();
    ASSERT_TRUE(sydney);
    EXPECT_DOUBLE_EQ(sydney->latitude, -33.8688);
    EXPECT_DOUBLE_EQ(sydney->longitude, 151.2093);

    // Each case stores its text under "xyz", the second key accepted besides the QuickTime one.
    // Both numbers need a leading sign: "+48.8577+002.2950/" gives 48.8577 and 2.295, while the
    // unsigned pair with a comma and the lone latitude give no location.
    const struct {
        const char* text;
        std::optional<MapLocation> expected;
    } cases[] = {
        {"+48.8577+002.2950/", MapLocation{48.8577, 2.295}},
        {"48.8577,2.2950", std::nullopt},
        {"+48.8577", std::nullopt},
    };
    for (const auto& c : cases) {
        FinishedAnalysis media(QStringLiteral("m.mov"));
        ResultRecord record;
        StreamDict container;
        container.insert(QStringLiteral("xyz"), DataEntry{QStringLiteral("xyz"), QString::fromUtf8(c.text)});
        record.data.insert(QStringLiteral("Container"), {container});
        media.setDict(record);
        EXPECT_EQ(media.findMapLocation(), c.expected) << c.text;
    }

    FinishedAnalysis image(QStringLiteral("g.jpg"));
    // Copied within the same statement, because the temporary movie that owns the record is gone
    // once it ends.
    ResultRecord record = *movie().dict();
    image.setDict(record);
    image.setIsImage(true);
    EXPECT_FALSE(image.findMapLocation()) << "an image ignores media location keys";
    record.general.latitude = 12.5;
    record.general.longitude = -3.25;
    image.setDict(record);
    // The container location is still in the record, so getting 12.5 and -3.25 shows that an image
    // takes its position from the summary fields.
    EXPECT_EQ(image.findMapLocation(), (MapLocation{12.5, -3.25}));
}
