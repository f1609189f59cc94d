// The main window and its main view driven as a user would: runs over real fixtures, selection,
// the summary and extended panes, the list's filter, tabs, the sidebar and the settings they keep.

#include "GuiTestSupport.h"

#include "app/FilelistTable.h"
#include "app/SidebarSplitView.h"
#include "app/myStaticImageView.h"
#include "app/panes/ExtendedOutline.h"
#include "app/panes/OutlineDelegate.h"
#include "app/panes/StreamsTable.h"
#include "app/preview/PreviewPanel.h"
#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelinePane.h"
#include "core/NativePath.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/Settings.h"
#include "pipeline/ThumbnailCache.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The whole text that labelGeneralFormat must show for a failed file. It is compared for equality,
// so a new wording in the window needs the same change here.
const QString kCanNotProcess = QStringLiteral("Can not process the file");

// Reads a label as the user sees it. The name must be the object name of a QLabel below the
// window, since the found pointer is used without a check.
QString text(MainWindowController* window, const char* label)
{
    return window->findChild<QLabel*>(QString::fromLatin1(label))->text();
}

// Sends the press straight to the widget and returns once it is handled, so it needs neither focus
// nor an active window. The event carries no text and no release follows: it serves Return and
// Escape, not typing.
void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// Reads the display text of column 0 for the rows directly under the root. Rows deeper in a tree
// are left out, and with a filter set on the model the names that remain are those it lets
// through.
QStringList topLevelNames(const QAbstractItemModel* model)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

// The interactive controls under node that the accessibility tree shows without a name, as
// "objectName (role)". Items of lists, trees and tables are named by their content: not walked.
void collectUnnamed(QAccessibleInterface* node, QStringList& unnamed, int depth = 0)
{
    // An invisible node ends the walk for its whole subtree, so the controls of a tab that is not
    // shown are not judged: the caller has to show a tab before it walks the window. The depth
    // limit ends the recursion should the tree be very deep or lead back into itself.
    if (!node || !node->isValid() || depth > 60 || node->state().invisible)
        return;
    // The roles that a user can act on or that carry content, and so need a name. Nodes of other
    // roles are not reported themselves, but the walk still goes through their children.
    static const QSet<QAccessible::Role> interactive = {
        QAccessible::PushButton,     QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::EditableText,   QAccessible::SpinBox,  QAccessible::Slider,      QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::List,     QAccessible::Tree,        QAccessible::Table,
        QAccessible::PageTabList,    QAccessible::PageTab,  QAccessible::ProgressBar, QAccessible::Graphic};
    const QAccessible::Role role = node->role();
    // A name of nothing but spaces counts as missing. An interface need not have a QObject behind
    // it, and then "?" stands for its object name. The role is written in hexadecimal: an unnamed
    // push button called "x" gives "x (role 0x2b)".
    if (interactive.contains(role) && node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.append(QStringLiteral("%1 (role 0x%2)")
                           .arg(node->object() ? node->object()->objectName() : QStringLiteral("?"))
                           .arg(int(role), 0, 16));
    // This comes after the name check on purpose: the list, tree or table itself must have a name,
    // and just its items are passed over.
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table)
        return;
    // A child may come back as null. The guard at the top of the next call takes care of that, so
    // there is no check here.
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, depth + 1);
}

} // namespace

// Adds one shared set of files to the common GUI fixture. Tests that need other files, held
// engines or a window without files build those themselves and leave openFixtures() alone.
class TheMainWindow : public GuiTest {
protected:
    // Opens the folder and returns after the wait in openAndWait(). Callers assert the returned
    // window before they use it, as a null pointer would otherwise crash the test instead of
    // failing it.
    MainWindowController* openFixtures()
    {
        // One file for each case of the summary: a video, an audio file, a text that gets no known
        // format, and an image. Tests count on these four, as in "(of 4 total)", so another file
        // here changes their expected texts.
        const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/cover.mp3"),
                                           QStringLiteral("media/notes.txt"), QStringLiteral("image/plain.png")});
        return openAndWait({folder});
    }
};

TEST_F(TheMainWindow, showsTheSummaryAndTreeOfTheSelectedFile)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    // The files were named in another order when the folder was made, so this also checks the
    // sorting. The names have no folder in front because a single folder was opened.
    EXPECT_EQ(arrangedNames(window), (QStringList{"cover.mp3", "notes.txt", "plain.png", "video.mp4"}));

    // What the summary shows for each file. An empty secondaryHeader means that the second line is
    // absent, and an empty secondaryStart means that the start of its value is not checked.
    const struct {
        QString file;
        QString format;
        QString secondaryHeader;
        QString secondaryStart;
        bool coverFromFile;
    } cases[] = {
        {"video.mp4", "MPEG-4", "Duration:", "00:00:02 (", true},
        {"cover.mp3", "MPEG Audio", "Duration:", "00:00:0", true},
        {"plain.png", "PNG", "Image Size:", "", true},
        {"notes.txt", "Unknown Format", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        select(window, c.file);
        EXPECT_EQ(window->worker().currentFile()->prefixedPath(), c.file);
        EXPECT_EQ(window->windowTitle(), c.file);
        EXPECT_EQ(text(window, "labelGeneralFormat"), c.format);
        EXPECT_FALSE(text(window, "labelGeneralKind").isEmpty());
        EXPECT_FALSE(text(window, "labelGeneralSize").isEmpty());
        EXPECT_EQ(text(window, "labelGeneralSecondaryHeader1"), c.secondaryHeader);
        // Just the start is compared, as more text follows it in the label. For plain.png the
        // value is left open here, and the check below still asks that there is one.
        if (!c.secondaryStart.isEmpty()) {
            EXPECT_TRUE(text(window, "labelGeneralSecondary1").startsWith(c.secondaryStart));
        }
        // Header and value come together or not at all. For plain.png the header is "Image Size:",
        // so the value must not be empty; for notes.txt the header is empty, so the value must be
        // empty too.
        EXPECT_EQ(text(window, "labelGeneralSecondary1").isEmpty(), c.secondaryHeader.isEmpty());
        EXPECT_EQ(window->findChild<myStaticImageView*>("cover")->isCoverFromFile(), c.coverFromFile);
        // Even notes.txt, which has no cover from the file, must show some picture.
        EXPECT_FALSE(window->findChild<myStaticImageView*>("cover")->image().isNull());
    }

    // The loop above ended on notes.txt, so the video has to be selected again before its tables
    // are read.
    select(window, "video.mp4");
    const QAbstractItemModel* streams = window->myView()->generalStreamsTable()->model();
    // One row for the video stream and one for the audio stream.
    EXPECT_EQ(streams->rowCount(), 2);
    const QStringList groups = topLevelNames(window->myView()->advOutline()->model());
    EXPECT_EQ(groups.first(), "File");
    EXPECT_TRUE(groups.contains("Video"));
    EXPECT_TRUE(groups.contains("Audio"));
    // Every group is expanded for a new file.
    EXPECT_TRUE(window->myView()->advOutline()->isExpanded(window->myView()->advOutline()->model()->index(0, 0)));

    // A double click on the audio line shows its group in the extended tab.
    const std::optional<QString> audioLine = window->myView()->generalStreamsTable()->treeIdForLine(1);
    // The id ties a row of the streams table to its group in the extended tree. It is optional, so
    // it is asserted before it is dereferenced below.
    ASSERT_TRUE(audioLine.has_value());
    // Calls the handler directly with the id. The mouse events that lead to it are covered by the
    // test that scrolls the double-clicked group to the top.
    window->myView()->doubleClickOnGeneralStreams(*audioLine);
    EXPECT_EQ(window->currentTab(), MainWindowController::ExtendedTab);
    const QModelIndexList selected = window->myView()->advOutline()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "Audio");

    // The totals line counts the files and sums their durations.
    EXPECT_TRUE(text(window, "labelTotalDuration").endsWith(" in 4 files"));
    // The run is over by now, so the progress bar must be gone and the export of the whole list
    // allowed.
    EXPECT_TRUE(window->findChild<QProgressBar*>("bgProgress")->isHidden());
    EXPECT_TRUE(window->myView()->canExportAll());
}

