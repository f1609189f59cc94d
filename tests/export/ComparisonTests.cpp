/*
 * Hand-made results go through the comparison builder, and hand-made rows go through the HTML, CSV
 * and clipboard renderers, so each half is tested without the other. Both halves share one row
 * shape: a heading row holds its title alone, while a parameter row holds a label and then one
 * value per compared file. The results are built in memory from support helpers, so their paths
 * name no real files. Whole outputs are mostly compared literally, which makes row order, padding
 * and markup part of what is pinned.
 */
#include "ExportTestSupport.h"

#include "export/ComparisonContent.h"
#include "export/ComparisonExport.h"

#include <gtest/gtest.h>

using namespace exporttest;

namespace {

// A heading has exactly one value and is never marked equal, even when all files share the group.
ComparisonRow group(const QString& title)
{
    return ComparisonRow{{title}, false};
}

// The first value is the label, so two compared files need three values here.
ComparisonRow parameter(QStringList values, bool allEqual)
{
    return ComparisonRow{std::move(values), allEqual};
}

// The last flag on FileHash is skipInComparison, not the private flag. That is why no MD5 row
// appears in the expected comparison although the result carries one.
std::shared_ptr<const VeltrixData> movieA()
{
    ResultRecord record;
    addGroup(record, QStringLiteral("File"), QStringLiteral("File"),
             {item("FileName", "Name", "a.mov"), item("FileSize", "Size", "1 MB"),
              item("FileHash", "MD5", "00ff", false, true)});
    addGroup(record, QStringLiteral("Video"), QStringLiteral("Video"),
             {item("Format", "Format", "AVC"), item("Width", "Width", "1920")});
    return result(QStringLiteral("/films/a.mov"), std::move(record));
}

// Differs from movieA in ways that test the merge: FileName has another label, Audio stands before
// Video, and Height stands before Format. Rows therefore have to be matched by key and not by
// label or position.
std::shared_ptr<const VeltrixData> movieB()
{
    ResultRecord record;
    addGroup(record, QStringLiteral("File"), QStringLiteral("File"),
             {item("FileName", "File name", "b.mov"), item("FileSize", "Size", "1 MB")});
    addGroup(record, QStringLiteral("Audio"), QStringLiteral("Audio #2"), {item("Format", "Format", "AAC")});
    addGroup(record, QStringLiteral("Video"), QStringLiteral("Video"),
             {item("Height", "Height", "1080"), item("Format", "Format", "AVC")});
    return result(QStringLiteral("/films/b.mov"), std::move(record));
}

// An image whose maker-note group holds its own leaves and a subgroup, as the image view shows it.
std::shared_ptr<const VeltrixData> photo()
{
    const auto lens = ExtTreeItem::itemWithKey("Exif.Canon.LensModel", "Lens", "EF 50mm");
    const auto macro = ExtTreeItem::itemWithKey("Exif.CanonCs.Macro", "Macro", "Off");
    // The subgroup is listed before the lens leaf in its parent, the reverse of the row order the
    // comparison is expected to give.
    const auto settings = ExtTreeItem::groupTreeWithKey("Camera Settings", "Camera Settings", {macro}, 0);
    ResultRecord record;
    record.extended.append(ExtTreeItem::groupTreeWithKey("Maker Note", "Maker Note", {settings, lens}, 0));
    return result(QStringLiteral("/photos/p.jpg"), std::move(record));
}

} // namespace

TEST(TheComparisonContent, givesGroupsAndParametersInFirstSeenOrderWithEveryFilesValue)
{
    const Comparison c = ComparisonContentBuilder::comparisonForResults({movieA(), movieB()}, 70);
    EXPECT_EQ(c.description, (QStringList{"/films/a.mov", "/films/b.mov"}));
    // The first file sets the order and later files append what is new. Video thus precedes Audio
    // #2 although movieB has them the other way round, and Height follows Width. A parameter that
    // one file lacks gets an empty string in that file's column and counts as not equal.
    const ComparisonContent expected{
        group("File"),
        parameter({"Name", "a.mov", "b.mov"}, false),
        parameter({"Size", "1 MB", "1 MB"}, true),
        group("Video"),
        parameter({"Format", "AVC", "AVC"}, true),
        parameter({"Width", "1920", ""}, false),
        parameter({"Height", "", "1080"}, false),
        group("Audio #2"),
        parameter({"Format", "", "AAC"}, false),
    };
    EXPECT_EQ(c.content, expected);
}

TEST(TheComparisonContent, takesAtMostTheLimitOfResultsAndSkipsMissingOnes)
{
    // The null result does not use up the limit. With a limit of 2, the list null, B, A, A yields
    // B and A; counting the null would leave B alone.
    const Comparison c = ComparisonContentBuilder::comparisonForResults({nullptr, movieB(), movieA(), movieA()}, 2);
    EXPECT_EQ(c.description, (QStringList{"/films/b.mov", "/films/a.mov"}));
    ASSERT_GE(c.content.size(), 2);
    // Both files share the key FileName but label it differently. The label comes from the first
    // file taken, here movieB, so it reads "File name" and not "Name".
    EXPECT_EQ(c.content[1], parameter({"File name", "b.mov", "a.mov"}, false));
    for (const ComparisonRow& row : c.content)
        EXPECT_TRUE(row.isGroupRow() || row.values.size() == 3);
}

