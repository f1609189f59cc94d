// The sheet tab driven as a user does: rows as results arrive, columns added from the searchable
// menu or from the extended tree, removed and reordered through the headers, sorting, selection,
// marking, copy and export.

#include "../panes/PanesTestSupport.h"

#include "app/panes/ExtendedOutline.h"
#include "app/panes/ParameterTreeModel.h"
#include "app/sheet/SheetController.h"
#include "export/SheetOrder.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

using namespace panestest;

namespace {

// Media and photos, listed in this order.
const QStringList kFixtures{"media/video.mp4", "media/multi.mkv",  "image/camera.jpg",
                            "media/mono.wav",  "image/photo.heic", "media/cover.mp3"};

// Makes new items on each call, without results. The full path is where the file lies; the
// prefixed path is the name by which analyse finds the result.
QList<FilelistItemPtr> listedItems()
{
    QList<FilelistItemPtr> items;
    for (const QString& path : kFixtures)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(fixture(path), path));
    return items;
}

// Looks the result up by the prefixed path, not by the item's real path, so many items with
// made-up paths can share one fixture's result.
void analyse(const FilelistItemPtr& item)
{
    item->setVeltrixData(analysedFixture(item->prefixedPath()));
    item->setIsDone(true);
}

// A column is known by its group and label, shown together as the title: "Audio #2" and "Language"
// give "Audio #2:Language".
SheetColumn column(const char* group, const char* label)
{
    return SheetColumn{QString::fromUtf8(group), QString::fromUtf8(label)};
}