TEST_F(TheMainWindow, showsAFrameOfAVideoWithoutACoverAndSavesItForTheDesktop)
{
    // multi.mkv is the file without a picture of its own; the other two carry one and serve as the
    // counterpart further down.
    const QString folder = folderWith(
        {QStringLiteral("media/multi.mkv"), QStringLiteral("media/video.mp4"), QStringLiteral("media/cover.mp3")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    const auto* cover = window->findChild<myStaticImageView*>("cover");
    const QString video = QDir(folder).filePath(QStringLiteral("multi.mkv"));
    const QString saved = ThumbnailCache::thumbnailPath(video, ThumbnailCache::Size::Large);
    // Stands before the removal on purpose: if the path is not below the cache folder set for the
    // test, the test ends here and no thumbnail elsewhere is deleted.
    ASSERT_TRUE(saved.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));
    // With an older thumbnail gone, the file read below must have been written after this point.
    // The result is ignored, as there may be nothing to remove.
    QFile::remove(saved);

    select(window, "multi.mkv");
    // The frame is not expected right after the selection, so the event loop turns until the cover
    // reports a picture from the file, for at most 30 s.
    ASSERT_TRUE(processEventsUntil([cover] { return cover->isCoverFromFile(); }, 30000));
    const QImage frame = cover->image();
    EXPECT_EQ(frame.size(), QSize(160, 120));
    // The test pattern, not a blank: many colours in one row.
    QSet<QRgb> colours;
    // Collects the colours of one row, here row 40 of 120, over its 160 pixels. A blank or
    // single-coloured frame would give one colour and fail the check for more than 4.
    for (int x = 0; x < frame.width(); ++x)
        colours.insert(frame.pixel(x, frame.height() / 3));
    EXPECT_GT(colours.size(), 4);
    EXPECT_EQ(QImage(saved).size(), QSize(160, 120)) << "the desktop's cache has it too";

    // Files with a cover keep it: a video's attached picture, an audio file's front cover (64x64).
    for (const char* name : {"video.mp4", "cover.mp3"}) {
        SCOPED_TRACE(name);
        select(window, QString::fromLatin1(name));
        // Checked straight after select(), without the long wait that the video frame needs.
        EXPECT_TRUE(cover->isCoverFromFile());
        EXPECT_EQ(cover->image().size(), QSize(64, 64));
    }
    // The cover of an audio file must not be written to the thumbnail cache as a side effect of
    // showing it.
    EXPECT_FALSE(QFileInfo::exists(ThumbnailCache::thumbnailPath(QDir(folder).filePath(QStringLiteral("cover.mp3")),
                                                                 ThumbnailCache::Size::Large)));

    // Back to the video: the picture is shown again, and so does the preview panel.
    select(window, "multi.mkv");
    ASSERT_TRUE(processEventsUntil([cover] { return cover->isCoverFromFile(); }, 30000));
    EXPECT_EQ(cover->image().size(), QSize(160, 120));
    window->action(QStringLiteral("mainmenuTogglePreviewPanel"))->trigger();
    PreviewPanel* panel = window->myView()->previewPanel();
    ASSERT_NE(panel, nullptr);
    // The kind of content stays empty until the panel has loaded something, so the wait is for a
    // value. What that value is gets checked afterwards, which gives a clearer failure than a
    // timeout.
    ASSERT_TRUE(processEventsUntil([panel] { return panel->contentKind().has_value(); }, 30000));
    EXPECT_EQ(panel->contentKind(), PreviewContent::Kind::EmbeddedPicture);
    EXPECT_EQ(panel->shownImage().size(), QSize(160, 120));
}

TEST_F(TheMainWindow, showsWhyAFileCouldNotBeProcessed)
{
    // The failure is scripted before the files are opened, because the run starts with the opening
    // and could otherwise be past this file.
    m_scripted.failWith("video.mp4", "the media engine stopped responding");
    const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/cover.mp3")});
    // Two ways to fail in one list: video.mp4 with a reason given by the engine, and a path that
    // does not exist. As the folder is opened next to another path, its files are listed with the
    // folder's name in front, as in "files/video.mp4".
    MainWindowController* window = openAndWait({folder, m_dir.filePath("missing.mov")});
    ASSERT_TRUE(window);

    select(window, "files/video.mp4");
    EXPECT_EQ(text(window, "labelGeneralFormat"), kCanNotProcess);
    EXPECT_EQ(text(window, "labelGeneralKind"), "the media engine stopped responding");
    // A failed file has no result, so the extended tree must be empty and not keep groups of a
    // file shown before.
    EXPECT_EQ(window->myView()->advOutline()->model()->rowCount(), 0);

    select(window, "missing.mov");
    EXPECT_EQ(text(window, "labelGeneralFormat"), kCanNotProcess);
    EXPECT_EQ(text(window, "labelGeneralKind"), "no engine can read this file") << "the engines gave no reason";

    // A failed file shows its file icon in the list, not the busy placeholder.
    const FilelistItemPtr missing = window->worker().currentFile();
    EXPECT_TRUE(missing->isFailed());
    window->myView()->arrangedModel()->index(0, 0).data(Qt::DecorationRole);
    EXPECT_FALSE(missing->iconSpinner());
}

TEST_F(TheMainWindow, searchesTheShownResultCopiesItsSummaryAndWrapsOnRequest)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    select(window, "video.mp4");
    // The call is made while the extended tab is not shown and must have no effect. The same call
    // after the switch below opens the bar.
    window->performExtFind(); // only on the extended tab
    EXPECT_FALSE(window->myView()->isExtSearchBarVisible());
    window->setCurrentTab(MainWindowController::ExtendedTab);
    window->performExtFind();
    EXPECT_TRUE(window->myView()->isExtSearchBarVisible());

    const QAbstractItemModel* tree = window->myView()->advOutline()->model();
    // The number of groups without a search. It is the measure for both the narrowed tree and the
    // tree restored by Escape.
    const int groups = tree->rowCount();
    auto* field = window->findChild<QLineEdit*>("searchField");
    // The text alone is not taken as the search: the tree is checked after Return. "AAC" occurs in
    // the audio group and not in the video group, so one must stay and the other go.
    field->setText("AAC");
    pressKey(field, Qt::Key_Return);
    EXPECT_LT(tree->rowCount(), groups);
    EXPECT_TRUE(topLevelNames(tree).contains("Audio"));
    EXPECT_FALSE(topLevelNames(tree).contains("Video"));
    pressKey(field, Qt::Key_Escape);
    // The tree is whole again at once after Escape, while the bar itself may still be on its way
    // out and is waited for separately.
    EXPECT_EQ(tree->rowCount(), groups);
    // The bar slides away in 200 ms of animation, but each of its steps lays the tab out again: on a
    // starved processor that takes far longer than a fixed wait allowed, so the end is awaited.
    EXPECT_TRUE(processEventsUntil([window] { return !window->myView()->isExtSearchBarVisible(); }))
        << "the search bar stays after Escape";

    // Emptied first, so that the text read below can come from nothing but this copy.
    QGuiApplication::clipboard()->clear();
    window->action("copyGeneralInfo")->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    // The summary begins with the file name underlined by as many dashes: nine characters, nine
    // dashes.
    EXPECT_TRUE(copied.startsWith("video.mp4\n---------\n")) << copied.left(40).toStdString();
    // Name, dashes and their two line ends make 20 characters, so more than 30 proves that some of
    // the summary follows the heading.
    EXPECT_GT(copied.size(), 30);

    // The present value is read and not assumed, so the test holds whichever way the setting
    // starts.
    const bool wrapping = app().settings().boolValue("wrapLongLines");
    // Two actions stand for the two states of one menu item, and the visible one is triggered.
    // With wrapping off that is clickWrapLongLines: the setting turns on, this action hides and
    // clickWrapLongLines1 takes its place.
    window->action(wrapping ? "clickWrapLongLines1" : "clickWrapLongLines")->trigger();
    EXPECT_EQ(app().settings().boolValue("wrapLongLines"), !wrapping);
    EXPECT_EQ(window->action("clickWrapLongLines")->isVisible(), wrapping);
    EXPECT_EQ(window->action("clickWrapLongLines1")->isVisible(), !wrapping);
}

