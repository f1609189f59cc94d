/*
 * Checks the objects that hold a result's values: tree nodes, flat items and the streams of a
 * record. A stream begins as a list of SourceItem. assembleStream turns that list into a keyed
 * dictionary, tree nodes and export keys, and appendStream then files the dictionary and the
 * export keys under a category of the ResultRecord and hands back the nodes. The expectations fix
 * what happens to repeated keys, null items and missing lookups, and which flags reach which
 * output.
 */
#include "LogCapture.h"

#include "core/ExtTreeItem.h"
#include "core/FlatInfo.h"
#include "core/ResultRecord.h"

#include <gtest/gtest.h>

TEST(ExtTreeItems, renderExtValueWithOrWithoutValue)
{
    const auto leaf =
        ExtTreeItem::itemWithKey(QStringLiteral("Width"), QStringLiteral("Width"), QStringLiteral("1920"));
    EXPECT_EQ(leaf->extValue(), QStringLiteral("Width: 1920"));

    // The last argument is the stream index, not a child count; the copy test below reads such an
    // argument back through mediaStreamIndex().
    const auto group = ExtTreeItem::groupTreeWithKey(QStringLiteral("Video"), QStringLiteral("Video"), {leaf}, 1);
    EXPECT_EQ(group->extValue(), QStringLiteral("Video"));
    // A group has no value at all, which is distinct from an empty one, so extValue() gives the
    // bare name without ": ".
    EXPECT_FALSE(group->stringValue().has_value());
    EXPECT_TRUE(group->isGroupTree());
    EXPECT_EQ(group->childCount(), 1);
}

TEST(ExtTreeItems, giveStyledValuesAsPlainText)
{
    StyledText value;
    // Passing true marks the appended piece as a title. "Video: " is seven characters long, hence
    // the range {0, 7} below; stringValue() joins the pieces and drops the marking.
    value.append(QStringLiteral("Video: "), true).append(QStringLiteral("H.264"));
    const auto line = ExtTreeItem::mediaStreamItemWithKey(QStringLiteral("Video"), QStringLiteral("Video"), value, 0);
    EXPECT_EQ(line->stringValue(), QStringLiteral("Video: H.264"));
    ASSERT_EQ(line->styledValue().titleRanges().size(), 1);
    EXPECT_EQ(line->styledValue().titleRanges().front(), (StyledText::Range{0, 7}));
    EXPECT_TRUE(line->isMediaStream());
}

TEST(ExtTreeItems, useTheKeyAsNameWhenAFlatItemHasNoLabel)
{
    // With an empty label the node would have nothing to show as its name, so the key stands in
    // for it.
    const auto flat = FlatItem::itemWithKeyLabelRawValue(QStringLiteral("ISO"), QString(), QStringLiteral("100"));
    const auto node = ExtTreeItem::itemWithFlatItem(flat);
    EXPECT_EQ(node->name(), QStringLiteral("ISO"));
    EXPECT_EQ(node->stringValue(), QStringLiteral("100"));
}

TEST(ExtTreeItems, shareTheChildrenListButNotTheSourcesWithTheirCopies)
{
    const auto group = ExtTreeItem::groupTreeWithKey(QStringLiteral("Audio"), QStringLiteral("Audio #2"), {}, 2);
    // The last two flags stand for private and skipped in comparison. The copy below reports both
    // as false although it keeps name, index, group state and location, so code that copies a node
    // can't count on them.
    group->setSourceFlags(
        SourceItem{QStringLiteral("k"), QStringLiteral("l"), QStringLiteral("v"), false, false, true, true});
    group->setIsLocation(true);

    const auto copy = group->newInstanceWithSameProperties();
    EXPECT_EQ(copy->children(), group->children());
    EXPECT_EQ(copy->name(), QStringLiteral("Audio #2"));
    EXPECT_EQ(copy->mediaStreamIndex(), 2u);
    EXPECT_TRUE(copy->isGroupTree());
    EXPECT_TRUE(copy->isLocation());
    EXPECT_FALSE(copy->isPrivateInfo());
    EXPECT_FALSE(copy->skipInComparison());

    // Appending through the group after the copy was made takes the copy's count from 0 to 1. Both
    // nodes hold the same list, so a change to the children of one shows in the other.
    group->children()->append(ExtTreeItem::itemWithName(QStringLiteral("n"), QStringLiteral("v")));
    EXPECT_EQ(copy->childCount(), 1);
}

