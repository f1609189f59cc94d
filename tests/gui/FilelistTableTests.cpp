// The file list: its models (checked by QAbstractItemModelTester while they change), reordering
// through the model's drop API, removal and its counts, moving and copying between windows, icons.

#include "GuiTestSupport.h"

#include "app/FilelistTable.h"
#include "core/Log.h"

#include <QAbstractItemModelTester>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// Tests the list at two levels. The model tests work on FilelistModel and its filtering proxy
// directly, with items whose paths need not exist, and compare list rows with arranged rows. The
// table tests open real files in windows, wait for the analysis run, and then act as a user would,
// through key events, clicked rows and drops. A drop starts with beginDragOfRows on the source
// table and ends in dropMimeData on the target's arranged model, after which no dragging source
// window may remain set.
QList<FilelistItemPtr> itemsNamed(const QStringList& names)
{
    QList<FilelistItemPtr> items;
    for (const QString& name : names)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath("/drop/" + name, name));
    return items;
}

} // namespace

TEST(TheFilelistModels, keepTheirContractsWhileTheListChangesAndIsFiltered)
{
    FilelistModel list;
    FilelistProxyModel arranged;
    arranged.setSourceModel(&list);
    // The testers watch every change signal from here on, so they are attached before the first
    // row exists; Fatal aborts the program on a broken model contract.
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester arrangedTester(&arranged, QAbstractItemModelTester::FailureReportingMode::Fatal);

    list.setItems(itemsNamed({"a.mov", "b.mp3", "c.mov", "d.txt"}));
    list.insertItems(1, itemsNamed({"e.mov"}));
    EXPECT_EQ(list.rowOfItem(list.itemAt(1).get()), 1);
    // The second argument is a gap between rows, counted before the move: with five rows, 5 is the
    // end, so a, e, b, c, d becomes e, b, c, d, a. Row 2 already lies before gap 3, hence the
    // refusal below.
    EXPECT_TRUE(list.moveItem(0, 5));
    EXPECT_FALSE(list.moveItem(2, 3)); // already there
    EXPECT_EQ(list.itemAt(4)->prefixedPath(), "a.mov");

    FilelistItemFilter byName;
    byName.filenameSearch = "MOV";
    arranged.setFilter(byName);
    QStringList names;
    for (const FilelistItemPtr& item : arranged.arrangedItems())
        names.append(item->prefixedPath());
    EXPECT_EQ(names, (QStringList{"e.mov", "c.mov", "a.mov"}));
    // The filter keeps list rows 0, 2 and 4, so arranged row 1 is list row 2. Arranged row 3 is
    // one past the end and maps to the end of the list, 5, which lets a drop below the last shown
    // row append. A hidden item has arranged row -1.
    EXPECT_EQ(arranged.listRowForArrangedRow(1), 2);
    EXPECT_EQ(arranged.listRowForArrangedRow(3), 5);
    EXPECT_EQ(arranged.arrangedRowOfItem(list.itemAt(1).get()), -1);

    // The rows may come in any order and refer to the list before the removal: d, e and c go, and
    // e, the topmost, comes back first. Left are b.mp3 and a.mov, of which the filter shows one.
    const QList<FilelistItemPtr> removed = list.removeItemsAtRows({3, 0, 2});
    ASSERT_EQ(removed.size(), 3);
    EXPECT_EQ(removed.first()->prefixedPath(), "e.mov");
    EXPECT_EQ(arranged.rowCount(), 1);
    arranged.setFilter(std::nullopt);
    EXPECT_EQ(arranged.rowCount(), 2);
}