TEST_F(TheMainWindow, narrowsTheListByNameAndByContent)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    auto* nameField = window->findChild<QLineEdit*>("filenameSearchField");

    // The filter works as the text changes, without Return, and ignores case: "MP" finds cover.mp3
    // and video.mp4, but neither notes.txt nor plain.png.
    nameField->setText("MP");
    EXPECT_EQ(arrangedNames(window), (QStringList{"cover.mp3", "video.mp4"}));
    EXPECT_TRUE(text(window, "labelTotalDuration").endsWith(" in 2 files (of 4 total)"));
    // The duration shown is the arranged files' only.
    const int64_t both = window->myView()->totalDuration();
    // From two arranged files to one: the line must change to the singular "1 file", and its
    // duration to that of the video alone. The number in brackets still counts the whole list.
    nameField->setText("video");
    const QString videoOnly = text(window, "labelTotalDuration");
    EXPECT_TRUE(videoOnly.startsWith("00:00:02 in 1 file (of 4 total)")) << videoOnly.toStdString();
    // The total is in milliseconds and was taken while both files were arranged, before the filter
    // was narrowed to the video.
    EXPECT_GT(both, 2000);

    // Escape has to undo three things: the text of the field, the narrowed list, and the filter in
    // the model, which must be absent and not merely an empty text.
    pressKey(nameField, Qt::Key_Escape);
    EXPECT_TRUE(nameField->text().isEmpty());
    EXPECT_EQ(arrangedNames(window).size(), 4);
    EXPECT_FALSE(window->myView()->arrangedModel()->filter().has_value());

    QLineEdit* global = window->globalSearchField();
    global->setText("AAC");
    // This field is tested with Return, unlike the filter by name. "AAC" is in none of the file
    // names, so video.mp4 can be found by its analysed content alone.
    pressKey(global, Qt::Key_Return);
    EXPECT_EQ(arrangedNames(window), QStringList{"video.mp4"});
    // The selection follows: the only arranged file is shown.
    EXPECT_EQ(window->worker().currentFile()->prefixedPath(), "video.mp4");
    // Clearing the field is enough to bring the whole list back; no Return is sent.
    global->clear();
    EXPECT_EQ(arrangedNames(window).size(), 4);
}

TEST_F(TheMainWindow, hidesUnknownFilesAndRemembersTheSwitch)
{
    // A known file, an unknown one and, through the missing path below, a failed one: the switch
    // must treat the three differently.
    const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/notes.txt")});
    MainWindowController* window = openAndWait({folder, m_dir.filePath("missing.mov")});
    ASSERT_TRUE(window);
    ASSERT_EQ(arrangedNames(window).size(), 3);

    // A check box, not a flat button that reads as plain text; clicking it switches.
    auto* hideUnknown = window->findChild<QCheckBox*>("btnHideUnknownFiles");
    ASSERT_NE(hideUnknown, nullptr);
    hideUnknown->click();
    EXPECT_TRUE(window->isHideUnknownFiles());
    EXPECT_TRUE(hideUnknown->isChecked());
    // The failed file stays: it has no result that could be of unknown kind.
    EXPECT_EQ(arrangedNames(window), (QStringList{"files/video.mp4", "missing.mov"}));
    // As with the wrapping of lines, two actions stand for the two states, and exactly one of this
    // pair is visible.
    EXPECT_FALSE(window->action("toggleHideUnknownFiles")->isVisible());
    EXPECT_TRUE(window->action("toggleHideUnknownFiles1")->isVisible());

    window->close();
    relaunch();
    // The switch was set in the window closed before relaunch(), so its value must come from the
    // stored settings. This time just the folder is opened, so the name is plain "video.mp4", and
    // notes.txt is hidden without a click.
    MainWindowController* next = openAndWait({folder});
    EXPECT_TRUE(next->isHideUnknownFiles());
    EXPECT_TRUE(next->findChild<QAbstractButton*>("btnHideUnknownFiles")->isChecked());
    EXPECT_EQ(arrangedNames(next), QStringList{"video.mp4"});
}