TEST(FlatItems, describeNonTextRawValuesAndKeepThem)
{
    const auto number = FlatItem::itemWithKeyLabelRawValue(QStringLiteral("Count"), QStringLiteral("Count"), 42);
    EXPECT_EQ(number->value, QStringLiteral("42"));
    EXPECT_EQ(number->rawValue, QVariant(42));

    // Containers are flattened into text joined by ", ". The inner list {3, 4} leaves no trace of
    // its nesting, and map entries come out in key order because QVariantMap is sorted. The raw
    // value must stay untouched, since the text can't be turned back into it.
    const struct {
        QVariant raw;
        const char* shown;
    } containers[] = {
        {QVariantList{QStringLiteral("one"), 2, QVariantList{3, 4}}, "one, 2, 3, 4"},
        {QStringList{QStringLiteral("a"), QStringLiteral("b")}, "a, b"},
        {QVariantMap{{QStringLiteral("Make"), QStringLiteral("Acme")}, {QStringLiteral("Zoom"), 2}},
         "Make: Acme, Zoom: 2"},
        {QVariantList{}, ""},
    };
    for (const auto& c : containers) {
        const auto item = FlatItem::itemWithKeyLabelRawValue(QStringLiteral("k"), QStringLiteral("k"), c.raw);
        EXPECT_EQ(item->value, QString::fromUtf8(c.shown)) << c.shown;
        EXPECT_EQ(item->rawValue, c.raw);
    }

    // Here the value comes before the label, unlike in itemWithKeyLabelRawValue. The four flags
    // alternate between true and false, so two neighbours swapped inside the factory would fail
    // the checks.
    const auto flagged = FlatItem::itemWithKeyStringValueLabelIsPrivateInfoSkipInExtendedSkipInExportSkipInComparison(
        QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("l"), true, false, true, false);
    EXPECT_TRUE(flagged->isPrivateInfo);
    EXPECT_FALSE(flagged->skipInExtended);
    EXPECT_TRUE(flagged->skipInExport);
    EXPECT_FALSE(flagged->skipInComparison);
    EXPECT_EQ(flagged->rawValue, QVariant(QStringLiteral("v")));
}

TEST(FlatInfos, keepOrderAndAnswerNullPastTheEnd)
{
    FlatInfo info;
    info.addItem(FlatItem::itemWithKeyLabelRawValue(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("1")));
    info.addItem(FlatItem::itemWithKeyLabelRawValue(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("2")));
    // A null item is dropped, not stored: the size stays 2, which makes index 2 the first one past
    // the end. Negative indexes give null as well.
    info.addItem(nullptr);

    EXPECT_EQ(info.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(info[1]->value, QStringLiteral("2"));
    EXPECT_EQ(info[2], nullptr);
    EXPECT_EQ(info[-1], nullptr);
    EXPECT_EQ(info[QStringLiteral("a")]->label, QStringLiteral("A"));
    EXPECT_EQ(info.items().size(), 2);
}

// A repeated key replaces the item in its old place, so "a" stays ahead of "b" instead of moving
// to the end.
TEST(FlatInfos, warnAndReplaceWhenAKeyIsAddedAgain)
{
    LogCapture log;
    FlatInfo info;
    info.addItem(FlatItem::itemWithKeyLabelRawValue(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("old")));
    info.addItem(FlatItem::itemWithKeyLabelRawValue(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("x")));
    info.addItem(FlatItem::itemWithKeyLabelRawValue(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("new")));

    EXPECT_EQ(info[QStringLiteral("a")]->value, QStringLiteral("new"));
    EXPECT_EQ(info.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(info.items().front()->value, QStringLiteral("new"));
    // Comparing the whole list also proves that the two first-time additions logged nothing.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Warning! Key is already present in DataItem and will be overwritten: a with value: "
                               "new, old value: old")});
}

