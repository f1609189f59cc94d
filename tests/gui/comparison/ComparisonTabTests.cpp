/*
 * Exercises the comparison tab from input to output: which files become columns, how rows are
 * spanned, faded and hidden, and what is copied or exported. Some tests feed it analysed fixtures
 * through setItems or compareItems; the others pass hand-made rows and paths to setContent, where
 * the expected cells are known exactly. A small helper gives each test a visible tab with its own
 * temporary settings. Where something must be remembered, a second tab reads the same settings
 * reopened, so the value has to have reached the store.
 */
#include "../../export/ExportTestSupport.h"
#include "../panes/PanesTestSupport.h"

#include "app/comparison/ComparisonController.h"
#include "app/comparison/ComparisonExportWinController.h"
#include "app/comparison/ComparisonTable.h"
#include "app/comparison/ComparisonTableModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace panestest;

namespace {

// A group row holds its title as the single value and is not marked as equal. Whether a group is
// shown therefore depends on the rows below it.
ComparisonRow group(const char* title)
{
    return ComparisonRow{{QString::fromUtf8(title)}, false};
}

// The first value is the parameter's name and the rest are one per file. The equality flag is set
// by hand and not worked out from the values, so the two have to be kept in step.
ComparisonRow parameter(QStringList values, bool allEqual)
{
    return ComparisonRow{std::move(values), allEqual};
}

// Groups with all-equal rows, differing rows and a group that holds only equal rows.
const ComparisonContent& sampleContent()
{
    // Tests address these rows by number, counting the groups: File is 0, Name 1, Size 2, Video 3,
    // Width 5, Language 8, and Chapters is the last of 11 rows. Inserting or moving a row means
    // updating those numbers.
    static const ComparisonContent content{
        group("File"),
        parameter({"Name", "a.mov", "b.mov"}, false),
        parameter({"Size", "1 MB", "1 MB"}, true),
        group("Video"),
        parameter({"Format", "AVC", "AVC"}, true),
        parameter({"Width", "1920", "1280"}, false),
        group("Audio"),
        parameter({"Format", "AAC", "AAC"}, true),
        parameter({"Language", "English & <French>", "English"}, false),
        group("Menu"),
        parameter({"Chapters", "2", "2"}, true),
    };
    return content;
}

const QStringList kSamplePaths{"/films/a.mov", "/films/b.mov"};

// The settings are declared before the tab and are thus destroyed after it, because the tab is
// given a pointer to them.
struct ShownTab {
    TemporarySettings store;
    ComparisonController tab;
    // The settings come first, so that they apply to all content set later. Size, show and settle
    // give the table a real layout, which the tests need for clicking, grabbing and cell
    // positions.
    ShownTab()
    {
        tab.setSettings(&store.settings());
        tab.resize(900, 500);
        tab.show();
        settle();
    }
    ComparisonTable& table() { return *tab.table(); }
    ComparisonTableModel& model() { return *tab.table()->comparisonModel(); }
    QStringList firstCells()
    {
        QStringList cells;
        for (int row = 0; row < model().rowCount(); ++row)
            cells.append(model().index(row, 0).data().toString());
        return cells;
    }
    // Finds a control by its exact label and returns null when there is none, which the callers
    // assert on before using it.
    template <typename W> W* control(const QString& text)
    {
        for (W* widget : tab.findChildren<W*>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }
};

// The darkest and the lightest grey of the value cells of a table row, as drawn.
std::pair<int, int> greyRangeOfRow(ComparisonTable& table, int row)
{
    const QImage image = table.viewport()->grab().toImage();
    // The limits start reversed, so the first pixel sets both of them.
    int darkest = 255;
    int lightest = 0;
    // Begins at column 1 to leave out the parameter's name and measure the values alone.
    for (int column = 1; column < table.model()->columnCount(); ++column) {
        // Moving two pixels inwards keeps grid lines and cell borders out of the measurement.
        const QRect cell = table.visualRect(table.model()->index(row, column)).adjusted(2, 2, -2, -2);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const int grey = qGray(image.pixel(x, y));
                darkest = std::min(darkest, grey);
                lightest = std::max(lightest, grey);
            }
        }
    }
    return {darkest, lightest};
}

} // namespace