TEST_F(TheMainWindow, analysesTheSelectedFileNextAndShowsItsBusyIndicatorAfterAWhile)
{
    const QString a = writeFile("list/a.txt", "a");
    writeFile("list/b.txt", "b");
    writeFile("list/c.txt", "c");
    // Held before the window opens, as the run starts at once. While a.txt is held the rest of the
    // queue waits, which leaves time to change its order. c.txt is held to keep it busy when its
    // turn comes.
    m_scripted.hold("a.txt");
    m_scripted.hold("c.txt");
    // openAndWait() would not do here: it waits for the run to end, and a held file keeps it from
    // ending.
    MainWindowController* window = app().doWorkInNewWindow({QUrl::fromLocalFile(QFileInfo(a).absolutePath())});
    ASSERT_TRUE(processEventsUntil([&] { return m_scripted.started().contains("a.txt"); }));

    // The selection moves c.txt ahead of b.txt in the queue. The indicator must not show at once,
    // so that a quickly analysed file does not make it flicker; 600 ms later it must be there.
    select(window, "c.txt");
    EXPECT_FALSE(window->myView()->isBusyIndicatorShown());
    settle(600);
    EXPECT_TRUE(window->myView()->isBusyIndicatorShown());

    m_scripted.release("a.txt");
    // Releasing a.txt lets the next file start. That it is c.txt and not b.txt is the effect of
    // the selection.
    ASSERT_TRUE(processEventsUntil([&] { return m_scripted.started().size() >= 2; }));
    EXPECT_EQ(m_scripted.started().at(1), "c.txt");
    // The run cannot finish while c.txt is held, so it has to be released before the wait.
    m_scripted.release("c.txt");
    ASSERT_TRUE(waitForRun(window));
    EXPECT_FALSE(window->myView()->isBusyIndicatorShown());
    // The full order shows that b.txt was put back, not lost, and that no file was started twice.
    EXPECT_EQ(m_scripted.started(), (QStringList{"a.txt", "c.txt", "b.txt"}));
    EXPECT_EQ(window->worker().countProcessed(), 3);
    EXPECT_FALSE(text(window, "labelGeneralFormat").isEmpty());
}

TEST_F(TheMainWindow, walksADroppedFolderWhileTheListFillsAndStopsOnRequest)
{
    // Several batches; the walk ends with every file in natural order, each analysed.
    const int count = FilelistFiller::kProgressInterval + 10;
    // Spreads the empty files over nine folders, so the walk has to go down into several: file 10
    // becomes some/d1/f10.txt. The names have numbers without leading zeros, which tells natural
    // order from plain text order.
    for (int i = 0; i < count; ++i)
        writeFile(QStringLiteral("some/d%1/f%2.txt").arg(i % 9).arg(i), {});
    MainWindowController* window = app().openEmptyWindow();
    MainView* view = window->myView();
    const auto* label = window->findChild<QLabel*>("labelTotalDuration");
    auto* stop = window->findChild<QToolButton*>("stopWalkButton");
    ASSERT_NE(stop, nullptr);

    view->processFiles({QUrl::fromLocalFile(m_dir.filePath("some"))});
    // Checked right after processFiles() returns: the walk goes on while the event loop turns, so
    // the window must already show that it is listing.
    EXPECT_TRUE(view->isWalkingFolders());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(label->text().startsWith("Listing files")) << label->text().toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return !view->isWalkingFolders(); }));
    EXPECT_FALSE(stop->isVisible());
    ASSERT_EQ(view->filelist().size(), count);
    // Sorts a copy and compares. If the view's list is already in natural order, the sorting
    // changes nothing and the two are equal.
    QList<FilelistItemPtr> sorted = view->filelist();
    FilelistFiller::sortFilelistNaturally(sorted);
    EXPECT_EQ(view->filelist(), sorted);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            return std::all_of(sorted.begin(), sorted.end(),
                               [](const FilelistItemPtr& item) { return item->isDone(); });
        },
        60000));

    // A big folder stopped after its first batch keeps what it listed, and the window goes on.
    const int many = 40 * FilelistFiller::kProgressInterval;
    // Forty folders with kProgressInterval files each, as the total is 40 times that number.
    // Stopping after the first batch therefore leaves most of the walk undone.
    for (int i = 0; i < many; ++i)
        writeFile(QStringLiteral("many/d%1/f%2.txt").arg(i % 40).arg(i), {});
    view->processFiles({QUrl::fromLocalFile(m_dir.filePath("many"))});
    ASSERT_TRUE(processEventsUntil([&] { return !view->filelist().isEmpty(); }));
    ASSERT_TRUE(view->isWalkingFolders()) << "the walk ended before it could be stopped";
    // After the click the view must report the end of the walk at once, with no turn of the event
    // loop in between.
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(view->isWalkingFolders());
    EXPECT_FALSE(stop->isVisible());
    const qsizetype listed = view->filelist().size();
    // Gives a batch that was already under way the time to arrive. The count must stay as it was,
    // or the stop came too late for it.
    settle(300);
    EXPECT_EQ(view->filelist().size(), listed);
    // Proves that the walk was really cut short: a finished one would have listed all the files.
    EXPECT_LT(listed, many);
    EXPECT_FALSE(label->text().startsWith("Listing files"));
}

TEST_F(TheMainWindow, dropsTheResultsOfARunItReplaced)
{
    const QString old = writeFile("old/slow.txt", "s");
    writeFile("old/other.txt", "o");
    const QString fresh = writeFile("new/fresh.txt", "f");
    // Holds the second file of the old list, so that its analysis is still open when the list is
    // replaced.
    m_scripted.hold("slow.txt");
    MainWindowController* window = app().doWorkInNewWindow({QUrl::fromLocalFile(QFileInfo(old).absolutePath())});
    ASSERT_TRUE(processEventsUntil([&] { return m_scripted.started().contains("slow.txt"); }));
    // other.txt sorts before slow.txt, hence index 1, which the next line confirms. The pointer
    // keeps the item alive after its list is gone, so that it can be examined at the end.
    const FilelistItemPtr slow = window->myView()->filelist().at(1);
    ASSERT_EQ(slow->prefixedPath(), "slow.txt");

    // The order matters: first the new list, then the release. The result of slow.txt thus arrives
    // when its run no longer counts.
    window->myView()->processFiles({QUrl::fromLocalFile(fresh)});
    m_scripted.release("slow.txt");
    ASSERT_TRUE(waitForRun(window));
    // Extra time for a late result to do harm, if it could, before the list and the counts are
    // checked.
    settle(200);
    EXPECT_EQ(arrangedNames(window), QStringList{"fresh.txt"});
    // Both counts belong to the new run: one file to process and one processed, with neither
    // other.txt nor slow.txt added.
    EXPECT_EQ(window->worker().countToProcess(), 1);
    EXPECT_EQ(window->worker().countProcessed(), 1);
    EXPECT_EQ(window->worker().currentFile()->prefixedPath(), "fresh.txt");
    EXPECT_EQ(m_scripted.started(), (QStringList{"other.txt", "slow.txt", "fresh.txt"}));
    // The late result must not even reach the old item, which is no longer in a list.
    EXPECT_EQ(slow->veltrixData(), nullptr);
}

