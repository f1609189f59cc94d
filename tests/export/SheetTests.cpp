// The sheet's column model, its natural order and its CSV and HTML forms.

#include "ExportTestSupport.h"

#include "export/SheetExport.h"
#include "export/SheetOrder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace exporttest;

namespace {

// Builds small results by hand and checks against them how sheet columns are parsed, looked up,
// ordered and written out. addStream and row fill a ResultRecord, and streamsMovie and
// oneAudioSong turn such records into the data that the column and export tests query. The
// ordering tests need no results: they pass plain strings to SheetOrder. The export test joins the
// parts, taking entries through tableForEntries into a SheetTable and from there into CSV and
// HTML. Tests share no state, since results are built anew where they are needed.
void addStream(ResultRecord& record, const QString& kind, const QString& title, uint64_t index,
               const QList<SourceItem>& items)
{
    record.extended.append(
        ExtTreeItem::groupTreeWithKey(kind, title, appendStream(record, kind, assembleStream(items)), index));
}

// Columns find a row by its label, not its key: File:Created reaches the row whose key is
// LocalizedCreationDate. Two rows may therefore carry one label under different keys, which the
// date and size rows rely on.
SourceItem row(const char* key, const char* label, const char* value, bool isPrivate = false)
{
    return item(QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(value), isPrivate);
}

// A movie with two audio streams, a second video stream whose first one showed nothing (so it is
// "Video #3"), metadata groups of one kind, and a maker-note subgroup.
VeltrixDataPtr streamsMovie()
{
    ResultRecord record;
    // Location is the one private row here. The two Created rows hold the same moment twice: the
    // readable form is what a cell shows, the ISO form is what sorting uses.
    addStream(record, QStringLiteral("File"), QStringLiteral("File"), 0,
              {row("FileName", "Name", "a.mkv"), row("FileLocation", "Location", "/films", true),
               row("LocalizedCreationDate", "Created", "Tuesday, 2 May 2023 10:00:00"),
               row("CreationDate", "Created", "2023-05-02T10:00:00+00:00")});
    addStream(record, QStringLiteral("Container"), QStringLiteral("Container"), 1,
              {row("Format", "Format", "Matroska")});
    addStream(record, QStringLiteral("Video"), QStringLiteral("Video #1"), 1, {row("Width", "Width", "1 920 pixels")});
    // Number 3 follows 1 directly, so the lookup of Video #2 must come back empty. Counting by
    // position would wrongly return this group's 640 pixels.
    addStream(record, QStringLiteral("Video"), QStringLiteral("Video #3"), 3, {row("Width", "Width", "640 pixels")});
    addStream(record, QStringLiteral("Audio"), QStringLiteral("Audio #1"), 1, {row("Language", "Language", "English")});
    addStream(record, QStringLiteral("Audio"), QStringLiteral("Audio #2"), 2,
              {row("Language", "Language", "French"), row("Title", "Title, long", "Commentary")});
    // Both XMP groups have index 0 and the same title, so only their position tells them apart:
    // XMP gives "first" and XMP #2 gives "second".
    addStream(record, QStringLiteral("XMP"), QStringLiteral("XMP"), 0, {row("Xmp.dc.title", "Title", "first")});
    addStream(record, QStringLiteral("XMP"), QStringLiteral("XMP"), 0, {row("Xmp.dc.title", "Title", "second")});
    ExtTreeItemList canon{ExtTreeItem::itemWithKey(QStringLiteral("Exif.CanonCs.Macro"), QStringLiteral("Macro mode"),
                                                   QStringLiteral("Normal"))};
    // The subgroup sits inside MakerNote, yet its column is Camera Settings:Macro mode. The group
    // nearest to the row names the column, and the outer one does not appear in it.
    ExtTreeItemList maker{
        ExtTreeItem::groupTreeWithKey(QStringLiteral("Camera Settings"), QStringLiteral("Camera Settings"), canon, 0)};
    record.extended.append(
        ExtTreeItem::groupTreeWithKey(QStringLiteral("MakerNote"), QStringLiteral("MakerNote"), maker, 0));
    return result(QStringLiteral("/films/a.mkv"), std::move(record));
}

// The path argument serves as the Name row and, with /music/ in front, as the file's full path.
// Size and bytes are passed separately, so a caller must keep the two consistent, as in "2.00 KB
// (2000 bytes)" with "2000".
VeltrixDataPtr oneAudioSong(const char* path, const char* size, const char* bytes)
{
    ResultRecord record;
    addStream(
        record, QStringLiteral("File"), QStringLiteral("File"), 0,
        {row("FileName", "Name", path), row("FileSizeAndBytes", "Size", size), row("FileSizeInBytes", "Size", bytes)});
    // The value starts with an equals sign so that the CSV test can see it defused. The title is
    // plain "Audio" although the index is 1, which lets a lookup of Audio #1 be tested against an
    // unnumbered title.
    addStream(record, QStringLiteral("Audio"), QStringLiteral("Audio"), 1, {row("Format", "Format", "=SUM(A1)")});
    return result(QString::fromUtf8("/music/") + QString::fromUtf8(path), std::move(record));
}

SheetColumn column(const char* group, const char* label)
{
    return SheetColumn{QString::fromUtf8(group), QString::fromUtf8(label)};
}

} // namespace

