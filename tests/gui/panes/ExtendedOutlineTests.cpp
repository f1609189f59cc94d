/*
 * Exercises an ExtendedOutline with real mouse, key and context menu events and checks copying,
 * the memory of collapsed groups, scrolling, row heights and alignment. Tests work through
 * ShownOutline, which turns group ids and row names into model indexes and clicks at the matching
 * places. Content comes either from the small sampleTree or, through showFile, from an analysed
 * fixture file. The outline's delegate decides which groups may open and carries the user's
 * choices from one tree to the next, so indexes are looked up again after each new tree, while the
 * delegate's state persists.
 */
#include "PanesTestSupport.h"

#include "app/panes/ExtendedOutline.h"
#include "app/panes/ExtendedOutlineDelegate.h"
#include "app/panes/ParameterTreeModel.h"
#include "app/panes/QuickInfoDetailsOutlineDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace panestest;

namespace {

// The angle brackets, the ampersand and the line break are there to test HTML escaping. The last
// argument of a group goes into its id: 0 leaves "Video" as it is, 1 makes "Audio1", the id by
// which tests find the group.
ExtTreeItemList sampleTree()
{
    return {
        ExtTreeItem::groupTreeWithKey("Video", "Video",
                                      {ExtTreeItem::itemWithKey("Format", "Format", "AVC"),
                                       ExtTreeItem::itemWithKey("Title", "Title <main>", "Tom & Jerry\nPart 2")},
                                      0),
        ExtTreeItem::groupTreeWithKey("Audio", "Audio", {ExtTreeItem::itemWithKey("Format", "Format", "AAC")}, 1),
    };
}

// A shown outline, so geometry and events behave as on screen.
struct ShownOutline {
    ExtendedOutline outline;
    ShownOutline()
    {
        outline.resize(700, 500);
        outline.show();
        settle();
    }
    ParameterTreeModel& model() { return *outline.parameterModel(); }
    // As the main view shows a result: new content, then everything expanded the delegate allows.
    void showFile(const char* relativePath)
    {
        const VeltrixDataPtr data = analysedFixture(QString::fromLatin1(relativePath));
        // A failed ASSERT leaves only this helper; the calling test goes on with the tree it had
        // before.
        ASSERT_NE(data, nullptr);
        outline.setTree(*data->extendedContent());
        outline.expandAllItems();
    }
    QModelIndex group(const char* id) { return model().indexForTreeId(QString::fromLatin1(id)); }
    QModelIndex row(const char* groupId, const char* name)
    {
        return findRow(model(), QString::fromUtf8(name), group(groupId));
    }
    // The arrow lies in the indentation to the left of the row's rectangle, so half an indentation
    // left of its edge hits the middle: with left at 20 and an indentation of 20, x is 10. Pending
    // rows are laid out first, because their heights shift the rows below them.
    QPoint disclosurePoint(const QModelIndex& index)
    {
        outline.layoutPendingRows();
        const QRect rect = outline.visualRect(index);
        return QPoint(rect.left() - outline.indentation() / 2, rect.center().y());
    }
    void clickDisclosure(const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
    {
        // An item view receives its mouse events on the viewport, and visualRect uses viewport
        // coordinates too.
        QTest::mouseClick(outline.viewport(), Qt::LeftButton, modifiers, disclosurePoint(index));
    }
    // The event is handled before sendEvent returns, so callers have to set up whenMenuOpens
    // first. No mouse press is sent, so the click itself does not select the row.
    void contextClick(const QModelIndex& index)
    {
        const QPoint pos = outline.visualRect(index).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, outline.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(outline.viewport(), &event);
    }
    // Looks at top-level rows only, in model order, so it can be compared directly with allGroups.
    QStringList expandedGroups()
    {
        QStringList ids;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QModelIndex index = model().index(row, 0);
            if (outline.isExpanded(index))
                ids.append(index.data(ParameterTreeModel::TreeIdRole).toString());
        }
        return ids;
    }
    QStringList allGroups()
    {
        QStringList ids;
        for (int row = 0; row < model().rowCount(); ++row)
            ids.append(model().index(row, 0).data(ParameterTreeModel::TreeIdRole).toString());
        return ids;
    }
    // Valid only while the installed delegate is an ExtendedOutlineDelegate, since qobject_cast
    // gives null for other types.
    ExtendedOutlineDelegate& memory() { return *qobject_cast<ExtendedOutlineDelegate*>(outline.outlineDelegate()); }
};

// A disabled Copy entry is passed over, which leaves the clipboard without the expected text and
// so fails the calling test.
void triggerCopyInMenu(QWidget* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String("Copy") && action->isEnabled())
            action->trigger();
    }
}

} // namespace