TEST_F(TheMainWindow, switchesTabsWithTheSidebarRulesOfTheComparison)
{
    MainWindowController* window = app().openEmptyWindow();
    SidebarSplitView* split = window->sidebarSplitView();
    // Without animation the sidebar is in its final state as soon as a call returns, so the checks
    // need no waiting.
    split->setAnimationEnabled(false);
    window->setCurrentTab(MainWindowController::GeneralTab);

    // A number that is no tab is ignored: the window stays on the General tab chosen just before,
    // whose number is 0.
    window->setCurrentTab(7);
    EXPECT_EQ(window->currentTab(), 0);
    window->setCurrentTab(MainWindowController::ExtendedTab);
    // Two button groups show the current tab, and both must follow it, together with the menu's
    // check mark. Their button ids are the tab numbers, 1 for the extended tab.
    EXPECT_EQ(window->tabSelector()->checkedId(), 1);
    EXPECT_EQ(window->tabSelector2()->checkedId(), 1);
    EXPECT_TRUE(window->action("selectExtendedTab")->isChecked());
    EXPECT_TRUE(window->action("performExtFind")->isEnabled());

    // The comparison keeps its own sidebar state: closed until opened there.
    EXPECT_FALSE(split->isCollapsed());
    window->setCurrentTab(MainWindowController::ComparisonTab);
    EXPECT_TRUE(split->isCollapsed());
    window->toggleSidebar();
    EXPECT_FALSE(split->isCollapsed());
    // The sidebar is open on both tabs by now. Going away and back shows that the comparison
    // remembers having been opened, instead of closing again.
    window->setCurrentTab(MainWindowController::GeneralTab);
    EXPECT_FALSE(split->isCollapsed());
    window->setCurrentTab(MainWindowController::ComparisonTab);
    EXPECT_FALSE(split->isCollapsed());

    // Collapsed on another tab, it stays collapsed on the comparison.
    window->setCurrentTab(MainWindowController::GeneralTab);
    window->toggleSidebar();
    EXPECT_TRUE(split->isCollapsed());
    window->setCurrentTab(MainWindowController::ComparisonTab);
    EXPECT_TRUE(split->isCollapsed());
    // The title names what the action would do next, so it says "Show" while the sidebar is
    // collapsed.
    EXPECT_EQ(window->action("mainmenuToggleSidebar")->text(), "Show Sidebar");

    // The tab already shown changes nothing, not even the sidebar.
    split->showSidebarWithoutAnimation();
    // The sidebar was opened past the window's own toggle. If choosing the same tab again applied
    // the rules of a tab change, it would collapse here.
    window->setCurrentTab(MainWindowController::ComparisonTab);
    EXPECT_FALSE(split->isCollapsed());

    // The custom tab has no segment: none is selected.
    window->setCurrentTab(MainWindowController::CustomTab);
    // QButtonGroup gives -1 when none of its buttons is checked.
    EXPECT_EQ(window->tabSelector()->checkedId(), -1);
}

TEST_F(TheMainWindow, keepsItsLayoutSettingsForTheNextWindow)
{
    MainWindowController* window = app().openEmptyWindow();
    window->resize(1000, 600);
    // Lets the new window size reach the layout before the width of the sidebar is set and read
    // back.
    settle(50);
    SidebarSplitView* split = window->sidebarSplitView();
    split->setSidebarWidth(240);
    EXPECT_EQ(split->sidebarWidth(), 240);
    split->setAnimationEnabled(false);
    window->toggleSidebar();
    EXPECT_TRUE(split->isCollapsed());
    window->close();
    EXPECT_TRUE(app().settings().boolValue("sidebarIsHidden"));
    // The sidebar was collapsed when the window closed, yet the stored width is the 240 from
    // before and not 0. Otherwise it could not come back at its old size.
    EXPECT_EQ(app().settings().realValue("sidebarWidth"), 240);

    relaunch();
    MainWindowController* next = app().openEmptyWindow();
    settle(50);
    EXPECT_TRUE(next->sidebarSplitView()->isCollapsed());
    EXPECT_FALSE(next->openSidebar());
    next->sidebarSplitView()->setAnimationEnabled(false);
    // Opening it in the new window must bring back 240 from the settings, not a default width.
    next->toggleSidebar();
    EXPECT_EQ(next->sidebarSplitView()->sidebarWidth(), 240);
    // Written by the toggle itself: this window has not been closed yet.
    EXPECT_FALSE(app().settings().boolValue("sidebarIsHidden"));
}

TEST_F(TheMainWindow, takesDroppedFilesAddingOrReplacing)
{
    const QString folder = folderWith({QStringLiteral("media/notes.txt")});
    const QString extra = writeFile("extra.txt", "x");
    MainWindowController* window = openAndWait({folder});
    ASSERT_EQ(arrangedNames(window), QStringList{"notes.txt"});

    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(extra)});
    // The proposed operation decides what a drop does. Every is answered with Copy and adds to the
    // list; Generic is answered with Every and replaces the list. The two drops below follow these
    // two cases.
    EXPECT_EQ(window->dropOperationFor(&drop, DragOperation::Every), DragOperation::Copy);
    EXPECT_EQ(window->dropOperationFor(&drop, DragOperation::Generic), DragOperation::Every);
    ASSERT_TRUE(window->performDrop(&drop, DragOperation::Every));
    ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(window).size() == 2; }));
    // The file just added becomes the current one, although notes.txt was there first.
    EXPECT_EQ(window->worker().currentFile()->prefixedPath(), "extra.txt");

    ASSERT_TRUE(window->performDrop(&drop, DragOperation::Generic));
    // Waits for the exact list and not for a size: notes.txt must be gone and extra.txt listed
    // once.
    ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(window) == QStringList{"extra.txt"}; }));

    // Rows of this window's own list are not taken by the window: the list reorders them.
    QMimeData* own = window->filelistTable()->beginDragOfRows({0});
    // Zero means that the drop is refused.
    EXPECT_EQ(window->dropOperationFor(own, DragOperation::Every), 0);
    // The caller owns the data of the drag and has to delete it. After that, the application must
    // no longer name a window as the source of a drag, which is checked at the end.
    delete own;
    QMimeData nothing;
    EXPECT_FALSE(window->performDrop(&nothing, DragOperation::Every));
    EXPECT_EQ(app().draggingSourceWindow(), nullptr);
}

