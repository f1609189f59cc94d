/*
 * Checks the tree model from both ends: analysed fixtures show that real files give the expected
 * groups, values and tooltips, and small trees built by hand pin down tree ids, title ranges and
 * roles. The helpers walk the model only through its public indexes and roles, as a view would. In
 * two tests a model tester is attached before the tree is set, so it also watches the model being
 * filled.
 */
#include "PanesTestSupport.h"

#include "analysis/VeltrixDataCodec.h"
#include "app/panes/ParameterTreeModel.h"

#include <QAbstractItemModelTester>
#include <QPoint>

#include <gtest/gtest.h>

using namespace panestest;

namespace {

// Every group of the tree with the model's answers, in tree order: "id|name|child count".
QStringList groupsOf(const ParameterTreeModel& model, const QModelIndex& parent = {})
{
    QStringList groups;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Value rows are passed over, and their children are not searched for groups.
        if (!index.data(ParameterTreeModel::IsGroupRole).toBool())
            continue;
        groups.append(QStringLiteral("%1|%2|%3")
                          .arg(index.data(ParameterTreeModel::TreeIdRole).toString(), index.data().toString())
                          .arg(model.rowCount(index)));
        // A group stands before its subgroups, which gives the same order as reading the open tree
        // from the top.
        groups += groupsOf(model, index);
    }
    return groups;
}

// Looks for the row below the group at any depth. An unknown group id gives an invalid index,
// which findRow takes as the root, so the whole tree is searched. A missing row answers an empty
// string, the same as an empty value.
QString valueOf(const ParameterTreeModel& model, const QString& group, const QString& name)
{
    const QModelIndex groupIndex = model.indexForTreeId(group);
    const QModelIndex row = findRow(model, name, groupIndex);
    return row.isValid() ? row.siblingAtColumn(ParameterTreeModel::ValueColumn).data().toString() : QString();
}

} // namespace

TEST(TheParameterTreeModel, showsTheGroupsAndValuesOfAnalysedFixtures)
{
    struct Case {
        const char* file;
        QStringList groupIds;
        // Null means that the name is looked up in the whole tree and the value is compared by its
        // beginning only; otherwise the value has to match in full.
        const char* group;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"media/video.mp4", {"File", "Container1", "Video1", "Audio1"}, "Video1", "Format", "AVC"},
        {"media/multi.mkv",
         {"File", "Container1", "Video1", "Audio1", "Audio2", "Subtitles1", "Menu/Chapters1"},
         "Audio2",
         "Title",
         "Director's cut"},
        {"image/camera.jpg", {"File", "Image", "EXIF", "GPS", "XMP"}, nullptr, "Model", "VX-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const VeltrixDataPtr data = analysedFixture(QString::fromLatin1(c.file));
        ASSERT_NE(data, nullptr);
        ParameterTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setTree(*data->extendedContent());

        const QStringList groups = groupsOf(model);
        QStringList ids;
        for (const QString& g : groups)
            ids.append(g.section(QLatin1Char('|'), 0, 0));
        // Only the listed ids are required, so a file may show further groups without failing.
        for (const QString& id : c.groupIds)
            EXPECT_TRUE(ids.contains(id)) << qPrintable(id) << " not in " << qPrintable(groups.join(", "));
        // The third field is the child count: "Video1|Video|12" gives 12. A group without rows
        // must not appear.
        for (const QString& g : groups)
            EXPECT_GT(g.section(QLatin1Char('|'), 2).toInt(), 0) << qPrintable(g);

        if (c.group) {
            EXPECT_EQ(valueOf(model, QString::fromLatin1(c.group), QString::fromLatin1(c.name)),
                      QString::fromUtf8(c.value));
        } else {
            const QModelIndex row = findRow(model, QString::fromLatin1(c.name));
            ASSERT_TRUE(row.isValid());
            EXPECT_TRUE(row.siblingAtColumn(1).data().toString().startsWith(QString::fromUtf8(c.value)));
        }

        // Clearing happens with the tester still attached, so the way back to an empty model is
        // checked as well.
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
    }
}

TEST(TheParameterTreeModel, namesTheEncodingOfValuesReadFromALegacyEncoding)
{
    const VeltrixDataPtr data = analysedFixture(QStringLiteral("image/legacy.jpg"));
    ASSERT_NE(data, nullptr);
    // Also after the compact form the helper hands results back in, and in a search's copy.
    const VeltrixDataPtr decoded = VeltrixDataCodec::decode(VeltrixDataCodec::encode(*data));
    ASSERT_NE(decoded, nullptr);
    // The same expectations run over three trees: the analysis result, its encoded and decoded
    // copy, and the part of that copy that a search for "o" keeps. The encoding note has to
    // survive each of these steps.
    const struct {
        const char* way;
        ExtTreeItemList tree;
    } trees[] = {
        {"analysed", *data->extendedContent()},
        {"decoded", *decoded->extendedContent()},
        {"searched", *decoded->extendedContentHaving(QStringLiteral("o"))},
    };
    for (const auto& t : trees) {
        SCOPED_TRACE(t.way);
        ParameterTreeModel model;
        model.setTree(t.tree);
        // A missing row answers a text of its own, so a failure tells it apart from a row with an
        // empty tooltip.
        const auto tooltip = [&](const char* name) {
            const QModelIndex row = findRow(model, QString::fromLatin1(name));
            return row.isValid() ? row.siblingAtColumn(ParameterTreeModel::ValueColumn).data(Qt::ToolTipRole).toString()
                                 : QStringLiteral("(no row)");
        };
        const QModelIndex city = findRow(model, QStringLiteral("City"));
        ASSERT_TRUE(city.isValid());
        EXPECT_EQ(city.siblingAtColumn(ParameterTreeModel::ValueColumn).data().toString(), QStringLiteral("Göteborg"));
        EXPECT_EQ(tooltip("City"), QStringLiteral("Göteborg\n\nRead from the file as Western (Windows-1252)"));
        // The letter Š exists in Windows-1252 but not in ISO 8859-1, so this name tells the two
        // encodings apart.
        EXPECT_EQ(tooltip("Artist"), QStringLiteral("Šárka Nováková\n\nRead from the file as Western (Windows-1252)"));
        // Unicode text, as UTF-8 or UTF-16, carries no note.
        EXPECT_EQ(tooltip("Windows Title"), QStringLiteral("Titel på svenska"));
    }
}

