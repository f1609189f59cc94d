/*
 * Checks the table with one line per stream: which part of a line is set in italics, and which
 * tree id a double click sends out. The table is filled with analysed fixtures, shown and clicked
 * like a real one. In the double-click test its signal is connected to an extended outline, so the
 * id is proved by the group the outline then makes current, not just by its text.
 */
#include "PanesTestSupport.h"

#include "app/panes/ExtendedOutline.h"
#include "app/panes/GeneralOutlineDelegate.h"
#include "app/panes/ParameterTreeModel.h"
#include "app/panes/StreamsTable.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace panestest;

namespace {

// A table that is filled, shown and laid out by the time the constructor returns, so visualRect
// answers real positions for the clicks.
struct ShownTable {
    StreamsTable table;
    explicit ShownTable(const VeltrixDataPtr& data)
    {
        table.resize(600, 200);
        table.setContent(data);
        table.show();
        settle();
    }
    QModelIndex line(const char* name) { return findRow(*table.parameterModel(), QString::fromUtf8(name)); }
    void doubleClick(const QModelIndex& index)
    {
        // What the platform delivers for a double click: a click, then the double-click event.
        const QPoint pos = table.visualRect(index).center();
        // visualRect answers in viewport coordinates, so the events go to the viewport and not to
        // the table itself.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, pos);
    }
};

// The characters of a cell's text that the delegate sets in italics.
QString italicText(const QModelIndex& index, const QFont& font)
{
    // Asks the delegate for its formats instead of painting. Ranges that are not italic are left
    // out, and several italic ones are joined without a separator.
    QString text;
    for (const QTextLayout::FormatRange& range : OutlineDelegate::titleFormatsFor(index, font)) {
        if (range.format.font().italic())
            text += index.data().toString().mid(range.start, range.length);
    }
    return text;
}

} // namespace

TEST(TheStreamsTable, showsOneLinePerStreamWithTitlesInItalics)
{
    const VeltrixDataPtr data = analysedFixture(QStringLiteral("media/multi.mkv"));
    ASSERT_NE(data, nullptr);
    ShownTable shown(data);
    QAbstractItemModelTester tester(shown.table.parameterModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(shown.table.parameterModel()->rowCount(), data->generalInfo()->streams->content.size());

    struct Case {
        const char* line;
        const char* italic;
    };
    // An empty text means that the stream has no title, so nothing in its line may be italic.
    const Case cases[] = {{"Audio #2", "Director's cut"}, {"Subtitles", "Commentary"}, {"Audio #1", ""}, {"Video", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QModelIndex line = shown.line(c.line);
        ASSERT_TRUE(line.isValid());
        const QModelIndex value = line.siblingAtColumn(ParameterTreeModel::ValueColumn);
        EXPECT_EQ(italicText(value, shown.table.font()), QString::fromUtf8(c.italic));
        if (*c.italic) {
            // The title closes the line after " - ", as in "... - Director's cut"; the separator
            // itself is not italic.
            EXPECT_TRUE(value.data().toString().endsWith(QStringLiteral(" - ") + QString::fromUtf8(c.italic)));
        }
    }

    shown.table.clear();
    EXPECT_EQ(shown.table.parameterModel()->rowCount(), 0);
}

TEST(TheStreamsTable, answersTheTreeIdOfTheDoubleClickedStreamsGroup)
{
    const VeltrixDataPtr data = analysedFixture(QStringLiteral("media/multi.mkv"));
    ASSERT_NE(data, nullptr);
    ShownTable shown(data);
    ExtendedOutline outline;
    outline.setTree(*data->extendedContent());
    outline.expandAllItems();
    // Connected before the spy, as in a window: the signal moves the outline at once, so its
    // current index can be read right after the click.
    QObject::connect(&shown.table, &StreamsTable::streamActivated, &outline, &ExtendedOutline::scrollToTreeId);
    QSignalSpy activated(&shown.table, &StreamsTable::streamActivated);

    // The id always carries a number, even where the line shows none: the only video line is
    // "Video", but its group is "Video1".
    const std::pair<const char*, const char*> cases[] = {
        {"Video", "Video1"}, {"Audio #1", "Audio1"}, {"Audio #2", "Audio2"}, {"Subtitles", "Subtitles1"}};
    for (const auto& [line, id] : cases) {
        SCOPED_TRACE(line);
        activated.clear();
        shown.doubleClick(shown.line(line));
        // A click and a double click are delivered, yet the signal may come only once. The spy is
        // emptied for each line, so the count belongs to this line alone.
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated.front().front().toString(), QString::fromLatin1(id));
        // Reads back where the outline ended up; an id that it could not find would leave another
        // row current.
        const ExtTreeItem* shownGroup = outline.parameterModel()->nodeAt(outline.currentIndex());
        ASSERT_NE(shownGroup, nullptr);
        EXPECT_EQ(ParameterTreeModel::treeIdForNode(*shownGroup), QString::fromLatin1(id));
    }
}

TEST(TheStreamsTable, answersNothingForALineThatIsNoMediaStream)
{
    const VeltrixDataPtr photo = analysedFixture(QStringLiteral("image/camera.jpg"));
    ASSERT_NE(photo, nullptr);
    ShownTable shown(photo);
    QSignalSpy activated(&shown.table, &StreamsTable::streamActivated);
    const QModelIndex location = shown.line("Location");
    // Without this check a missing line would pass too, since clicking nowhere also sends no
    // signal.
    ASSERT_TRUE(location.isValid());
    shown.doubleClick(location);
    // The first line of a photo is no media stream either, so it has to stay silent as well.
    shown.doubleClick(shown.table.parameterModel()->index(0, 0));
    EXPECT_EQ(activated.size(), 0);
}