TEST_F(TheMainWindow, opensAndTakesDroppedFilesWhoseNamesAreNotUtf8)
{
    const QString folder = folderWith({QStringLiteral("media/cover.mp3"), QStringLiteral("image/plain.png")});
    // The bytes 0xff and 0xe9 do not form valid UTF-8 here. In shown, each is the replacement
    // character U+FFFD, whose UTF-8 form is ef bf bd. A hex escape in a literal runs on through
    // further hex digits, so a letter from a to f right after one would become part of it.
    const struct {
        QString fixture;
        QString name; // as the file system holds it
        QString shown;
        QString format;
    } cases[] = {
        {"cover.mp3", pathFromNative("odd\xffname.mp3"), QString::fromUtf8("odd\xef\xbf\xbdname.mp3"), "MPEG Audio"},
        {"plain.png", pathFromNative("caf\xe9\nline.png"), QString::fromUtf8("caf\xef\xbf\xbd\nline.png"), "PNG"},
    };
    // Renamed by the system call with the native bytes, because Qt's own functions would encode
    // the name again and miss these bytes.
    for (const auto& c : cases)
        ASSERT_EQ(
            ::rename(nativePath(folder + "/" + c.fixture).constData(), nativePath(folder + "/" + c.name).constData()),
            0);
    // The first opened as a folder, the second dropped as a file manager gives it: the name's
    // bytes percent-encoded in a file URL.
    const QString dropped = m_dir.filePath(QStringLiteral("dropped"));
    ASSERT_TRUE(QDir().mkpath(dropped));
    ASSERT_EQ(::rename(nativePath(folder + "/" + cases[1].name).constData(),
                       nativePath(dropped + "/" + cases[1].name).constData()),
              0);
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    QMimeData drop;
    // Set as raw bytes instead of through QUrl, to match what another program sends. Slashes stay
    // as they are, while 0xe9 becomes %E9 and the line break in the name %0A. Without that, the
    // name would split into two lines of the list, whose entries end in CR LF.
    drop.setData(QStringLiteral("text/uri-list"),
                 "file://" + nativePath(dropped + "/" + cases[1].name).toPercentEncoding("/") + "\r\n");
    ASSERT_TRUE(window->performDrop(&drop, DragOperation::Every));
    // A failed file ends the wait as well. It then shows as a wrong format below, which says more
    // than a timeout.
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<FilelistItemPtr> items = window->myView()->arrangedModel()->arrangedItems();
        return items.size() == 2 && std::all_of(items.begin(), items.end(), [](const FilelistItemPtr& item) {
                   return item->isDone() || item->isFailed();
               });
    }));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The selection goes by the real name, while the title and the list show the readable one.
        // The two must not be mixed up, as the readable form no longer leads to the file.
        select(window, c.name);
        EXPECT_EQ(text(window, "labelGeneralFormat"), c.format);
        EXPECT_EQ(window->windowTitle(), c.shown);
        const QModelIndex row = window->filelistTable()->currentIndex();
        EXPECT_EQ(row.data().toString(), c.shown);
    }
    // Remembered among the recent documents by its bytes, offered again, and still so next time.
    const QString droppedFile = dropped + "/" + cases[1].name;
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of crashing.
    EXPECT_EQ(app().recentDocuments().value(0), droppedFile);
    QMenu* recent = window->recentMenu();
    // The menu gets its entries when it is about to show. Emitting the signal fills it without
    // opening a popup.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().first()->text(), cases[1].shown);
    EXPECT_TRUE(recent->actions().first()->isEnabled());
    relaunch();
    EXPECT_EQ(app().recentDocuments().value(0), droppedFile);

    // The fixture's temporary folder removes by Qt's encoding of the names, which misses these.
    for (const QString& used : {folder, dropped}) {
        // The removal takes the native bytes, so it finds the renamed files. The overload with an
        // error code does not throw for file system errors, so a failed clean-up does not fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(nativePath(used).toStdString(), ignored);
    }
}

TEST_F(TheMainWindow, keepsTheSidebarWidthTheUserChoseWhenTheWindowGrows)
{
    MainWindowController* window = app().openEmptyWindow();
    window->resize(900, 600);
    settle(50);
    SidebarSplitView* split = window->sidebarSplitView();
    split->setSidebarWidth(240);
    // Wider, narrower and wider again. The sidebar must stay at 240 each time, and the content
    // gets the window's remaining width less the handle between them.
    for (const int width : {1400, 1000, 1600}) {
        window->resize(width, 600);
        settle(50);
        EXPECT_EQ(split->sizes().value(0), 240) << width;
        EXPECT_EQ(split->sizes().value(1), split->width() - 240 - split->handleWidth()) << "the content takes the rest";
    }
    window->close();
    // Closing stores the width chosen by the user, not one worked out from the last window size.
    EXPECT_EQ(app().settings().get(SettingKeys::sidebarWidth), 240);
}

TEST_F(TheMainWindow, scrollsTheDoubleClickedStreamsGroupToTheTopOfTheExtendedTab)
{
    const QString folder = folderWith({QStringLiteral("media/multi.mkv")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    // A low window, so that the extended tree has to scroll to bring a group near the top.
    window->resize(800, 420);
    window->show();
    settle(100);
    StreamsTable* streams = window->myView()->generalStreamsTable();
    ExtendedOutline* outline = window->myView()->advOutline();
    // The last line first, then the first, then the middle one: the tree has to scroll both down
    // and up from where the round before left it.
    for (const int line : {2, 0, 1}) {
        SCOPED_TRACE(line);
        window->setCurrentTab(MainWindowController::GeneralTab);
        settle(50);
        const std::optional<QString> id = streams->treeIdForLine(line);
        ASSERT_TRUE(id.has_value());
        const QModelIndex index = streams->model()->index(line, 0);
        // What the platform delivers for a double click: a click, then the double-click event.
        QTest::mouseClick(streams->viewport(), Qt::LeftButton, {}, streams->visualRect(index).center());
        QTest::mouseDClick(streams->viewport(), Qt::LeftButton, {}, streams->visualRect(index).center());
        settle(100);
        ASSERT_EQ(window->currentTab(), MainWindowController::ExtendedTab);
        const QModelIndex group = outline->currentIndex();
        ASSERT_TRUE(group.isValid());
        const QRect rect = outline->visualRect(group);
        // With rows 20 pixels high, the group must begin at y = 20, which leaves exactly one row
        // visible above it.
        EXPECT_EQ(rect.top(), rect.height()) << "one row below the top edge, as in the summary's design";
    }
}

TEST_F(TheMainWindow, runsItsShortcutsWhicheverFieldHasTheFocus)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    // Focus and shortcuts depend on the window being active, so nothing is typed before it is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_FALSE(window->findChild<QLineEdit*>("filenameSearchField")->hasFocus()) << "the list has it at first";

    for (const char* field : {"filenameSearchField", "globalSearchField"}) {
        SCOPED_TRACE(field);
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setText(QStringLiteral("xyz"));
        // With the cursor in front of "xyz", a Ctrl+E taken by the field would move it from 0 to
        // 3. The check for 0 further down relies on this.
        edit->setCursorPosition(0);
        // Back to a known tab in each round, or the second field would start on the custom tab and
        // Ctrl+5 would prove nothing.
        window->setCurrentTab(MainWindowController::GeneralTab);
        QTest::keyClick(edit, Qt::Key_5, Qt::ControlModifier);
        EXPECT_EQ(window->currentTab(), MainWindowController::CustomTab);
        // Ctrl+E, "move to the end" in a field, is the window's Export.
        ASSERT_EQ(window->action(QStringLiteral("menuExportNew"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QSignalSpy exported(window->action(QStringLiteral("menuExportNew")), &QAction::triggered);
        QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(exported.size(), 1);
        EXPECT_EQ(edit->cursorPosition(), 0);
        // The export may have opened a dialog. It is closed so that the next keys go to the field
        // again.
        for (QDialog* sheet : window->findChildren<QDialog*>())
            sheet->close();
        // The field keeps what it edits with.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit->selectedText(), QStringLiteral("xyz"));
        // Both fields narrow the list, so the text must not be left over for the next round.
        edit->clear();
    }
}

TEST_F(TheMainWindow, titlesQuickLookAfterThePanelAndCountsFilesInPluralForms)
{
    const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/notes.txt")});
    MainWindowController* window = openAndWait({folder});
    ASSERT_TRUE(window);
    window->show();
    QAction* quickLook = window->action(QStringLiteral("mainmenuTogglePreviewPanel"));
    // Titles are brought up to date by this call, so it comes before each reading of the title.
    window->validateMenuItems();
    EXPECT_EQ(quickLook->text(), QStringLiteral("Quick Look"));
    quickLook->trigger();
    // There may be no panel before it is first opened, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(processEventsUntil(
        [&] { return window->myView()->previewPanel() && window->myView()->previewPanel()->isVisible(); }));
    window->validateMenuItems();
    EXPECT_EQ(quickLook->text(), QStringLiteral("Close Quick Look"));
    quickLook->trigger();
    window->validateMenuItems();
    EXPECT_EQ(quickLook->text(), QStringLiteral("Quick Look"));

    EXPECT_TRUE(text(window, "labelTotalDuration").endsWith(QStringLiteral(" in 2 files")))
        << text(window, "labelTotalDuration").toStdString();
    // With one file left of two, the singular and the total in brackets appear together; the check
    // above had neither.
    window->findChild<QLineEdit*>("filenameSearchField")->setText(QStringLiteral("video"));
    ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(window).size() == 1; }));
    EXPECT_TRUE(text(window, "labelTotalDuration").endsWith(QStringLiteral(" in 1 file (of 2 total)")))
        << text(window, "labelTotalDuration").toStdString();
}