// A visible sheet with a settings store of its own. The tab is given a pointer to the settings, so
// store is declared first and therefore destroyed last.
struct ShownSheet {
    TemporarySettings store;
    SheetController tab;
    QList<FilelistItemPtr> items = listedItems();
    explicit ShownSheet(bool analysed = true)
    {
        // Settings go in before the items, the same order in which the reopened sheet further down
        // gets its saved columns.
        tab.setSettings(&store.settings());
        if (analysed)
            for (const FilelistItemPtr& item : items)
                analyse(item);
        tab.setItems(items);
        tab.resize(1000, 500);
        tab.show();
        // The view has to be laid out before clickHeader and visualRect can give positions worth
        // clicking on.
        settle();
    }
    SheetTableModel& model() { return *tab.model(); }
    QHeaderView& header() { return *tab.table()->horizontalHeader(); }
    // Reads the names through itemAtRow, so the result shows the current row order, sorted or not.
    QStringList namesInRows()
    {
        QStringList names;
        for (int row = 0; row < model().rowCount(); ++row)
            names.append(model().itemAtRow(row)->prefixedPath());
        return names;
    }
    // Goes through the model's own column order and not the header's visual one, which lets the
    // reordering test tell whether the model itself has changed.
    QStringList titles()
    {
        QStringList out;
        for (int section = 0; section < model().columnCount(); ++section)
            out.append(model().headerData(section, Qt::Horizontal).toString());
        return out;
    }
    // Gives one text per row, empty where the file has no such value, so positions in the result
    // match the rows. The column should be in the sheet already.
    QStringList cellsOf(const SheetColumn& c)
    {
        QStringList out;
        const int position = model().columnOf(c);
        for (int row = 0; row < model().rowCount(); ++row)
            out.append(model().index(row, position).data().toString());
        return out;
    }
    // Clicks the middle of the section, away from the edges where the header would start a resize.
    // A section at 200 that is 100 wide in a header 24 high is clicked at (250, 12).
    void clickHeader(int section)
    {
        const QPoint at(header().sectionViewportPosition(section) + header().sectionSize(section) / 2,
                        header().height() / 2);
        QTest::mouseClick(header().viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void openColumnsMenu(const std::function<void(QWidget*)>& inMenu)
    {
        // Has to be set up first: showMenu returns only when the menu has been closed, so whatever
        // is done in the menu must happen in this callback.
        whenMenuOpens(inMenu);
        auto* button = tab.findChild<QToolButton*>(QStringLiteral("sheetColumnsButton"));
        ASSERT_NE(button, nullptr);
        button->showMenu();
    }
};

} // namespace

TEST(TheSheetTab, showsOneRowPerAnalysedFileAsResultsArriveWithTheDefaultColumns)
{
    ShownSheet shown(false);
    // Compares the model's signals with its contents from the empty state on and aborts on a
    // mismatch, so a wrongly announced insertion fails even if the final rows look right.
    QAbstractItemModelTester tester(&shown.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(shown.model().rowCount(), 0) << "no result yet";

    // Results arrive out of order; rows keep the list's order.
    analyse(shown.items[4]);
    analyse(shown.items[1]);
    // Analysing an item does not touch the sheet by itself; passing the same list again is what
    // makes it look for new results.
    shown.tab.setItems(shown.items);
    EXPECT_EQ(shown.namesInRows(), (QStringList{"media/multi.mkv", "image/photo.heic"}));
    QSignalSpy resets(&shown.model(), &QAbstractItemModel::modelReset);
    // Four results are new. With rows 1 and 4 of the list already shown, video.mp4 has to go
    // before them, camera.jpg and mono.wav between them and cover.mp3 after them.
    for (const FilelistItemPtr& item : shown.items)
        analyse(item);
    shown.tab.setItems(shown.items);
    EXPECT_EQ(shown.namesInRows(), kFixtures);
    EXPECT_EQ(resets.count(), 0) << "arriving rows are inserted, not a new model";

    // Defaults for media and photos at hand: images bring their own columns.
    const QStringList titles = shown.titles();
    // Asks only for these titles to be present, so further default columns do not break the test.
    for (const char* expected : {"File:Name", "File:Kind", "Container:Format", "Image:Format", "Container:Duration",
                                 "File:Size", "Video:Format", "Video:Width", "Audio:Sampling rate", "Image:Image size",
                                 "Image:Model", "EXIF:Date and Time (original)"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(expected))) << expected;
    // Each cell is the value the file's extended view shows.
    for (int row = 0; row < shown.model().rowCount(); ++row)
        for (int c = 0; c < shown.model().columnCount(); ++c)
            EXPECT_EQ(shown.model().index(row, c).data().toString(),
                      SheetColumns::cellValue(shown.model().itemAtRow(row)->veltrixData().get(),
                                              shown.model().columns().at(c)));
    // Row 1 is multi.mkv, as the rows are in the list's order.
    EXPECT_EQ(shown.cellsOf(column("Video", "Width")).at(1), QStringLiteral("160 pixels"));

    // A narrower list (a filter) starts over with the rows it keeps.
    shown.tab.setItems({shown.items[5], shown.items[2]});
    // The order is that of the new list: cover.mp3 was last before and now comes first.
    EXPECT_EQ(shown.namesInRows(), (QStringList{"media/cover.mp3", "image/camera.jpg"}));
}

TEST(TheSheetTab, addsColumnsFromItsSearchableMenuRemovesAndReordersThemAndRemembersTheSet)
{
    ShownSheet shown;
    QAbstractItemModelTester tester(&shown.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const qsizetype before = shown.model().columnCount();

    // Every parameter seen, narrowed by the search field; clicking one adds it.
    QStringList visible;
    // The lambda runs while openColumnsMenu is still waiting for the menu, so capturing the locals
    // by reference is fine.
    shown.openColumnsMenu([&](QWidget*) {
        shown.tab.columnSearchField()->setText(QStringLiteral("language"));
        // The search hides entries and does not take them out of the list, so the loop has to skip
        // the hidden ones.
        QListWidget* list = shown.tab.columnList();
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden())
                visible.append(list->item(i)->text());
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Audio #2:Language"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // The click uses viewport coordinates, so the entry must be scrolled into view before its
        // rectangle is taken.
        list->scrollToItem(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
        EXPECT_EQ(found.front()->checkState(), Qt::Checked);
    });
    EXPECT_TRUE(visible.contains(QStringLiteral("Audio #1:Language"))) << visible.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(visible.contains(QStringLiteral("Container:Format")));
    ASSERT_EQ(shown.model().columnCount(), before + 1);
    // A column added by hand goes to the end.
    EXPECT_EQ(shown.titles().back(), QStringLiteral("Audio #2:Language"));
    EXPECT_EQ(shown.cellsOf(column("Audio #2", "Language")).at(1), QStringLiteral("French"));

    // Dragging a header moves the column itself: the model follows the headers.
    const QString first = shown.titles().at(0);
    const QString second = shown.titles().at(1);
    // Columns A, B, C become B, C, A: the first one lands at position 2 and the second moves up to
    // 0.
    shown.header().moveSection(0, 2);
    settle();
    EXPECT_EQ(shown.titles().at(2), first);
    EXPECT_EQ(shown.titles().at(0), second);
    // Once the model has taken over the new order, the header must have no order of its own left;
    // otherwise the move would count twice on screen.
    for (int section = 0; section < shown.model().columnCount(); ++section)
        EXPECT_EQ(shown.header().visualIndex(section), section);

    // The header's menu removes its column.
    const QPoint at(shown.header().sectionViewportPosition(2) + 5, shown.header().height() / 2);
    // Section 2 is where the first column was moved to above, so the menu opened there has to
    // remove that one.
    whenMenuOpens([](QWidget* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Remove Column"))
                action->trigger();
    });
    // Stands in for the right click by emitting the signal the header would send; the callback for
    // the menu must be in place by then.
    emit shown.header().customContextMenuRequested(at);
    settle();
    EXPECT_FALSE(shown.titles().contains(first));
    // One column was added and one removed, so the count is back where it began.
    ASSERT_EQ(shown.model().columnCount(), before);

    // The next window finds the same columns in the same order.
    const QStringList titles = shown.titles();
    // A second Settings object over the same store, as after a restart. It is declared before the
    // controller that uses it and so outlives it.
    const std::unique_ptr<Settings> next = shown.store.reopened();
    SheetController again;
    again.setSettings(next.get());
    again.setItems(shown.items);
    QStringList reopened;
    for (const SheetColumn& c : again.columns())
        reopened.append(c.title());
    // These columns differ from the defaults in order and content, so they can only have come from
    // the store.
    EXPECT_EQ(reopened, titles);

    // Back to the defaults on request.
    again.restoreDefaultColumns();
    // An empty stored list stands for the defaults, which are worked out from the results at hand
    // and not saved as a fixed set.
    EXPECT_TRUE(next->value(QStringLiteral("sheetColumns")).toStringList().isEmpty());
    EXPECT_EQ(again.columns(),
              SheetColumns::defaultColumns({shown.items[0]->veltrixData(), shown.items[1]->veltrixData(),
                                            shown.items[2]->veltrixData(), shown.items[3]->veltrixData(),
                                            shown.items[4]->veltrixData(), shown.items[5]->veltrixData()}));
}

TEST(TheSheetTab, sortsByClickedHeaderNaturallyInBothDirectionsAndKeepsArrivingRowsInOrder)
{
    ShownSheet shown(false);
    QAbstractItemModelTester tester(&shown.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Leaves out the last item, cover.mp3, so that its result can arrive later into a sheet that
    // is already sorted.
    for (qsizetype i = 0; i < shown.items.size() - 1; ++i)
        analyse(shown.items[i]);
    shown.tab.setItems(shown.items);
    shown.tab.addColumn(column("File", "Size"));
    const int size = shown.model().columnOf(column("File", "Size"));
    ASSERT_GE(size, 0);
    // Compares the sizes as numbers taken from the sort values. The shown texts would not do,
    // since as text "10" comes before "9".
    const auto bytesInRows = [&] {
        std::vector<double> bytes;
        for (int row = 0; row < shown.model().rowCount(); ++row) {
            double value = 0;
            EXPECT_TRUE(SheetOrder::magnitude(
                SheetColumns::sortValue(shown.model().itemAtRow(row)->veltrixData().get(), column("File", "Size")),
                value));
            bytes.push_back(value);
        }
        return bytes;
    };

    // The first click on a column sorts ascending; the second one, on the same column, turns the
    // order round.
    shown.clickHeader(size);
    EXPECT_EQ(shown.model().sortColumn(), size);
    std::vector<double> bytes = bytesInRows();
    EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
    shown.clickHeader(size);
    EXPECT_EQ(shown.model().sortOrder(), Qt::DescendingOrder);
    bytes = bytesInRows();
    // Read from the back, a descending list such as 30, 20, 10 is ascending, so is_sorted needs no
    // comparison of its own.
    EXPECT_TRUE(std::is_sorted(bytes.rbegin(), bytes.rend()));

    // The last result goes where the order puts it.
    analyse(shown.items.back());
    shown.tab.setItems(shown.items);
    ASSERT_EQ(shown.model().rowCount(), shown.items.size());
    bytes = bytesInRows();
    EXPECT_TRUE(std::is_sorted(bytes.rbegin(), bytes.rend()));

    // The selection follows its row through a sort.
    shown.tab.selectItem(shown.items[2].get());
    // Turns the sort round again, so the rows change places and the current index has to move with
    // its item.
    shown.clickHeader(size);
    EXPECT_EQ(shown.model().itemAtRow(shown.tab.table()->currentIndex().row()), shown.items[2]);

    // Removing the sort's column goes back to the list's order.
    shown.tab.removeColumn(size);
    // -1 means that no column sorts. The order in which results arrived must not show through
    // either: cover.mp3 came last, but the list decides.
    EXPECT_EQ(shown.model().sortColumn(), -1);
    EXPECT_EQ(shown.namesInRows(), kFixtures);
}

TEST(TheSheetTab, keepsAFloodOfResultsInTheSortOrderOfALongList)
{
    // 1,500 listed files over the six fixtures; a hundred results first, then all the others at once.
    QList<FilelistItemPtr> items;
    // The paths do not exist; only the prefixed path matters here. Item 7, for example, is /many/7
    // with 7 % 6 = 1 and so has the result of multi.mkv. Each fixture is used 250 times.
    for (int i = 0; i < 1500; ++i)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/many/%1").arg(i),
                                                                   kFixtures.at(i % kFixtures.size())));
    TemporarySettings store;
    SheetController tab;
    tab.setSettings(&store.settings());
    QAbstractItemModelTester tester(tab.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 100; ++i)
        analyse(items[i]);
    tab.setItems(items);
    tab.addColumn(column("File", "Size"));
    // Sorts through the model, because this tab is never shown and has no laid-out header to
    // click.
    tab.model()->sort(tab.model()->columnOf(column("File", "Size")), Qt::DescendingOrder);
    // The first hundred are analysed a second time and already have rows; the other 1,400 reach
    // the model in the single setItems below.
    for (const FilelistItemPtr& item : items)
        analyse(item);
    tab.setItems(items);
    ASSERT_EQ(tab.model()->rowCount(), 1500);
    // Start values that let the first row pass, whatever its size and position are.
    double previous = std::numeric_limits<double>::max();
    int previousPosition = -1;
    for (int row = 0; row < tab.model()->rowCount(); ++row) {
        const FilelistItemPtr item = tab.model()->itemAtRow(row);
        double bytes = 0;
        ASSERT_TRUE(
            SheetOrder::magnitude(SheetColumns::sortValue(item->veltrixData().get(), column("File", "Size")), bytes));
        // Items of one fixture have equal sizes, so most neighbouring rows are ties and the
        // position decides: 0, 6, 12 and so on for video.mp4. A sort that mixed up equal rows
        // would fail here.
        const int position = int(items.indexOf(item));
        // Larger first; equal sizes keep the list's order.
        ASSERT_TRUE(bytes < previous || (bytes == previous && position > previousPosition)) << row;
        previous = bytes;
        previousPosition = position;
    }
}

TEST(TheSheetTab, selectingARowSelectsItsFileAndMarksCellsThatDifferFromTheMostCommonValue)
{
    ShownSheet shown;
    QAbstractItemModelTester tester(&shown.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy selected(&shown.tab, &SheetController::itemSelected);
    // Row 2 belongs to camera.jpg, as the sheet is not sorted yet.
    const QRect cell = shown.tab.table()->visualRect(shown.model().index(2, 0));
    QTest::mouseClick(shown.tab.table()->viewport(), Qt::LeftButton, {}, cell.center());
    // Exactly one signal: a click must not announce the same file twice.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().front().value<FilelistItemPtr>(), shown.items[2]);

    // Two files have 44.1 kHz, two have no audio: the value wins the tie over the empty cells.
    shown.tab.addColumn(column("Audio", "Sampling rate"));
    const int rate = shown.model().columnOf(column("Audio", "Sampling rate"));
    EXPECT_FALSE(shown.model().index(0, rate).data(SheetTableModel::DiffersRole).toBool()) << "marking is off";
    auto* mark = shown.tab.findChild<QToolButton*>(QStringLiteral("sheetMarkButton"));
    ASSERT_NE(mark, nullptr);
    mark->click();
    EXPECT_TRUE(shown.tab.markDifferences());
    // The choice is written to the settings at once, not just kept in the tab.
    EXPECT_TRUE(shown.store.settings().boolValue(QStringLiteral("sheetMarkDifferences")));
    QStringList marked;
    for (int row = 0; row < shown.model().rowCount(); ++row)
        if (shown.model().index(row, rate).data(SheetTableModel::DiffersRole).toBool()) {
            marked.append(shown.model().index(row, rate).data().toString());
            // DiffersRole carries the decision and BackgroundRole the colour that shows it; a
            // marked cell needs both.
            EXPECT_TRUE(shown.model().index(row, rate).data(Qt::BackgroundRole).isValid());
        }
    const QStringList rates = shown.cellsOf(column("Audio", "Sampling rate"));
    ASSERT_EQ(rates.count(QStringLiteral("44.1 kHz")), 2) << rates.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(rates.count(QString()), 2);
    // Of the six rows, two have the common 44.1 kHz. The two empty cells and the two with other
    // rates differ from it, which makes four.
    EXPECT_EQ(marked.size(), 4);
    EXPECT_FALSE(marked.contains(QStringLiteral("44.1 kHz")));
}

TEST(TheSheetTab, copiesSelectedRowsAndExportsWithTheExportersRules)
{
    ShownSheet shown;
    // Row 3 is selected before row 1, so copying in the order of selection would put mono.wav
    // first and fail below.
    shown.tab.table()->selectionModel()->select(shown.model().index(3, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    shown.tab.table()->selectionModel()->select(shown.model().index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Makes sure that text left from an earlier copy cannot pass for the result.
    QApplication::clipboard()->clear();
    shown.tab.table()->setFocus();
    QTest::keyClick(shown.tab.table(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object, so it is read before anything else is copied.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // Skipping empty parts drops the one after a closing line break, so only real lines are
    // counted.
    const QStringList lines = copied->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "a header and the two rows in sheet order";
    // The first field, File, is the full path and not one of the sheet's columns; these begin with
    // File:Name.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("File,File:Name,")));
    EXPECT_TRUE(lines[1].startsWith(fixture(QStringLiteral("media/multi.mkv")) + QStringLiteral(",multi.mkv,")));
    EXPECT_TRUE(lines[2].startsWith(fixture(QStringLiteral("media/mono.wav")) + QStringLiteral(",mono.wav,")));
    EXPECT_TRUE(copied->html().startsWith(QStringLiteral("<table cellspacing=0><tr><th>File</th>")));

    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("sheet.csv"));
    // The last argument tells whether private information is left out; false keeps File:Kind in
    // the header.
    ASSERT_TRUE(shown.tab.exportTo(csvPath, QStringLiteral("csv"), false));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The file has to start with the UTF-8 byte order mark. The literal is split after it because
    // a hex escape takes in all hex digits that follow, and the F of "File" would be read as part
    // of \xBF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "File,File:Name,File:Kind,"))
        << bytes.left(60).toStdString();
    // One line break for the header and one for each of the six files, seven in all. It also shows
    // that no cell brings a raw line break along.
    EXPECT_EQ(bytes.count('\n'), kFixtures.size() + 1);

    // Without private information the kind goes; the HTML codes its text.
    shown.tab.addColumn(column("Video", "Encoding settings"));
    const QString htmlPath = dir.filePath(QStringLiteral("sheet.html"));
    ASSERT_TRUE(shown.tab.exportTo(htmlPath, QStringLiteral("html"), true));
    QFile html(htmlPath);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html>")));
    EXPECT_FALSE(page.contains(QStringLiteral("File:Kind")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>Video:Encoding settings</th>")));

    // Through the menu and its window-modal save panel, which proposes a name of its own.
    auto* exportCsv = shown.tab.findChild<QAction*>(QStringLiteral("sheetExportCsv"));
    ASSERT_NE(exportCsv, nullptr);
    exportCsv->trigger();
    // The panel is fetched right after the trigger, so the action has to open it without waiting
    // for it to close.
    QFileDialog* panel = shown.tab.savePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    const QString chosen = dir.filePath(QStringLiteral("chosen.csv"));
    panel->setOption(QFileDialog::DontConfirmOverwrite);
    // Takes the place of the user's choice. The file is looked for without settling first, so the
    // export has to be done by the time the signal and the close have been handled.
    emit panel->fileSelected(chosen);
    panel->close();
    EXPECT_TRUE(QFile::exists(chosen));

    // A folder that cannot be written leaves nothing and says so.
    EXPECT_FALSE(shown.tab.exportTo(dir.filePath(QStringLiteral("missing/sheet.csv")), QStringLiteral("csv"), false));
    // Lets the message box for the failed export come up so that the loop below can close it; left
    // open, it would stay around for the next test.
    settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMessageBox"))
            w->close();
}

TEST(TheSheetTab, takesAParameterFromTheExtendedTreesContextMenu)
{
    ShownSheet shown;
    ExtendedOutline outline;
    // Joins the two widgets directly, so the whole way from the menu action to the new column is
    // covered.
    QObject::connect(&outline, &ExtendedOutline::showAsColumnInSheet, &shown.tab, &SheetController::showAsColumn);
    outline.setTree(*analysedFixture(QStringLiteral("media/multi.mkv"))->extendedContent());
    outline.expandAllItems();
    // The height gives the expanded tree room to be laid out. The group row further down is
    // clicked without another scroll and depends on it.
    outline.resize(600, 3000);
    outline.show();
    settle();
    const QModelIndex group = findRow(*outline.parameterModel(), QStringLiteral("Audio #2"));
    ASSERT_TRUE(group.isValid());
    // The search starts below Audio #2, since Audio #1 has a Language row as well.
    const QModelIndex language = findRow(*outline.parameterModel(), QStringLiteral("Language"), group);
    ASSERT_TRUE(language.isValid());
    outline.scrollTo(language);
    QSignalSpy shownColumn(&shown.tab, &SheetController::columnShown);
    QStringList offered;
    // Set up before the event is sent, because offered and the signal count are read as soon as
    // sendEvent returns.
    whenMenuOpens([&](QWidget* menu) {
        for (QAction* action : menu->actions()) {
            offered.append(action->text());
            // The action is picked by its object name; its visible text is checked separately
            // below.
            if (action->objectName() == QStringLiteral("showAsColumnInSheet"))
                action->trigger();
        }
    });
    const QPoint pos = outline.visualRect(language).center();
    // A context menu event needs the place twice, in viewport and in screen coordinates, and both
    // must mean the same row.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, outline.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(outline.viewport(), &event);
    EXPECT_TRUE(offered.contains(QStringLiteral("Show as Column in Sheet"))) << offered.join('|').toStdString();
    EXPECT_EQ(shownColumn.count(), 1);
    EXPECT_EQ(shown.titles().back(), QStringLiteral("Audio #2:Language"));

    // A group row offers Copy alone.
    offered.clear();
    // Triggers nothing this time and only collects the texts, so the sheet keeps its columns.
    whenMenuOpens([&](QWidget* menu) {
        for (QAction* action : menu->actions())
            offered.append(action->text());
    });
    const QPoint groupPos = outline.visualRect(group).center();
    QContextMenuEvent onGroup(QContextMenuEvent::Mouse, groupPos, outline.viewport()->mapToGlobal(groupPos));
    QApplication::sendEvent(outline.viewport(), &onGroup);
    // A column needs a group and a label, and a group row has no parameter of its own to offer.
    EXPECT_FALSE(offered.contains(QStringLiteral("Show as Column in Sheet")));
}