TEST(TheComparisonContent, givesNestedGroupsTheirOwnRowsAndAResultWithoutRecordEmptyValues)
{
    // No record is ever set on this result, yet it keeps its column: its values are empty strings
    // between those of the two photos.
    const auto empty = std::make_shared<FinishedAnalysis>(QStringLiteral("/photos/broken.jpg"));
    const Comparison c = ComparisonContentBuilder::comparisonForResults({photo(), empty, photo()}, 70);
    // A group's own leaves come directly under its heading and its subgroups follow. If Camera
    // Settings came first, as in the tree, Lens would seem to belong to it.
    const ComparisonContent expected{
        group("Maker Note"),
        parameter({"Lens", "EF 50mm", "", "EF 50mm"}, false),
        group("Camera Settings"),
        parameter({"Macro", "Off", "", "Off"}, false),
    };
    EXPECT_EQ(c.content, expected);
    // Row 1 is the lens row. Without the empty result between them the two photos agree, so the
    // same row turns from unequal to equal.
    EXPECT_EQ(ComparisonContentBuilder::comparisonForResults({photo(), photo()}, 70).content[1].allEqual, true);
}

TEST(TheComparisonExport, rendersTheHtmlPageWithTheHeaderRowGroupRowsAndCodedValues)
{
    // The three values cover markup coding, a CR LF pair that must become one break, and a
    // character with a named entity.
    const ComparisonContent content{group("Video"), parameter({"Title", "A & B", "x\r\ny", "\u2013"}, false)};
    const QStringList files{"/a/one.mov", "/b/t<w>o.mov", "/c/three.mov"};
    // The header shows the last path component of each file, coded like any value, so t<w>o.mov
    // becomes t&lt;w&gt;o.mov. The heading spans 4 columns: one for labels and three for files.
    EXPECT_EQ(ComparisonExport::htmlExportStringForContent(content, files),
              QStringLiteral(
                  "<html>\n<head><title>Veltrix Comparison</title>\n<meta charset=\"utf-8\" /><meta "
                  "http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n<style type=\"text/css\">\n"
                  "table { border-collapse:collapse; } \ntable,th,td { border:1px solid #ccc; font-family:sans-serif; "
                  "font-size:13px; }\nth,td { padding:3px; } \n.h { font-style:italic; } \n.g { "
                  "background-color:#f2f2f2; } \n.f { font-weight:bold; } \n</style>\n</head>\n"
                  "<table><tr><td>&nbsp;</td><td class=h>one.mov</td><td class=h>t&lt;w&gt;o.mov</td>"
                  "<td class=h>three.mov</td></tr>\n"
                  "<tr><td colspan=4 class='g'><b>Video</b></td></tr>\n"
                  "<tr><td class=f>Title</td><td class=o>A &amp; B</td><td class=o>x<br />y</td>"
                  "<td class=o>&ndash;</td></tr></table>\n</body>\n</html>\n"));
}

TEST(TheComparisonExport, rendersCsvWithGroupRowsPaddedToEveryFile)
{
    // The last row is shorter than the number of files, to show what happens to a parameter row
    // with missing values.
    const ComparisonContent content{group("Video"), parameter({"Format", "AVC", "=1+1", ""}, false),
                                    parameter({"Short", "x"}, false)};
    const QString csv =
        ComparisonExport::csvExportStringForContent(content, {"/a/one.mov", "/a/two.mov", "/a/three.mov"});
    // The heading is padded to four cells, giving three commas, but the short parameter row stays
    // at two cells. An empty value is written without quotes, and a value starting with an equals
    // sign gets a leading apostrophe inside its quotes.
    EXPECT_EQ(csv, QStringLiteral("\"Video\",,,\n\"Format\",\"AVC\",\"'=1+1\",\n\"Short\",\"x\""));
    EXPECT_EQ(readCsv(csv)[0], (QStringList{"Video", "", "", ""}));

    const QStringList one{"/a/one.mov"};
    // The byte form starts with the UTF-8 byte order mark, which the string form above does not
    // have.
    EXPECT_EQ(ComparisonExport::exportDataForFormat("csv", {group("Video")}, one),
              QByteArray("\xEF\xBB\xBF\"Video\","));
    EXPECT_TRUE(ComparisonExport::exportDataForFormat("html", {group("Video")}, one).startsWith("<html>\n"));
}

TEST(TheComparisonExport, copiesRowsAsHtmlTableRows)
{
    // A line with a single item is treated as a heading and set in bold; with two or more items
    // every cell stays plain.
    EXPECT_EQ(ComparisonExport::pboardHtmlLineForItems({"Audio & Video"}),
              QStringLiteral("<tr><td><b>Audio &amp; Video</b></td></tr>"));
    EXPECT_EQ(ComparisonExport::pboardHtmlLineForItems({"Title", "a\nb", "<c>"}),
              QStringLiteral("<tr><td>Title</td><td>a<br />b</td><td>&lt;c&gt;</td></tr>"));
    // Rows are joined by a line break inside one table, with none after the last row. The allEqual
    // flag leaves no trace in the copied markup.
    EXPECT_EQ(ComparisonExport::pboardHtmlForRows({group("Video"), parameter({"Format", "AVC"}, true)}),
              QStringLiteral("<table cellspacing=0><tr><td><b>Video</b></td></tr>\n"
                             "<tr><td>Format</td><td>AVC</td></tr></table>"));
}