TEST(TheParameterTreeModel, givesTreeIdsToGroupTreesOnlyAndFindsThemAtAnyDepth)
{
    const auto leaf = ExtTreeItem::itemWithKey("Format", "Format", "AVC");
    const auto nested = ExtTreeItem::groupTreeWithKey("Camera Settings", "Camera Settings",
                                                      {ExtTreeItem::itemWithKey("Macro", "Macro", "Off")}, 0);
    // A group that has a name but no key at all; the key is taken away after building, because an
    // empty key is not the same as none.
    const auto keyless = ExtTreeItem::groupTreeWithKey("", "Report", {ExtTreeItem::itemWithName("Line", "1")}, 0);
    keyless->setKey(std::nullopt);
    const ExtTreeItemList tree{
        ExtTreeItem::groupTreeWithKey("File", "File", {ExtTreeItem::itemWithKey("Size", "Size", "1 kB")}, 0),
        ExtTreeItem::groupTreeWithKey("Video", "Video #2", {leaf}, 2),
        ExtTreeItem::groupTreeWithKey("Maker Note", "Maker Note", {nested}, 0),
        keyless,
    };
    struct Case {
        const ExtTreeItem* node;
        std::optional<QString> id;
    };
    // The id is the key followed by the group's number, and the display name plays no part: key
    // "Video" with number 2 gives "Video2", although the name is "Video #2". Number 0 adds
    // nothing, so "File" stays "File". A value row has no id even though it has a key, and neither
    // has a group without a key.
    const Case cases[] = {
        {tree[0].get(), QStringLiteral("File")},
        {tree[1].get(), QStringLiteral("Video2")},
        {nested.get(), QStringLiteral("Camera Settings")},
        {leaf.get(), std::nullopt},
        {keyless.get(), std::nullopt},
    };
    ParameterTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setTree(tree);
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.node->name()));
        EXPECT_EQ(ParameterTreeModel::treeIdForNode(*c.node), c.id);
        if (c.id) {
            const QModelIndex found = model.indexForTreeId(*c.id);
            ASSERT_TRUE(found.isValid());
            // Compares addresses, not contents: the model has to answer the very node it was
            // given. For "Camera Settings" that node lies one level down, inside "Maker Note".
            EXPECT_EQ(model.nodeAt(found), c.node);
            EXPECT_EQ(found.data(ParameterTreeModel::TreeIdRole).toString(), *c.id);
        }
    }
    // The key alone is no id when the group carries a number; a match by prefix would wrongly find
    // "Video2" here.
    EXPECT_FALSE(model.indexForTreeId(QStringLiteral("Video")).isValid());
}

TEST(TheParameterTreeModel, marksTheTitleRunsOfAValueAndTheRowsWithoutValue)
{
    StyledText line(QStringLiteral("Vorbis, 48 kHz"));
    line.append(QStringLiteral(" - ")).append(QStringLiteral("Director's cut"), true);
    const ExtTreeItemList tree{ExtTreeItem::groupTreeWithKey(
        "Audio", "Audio",
        {ExtTreeItem::itemWithKey("Line", "Audio", line), ExtTreeItem::itemWithKey("Plain", "Plain", "x")}, 1)};
    ParameterTreeModel model;
    model.setTree(tree);
    const QModelIndex group = model.index(0, 0);
    const QModelIndex titled = model.index(0, ParameterTreeModel::ValueColumn, group);
    const QModelIndex plain = model.index(1, ParameterTreeModel::ValueColumn, group);

    EXPECT_EQ(titled.data().toString(), line.plainText());
    // Each range is a point of start and length. "Vorbis, 48 kHz" has 14 characters and " - " has
    // 3, so the title starts at 17, and "Director's cut" is 14 long.
    EXPECT_EQ(titled.data(ParameterTreeModel::TitleRangesRole).toList(), QVariantList{QPoint(17, 14)});
    EXPECT_TRUE(plain.data(ParameterTreeModel::TitleRangesRole).toList().isEmpty());
    EXPECT_FALSE(group.data(ParameterTreeModel::HasValueRole).toBool());
    // Asked on column 0 of the same row: the role tells about the row's value, whichever of the
    // two cells is asked.
    EXPECT_TRUE(titled.siblingAtColumn(0).data(ParameterTreeModel::HasValueRole).toBool());
    EXPECT_TRUE(group.data(Qt::FontRole).value<QFont>().bold());
}