TEST(TheStreamAssemblyRule, honoursEveryFlagAndLetsALaterKeyReplaceAnEarlierOne)
{
    // The first flag keeps an item out of the nodes, the second out of the export keys, and the
    // last two are carried along as private and skipped in comparison. No flag keeps an item out
    // of the dictionary.
    const QList<SourceItem> items = {
        {QStringLiteral("Format"), QStringLiteral("Format"), QStringLiteral("AVC")},
        {QStringLiteral("Hidden"), QStringLiteral("Hidden"), QStringLiteral("h"), true, false, false, false},
        {QStringLiteral("NotExported"), QStringLiteral("Not exported"), QStringLiteral("n"), false, true, true, true},
        {QStringLiteral("Format"), QStringLiteral("Format"), QStringLiteral("HEVC")},
    };
    const AssembledStream stream = assembleStream(items);

    EXPECT_EQ(stream.dict.size(), 3);
    EXPECT_EQ(stream.dict.value(QStringLiteral("Format")).value, StyledText(QStringLiteral("HEVC")));
    const DataEntry flagged = stream.dict.value(QStringLiteral("NotExported"));
    EXPECT_TRUE(flagged.skipInComparison);
    EXPECT_TRUE(flagged.isPrivateInfo);
    // Export keys aren't made unique: Format is listed twice although the dictionary holds it
    // once, with the later HEVC.
    EXPECT_EQ(stream.exportKeys,
              (QStringList{QStringLiteral("Format"), QStringLiteral("Hidden"), QStringLiteral("Format")}));

    // Both Format items get a node, and Hidden gets none, which is why NotExported sits at
    // position 1 and HEVC at 2.
    ASSERT_EQ(stream.nodes.size(), 3);
    EXPECT_EQ(stream.nodes[1]->key(), QStringLiteral("NotExported"));
    EXPECT_TRUE(stream.nodes[1]->isPrivateInfo());
    EXPECT_TRUE(stream.nodes[1]->skipInComparison());
    EXPECT_FALSE(stream.nodes[2]->isPrivateInfo());
    EXPECT_EQ(stream.nodes[2]->stringValue(), QStringLiteral("HEVC"));
}

// Entry n of the data and entry n of the export options describe the same stream of a category, so
// the two lists must grow together.
TEST(TheStreamAssemblyRule, keepsDataAndExportListsAligned)
{
    ResultRecord record;
    appendStream(record, QStringLiteral("Audio"), assembleStream({{QStringLiteral("a"), QStringLiteral("A"), "1"}}));
    // Only the nodes of the stream just added are returned, not those of the whole category.
    const ExtTreeItemList nodes = appendStream(record, QStringLiteral("Audio"),
                                               assembleStream({{QStringLiteral("b"), QStringLiteral("B"), "2"}}));

    ASSERT_EQ(record.data.value(QStringLiteral("Audio")).size(), 2);
    ASSERT_EQ(record.exportOptions.value(QStringLiteral("Audio")).size(), 2);
    EXPECT_EQ(record.exportOptions.value(QStringLiteral("Audio"))[1], QStringList{QStringLiteral("b")});
    EXPECT_TRUE(record.data.value(QStringLiteral("Audio"))[1].contains(QStringLiteral("b")));
    EXPECT_EQ(nodes.size(), 1);
}

TEST(StreamDicts, keepTheirEntriesInKeyOrderWhateverOrderTheyCameIn)
{
    // Code-unit order, as the keys were ordered before: capitals before small letters, accents last.
    const QStringList sorted = {QStringLiteral("Bitrate"), QStringLiteral("Format"), QStringLiteral("Format_Profile"),
                                QStringLiteral("bit_depth"), QStringLiteral("\u00c9tat")};
    // Each row gives the positions in sorted to insert from: ascending, descending and mixed. All
    // three must end in the same order.
    const QList<QList<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 4, 0, 3, 1}};
    for (const QList<int>& order : orders) {
        StreamDict dict;
        for (int i : order)
            dict.insert(sorted[i], DataEntry{sorted[i].toUpper(), sorted[i]});
        EXPECT_EQ(dict.keys(), sorted);
        // Walking the entries beside sorted shows that each entry moved along with its key, which
        // keys() alone would not reveal.
        qsizetype at = 0;
        for (auto entry = dict.cbegin(); entry != dict.cend(); ++entry, ++at)
            EXPECT_EQ(entry->name, sorted[at].toUpper());
    }

    StreamDict dict{{QStringLiteral("b"), DataEntry{QStringLiteral("B"), QStringLiteral("1")}},
                    {QStringLiteral("a"), DataEntry{QStringLiteral("A"), QStringLiteral("2")}}};
    dict.insert(QStringLiteral("b"), DataEntry{QStringLiteral("B"), QStringLiteral("3")});
    EXPECT_EQ(dict.size(), 2);
    EXPECT_EQ(dict.value(QStringLiteral("b")).value, StyledText(QStringLiteral("3")));
    EXPECT_TRUE(dict.contains(QStringLiteral("a")));
    EXPECT_FALSE(dict.contains(QStringLiteral("c")));
    EXPECT_EQ(dict.constFind(QStringLiteral("")), dict.cend());
    // A missing key yields a default entry, so value() can't tell it from a stored default one;
    // contains() or constFind() can.
    EXPECT_EQ(dict.value(QStringLiteral("c")), DataEntry{});
}