TEST(TheSheetColumnList, readsGroupsLabelsAndEscapedCommas)
{
    // Backslashes are doubled for C++, so the parser sees Title\, long with one. An unescaped
    // comma ends a column and the first unescaped colon ends the group: EXIF:Time: local splits
    // into EXIF and "Time: local", its second colon staying in the label. The space after the
    // comma in the second case is dropped.
    const struct {
        const char* text;
        SheetColumnList columns;
    } cases[] = {
        {"Container:Format", {column("Container", "Format")}},
        {"Video:Width, Audio #2:Language", {column("Video", "Width"), column("Audio #2", "Language")}},
        {"Audio:Title\\, long,File:Size", {column("Audio", "Title, long"), column("File", "Size")}},
        {"EXIF:Time: local", {column("EXIF", "Time: local")}},
        {"Odd\\:Group:Back\\\\slash", {column("Odd:Group", "Back\\slash")}},
    };
    for (const auto& c : cases) {
        QString error;
        const std::optional<SheetColumnList> parsed = SheetColumns::parseList(QString::fromUtf8(c.text), &error);
        // A failed parse must stop the test here, because the lines below dereference the
        // optional.
        ASSERT_TRUE(parsed) << c.text << ": " << error.toStdString();
        EXPECT_EQ(*parsed, c.columns) << c.text;
        // What formatList writes reads back the same.
        EXPECT_EQ(SheetColumns::parseList(SheetColumns::formatList(*parsed)), parsed) << c.text;
    }
}

TEST(TheSheetColumnList, rejectsMalformedListsWithAReason)
{
    // The last two cases concern escapes. A backslash at the very end has nothing to escape, and
    // Video\:Width has its only colon escaped, so no separator between group and label remains.
    // Stray commas are errors too, not empty columns to skip.
    for (const char* bad : {"", "  ", "Format", "Video:Width,", ",Video:Width", "Video:Width,,Audio:Format", ":Width",
                            "Video:", "Video:Width\\", "Video\\:Width"}) {
        QString error;
        EXPECT_FALSE(SheetColumns::parseList(QString::fromUtf8(bad), &error)) << '"' << bad << '"';
        EXPECT_FALSE(error.isEmpty()) << '"' << bad << '"';
    }
}

TEST(TheSheetColumn, findsItsParameterAsTheExtendedViewNamesIt)
{
    const VeltrixDataPtr movie = streamsMovie();
    const struct {
        SheetColumn column;
        const char* value;
    } cases[] = {
        {column("Container", "Format"), "Matroska"},
        {column("container", "format"), "Matroska"},
        // A kind without a number is its first group; a number is the stream's own.
        {column("Video", "Width"), "1 920 pixels"},
        {column("Video #1", "Width"), "1 920 pixels"},
        {column("Video #3", "Width"), "640 pixels"},
        {column("Video #2", "Width"), ""},
        {column("Audio", "Language"), "English"},
        {column("Audio #2", "Language"), "French"},
        {column("Audio #2", "Title, long"), "Commentary"},
        // Groups of one kind without stream numbers count by position.
        {column("XMP", "Title"), "first"},
        {column("XMP #2", "Title"), "second"},
        {column("Camera Settings", "Macro mode"), "Normal"},
        // The File group shows the localised date; its twin without a node stays out of reach.
        {column("File", "Created"), "Tuesday, 2 May 2023 10:00:00"},
        {column("Subtitles", "Language"), ""},
        {column("Audio", "No such label"), ""},
    };
    // The column's title is added to the failure message because several cases expect the same
    // value, and an empty one would not show which lookup went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(SheetColumns::cellValue(movie.get(), c.column), QString::fromUtf8(c.value))
            << c.column.title().toStdString();
    EXPECT_EQ(SheetColumns::cellValue(nullptr, column("Container", "Format")), QString());
    // Sorting takes the machine form of the same parameter.
    EXPECT_EQ(SheetColumns::sortValue(movie.get(), column("File", "Created")),
              QStringLiteral("2023-05-02T10:00:00+00:00"));

    const auto song = oneAudioSong("a.mp3", "1.00 KB (1000 bytes)", "1000");
    // "Audio #1" reaches a file's only audio stream, titled "Audio".
    EXPECT_EQ(SheetColumns::cellValue(song.get(), column("Audio #1", "Format")), QStringLiteral("=SUM(A1)"));
    // The song has no Location row, so the movie's private one alone decides: a single private
    // occurrence among the results is enough to mark the column.
    EXPECT_TRUE(SheetColumns::isPrivateColumn({song, movie}, column("File", "Location")));
    EXPECT_FALSE(SheetColumns::isPrivateColumn({song, movie}, column("File", "Name")));
}