TEST(TheExtendedOutline, copiesTheChosenRowsAsPlainTextAndAsAnHtmlTable)
{
    const QString titleHtml =
        QStringLiteral("<tr><td>Title &lt;main&gt;</td><td>Tom &amp; Jerry<br />Part 2</td></tr>");
    struct Case {
        const char* description;
        QList<std::pair<const char*, const char*>> selected; // group id, row name (null: the group)
        std::optional<std::pair<const char*, const char*>> clicked;
        QString plain;
        QString html;
    };
    // The first case selects the title before its group, yet the group is copied first, because
    // tree order counts and not the order of selection. The line break in the value stays a line
    // break in plain text and becomes "<br />" in HTML.
    const QList<Case> cases = {
        {"selection in tree order, group in bold",
         {{"Video", "Title <main>"}, {"Video", nullptr}},
         std::nullopt,
         "Video\nTitle <main>: Tom & Jerry\nPart 2",
         "<tr><td><b>Video</b></td><td></td></tr>\n" + titleHtml},
        {"a context click outside the selection copies that row alone",
         {{"Video", "Format"}, {"Audio1", "Format"}},
         std::make_pair("Video", "Title <main>"),
         "Title <main>: Tom & Jerry\nPart 2",
         titleHtml},
        {"a context click inside the selection copies the selection",
         {{"Video", "Format"}, {"Audio1", "Format"}},
         std::make_pair("Audio1", "Format"),
         "Format: AVC\nFormat: AAC",
         "<tr><td>Format</td><td>AVC</td></tr>\n<tr><td>Format</td><td>AAC</td></tr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ShownOutline shown;
        shown.outline.setTree(sampleTree());
        shown.outline.expandAllItems();
        // Keeps text copied by the previous case from satisfying this one.
        QApplication::clipboard()->clear();
        for (const auto& [groupId, name] : c.selected) {
            const QModelIndex index = name ? shown.row(groupId, name) : shown.group(groupId);
            ASSERT_TRUE(index.isValid());
            // Select without Clear adds to the rows chosen before, and Rows extends the choice to
            // the value column.
            shown.outline.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // A case with a clicked row copies through the context menu, the others through Ctrl+C.
        if (c.clicked) {
            const QModelIndex clicked = shown.row(c.clicked->first, c.clicked->second);
            ASSERT_TRUE(clicked.isValid());
            whenMenuOpens(triggerCopyInMenu);
            shown.contextClick(clicked);
        } else {
            shown.outline.setFocus();
            QTest::keyClick(&shown.outline, Qt::Key_C, Qt::ControlModifier);
        }
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), c.plain);
        // The rows are joined by line breaks inside a single table element.
        EXPECT_EQ(copied->html(), "<table cellspacing=0>" + c.html + "</table>");
    }
}

TEST(TheExtendedOutline, offersCopyOnlyWithASelectionOrAClickedRow)
{
    ShownOutline shown;
    shown.outline.setTree(sampleTree());
    shown.outline.expandAllItems();
    EXPECT_FALSE(shown.outline.copyAction()->isEnabled());

    // The state is read while the menu is open. The clicked row enables the action only for that
    // time; afterwards there is still no selection, so it is disabled again.
    bool enabledInMenu = false;
    whenMenuOpens([&](QWidget*) { enabledInMenu = shown.outline.copyAction()->isEnabled(); });
    shown.contextClick(shown.row("Audio1", "Format"));
    EXPECT_TRUE(enabledInMenu);
    EXPECT_FALSE(shown.outline.copyAction()->isEnabled());

    shown.outline.setCurrentIndex(shown.row("Video", "Format"));
    EXPECT_TRUE(shown.outline.copyAction()->isEnabled());
    // Even an equal tree replaces the rows, so the selection is lost and the action has to follow.
    shown.outline.setTree(sampleTree());
    EXPECT_FALSE(shown.outline.copyAction()->isEnabled());
}