TEST(TheFilelistModels, arrangeAFilteredLongListInOneStepAndKeepTheCurrentItem)
{
    // A search that keeps scattered rows: one new layout, not a removal for each run of rows,
    // which made a content search over 100,000 files take seconds in the views.
    FilelistModel list;
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names.append(QStringLiteral("%1.%2").arg(i).arg(i % 2 ? "mov" : "mp3"));
    list.setItems(itemsNamed(names));
    FilelistProxyModel arranged;
    arranged.setSourceModel(&list);
    QAbstractItemModelTester arrangedTester(&arranged, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Taken before the filter, this index must follow its item: 501.mov moves from row 501 to row
    // 250, as 250 odd numbers come before it. A layout change that left persistent indexes alone
    // would make it point at another file or at none.
    const QPersistentModelIndex current = arranged.index(501, 0);
    QSignalSpy removals(&arranged, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(&arranged, &QAbstractItemModel::layoutChanged);

    FilelistItemFilter byName;
    byName.filenameSearch = "MOV";
    arranged.setFilter(byName);
    EXPECT_EQ(arranged.rowCount(), 500);
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(arranged.itemAt(current.row())->prefixedPath(), "501.mov");
}

TEST(TheFilelistModels, giveEachRowTheIconOfItsState)
{
    const FilelistItemPtr waiting = itemsNamed({"w.mov"}).first();
    // iconForItem also changes the item: it turns the spinner on for a waiting file, and for a
    // finished one turns it off and stores the icon.
    EXPECT_FALSE(FilelistModel::iconForItem(*waiting).isNull());
    EXPECT_TRUE(waiting->iconSpinner());

    const FilelistItemPtr failed = itemsNamed({"f.txt"}).first();
    failed->setIconSpinner(true);
    failed->setIsDone(true);
    failed->setIsFailed(true);
    EXPECT_FALSE(FilelistModel::iconForItem(*failed).isNull());
    EXPECT_FALSE(failed->iconSpinner());
    EXPECT_FALSE(failed->icon().isNull());
}

class TheFilelistTable : public GuiTest {
protected:
    MainWindowController* openThree(const QString& folderName = "list")
    {
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            writeFile(folderName + "/" + name, name);
        return openAndWait({m_dir.filePath(folderName)});
    }
    // A drop of the rows through the model's drop API, as Qt's drag machinery makes it.
    static bool dropRows(MainWindowController* from, const QList<int>& rows, MainWindowController* to, int row,
                         Qt::DropAction action)
    {
        // The caller owns the data that beginDragOfRows returns; dropMimeData only reads it. The
        // invalid parent index below means a drop between rows, before the given row.
        std::unique_ptr<QMimeData> data(from->filelistTable()->beginDragOfRows(rows));
        return to->myView()->arrangedModel()->dropMimeData(data.get(), action, row, 0, {});
    }
};

TEST_F(TheFilelistTable, reordersOneRowByDrag)
{
    MainWindowController* window = openThree();
    ASSERT_TRUE(window);
    // The target is a gap, as in moveItem: 0 is above the first row, 3 below the last. Dropping
    // row 1 on its own gap changes nothing but still counts as accepted.
    const struct {
        int from;
        int to;
        QStringList order;
    } cases[] = {
        {2, 0, {"c.txt", "a.txt", "b.txt"}},
        {0, 3, {"b.txt", "c.txt", "a.txt"}},
        {1, 1, {"a.txt", "b.txt", "c.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Loads the folder afresh, so each case starts from a, b, c.
        window->myView()->processFiles({QUrl::fromLocalFile(m_dir.filePath("list"))});
        ASSERT_TRUE(waitForRun(window));
        window->filelistTable()->selectRow(1);
        const FilelistItemPtr shown = window->worker().currentFile();
        EXPECT_TRUE(dropRows(window, {c.from}, window, c.to, Qt::MoveAction));
        EXPECT_EQ(arrangedNames(window), c.order);
        // The selection stays on its file.
        EXPECT_EQ(window->worker().currentFile(), shown);
        EXPECT_EQ(app().draggingSourceWindow(), nullptr);
    }

    // Only a single row can be reordered within its own window; two are refused and the order
    // stays.
    EXPECT_FALSE(dropRows(window, {0, 1}, window, 3, Qt::MoveAction));
    EXPECT_EQ(arrangedNames(window), (QStringList{"a.txt", "b.txt", "c.txt"}));
    // A drop on a row is refused.
    QMimeData* data = window->filelistTable()->beginDragOfRows({0});
    EXPECT_EQ(window->filelistTable()->validateDrop(data, 1, true, DragOperation::Every).operation, 0);
    EXPECT_EQ(window->filelistTable()->validateDrop(data, 1, false, DragOperation::Every).operation,
              DragOperation::Move);
    delete data;
}

TEST_F(TheFilelistTable, removesRowsAndForgetsThemInTheCounts)
{
    MainWindowController* window = openThree();
    ASSERT_TRUE(window);
    FilelistTable* table = window->filelistTable();
    ASSERT_EQ(window->worker().countProcessed(), 3);

    table->selectRow(0);
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // sendEvent delivers the key at once, so the list and the counts can be read without waiting.
    QCoreApplication::sendEvent(table, &backspace);
    EXPECT_EQ(arrangedNames(window), (QStringList{"b.txt", "c.txt"}));
    EXPECT_EQ(window->worker().countToProcess(), 2);
    EXPECT_EQ(window->worker().countProcessed(), 2);
    // The next file is shown.
    EXPECT_EQ(window->worker().currentFile()->prefixedPath(), "b.txt");
    EXPECT_TRUE(window->findChild<QLabel*>("labelTotalDuration")->text().endsWith(" in 2 files"));

    // The clicked row is separate from the selection: b.txt stays selected while c.txt, at row 1,
    // is removed. With -1 no row was clicked and nothing may go.
    table->setClickedRow(1);
    table->removeClickedItem();
    EXPECT_EQ(arrangedNames(window), QStringList{"b.txt"});
    table->setClickedRow(-1);
    table->removeClickedItem();
    EXPECT_EQ(arrangedNames(window), QStringList{"b.txt"});

    table->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &del);
    EXPECT_TRUE(arrangedNames(window).isEmpty());
    EXPECT_EQ(window->worker().currentFile(), nullptr);
    EXPECT_TRUE(window->findChild<QLabel*>("labelTotalDuration")->isHidden());
    EXPECT_EQ(window->windowTitle(), "Veltrix");
}

TEST_F(TheFilelistTable, endsTheRunWhenTheLastWaitingFileIsRemoved)
{
    // Held before the window opens, or c.txt might be analysed first. openThree would not do here,
    // as it waits for a run that cannot end.
    m_scripted.hold("c.txt");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(QStringLiteral("list/") + name, name);
    MainWindowController* window = app().doWorkInNewWindow({QUrl::fromLocalFile(m_dir.filePath("list"))});
    ASSERT_TRUE(processEventsUntil([&] { return window->worker().countProcessed() == 2; }));
    EXPECT_FALSE(window->worker().processingIsDone());
    window->filelistTable()->selectRow(2);
    // The analysis of c.txt is still blocked at this point, so the run must end through the
    // removal itself; TearDown releases the blocked analysis later.
    window->filelistTable()->removeSelectedItems();
    EXPECT_TRUE(window->worker().processingIsDone());
    EXPECT_TRUE(window->myView()->canExportAll());
    EXPECT_TRUE(window->findChild<QLabel*>("labelTotalDuration")->text().startsWith("00:00:00 in 2 files"));
}

TEST_F(TheFilelistTable, movesOrCopiesRowsBetweenWindows)
{
    const struct {
        const char* name;
        Qt::DropAction action; // Move: no modifier, Copy: Shift, Link: Ctrl
        int row;
        QStringList target;
        QStringList source;
    } cases[] = {
        {"plain drop below the last row moves", Qt::MoveAction, 2, {"x.txt", "y.txt", "a.txt"}, {"b.txt", "c.txt"}},
        {"plain drop above a row inserts", Qt::MoveAction, 1, {"x.txt", "a.txt", "y.txt"}, {"b.txt", "c.txt"}},
        {"shift copies", Qt::CopyAction, 2, {"x.txt", "y.txt", "a.txt"}, {"a.txt", "b.txt", "c.txt"}},
        {"ctrl replaces and moves", Qt::LinkAction, 0, {"a.txt"}, {"b.txt", "c.txt"}},
    };
    // The target starts with two rows, so row 2 appends and row 1 inserts between x.txt and y.txt.
    // Only the copy leaves a.txt in the source, and only the link action discards what the target
    // held.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowController* source = openThree();
        writeFile("other/x.txt", "x");
        writeFile("other/y.txt", "y");
        MainWindowController* target = openAndWait({m_dir.filePath("other")});
        ASSERT_TRUE(dropRows(source, {0}, target, c.row, c.action));
        // The target may take the file in only after further events, so its list is polled before
        // the source is checked.
        ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(target) == c.target; }))
            << arrangedNames(target).join(",").toStdString();
        EXPECT_EQ(arrangedNames(source), c.source);
        EXPECT_EQ(app().draggingSourceWindow(), nullptr);
        ASSERT_TRUE(waitForRun(target));
        source->close();
        target->close();
    }
}