TEST(TheSheetColumn, catalogsEveryParameterOnceAndChoosesDefaultsForTheFilesAtHand)
{
    const VeltrixDataPtr movie = streamsMovie();
    // The movie is passed twice to show that repeated files add no columns. The song comes last,
    // so its new columns, File:Size and Audio:Format, end the list.
    const SheetColumnList seen = SheetColumns::parametersIn({movie, movie, oneAudioSong("a.mp3", "1 KB", "1000")});
    // Order is that of first appearance. The two Created rows share one entry, as do the two XMP
    // groups, while numbered streams keep their own: Audio #1, Audio #2 and the song's plain Audio
    // all stay separate.
    const SheetColumnList expected = {
        column("File", "Name"),
        column("File", "Location"),
        column("File", "Created"),
        column("Container", "Format"),
        column("Video #1", "Width"),
        column("Video #3", "Width"),
        column("Audio #1", "Language"),
        column("Audio #2", "Language"),
        column("Audio #2", "Title, long"),
        column("XMP", "Title"),
        column("Camera Settings", "Macro mode"),
        column("File", "Size"),
        column("Audio", "Format"),
    };
    EXPECT_EQ(seen, expected);

    // Defaults use the unnumbered Video, which resolves to the first video group in whichever file
    // is shown, where the catalogue above lists Video #1. With no files at all, File:Name still
    // remains, so a sheet never starts without a column.
    EXPECT_EQ(SheetColumns::defaultColumns({movie}),
              (SheetColumnList{column("File", "Name"), column("Container", "Format"), column("Video", "Width")}));
    EXPECT_EQ(SheetColumns::defaultColumns({}), SheetColumnList{column("File", "Name")});
}

TEST(TheSheetOrder, readsMagnitudesOfNumbersSizesDurationsAndDates)
{
    // An exact byte count in brackets wins over the rounded size, so "7.33 KB (7332 bytes)" is
    // 7332, not 7330. The frame rate does the opposite and keeps its leading 29.970. KB counts in
    // thousands and KiB in 1024s. Dates become seconds on the Julian day scale, where 1970-01-02
    // is day 2440589, and a zone is subtracted: 01:00 at +01:00 is midnight UTC.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1 920 pixels", 1920},
        {"48.0 kHz", 48000},
        {"8 000 Hz", 8000},
        {"5 000 kb/s", 5e6},
        {"1.5 MB", 1.5e6},
        {"900 KB", 9e5},
        {"2.00 KiB", 2048},
        {"7.33 KB (7332 bytes)", 7332},
        {"1 min 5 s", 65},
        {"2 s 3 ms", 2.003},
        {"1 h 2 min", 3720},
        {"01:02:03", 3723},
        {"100:00:00", 360000},
        {"1/250 s", 0.004},
        {"-0.3 EV", -0.3},
        {"29.970 (30000/1001) FPS", 29.97},
        {"1970-01-02", 2440589.0 * 86400},
        {"1970:01:02 00:00:10", 2440589.0 * 86400 + 10},
        {"1970-01-02T01:00:00+01:00", 2440589.0 * 86400},
        {"UTC 1970-01-02 00:00:00", 2440589.0 * 86400},
    };
    for (const auto& c : cases) {
        double value = 0;
        ASSERT_TRUE(SheetOrder::magnitude(QString::fromUtf8(c.text), value)) << c.text;
        // std::abs keeps the tolerance positive for the negative exposure value.
        EXPECT_NEAR(value, c.value, std::abs(c.value) * 1e-9 + 1e-9) << c.text;
    }
    // A number inside the text is not enough, as ƒ/2.8 shows, and an all-zero date counts as no
    // date. Such cells are then compared as text.
    for (const char* text : {"AVC", "ƒ/2.8", "0000:00:00 00:00:00", "English", ""}) {
        double value = 0;
        EXPECT_FALSE(SheetOrder::magnitude(QString::fromUtf8(text), value)) << text;
    }
}

