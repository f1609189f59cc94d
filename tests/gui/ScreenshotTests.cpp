// Pictures of the window for a person to look at: runs only when VELTRIX_SCREENSHOT_DIR names a
// folder (tests/gui/screenshots.sh sets it and runs this under a real X server).

#include "GuiTestSupport.h"

#include "app/FilelistTable.h"
#include "app/SidebarSplitView.h"

#include <QPixmap>

TEST_F(GuiTest, screenshotsOfEveryTab)
{
    const QString out = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VELTRIX_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/multi.mkv"),
                                       QStringLiteral("media/cover.mp3"), QStringLiteral("media/notes.txt"),
                                       QStringLiteral("image/camera.jpg"), QStringLiteral("image/photo.heic")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    window->resize(1100, 700);
    settle(300);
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
    };
    for (const auto& shot : shots) {
        window->filelistTable()->selectRow(shot.row);
        window->setCurrentTab(shot.tab);
        settle(400);
        EXPECT_TRUE(window->grab().save(QDir(out).filePath(shot.name + QStringLiteral(".png"))));
    }
    window->setCurrentTab(MainWindowController::GeneralTab);
    window->sidebarSplitView()->hideSidebarWithoutAnimation();
    settle(300);
    EXPECT_TRUE(window->grab().save(QDir(out).filePath(QStringLiteral("summary-sidebar-hidden.png"))));
}