TEST(TheExtendedOutline, keepsAGroupTheUserCollapsedCollapsedInTheNextFile)
{
    ShownOutline shown;
    shown.showFile("media/video.mp4");
    EXPECT_EQ(shown.expandedGroups(), shown.allGroups());

    // All groups are open by default, so the delegate notes the collapsed one as an exception, by
    // its id.
    shown.clickDisclosure(shown.group("Audio1"));
    EXPECT_FALSE(shown.outline.isExpanded(shown.group("Audio1")));
    EXPECT_EQ(shown.memory().excludedTrees(), QSet<QString>{"Audio1"});

    // The second file also has an "Audio1", and the match by id is what keeps that group closed in
    // a different tree.
    shown.showFile("media/multi.mkv");
    QStringList expected = shown.allGroups();
    expected.removeAll(QStringLiteral("Audio1"));
    EXPECT_EQ(shown.expandedGroups(), expected);
    EXPECT_FALSE(shown.outline.isExpanded(shown.group("Audio1")));

    // Expanding it again forgets the exception.
    shown.clickDisclosure(shown.group("Audio1"));
    EXPECT_TRUE(shown.outline.isExpanded(shown.group("Audio1")));
    EXPECT_TRUE(shown.memory().excludedTrees().isEmpty());
}

TEST(TheExtendedOutline, turnsACtrlClickOnADisclosureIntoCollapseAllOrExpandAll)
{
    ShownOutline shown;
    shown.showFile("media/video.mp4");

    // The state of the clicked group sets the direction: Video1 is open, so all groups collapse
    // and the mode becomes 1.
    shown.clickDisclosure(shown.group("Video1"), Qt::ControlModifier);
    settle();
    EXPECT_TRUE(shown.expandedGroups().isEmpty());
    EXPECT_EQ(shown.memory().treesMode(), 1);

    // Collapsed by default now: only what the user opens opens on the next file.
    shown.clickDisclosure(shown.group("Video1"));
    shown.showFile("media/multi.mkv");
    EXPECT_EQ(shown.expandedGroups(), QStringList{"Video1"});

    // Audio2 is closed at this point, so the same gesture expands everything. The mode returns to
    // 0, and the exception noted for Video1 is dropped with it.
    shown.clickDisclosure(shown.group("Audio2"), Qt::ControlModifier);
    settle();
    EXPECT_EQ(shown.expandedGroups(), shown.allGroups());
    EXPECT_EQ(shown.memory().treesMode(), 0);
    EXPECT_TRUE(shown.memory().excludedTrees().isEmpty());
}