TEST_F(TheFilelistTable, takesFilesFromOutside)
{
    MainWindowController* window = openThree();
    const QString outside = writeFile("outside.txt", "o");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(outside)});
    // Files from outside are copied by default. When the drag allows only Generic, the verdict is
    // a move onto the whole table instead of a gap.
    EXPECT_EQ(window->filelistTable()->validateDrop(&data, 1, false, DragOperation::Every).operation,
              DragOperation::Copy);
    const FilelistTable::DropVerdict ctrl =
        window->filelistTable()->validateDrop(&data, 1, false, DragOperation::Generic);
    EXPECT_EQ(ctrl.operation, DragOperation::Move);
    EXPECT_TRUE(ctrl.wholeTable);

    ASSERT_TRUE(window->myView()->arrangedModel()->dropMimeData(&data, Qt::MoveAction, 1, 0, {}));
    ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(window).size() == 4; }));
    EXPECT_EQ(arrangedNames(window), (QStringList{"a.txt", "outside.txt", "b.txt", "c.txt"}));

    QMimeData text;
    text.setText("no files");
    // Without file URLs both the check and the drop itself must refuse.
    EXPECT_EQ(window->filelistTable()->validateDrop(&text, 0, false, DragOperation::Every).operation, 0);
    EXPECT_FALSE(window->myView()->arrangedModel()->dropMimeData(&text, Qt::MoveAction, 0, 0, {}));
}