TEST_F(TheMainWindow, namesEveryInteractiveControlForAssistiveTechnologies)
{
    // An empty window is walked first, as it shows its drop target and buttons, which a filled
    // list hides.
    MainWindowController* empty = app().openEmptyWindow();
    empty->show();
    settle(50);
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(empty), unnamed);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();

    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    window->show();
    for (const int tab : {MainWindowController::GeneralTab, MainWindowController::ExtendedTab,
                          MainWindowController::ComparisonTab, MainWindowController::CustomTab}) {
        window->setCurrentTab(tab);
        // The search bar is hidden until it is asked for, and hidden controls are skipped by the
        // walk, so it is opened to have its field and buttons judged too.
        if (tab == MainWindowController::ExtendedTab)
            window->performExtFind();
        settle(100);
        // Emptied for each tab, so that a failure lists the controls of the tab it names.
        unnamed.clear();
        collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << "tab " << tab << ": " << unnamed.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(TheMainWindow, offersADropTargetWhileEmptyAndRemembersWhatWasOpened)
{
    const QString folder = folderWith({QStringLiteral("media/notes.txt")});
    const QString extra = writeFile("extra.txt", "x");
    MainWindowController* window = app().openEmptyWindow();
    window->show();
    settle(50);
    QWidget* target = window->emptyState();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(target->findChild<QLabel*>("emptyStateText")->text(), QStringLiteral("Drop files or folders here"));
    // The drop target fills the whole central area, so files can be dropped anywhere in it.
    EXPECT_EQ(target->size(), window->centralWidget()->size());

    // The folder button asks for a folder; what is chosen opens and is remembered.
    target->findChild<QPushButton*>("emptyStateOpenFolder")->click();
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // Stands for the user's choice: the signal is emitted directly, so nothing has to be clicked
    // in the dialog.
    emit dialog->urlsSelected({QUrl::fromLocalFile(folder)});
    dialog->close();
    ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(window) == QStringList{"notes.txt"}; }));
    window->validateMenuItems();
    EXPECT_FALSE(target->isVisible()) << "a list hides the drop target";

    // Add Folder asks for a folder too; a dropped file is remembered as well, the latest first.
    window->action(QStringLiteral("addDirectory"))->trigger();
    // Carries out the deletions still pending, so that a dialog closed earlier is not found by the
    // search below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFileDialog* addDialog = nullptr;
    for (QFileDialog* d : window->findChildren<QFileDialog*>())
        if (d->windowTitle() == QStringLiteral("Add Folder"))
            addDialog = d;
    ASSERT_NE(addDialog, nullptr);
    EXPECT_EQ(addDialog->fileMode(), QFileDialog::Directory);
    // Closed without a choice, so it must add nothing to the recent documents: the list below has
    // just the folder and the dropped file.
    addDialog->close();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(extra)});
    ASSERT_TRUE(window->performDrop(&drop, DragOperation::Every));

    QMenu* recent = window->recentMenu();
    emit recent->aboutToShow();
    QStringList titles;
    for (const QAction* item : recent->actions())
        titles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    // The menu shows bare names, the latest first, while the application keeps the full paths in
    // the same order.
    EXPECT_EQ(titles, (QStringList{"extra.txt", QFileInfo(folder).fileName(), "-", "Clear Menu"}));
    EXPECT_EQ(app().recentDocuments(), (QStringList{extra, QFileInfo(folder).absoluteFilePath()}));

    recent->findChild<QAction*>(QStringLiteral("clearRecentDocuments"))->trigger();
    emit recent->aboutToShow();
    titles.clear();
    // Marks disabled entries with " (off)", so that one comparison covers both the text and the
    // state of each.
    for (const QAction* item : recent->actions())
        titles.append(item->isSeparator() ? QStringLiteral("-") : item->text() + (item->isEnabled() ? "" : " (off)"));
    // With nothing left, a placeholder takes the place of the entries, and neither it nor the
    // clearing can be chosen.
    EXPECT_EQ(titles, (QStringList{"No Recent Items (off)", "-", "Clear Menu (off)"}));
    EXPECT_TRUE(app().recentDocuments().isEmpty());
}

