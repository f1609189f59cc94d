// Pictures of the window for a person to look at: runs only when VELTRIX_SCREENSHOT_DIR names a
// folder (tests/gui/screenshots.sh sets it and runs this under a real X server, at scale 1 and 2
// through QT_SCALE_FACTOR, and with VELTRIX_SCREENSHOT_PALETTE=dark in the dark palette).

#include "GuiTestSupport.h"
#include "PieceScreenshots.h"
#include "app/myStaticImageView.h"

#include "app/FilelistTable.h"
#include "app/SidebarSplitView.h"
#include "app/exportsheet/ExportSheet.h"
#include "app/preferences/PreferencesWindowController.h"
#include "app/preview/PreviewPanel.h"
#include "app/rules/FilterRuleEditor.h"
#include "app/sheet/SheetController.h"
#include "app/timeline/TimelinePane.h"
#include "pipeline/Settings.h"

#include <QMainWindow>
#include <QPixmap>
#include <QTableView>

namespace {

// The folder the shots go to (made when missing), empty when none is asked for; the palette the
// script asks for is set on the way.
QString screenshotFolder()
{
    // An unset variable and an empty one both give an empty string here, so either makes the
    // caller skip its test.
    const QString out = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
    if (out.isEmpty())
        return out;
    QDir().mkpath(out);
    // The match is exact: "dark" switches the palette, while "Dark" or an unset variable leaves
    // the current one. The palette is set for the whole application, so the tests call this before
    // they open a window.
    if (qEnvironmentVariable("VELTRIX_SCREENSHOT_PALETTE") == QLatin1String("dark"))
        QApplication::setPalette(darkPalette());
    return out;
}

} // namespace

// Goes from the empty window to one shot per table row, then the sorted sheet and the hidden
// sidebar. The later shots reuse the same window, so each step starts from the tab and selection
// the one before left.
TEST_F(GuiTest, screenshotsOfEveryTab)
{
    // GTEST_SKIP returns from the function it stands in, so the helper only hands back the folder
    // and the skip stays in the test body.
    const QString out = screenshotFolder();
    if (out.isEmpty())
        GTEST_SKIP() << "VELTRIX_SCREENSHOT_DIR is not set";
    MainWindowController* empty = app().openEmptyWindow();
    empty->resize(1100, 700);
    settle(300);
    // save() returns false when the file can't be written, so a folder that could not be made
    // shows up here. EXPECT lets the remaining shots go on.
    EXPECT_TRUE(empty->grab().save(QDir(out).filePath(QStringLiteral("empty-window.png"))));
    empty->close();
    const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/multi.mkv"),
                                       QStringLiteral("media/cover.mp3"), QStringLiteral("media/notes.txt"),
                                       QStringLiteral("image/camera.jpg"), QStringLiteral("image/photo.heic")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    window->resize(1100, 700);
    settle(300);
    // The rows follow the files' names, not the order passed to folderWith: camera.jpg is 0,
    // cover.mp3 1, multi.mkv 2, notes.txt 3, photo.heic 4 and video.mp4 5. Adding or renaming a
    // file shifts them, and a shot would then show another file under its old name.
    const struct {
        QString name;
        int tab;
        int row;
    } shots[] = {
        {QStringLiteral("summary-video"), MainWindowController::GeneralTab, 5},
        {QStringLiteral("summary-multi"), MainWindowController::GeneralTab, 2},
        {QStringLiteral("summary-audio-cover"), MainWindowController::GeneralTab, 1},
        {QStringLiteral("summary-image"), MainWindowController::GeneralTab, 0},
        {QStringLiteral("summary-unknown"), MainWindowController::GeneralTab, 3},
        {QStringLiteral("extended-video"), MainWindowController::ExtendedTab, 5},
        {QStringLiteral("comparison"), MainWindowController::ComparisonTab, 0},
        {QStringLiteral("sheet"), MainWindowController::SheetTab, 0},
    };
    for (const auto& shot : shots) {
        window->filelistTable()->selectRow(shot.row);
        window->setCurrentTab(shot.tab);
        settle(400);
        // multi.mkv has no cover: its frame is decoded in a helper.
        if (shot.name == QLatin1String("summary-multi")) {
            const auto* cover = window->findChild<myStaticImageView*>("cover");
            // A fixed pause could be too short for the decoding, so this waits for the state
            // itself, up to 30 seconds. A timeout fails the expectation, but the picture is still
            // saved.
            EXPECT_TRUE(processEventsUntil([cover] { return cover->isCoverFromFile(); }, 30000));
            settle(100);
        }
        EXPECT_TRUE(window->grab().save(QDir(out).filePath(shot.name + QStringLiteral(".png"))));
    }
    // The sheet sorted by size, with its differences marked.
    SheetController* sheet = window->myView()->sheetController();
    window->setCurrentTab(MainWindowController::SheetTab);
    sheet->setMarkDifferences(true);
    // The column is looked up by its group and name, so the sort doesn't depend on where Size
    // stands in the sheet.
    sheet->table()->sortByColumn(sheet->model()->columnOf(SheetColumn{"File", "Size"}), Qt::DescendingOrder);
    settle(400);
    EXPECT_TRUE(window->grab().save(QDir(out).filePath(QStringLiteral("sheet-sorted-marked.png"))));
    sheet->setMarkDifferences(false); // a setting: the next run starts unmarked
    window->setCurrentTab(MainWindowController::GeneralTab);
    // Hiding without the animation keeps the grab from catching the sidebar halfway.
    window->sidebarSplitView()->hideSidebarWithoutAnimation();
    settle(300);
    EXPECT_TRUE(window->grab().save(QDir(out).filePath(QStringLiteral("summary-sidebar-hidden.png"))));
}