TEST(TheSheetOrder, sortsByMagnitudeThenNaturallyStableInBothDirectionsWithEmptyCellsLast)
{
    // The vectors hold indices into cells, in display order. Descending is not ascending reversed:
    // the empty cell at index 2 stays last in both. Clip9 and clip9 do swap between directions, so
    // case still breaks their tie, while the two identical clip10 cells keep 0 before 3. In the
    // last case 10:00 at +02:00 is 08:00 UTC and so precedes 09:00 UTC.
    const struct {
        QStringList cells;
        std::vector<int> ascending;
        std::vector<int> descending;
    } cases[] = {
        // Sizes by magnitude, not as text.
        {{"900 KB", "1.5 MB", "", "20 bytes"}, {3, 0, 1, 2}, {1, 0, 3, 2}},
        // Durations in both of the engine's forms.
        {{"1 min 5 s", "59 s 999 ms", "00:01:00"}, {1, 2, 0}, {0, 2, 1}},
        // Text naturally, any case; equal cells keep their order either way.
        {{"clip10", "Clip9", "clip9", "clip10"}, {1, 2, 0, 3}, {0, 3, 2, 1}},
        // Numbers before words; dates by time, zone applied.
        {{"n/a", "2023-05-02T10:00:00+02:00", "2023-05-02T09:00:00+00:00"}, {1, 2, 0}, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SheetOrder::sortedOrder(c.cells, false), c.ascending) << c.cells.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(SheetOrder::sortedOrder(c.cells, true), c.descending) << c.cells.join(QLatin1Char('|')).toStdString();
    }
}

TEST(TheSheetExport, writesCsvAndHtmlWithTheExportersRules)
{
    const ExportEntryList entries{
        entry(oneAudioSong("b,c.mp3", "2.00 KB (2000 bytes)", "2000"), QStringLiteral("b,c.mp3")),
        entry(oneAudioSong("a <1>.mp3", "10.0 KB (10000 bytes)", "10000"), QStringLiteral("a <1>.mp3")),
        entry(streamsMovie(), QStringLiteral("a.mkv")),
    };
    const SheetColumnList columns{column("File", "Size"), column("Audio", "Format"), column("File", "Location"),
                                  column("Nowhere", "Nothing")};
    // Sorting is by File:Size, descending: 10000 bytes, then 2000, then the movie, which has no
    // size and so goes last despite the direction.
    const SheetTable sorted =
        SheetExport::tableForEntries(entries, columns, column("File", "Size"), true, /*skipFilePrivate*/ true);
    // The private column goes; the unknown one stays, empty.
    ASSERT_EQ(sorted.columns,
              (SheetColumnList{column("File", "Size"), column("Audio", "Format"), column("Nowhere", "Nothing")}));
    EXPECT_EQ(sorted.paths, (QStringList{"/music/a <1>.mp3", "/music/b,c.mp3", "/films/a.mkv"}));

    const QByteArray csv = SheetExport::csvData(sorted);
    // The literal is split after the byte order mark because a hex escape takes as many hex digits
    // as follow, and the F of File would be read as part of it. The mark is three bytes long,
    // hence mid(3) below.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"
                               "File,File:Size,Audio:Format,Nowhere:Nothing\n"));
    const QList<QStringList> cells = readCsv(QString::fromUtf8(csv.mid(3)));
    // One header and three files make four rows; the check must stop the test before cells[3] is
    // indexed.
    ASSERT_GE(cells.size(), 4);
    // The apostrophe before the equals sign makes a spreadsheet show the value as text instead of
    // evaluating it as a formula.
    EXPECT_EQ(cells[1], (QStringList{"/music/a <1>.mp3", "10.0 KB (10000 bytes)", "'=SUM(A1)", ""}));
    EXPECT_EQ(cells[2], (QStringList{"/music/b,c.mp3", "2.00 KB (2000 bytes)", "'=SUM(A1)", ""}));
    EXPECT_EQ(cells[3], (QStringList{"/films/a.mkv", "", "", ""}));

    const QString html = SheetExport::htmlPage(sorted);
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=f>/music/a &lt;1&gt;.mp3</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>File:Size</th>")));
    // Leaving out a private column must remove its heading along with its values.
    EXPECT_FALSE(html.contains(QStringLiteral("Location")));
    EXPECT_EQ(SheetExport::exportDataForFormat(QStringLiteral("csv"), sorted), csv);

    // Unsorted: the entries' order; with private columns kept.
    const SheetTable plain = SheetExport::tableForEntries(entries, columns);
    EXPECT_EQ(plain.paths, (QStringList{"/music/b,c.mp3", "/music/a <1>.mp3", "/films/a.mkv"}));
    // Rows in the table hold one cell per column and no path; the path is kept in paths and
    // becomes the File column on export. Here /films is the private Location, present because this
    // call did not ask to skip it.
    EXPECT_EQ(plain.cells[2], (QStringList{"", "", "/films", ""}));
}