TEST_F(TheMainWindow, showsTheTimelineOfTheSelectedFileBelowTheExtendedTabOnDemand)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    window->show();
    window->setCurrentTab(MainWindowController::ExtendedTab);
    auto* pane = window->findChild<TimelinePane*>(QStringLiteral("timelinePane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("tabExtended"))->isAncestorOf(pane));
    EXPECT_TRUE(pane->isAncestorOf(pane->chart()));

    // Closed, it reads nothing; opened, it reads the selected file in a helper.
    select(window, "video.mp4");
    EXPECT_FALSE(pane->isExpanded());
    EXPECT_FALSE(pane->isReading());
    QString failure;
    bool shown = false;
    // Connected before the pane is opened, so that a quick answer is not missed.
    QObject::connect(pane, &TimelinePane::timelineShown, [&] { shown = true; });
    QObject::connect(pane, &TimelinePane::timelineFailed, [&](const QString& why) { failure = why; });
    pane->setExpanded(true);
    // Either answer ends the wait. A failure is then reported with its reason by the next line
    // instead of after a minute's timeout.
    ASSERT_TRUE(processEventsUntil([&] { return shown || !failure.isEmpty(); }, 60000)) << "no answer";
    ASSERT_TRUE(shown) << failure.toStdString();
    EXPECT_TRUE(pane->file().endsWith(QStringLiteral("/video.mp4")));
    EXPECT_EQ(pane->chart()->seconds(), 2);
    EXPECT_TRUE(pane->figuresText().contains(QStringLiteral("Stream 0: Video (h264)")));

    // Another selection follows; a file it cannot read fails the timeline, not the window.
    shown = false;
    select(window, "notes.txt");
    // The failure text is still empty here, because the assertion above has shown that the video
    // succeeded, so a text now can come from notes.txt alone.
    ASSERT_TRUE(processEventsUntil([&] { return !failure.isEmpty(); }, 60000));
    EXPECT_TRUE(pane->statusText().contains(failure));
    select(window, "cover.mp3");
    ASSERT_TRUE(processEventsUntil([&] { return shown; }, 60000));
    EXPECT_TRUE(pane->figuresText().contains(QStringLiteral("Audio (mp3)")));
    EXPECT_EQ(window->currentTab(), MainWindowController::ExtendedTab);
}

// Tests the splitter on its own, without a main window: its first widget is the sidebar, its
// second the content. The splitter takes ownership of both widgets and deletes them with itself.
TEST(TheSidebarSplitView, keepsItsMinimumWidthsAndGivesTheContentTheChange)
{
    SidebarSplitView split;
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    // The handle's width is added so that the two sides share exactly 700 pixels, whatever the
    // style's handle measures.
    split.resize(700 + split.handleWidth(), 300);
    split.show();
    split.setSidebarWidth(300);
    EXPECT_EQ(split.sizes(), (QList<int>{300, 400}));

    split.resize(600 + split.handleWidth(), 300);
    // The content gives way first. Of the 100 pixels lost it can give 50, down to its minimum of
    // 350, and the sidebar gives the other 50: 300 becomes 250.
    EXPECT_EQ(split.sizes(), (QList<int>{250, 350}));

    split.setSidebarWidth(100);
    // Below the sidebar's minimum the width is raised to 160, not refused.
    EXPECT_EQ(split.sidebarWidth(), 160);
    split.setSidebarWidth(5000);
    // Above the maximum it is cut to what the content's 350 and the handle leave, which is 250 at
    // this size.
    EXPECT_EQ(split.sidebarWidth(), split.width() - 350 - split.handleWidth());

    // Collapsed and shown again, it comes back at its width; on the other side too.
    split.setAnimationEnabled(false);
    split.setSidebarWidth(200);
    split.hideSidebar();
    EXPECT_TRUE(split.isCollapsed());
    split.showSidebar();
    EXPECT_EQ(split.sizes().first(), 200);
    QWidget* sidebar = split.sidebarView();
    split.setSidebarPosition(1);
    // The same widget moves to the other side and takes its width along; no new sidebar is made.
    EXPECT_EQ(split.widget(1), sidebar);
    EXPECT_EQ(split.sizes().last(), 200);
}

// Tab and Shift+Tab go round every visible area of each view and back to where they began: no
// table keeps Tab for its cells, no hidden control holds the focus in place, and a list, tree or
// table that takes the focus shows it.
TEST_F(TheMainWindow, goesRoundEveryAreaOfEachViewWithTheKeyboard)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The areas of the sidebar from top to bottom. The comparison is listed without them below, as
    // it keeps its sidebar closed until opened there.
    const QStringList sidebar = {QStringLiteral("filenameSearchField"), QStringLiteral("filelistTable"),
                                 QStringLiteral("btnHideUnknownFiles")};
    const struct {
        int tab;
        QStringList areas; // in screen order, besides the search in results where each round begins
    } views[] = {
        {MainWindowController::GeneralTab, sidebar + QStringList{QStringLiteral("generalStreamsTable")}},
        {MainWindowController::ExtendedTab,
         sidebar + QStringList{QStringLiteral("advOutline"), QStringLiteral("timelineToggle")}},
        {MainWindowController::ComparisonTab, {QStringLiteral("comparisonTable")}},
        {MainWindowController::SheetTab, sidebar + QStringList{QStringLiteral("sheetTable")}},
        {MainWindowController::CustomTab, sidebar + QStringList{QStringLiteral("customText")}},
    };
    const auto name = [](QWidget* widget) { return widget ? widget->objectName() : QStringLiteral("(none)"); };
    for (const auto& view : views) {
        SCOPED_TRACE(view.tab);
        window->setCurrentTab(view.tab);
        settle(100);
        auto* start = window->findChild<QLineEdit*>("globalSearchField");
        start->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(processEventsUntil([&] { return start->hasFocus(); }));
        // Both rounds begin in the search field: the forward one has just come back to it when the
        // backward one starts.
        for (const bool forward : {true, false}) {
            QStringList visited;
            // A limit for a round that does not come back. The check after the loop then fails and
            // lists where the focus went.
            for (int step = 0; step < 40; ++step) {
                // The key goes to whatever has the focus now, as a real keyboard's would. The
                // assertion below keeps that from being null in the next step.
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
                QWidget* focused = QApplication::focusWidget();
                ASSERT_TRUE(focused);
                ASSERT_TRUE(focused->isVisible()) << name(focused).toStdString() << " took the focus while hidden";
                // A list, tree or table shows where the focus is by its current item.
                if (const auto* items = qobject_cast<QAbstractItemView*>(focused);
                    items && items->model()->rowCount() > 0) {
                    EXPECT_TRUE(items->currentIndex().isValid()) << name(focused).toStdString() << " shows no focus";
                }
                // Left before the name is recorded, so visited holds just the stops between
                // leaving the field and returning to it.
                if (focused == start)
                    break;
                // A named widget met twice before the start means that the focus is circling in
                // one part. Widgets without a name cannot be told apart and may repeat.
                ASSERT_FALSE(visited.contains(name(focused)) && !name(focused).isEmpty())
                    << "Tab stays in " << name(focused).toStdString() << " after "
                    << visited.join(QLatin1Char(' ')).toStdString();
                visited.append(name(focused));
            }
            EXPECT_TRUE(start->hasFocus()) << "never came back: " << visited.join(QLatin1Char(' ')).toStdString();
            // In the order they stand on screen, top to bottom and left to right; reversed backwards.
            qsizetype last = forward ? -1 : visited.size();
            // Forward the positions must rise from -1, backward they must fall from the number of
            // stops. With areas at 0, 1, 2 and 5 of six stops, the way back meets them at 5, 4, 3
            // and 0, and both pass.
            for (const QString& area : view.areas) {
                const qsizetype at = visited.indexOf(area);
                // An area that was not reached has no place in the order. It is skipped here,
                // leaving last unchanged, and reported by the loop below.
                if (at < 0)
                    continue;
                EXPECT_TRUE(forward ? at > last : at < last)
                    << area.toStdString() << " out of order: " << visited.join(QLatin1Char(' ')).toStdString();
                last = at;
            }
            for (const QString& area : view.areas)
                EXPECT_TRUE(visited.contains(area))
                    << area.toStdString() << " not reached (" << (forward ? "Tab" : "Shift+Tab")
                    << "): " << visited.join(QLatin1Char(' ')).toStdString();
        }
    }
}