TEST(TheExtendedOutline, scrollsAGroupToOneRowHeightBelowTheTop)
{
    ShownOutline shown;
    // A low window, so that groups have to be scrolled to reach their place.
    shown.outline.resize(700, 240);
    shown.showFile("media/multi.mkv");
    settle();

    for (const char* id : {"Audio2", "Audio1", "Video1"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(shown.outline.scrollToTreeId(QString::fromLatin1(id)));
        const QModelIndex group = shown.group(id);
        EXPECT_EQ(shown.outline.currentIndex(), group);
        const QRect rect = shown.outline.visualRect(group);
        // A group row 20 pixels high has to start at y = 20, which leaves room for one row above
        // it.
        EXPECT_EQ(rect.top(), rect.height());
    }
    // An id that is not in the tree is reported with false.
    EXPECT_FALSE(shown.outline.scrollToTreeId(QStringLiteral("Audio9")));
}

TEST(TheExtendedOutline, measuresWrappedRowsForTheirColumnAndAgainAfterAResize)
{
    // Declared before the outline and so destroyed after it, because the outline is given a
    // pointer to these settings.
    TemporarySettings store;
    ShownOutline shown;
    shown.outline.setSettings(&store.settings());
    // Sixty words, 299 characters after trimming, enough to need more than two lines at a width of
    // 700.
    const QString longValue = QStringLiteral("word ").repeated(60).trimmed();
    shown.outline.setTree({ExtTreeItem::groupTreeWithKey(
        "General", "General",
        {ExtTreeItem::itemWithKey("Short", "Short", "x"), ExtTreeItem::itemWithKey("Long", "Long", longValue)}, 0)});
    shown.outline.expandAllItems();
    settle();
    const auto heightOf = [&](const char* name) {
        shown.outline.layoutPendingRows();
        return shown.outline.visualRect(shown.row("General", name)).height();
    };
    const int single = heightOf("Short");
    const int wrappedNarrow = heightOf("Long");
    EXPECT_GT(wrappedNarrow, 2 * single);

    shown.outline.resize(1800, 500);
    settle();
    const int wrappedWide = heightOf("Long");
    EXPECT_LT(wrappedWide, wrappedNarrow);
    // Even the wide window needs more than one line. The lower height therefore comes from
    // measuring again for the new width, not from wrapping being switched off.
    EXPECT_GT(wrappedWide, single);

    // The changed setting has to take effect on the rows already shown, without a new tree.
    store.settings().setValue(QStringLiteral("wrapLongLines"), false);
    settle();
    EXPECT_EQ(heightOf("Long"), single);
}

TEST(TheExtendedOutline, rightAlignsParameterNamesAndLeftAlignsGroupTitlesWhileTheSettingIsOn)
{
    TemporarySettings store;
    ShownOutline shown;
    shown.outline.setSettings(&store.settings());
    shown.outline.setTree(sampleTree());
    shown.outline.expandAllItems();
    // The alignment handed to the delegate, which has to come back unchanged while the setting is
    // off.
    const Qt::Alignment layout = Qt::AlignLeft | Qt::AlignVCenter;
    struct Case {
        bool setting;
        QModelIndex index;
        Qt::Alignment expected;
    };
    // This index can be reused for all cases, because the loop changes only the setting and never
    // the tree.
    const QModelIndex name = shown.row("Video", "Format");
    // With the setting on, only a parameter's name moves to the right; its value and the group
    // title stay on the left.
    const QList<Case> cases = {
        {true, name, Qt::AlignRight | Qt::AlignVCenter},
        {true, shown.group("Video"), Qt::AlignLeft | Qt::AlignVCenter},
        {true, name.siblingAtColumn(ParameterTreeModel::ValueColumn), Qt::AlignLeft | Qt::AlignVCenter},
        {false, name, layout},
        {false, shown.group("Video"), layout},
    };
    for (const Case& c : cases) {
        store.settings().setValue(QStringLiteral("extParameterRightAlign"), c.setting);
        EXPECT_EQ(shown.outline.outlineDelegate()->alignmentFor(c.index, layout), c.expected)
            << "setting " << c.setting << ", row " << qPrintable(c.index.data().toString());
    }
}

TEST(TheExtendedOutline, keepsEveryRowOpenUnderTheDetailsDelegate)
{
    ShownOutline shown;
    QuickInfoDetailsOutlineDelegate details;
    shown.outline.setOutlineDelegate(&details);
    shown.outline.setTree(sampleTree());
    shown.outline.expandAllItems();
    // A plain click would collapse one group and a Ctrl click all of them. This delegate has to
    // refuse both.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        shown.clickDisclosure(shown.group("Video"), modifiers);
        settle();
        EXPECT_EQ(shown.expandedGroups(), shown.allGroups());
    }
    // In a tree view the Left key collapses an expanded current row, so the keyboard route has to
    // be blocked as well.
    shown.outline.setCurrentIndex(shown.group("Audio1"));
    QTest::keyClick(&shown.outline, Qt::Key_Left);
    EXPECT_TRUE(shown.outline.isExpanded(shown.group("Audio1")));
}