TEST(TheComparisonTab, showsOneColumnPerComparedFileWithGroupRowsAcrossTheTable)
{
    const VeltrixDataPtr movie = analysedFixture(QStringLiteral("media/video.mp4"));
    const VeltrixDataPtr multi = analysedFixture(QStringLiteral("media/multi.mkv"));
    ASSERT_TRUE(movie && multi);
    ShownTab shown;
    // Checks the model's consistency at every change for as long as it lives, and aborts the test
    // on the first violation.
    QAbstractItemModelTester tester(&shown.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The null entry stands for a file without a result. It must take no column: one column for
    // names plus two files gives 3.
    shown.tab.setItems({movie, nullptr, multi});

    ASSERT_EQ(shown.model().columnCount(), 3);
    EXPECT_EQ(shown.model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("video.mp4"));
    EXPECT_EQ(shown.model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("multi.mkv"));
    EXPECT_EQ(shown.tab.contentDescription(), (QStringList{movie->filename(), multi->filename()}));
    EXPECT_TRUE(shown.table().isVisible());
    EXPECT_TRUE(shown.tab.controlsView()->isVisible());

    // Without this flag, the checks inside the branch would pass unnoticed if the row never turned
    // up.
    bool sawVideoFormat = false;
    QString currentGroup;
    for (int row = 0; row < shown.model().rowCount(); ++row) {
        const ComparisonRow* content = shown.model().rowAt(row);
        ASSERT_NE(content, nullptr);
        if (content->isGroupRow()) {
            currentGroup = content->values.front();
            // Group titles stretch over all three columns and cannot be selected, while ordinary
            // rows keep a span of one.
            EXPECT_EQ(shown.table().columnSpan(row, 0), 3) << qPrintable(currentGroup);
            EXPECT_FALSE(shown.model().flags(shown.model().index(row, 0)) & Qt::ItemIsSelectable);
            continue;
        }
        EXPECT_EQ(shown.table().columnSpan(row, 0), 1);
        if (currentGroup == QLatin1String("Video") && content->values.front() == QLatin1String("Format")) {
            sawVideoFormat = true;
            EXPECT_EQ(shown.model().index(row, 1).data().toString(), QStringLiteral("AVC"));
            EXPECT_EQ(shown.model().index(row, 2).data().toString(), QStringLiteral("AVC"));
            EXPECT_TRUE(shown.model().index(row, 0).data(ComparisonTableModel::AllEqualRole).toBool());
        }
    }
    EXPECT_TRUE(sawVideoFormat);

    // A row that carries fewer values than there are files leaves the remaining cells empty.
    shown.tab.setContent({group("Video"), parameter({"Width", "1920"}, false)}, {"/a.mov", "/b.mov", "/c.mov"});
    // Three paths make four columns, although the row brings a name and a single value. Columns 2
    // and 3 have nothing behind them and must read as empty cells.
    ASSERT_EQ(shown.model().columnCount(), 4);
    EXPECT_EQ(shown.model().index(1, 1).data().toString(), QStringLiteral("1920"));
    EXPECT_EQ(shown.model().index(1, 2).data().toString(), QString());
    EXPECT_EQ(shown.model().index(1, 3).data().toString(), QString());
    EXPECT_EQ(shown.table().columnSpan(0, 0), 4);
}

TEST(TheComparisonTab, comparesTheListItemsThatHaveResultsUpToTheLimit)
{
    const VeltrixDataPtr movie = analysedFixture(QStringLiteral("media/video.mp4"));
    const VeltrixDataPtr multi = analysedFixture(QStringLiteral("media/multi.mkv"));
    const VeltrixDataPtr photo = analysedFixture(QStringLiteral("image/camera.jpg"));
    ASSERT_TRUE(movie && multi && photo);
    // Builds a list item in the state it has after analysis, with its result attached and marked
    // as done.
    const auto itemWith = [](const VeltrixDataPtr& data, const QString& path) {
        FilelistItemPtr item = FilelistItem::itemWithFilenameAndPrefixedPath(path, QFileInfo(path).fileName());
        item->setVeltrixData(data);
        item->setIsDone(true);
        return item;
    };
    // The second item has no result and sits among the first ones on purpose. With a limit of 2
    // the columns must be video.mp4 and camera.jpg; if the skipped item used up a place, video.mp4
    // would stand alone.
    const QList<FilelistItemPtr> items{
        itemWith(movie, movie->filename()),
        FilelistItem::itemWithFilenameAndPrefixedPath(fixture("media/mono.wav"), "mono.wav"),
        itemWith(photo, photo->filename()),
        itemWith(multi, multi->filename()),
    };
    struct Case {
        int limit;
        QStringList columns;
    };
    const Case cases[] = {
        {70, {"video.mp4", "camera.jpg", "multi.mkv"}},
        {2, {"video.mp4", "camera.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ShownTab shown;
        // The limit is read from the settings, so it has to be stored before the items are
        // compared.
        shown.store.settings().setValue(QStringLiteral("compareFilesLimit"), c.limit);
        shown.tab.compareItems(items);
        QStringList columns;
        for (int column = 1; column < shown.model().columnCount(); ++column)
            columns.append(shown.model().headerData(column, Qt::Horizontal).toString());
        EXPECT_EQ(columns, c.columns);
    }
}

TEST(TheComparisonTab, hidesTheTableAndTheControlsWithoutFiles)
{
    ShownTab shown;
    shown.tab.setContent(sampleContent(), kSamplePaths);
    ASSERT_TRUE(shown.table().isVisible());
    // The rows are still passed but the list of files is empty. The files decide: the rows are
    // dropped, and the table and its controls are hidden.
    shown.tab.setContent(sampleContent(), {});
    EXPECT_FALSE(shown.table().isVisible());
    EXPECT_FALSE(shown.tab.controlsView()->isVisible());
    EXPECT_EQ(shown.model().rowCount(), 0);
    EXPECT_TRUE(shown.tab.content().isEmpty());

    shown.tab.setContent(sampleContent(), kSamplePaths);
    // Unlike an empty comparison, this hides the controls and leaves the table in view.
    shown.tab.hideControls();
    EXPECT_FALSE(shown.tab.controlsView()->isVisible());
    EXPECT_TRUE(shown.table().isVisible());
}

TEST(TheComparisonTab, remembersTheWidthOfEachFileColumnByPosition)
{
    ShownTab shown;
    shown.tab.setContent(sampleContent(), kSamplePaths);
    const int templateWidth = shown.table().columnWidth(1);
    EXPECT_EQ(shown.table().columnWidth(2), templateWidth);
    // The added 77 pixels make a width that differs from the default, so the check in the next
    // window cannot succeed by chance.
    shown.table().horizontalHeader()->resizeSection(2, templateWidth + 77);

    // Another comparison, in the next window: position 2 keeps the width, whichever file it shows.
    ComparisonController next;
    const std::unique_ptr<Settings> reopened = shown.store.reopened();
    next.setSettings(reopened.get());
    // The files are different and there is one more of them. Position 2 takes over the stored
    // width, while positions 1 and 3, which were never resized, get the default.
    next.setContent(sampleContent(), {"/x/one.mov", "/x/two.mov", "/x/three.mov"});
    EXPECT_EQ(next.table()->columnWidth(1), templateWidth);
    EXPECT_EQ(next.table()->columnWidth(2), templateWidth + 77);
    EXPECT_EQ(next.table()->columnWidth(3), templateWidth);

    // The switch that reshapes the rows keeps the widths too.
    next.setDifferencesOnly(true);
    EXPECT_EQ(next.table()->columnWidth(2), templateWidth + 77);
}

TEST(TheComparisonTab, fadesTheRowsWhoseValuesAreEqualWithThePalettesTextColour)
{
    struct Case {
        const char* description;
        bool highlight;
        int value;
        QColor text;
        double equalAlpha;
    };
    // The expected opacity is one minus a tenth of the value: 7 gives 0.3 and 0 gives 1.0. With
    // highlighting off, the value has no effect on the colour.
    const Case cases[] = {
        {"highlighting with the default strength", true, 7, Qt::black, 0.3},
        {"a dark theme's light text", true, 7, QColor(230, 230, 230), 0.3},
        {"strength 0 leaves equal rows at full strength", true, 0, Qt::black, 1.0},
        {"highlighting off", false, 7, Qt::black, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ShownTab shown;
        QPalette palette = shown.table().palette();
        palette.setColor(QPalette::Text, c.text);
        shown.table().setPalette(palette);
        shown.tab.setContent(sampleContent(), kSamplePaths);
        shown.tab.setHighlightDifferences(c.highlight);
        shown.tab.setHighlightValue(c.value);

        const QColor equal = shown.table().textColorForRow(2);     // Size: 1 MB, 1 MB
        const QColor differing = shown.table().textColorForRow(1); // Name: a.mov, b.mov
        const QColor title = shown.table().textColorForRow(0);
        // QColor::rgb() leaves the alpha out, so this checks that fading keeps the palette's
        // colour; the opacity is checked on its own below, with some room for rounding.
        EXPECT_EQ(equal.rgb(), c.text.rgb());
        EXPECT_NEAR(equal.alphaF(), c.equalAlpha, 0.01);
        EXPECT_EQ(differing, c.text);
        EXPECT_EQ(title, c.text);
        // The tool tip follows the slider's value and not the effect: 7 reads "70%" even in the
        // case where highlighting is off.
        EXPECT_EQ(shown.tab.contrastSlider()->toolTip(), QStringLiteral("%1%").arg(c.value * 10));
    }
}

// Looks at the pixels that are drawn, since the right colour in textColorForRow does not yet prove
// that the painting uses it.
TEST(TheComparisonTab, drawsEqualRowsFadedInLightAndDarkThemes)
{
    struct Case {
        const char* description;
        QColor text;
        QColor base;
    };
    const Case cases[] = {{"light", Qt::black, Qt::white}, {"dark", QColor(240, 240, 240), QColor(30, 30, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ShownTab shown;
        QPalette palette = shown.tab.palette();
        palette.setColor(QPalette::Text, c.text);
        palette.setColor(QPalette::Base, c.base);
        shown.tab.setPalette(palette);
        shown.tab.setContent(sampleContent(), kSamplePaths);
        shown.tab.setHighlightDifferences(true);
        shown.tab.setHighlightValue(7);
        settle();

        const auto [equalDark, equalLight] = greyRangeOfRow(shown.table(), 2);
        const auto [differingDark, differingLight] = greyRangeOfRow(shown.table(), 1);
        // The ink strength is how far the text's extreme grey lies from the background's.
        const int background = qGray(c.base.rgb());
        // The text may be darker or lighter than the background, so the larger distance of the two
        // extremes is taken. In the light case, full black on white gives up to 255 and text at
        // 0.3 about 77; in the dark case the figures are about 210 and 63. Both equal rows stay
        // below half.
        const int equalInk = std::max(std::abs(equalDark - background), std::abs(equalLight - background));
        const int differingInk = std::max(std::abs(differingDark - background), std::abs(differingLight - background));
        EXPECT_GT(differingInk, 150);
        EXPECT_LT(equalInk, differingInk / 2);
        // Faded text must still be visible; a row that was not drawn at all would pass the check
        // above.
        EXPECT_GT(equalInk, 20);
    }
}

TEST(TheComparisonTab, hidesTheRowsWhoseValuesAreAllEqualAndRemembersTheSwitch)
{
    ShownTab shown;
    shown.tab.setContent(sampleContent(), kSamplePaths);
    EXPECT_EQ(shown.model().rowCount(), sampleContent().size());

    QCheckBox* differencesOnly = shown.control<QCheckBox>(QStringLiteral("Differences only"));
    ASSERT_NE(differencesOnly, nullptr);
    // Clicks near the left edge, on the box itself, because the widget can be wider than the area
    // that reacts to the mouse.
    QTest::mouseClick(differencesOnly, Qt::LeftButton, {}, QPoint(5, differencesOnly->height() / 2));
    EXPECT_TRUE(shown.tab.differencesOnly());
    // Menu disappears along with its only row, which is equal, whereas Video stays because Width
    // differs. No title is left without rows.
    EXPECT_EQ(shown.firstCells(), (QStringList{"File", "Name", "Video", "Width", "Audio", "Language"}));
    for (int row = 0; row < shown.model().rowCount(); ++row)
        EXPECT_FALSE(shown.model().rowAt(row)->allEqual);
    // Row 2 was Size and is now the Video title, so the spans must be rebuilt when rows are
    // hidden.
    EXPECT_EQ(shown.table().columnSpan(2, 0), 3);

    ComparisonController next;
    const std::unique_ptr<Settings> reopened = shown.store.reopened();
    next.setSettings(reopened.get());
    next.setContent(sampleContent(), kSamplePaths);
    EXPECT_TRUE(next.differencesOnly());
    EXPECT_EQ(next.table()->comparisonModel()->rowCount(), 6);

    next.setDifferencesOnly(false);
    EXPECT_EQ(next.table()->comparisonModel()->rowCount(), sampleContent().size());
    // The store is opened once more to show that switching off in the second tab was written too,
    // and not just switching on.
    EXPECT_FALSE(shown.store.reopened()->boolValue(QStringLiteral("extComparisonDifferencesOnly")));
    // The exports keep every row.
    EXPECT_EQ(shown.tab.csvExportString().count(QLatin1Char('\n')) + 1, sampleContent().size());
}

TEST(TheComparisonTab, copiesTheChosenRowsAsAnHtmlTable)
{
    const QString nameRow = QStringLiteral("<tr><td>Name</td><td>a.mov</td><td>b.mov</td></tr>");
    const QString widthRow = QStringLiteral("<tr><td>Width</td><td>1920</td><td>1280</td></tr>");
    const QString languageRow =
        QStringLiteral("<tr><td>Language</td><td>English &amp; &lt;French&gt;</td><td>English</td></tr>");
    struct Case {
        const char* description;
        QList<int> selected;
        // A value of -1 copies with the keyboard; any other is the row on which the context menu
        // is opened.
        int clicked;
        QString html;
    };
    // The selection is made as 5, then 1, but the copy must follow the table's order. A context
    // click on a row outside the selection copies that row instead of the selected ones, and a
    // click inside keeps them all.
    const Case cases[] = {
        {"two selected rows, in order", {5, 1}, -1, nameRow + "\n" + widthRow},
        {"a context click outside the selection", {1, 5}, 8, languageRow},
        {"a context click inside the selection", {1, 5}, 5, nameRow + "\n" + widthRow},
        {"a context click on a group row", {}, 3, "<tr><td><b>Video</b></td></tr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ShownTab shown;
        shown.tab.setContent(sampleContent(), kSamplePaths);
        // Emptied for every case, so a copy that does nothing cannot pass on the result of the
        // case before it.
        QApplication::clipboard()->clear();
        for (int row : c.selected)
            shown.table().selectionModel()->select(shown.model().index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (c.clicked >= 0) {
            // The handler has to be in place before the event that opens the menu is sent.
            whenMenuOpens([](QWidget* menu) {
                for (QAction* action : menu->actions())
                    if (action->text() == QLatin1String("Copy") && action->isEnabled())
                        action->trigger();
            });
            // The position is in viewport coordinates, so the event goes to the viewport and not
            // to the table, with the matching screen position beside it.
            const QPoint pos = shown.table().visualRect(shown.model().index(c.clicked, 1)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, shown.table().viewport()->mapToGlobal(pos));
            QApplication::sendEvent(shown.table().viewport(), &event);
        } else {
            shown.table().setFocus();
            QTest::keyClick(&shown.table(), Qt::Key_C, Qt::ControlModifier);
        }
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->html(), "<table cellspacing=0>" + c.html + "</table>");
        // The copy offers HTML alone, with no plain text version.
        EXPECT_FALSE(copied->hasText());
    }
}

TEST(TheComparisonTab, exportsTheComparisonInEitherFormatThroughTheExportWindow)
{
    const VeltrixDataPtr movie = analysedFixture(QStringLiteral("media/video.mp4"));
    const VeltrixDataPtr multi = analysedFixture(QStringLiteral("media/multi.mkv"));
    ASSERT_TRUE(movie && multi);
    QTemporaryDir folder;
    for (const QString& format : {QStringLiteral("csv"), QStringLiteral("html")}) {
        SCOPED_TRACE(qPrintable(format));
        ShownTab shown;
        shown.tab.setItems({movie, multi});
        QPushButton* exportButton = shown.control<QPushButton>(QStringLiteral("Export…"));
        ASSERT_NE(exportButton, nullptr);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        ComparisonExportWinController* window = shown.tab.exportWindow();
        ASSERT_NE(window, nullptr);
        // The format list has CSV at index 0 and HTML at index 1.
        window->findChild<QComboBox*>()->setCurrentIndex(format == QLatin1String("html") ? 1 : 0);
        QSignalSpy finished(window, &ComparisonExportWinController::exportFinished);
        // This step does not write yet: it opens the save panel, and accepting that panel starts
        // the export.
        window->doExport();
        QFileDialog* panel = window->savePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        const QString path = folder.filePath(QStringLiteral("comparison.") + format);
        panel->selectFile(path);
        QMetaObject::invokeMethod(panel, "accept");
        settle();
        ASSERT_EQ(finished.size(), 1);
        EXPECT_TRUE(finished.front().front().toBool());
        // After a successful export the window is gone and the chosen format is stored for the
        // next time.
        EXPECT_EQ(shown.tab.exportWindow(), nullptr);
        EXPECT_EQ(shown.store.settings().stringValue(QStringLiteral("lastComparisonExportFormat")), format);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const ComparisonContent& content = shown.tab.content();
        if (format == QLatin1String("csv")) {
            // The file starts with the UTF-8 byte order mark. Its three bytes are skipped before
            // parsing, or they would end up in the first cell.
            ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            const QList<QStringList> lines = exporttest::readCsv(QString::fromUtf8(bytes.mid(3)));
            ASSERT_EQ(lines.size(), content.size());
            for (qsizetype i = 0; i < content.size(); ++i) {
                QStringList expected;
                for (const QString& value : content[i].values) {
                    // Cells that a spreadsheet would take for a formula are written behind an apostrophe.
                    const QString t = value.trimmed();
                    // The test looks at the first character after leading blanks, but the
                    // apostrophe goes in front of the untouched value: "-3 dB" is written as "'-3
                    // dB".
                    const bool formula = !t.isEmpty() && QStringLiteral("+-=@").contains(t.front());
                    expected.append(formula ? QLatin1Char('\'') + value : value);
                }
                // Rows in the file all have three cells, the name and one per file, so a group
                // title such as "Video" is followed by two empty ones.
                while (expected.size() < 3)
                    expected.append(QString());
                EXPECT_EQ(lines[i], expected) << i;
            }
        } else {
            const QString page = QString::fromUtf8(bytes);
            EXPECT_TRUE(page.startsWith(QStringLiteral("<html>")));
            EXPECT_TRUE(page.contains(QStringLiteral("<td class=h>video.mp4</td><td class=h>multi.mkv</td>")));
            // The extra row is the header with the file names.
            EXPECT_EQ(page.count(QStringLiteral("<tr>")), content.size() + 1);
            EXPECT_TRUE(page.endsWith(QStringLiteral("</table>\n</body>\n</html>\n")));
        }
    }
}

TEST(TheComparisonTab, keepsTheExportWindowOpenWhenTheFileCannotBeWritten)
{
    ShownTab shown;
    shown.tab.setContent(sampleContent(), kSamplePaths);
    shown.tab.showExportWindow();
    ComparisonExportWinController* window = shown.tab.exportWindow();
    ASSERT_NE(window, nullptr);
    QSignalSpy finished(window, &ComparisonExportWinController::exportFinished);
    window->doExport();
    ASSERT_NE(window->savePanel(), nullptr);
    QTemporaryDir folder;
    // The signal is sent directly, which skips the panel's own checks on the name. The folder does
    // not exist, so the file cannot be created and the export has to report the failure itself.
    emit window->savePanel()->fileSelected(folder.filePath(QStringLiteral("missing-folder/out.csv")));
    settle();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.front().front().toBool());
    // The failure is signalled once, with false, and the same window stays in place instead of
    // being closed or replaced.
    EXPECT_EQ(shown.tab.exportWindow(), window);
    EXPECT_TRUE(window->isVisible());
}