// The pieces the window opens: its comparison, the export sheet, the rule editor, the preview
// panel and the preferences window.
TEST_F(GuiTest, screenshotsOfTheWindowsPieces)
{
    const QString out = screenshotFolder();
    if (out.isEmpty())
        GTEST_SKIP() << "VELTRIX_SCREENSHOT_DIR is not set";
    const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/cover.mp3"),
                                       QStringLiteral("image/camera.jpg"), QStringLiteral("media/notes.txt")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    window->resize(1100, 700);
    window->show();
    settle(300);
    // A null widget fails under the shot's name and leaves the lambda before the grab. The pause
    // gives a piece that has just opened time to lay itself out.
    const auto save = [&out](QWidget* widget, const QString& name) {
        ASSERT_NE(widget, nullptr) << name.toStdString();
        settle(400);
        EXPECT_TRUE(widget->grab().save(QDir(out).filePath(name + QStringLiteral(".png"))));
    };
    // A disabled QAction ignores trigger(), so the menu items are validated before each command.
    const auto run = [window](const char* command) {
        window->validateMenuItems();
        window->action(QString::fromLatin1(command))->trigger();
    };

    run("compareInWindow");
    save(window, QStringLiteral("command-comparison"));
    window->setCurrentTab(MainWindowController::GeneralTab);

    run("menuExportNew");
    // The sheet is looked up right after the command, which therefore has to return while the
    // sheet is still open; a blocking exec() would hold the test up in run().
    auto* sheet = window->findChild<ExportSheet*>();
    save(sheet, QStringLiteral("export-sheet"));
    sheet->reject();

    run("toggleFilelistFilter");
    // Two rules are added so that the picture shows the editor with more than one row; they are
    // cleared again before it closes.
    window->ruleEditor()->addRule();
    window->ruleEditor()->addRule();
    save(window->ruleEditor(), QStringLiteral("rule-editor"));
    window->ruleEditor()->clearRules();
    window->ruleEditor()->close();

    // The row is selected before the panel opens, so that there is a file to preview.
    window->filelistTable()->selectRow(0);
    run("mainmenuTogglePreviewPanel");
    PreviewPanel* panel = window->myView()->previewPanel();
    ASSERT_NE(panel, nullptr);
    // The content kind is an optional; waiting until it has a value keeps the shot from being
    // taken before the panel knows what it shows.
    processEventsUntil([panel] { return panel->contentKind().has_value(); });
    save(panel, QStringLiteral("preview-panel"));
    panel->close();

    window->action(QStringLiteral("openPreferences"))->trigger();
    // Asked for only after the action has run, as existing() is expected to return the controller
    // that the action made.
    PreferencesWindowController* preferences = PreferencesWindowController::existing();
    ASSERT_NE(preferences, nullptr);
    save(preferences->window(), QStringLiteral("preferences"));
    preferences->window()->close();
    settle(0);
}

// The Extended tab with the stream timeline of a video open below the parameters.
TEST_F(GuiTest, screenshotOfTheTimelineInTheWindow)
{
    const QString out = screenshotFolder();
    if (out.isEmpty())
        GTEST_SKIP() << "VELTRIX_SCREENSHOT_DIR is not set";
    const QString folder = folderWith({QStringLiteral("timeline/mpeg2.ts"), QStringLiteral("media/video.mp4")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    window->resize(1100, 750);
    window->show();
    // By name, mpeg2.ts comes before video.mp4, so row 0 is the transport stream.
    window->filelistTable()->selectRow(0);
    window->setCurrentTab(MainWindowController::ExtendedTab);
    auto* pane = window->findChild<TimelinePane*>(QStringLiteral("timelinePane"));
    ASSERT_NE(pane, nullptr);
    bool done = false;
    // Both signals are connected before the pane expands, so one emitted during setExpanded() is
    // not missed. Either outcome ends the wait: after a failure the picture shows the pane as the
    // failure left it, and only 60 seconds without a signal fails the test.
    QObject::connect(pane, &TimelinePane::timelineShown, [&] { done = true; });
    QObject::connect(pane, &TimelinePane::timelineFailed, [&] { done = true; });
    pane->setExpanded(true);
    ASSERT_TRUE(processEventsUntil([&] { return done; }, 60000));
    settle(400);
    EXPECT_TRUE(window->grab().save(QDir(out).filePath(QStringLiteral("extended-timeline.png"))));
}
