// The window's commands that open the pieces built beside it, driven through the window's own
// actions: export, metadata removal, the rule editor, projects, extraction of covers, the Debug
// menu, the preview panel and the comparison.

#include "GuiTestSupport.h"

#include "app/FilelistTable.h"
#include "app/comparison/ComparisonController.h"
#include "app/debug/DebugActions.h"
#include "app/exportsheet/ExportSheet.h"
#include "app/openwith/OpenWithMenuHelper.h"
#include "app/preview/PreviewPanel.h"
#include "app/removal/MetadataRemovalSheet.h"
#include "app/rules/FilterRuleEditor.h"
#include "export/ExportDestinationChooser.h"
#include "pipeline/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>

namespace {

// Validation runs first, so the enabled check sees the state that belongs to the present list and
// selection. A failed ASSERT returns from this helper and not from the test that called it, which
// is why the tests check for the sheet, panel or window they expect after calling it.
void trigger(MainWindowController* window, const char* name)
{
    window->validateMenuItems();
    QAction* action = window->action(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
}

// Goes through the whole file list and counts the items that hold a location. Two copies of
// camera.jpg beside a notes.txt give 2, and 0 once the location has been removed from both.
int itemsWithLocation(MainWindowController* window)
{
    int count = 0;
    for (const FilelistItemPtr& item : window->myView()->filelist())
        count += item->mapLocationInfo().has_value() ? 1 : 0;
    return count;
}

// With no current file this gives an empty string, so a comparison with an expected name fails in
// the ordinary way instead of reading an empty optional.
QString currentName(MainWindowController* window)
{
    const std::optional<QString> path = window->worker().currentFilePath();
    return path ? QFileInfo(*path).fileName() : QString();
}

// Answers the export's question at once with a prepared path.
class FixedChooser : public ExportDestinationChooser {
public:
    // The reply is called before chooseFile or chooseFolder returns, so no dialog opens and no
    // event loop is needed for the answer. The suggested name and the other arguments are ignored.
    explicit FixedChooser(QString path) : m_path(std::move(path)) {}
    void chooseFile(const QString&, const QString&, Answer reply) override { reply(m_path); }
    void chooseFolder(Answer reply) override { reply(m_path); }

private:
    QString m_path;
};

} // namespace

class TheWindowCommands : public GuiTest {
protected:
    // The four files appear in the arranged list as cover.mp3, notes.txt, plain.png, video.mp4.
    // Tests below rely on that order, on there being one file of each type, and on the files lying
    // in the "files" folder under m_dir, so a fixture added here changes their expected values.
    MainWindowController* openFixtures()
    {
        const QString folder = folderWith({QStringLiteral("media/video.mp4"), QStringLiteral("media/cover.mp3"),
                                           QStringLiteral("media/notes.txt"), QStringLiteral("image/plain.png")});
        MainWindowController* window = openAndWait({folder});
        window->show();
        return window;
    }
};

// Runs the export twice, from the menu command and from the toolbar command, and expects the same
// sheet and a complete file from both. Each pass writes to a file named after its command, so the
// second cannot pass on the first one's output.
TEST_F(TheWindowCommands, exportWritesEveryListedResultThroughTheSheet)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    for (const char* command : {"menuExportNew", "tbExport"}) {
        SCOPED_TRACE(command);
        trigger(window, command);
        auto* sheet = window->findChild<ExportSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

        const QString out = m_dir.filePath(QStringLiteral("%1.json").arg(QLatin1String(command)));
        FixedChooser chooser(out);
        // The sheet is handed the address of a local object, so the chooser has to stay in scope
        // until the export is over. The waits further down in the same loop body see to that.
        sheet->setDestinationChooser(&chooser);
        auto* format = sheet->findChild<QComboBox*>(QStringLiteral("format"));
        format->setCurrentIndex(format->findText(QStringLiteral("JSON")));
        sheet->findChild<QRadioButton*>(QStringLiteral("compound"))->click();
        // The spy is created before the click, so a finish that is signalled during the click
        // itself is still recorded.
        QSignalSpy finished(sheet, &ExportSheet::exportFinished);
        sheet->findChild<QPushButton*>(QStringLiteral("export"))->click();
        ASSERT_TRUE(processEventsUntil([&] { return !finished.isEmpty(); }));
        EXPECT_EQ(finished.first().first().toInt(), 0);

        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        // The parsed document is turned back into text and searched as a whole. That proves the
        // output is valid JSON and names every listed file without tying the test to the layout of
        // the objects.
        const QString text = QString::fromUtf8(document.toJson());
        for (const QString& name : arrangedNames(window))
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        // The next pass looks the sheet up with findChild, which could return this one if it were
        // still a child of the window.
        ASSERT_TRUE(processEventsUntil([window] { return window->findChild<ExportSheet*>() == nullptr; }))
            << "the finished sheet goes away";
    }
}

// Removes the location through two commands and checks three places that must agree afterwards:
// the result of the shown file, the items of the list, and the rows the model reports as changed.
TEST_F(TheWindowCommands, metadataRemovalRefreshesTheRewrittenRowsAndTheShownFile)
{
    // The first command needs no choice before it starts, while the second opens with nothing
    // chosen and gets its "gps" box ticked by the test. Both must end in the same state.
    const struct {
        const char* command;
        bool checkGps; // ChooseGroups starts with no group chosen
    } cases[] = {{"removeLocationInfo", false}, {"menuRemoveImageMetadata", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QTemporaryDir dir;
        for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
            ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("image/camera.jpg")), dir.filePath(name)));
        // This file has no location to remove. It is there to be left alone: three files are
        // listed, two are to be rewritten, and its row must not be reported as changed.
        QFile::copy(fixturePath(QStringLiteral("media/notes.txt")), dir.filePath(QStringLiteral("notes.txt")));
        MainWindowController* window = openAndWait({dir.path()});
        ASSERT_TRUE(window);
        window->show();
        select(window, QStringLiteral("b.jpg"));
        ASSERT_TRUE(window->worker().currentMapLocationInfo().has_value());
        ASSERT_EQ(itemsWithLocation(window), 2);
        // Kept to be compared as a pointer later on: a different pointer shows that the shown file
        // received a new result object, whatever the contents are.
        const VeltrixDataPtr before = window->worker().currentVeltrixData();

        trigger(window, c.command);
        auto* sheet = window->findChild<MetadataRemovalSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->filesToRewrite().size(), 2);
        if (c.checkGps)
            sheet->findChild<QCheckBox*>(QStringLiteral("gps"))->setChecked(true);
        // Both spies must exist before startRemoval, since the changed rows are collected from
        // every dataChanged signal sent between here and the end of the wait.
        QSignalSpy rows(window->myView()->filelistModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy done(sheet, &MetadataRemovalSheet::itemsReanalysed);
        sheet->startRemoval();
        ASSERT_TRUE(processEventsUntil([&] { return !done.isEmpty(); }));

        EXPECT_NE(window->worker().currentVeltrixData(), before) << "the shown file has its new result";
        EXPECT_FALSE(window->worker().currentMapLocationInfo().has_value());
        EXPECT_EQ(itemsWithLocation(window), 0);
        // The first argument of dataChanged is the top left index of the changed range, so the
        // first row of each range is what gets counted. The set folds repeated signals for a row
        // into one, as a row may be updated more than once during the removal.
        QSet<int> changedRows;
        for (const QList<QVariant>& change : rows)
            changedRows.insert(change.first().value<QModelIndex>().row());
        QStringList changedNames;
        for (const int row : changedRows)
            if (const FilelistItemPtr item = window->myView()->filelistModel()->itemAt(row))
                changedNames.append(item->prefixedPath());
        // Rows come out of a QSet in no fixed order, so the names are sorted before they are
        // compared.
        changedNames.sort();
        EXPECT_EQ(changedNames, (QStringList{"a.jpg", "b.jpg"}));
        // The sheet is dismissed before its window, and the events are processed while the
        // temporary folder still exists; the folder is deleted when this pass ends.
        sheet->reject();
        window->close();
        settle(0);
    }
}

// Follows the editor through its life: opened by the menu command, narrowing by file type,
// combined with the name search, cleared, hidden, and then opened again from the toolbar.
TEST_F(TheWindowCommands, theRuleEditorNarrowsTheWindowsList)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    const QStringList all{"cover.mp3", "notes.txt", "plain.png", "video.mp4"};
    trigger(window, "toggleFilelistFilter");
    FilterRuleEditor* editor = window->ruleEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());

    editor->addRule();
    // Every type matches exactly one of the four fixtures, so a rule that is ignored or applied to
    // the wrong type shows up as a different list. "Unknown" picks notes.txt, the file of no media
    // type.
    const struct {
        QString fileType;
        QStringList shown;
    } cases[] = {
        {QStringLiteral("Video"), {"video.mp4"}},
        {QStringLiteral("Audio"), {"cover.mp3"}},
        {QStringLiteral("Image"), {"plain.png"}},
        {QStringLiteral("Unknown"), {"notes.txt"}},
    };
    QComboBox* fileType = editor->findChild<QComboBox*>(QStringLiteral("fileType"));
    ASSERT_NE(fileType, nullptr);
    for (const auto& c : cases) {
        fileType->setCurrentIndex(fileType->findText(c.fileType));
        settle(0);
        EXPECT_EQ(arrangedNames(window), c.shown) << c.fileType.toStdString();
    }
    // The rules and the name search narrow together.
    fileType->setCurrentIndex(fileType->findText(QStringLiteral("Audio")));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("filenameSearchField"));
    // The rule alone leaves cover.mp3 and the text alone matches video.mp4. Both together must
    // leave nothing; if either one replaced the other, or they were joined with "or", a name would
    // remain.
    search->setText(QStringLiteral("video"));
    window->myView()->updateFilenameSearch();
    settle(0);
    EXPECT_TRUE(arrangedNames(window).isEmpty());
    search->clear();
    window->myView()->updateFilenameSearch();

    // The name search has already been emptied, so the return of all four names depends on
    // clearing the rules. If the search were still set, this check could not tell the two apart.
    editor->clearRules();
    settle(0);
    EXPECT_EQ(arrangedNames(window), all);
    trigger(window, "toggleFilelistFilter");
    EXPECT_FALSE(editor->isVisible());

    // The toolbar's button opens the same editor, under the button.
    trigger(window, "tbFilter");
    // Both commands must share one editor. A second instance would carry its own rules, and the
    // two could disagree about what the list shows.
    EXPECT_EQ(window->ruleEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    QWidget* button = window->findChild<QToolBar*>(QStringLiteral("toolbar"))
                          ->widgetForAction(window->action(QStringLiteral("tbFilter")));
    ASSERT_NE(button, nullptr);
    // The button's lower edge is mapped to screen coordinates to be comparable with the editor's
    // geometry, with one pixel of tolerance. A button at y 100 with a height of 30 ends at 130, so
    // the editor may start at 129 or lower down the screen.
    EXPECT_GE(editor->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y() - 1);
    trigger(window, "tbFilter");
    EXPECT_FALSE(editor->isVisible());
}

// Saves the list as a project, reopens it in one of two ways, and then replaces it with an
// ordinary file to see the project's name leave the title.
TEST_F(TheWindowCommands, aSavedProjectReopensWithTheSameListAndTitle)
{
    // The cases build on each other: "kept" reopens everything in a new window, "oneGone" deletes
    // notes.txt first, and "dropped" deletes it as well but drops the project on the window that
    // saved it.
    const struct {
        const char* name;
        bool fileGoneMeanwhile;
        bool dropped; // on the saving window, else opened in a new one
    } cases[] = {{"kept", false, false}, {"oneGone", true, false}, {"dropped", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowController* window = openFixtures();
        ASSERT_TRUE(window);
        const QStringList listed = arrangedNames(window);
        trigger(window, "saveProjectAs");
        auto* panel = window->findChild<QFileDialog*>(QStringLiteral("saveProjectPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        const QString path = m_dir.filePath(QStringLiteral("%1.veltrixproj").arg(QLatin1String(c.name)));
        panel->selectFile(path);
        // QFileDialog declares accept as protected, so it is invoked by name through the
        // meta-object. The project must be on disk as soon as this returns, because the next line
        // looks for it without waiting.
        QMetaObject::invokeMethod(panel, "accept");
        ASSERT_TRUE(QFileInfo::exists(path));
        const QString title = QStringLiteral("%1 — %2").arg(currentName(window), QLatin1String(c.name));
        EXPECT_EQ(window->windowTitle(), title);

        QStringList expected = listed;
        // The file disappears after the project was saved, so the project still names it.
        // Reopening must leave it out of the list and mention it in a message.
        if (c.fileGoneMeanwhile) {
            ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("files/notes.txt"))));
            expected.removeAll(QStringLiteral("notes.txt"));
        }
        // From here on the checks run against this pointer, which is the saving window after a
        // drop and the new window otherwise.
        MainWindowController* reopened = window;
        if (c.dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            ASSERT_TRUE(window->performDrop(&data, DragOperation::Copy));
            // The window still lists four files at the time of the drop while three are expected,
            // so this wait cannot be satisfied by the old list.
            ASSERT_TRUE(processEventsUntil([&] { return arrangedNames(window) == expected; }));
        } else {
            reopened = openAndWait({path});
            ASSERT_NE(reopened, window);
        }
        EXPECT_EQ(arrangedNames(reopened), expected);
        // The title is the first listed file followed by the project's name without its extension,
        // for example "cover.mp3 — kept".
        EXPECT_EQ(reopened->windowTitle(), QStringLiteral("%1 — %2").arg(expected.first(), QLatin1String(c.name)));
        auto* message = reopened->findChild<QMessageBox*>(QStringLiteral("projectMissingFiles"));
        // The message must be there exactly when a file is missing; in the "kept" case its absence
        // is what is checked, hence the null guard below.
        EXPECT_EQ(message != nullptr, c.fileGoneMeanwhile);
        if (message) {
            EXPECT_TRUE(message->informativeText().contains(QStringLiteral("notes.txt")));
        }

        // Other files replace the project: its name leaves the title.
        reopened->processUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("files/video.mp4")))});
        ASSERT_TRUE(processEventsUntil([reopened] { return arrangedNames(reopened) == QStringList{"video.mp4"}; }));
        EXPECT_EQ(reopened->windowTitle(), QStringLiteral("video.mp4"));
        // After a drop both pointers are the same window, which must not be closed twice.
        if (reopened != window)
            reopened->close();
        window->close();
        settle(0);
    }
}

TEST_F(TheWindowCommands, extractingCoversOpensThemInANewWindow)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    select(window, QStringLiteral("cover.mp3"));
    ASSERT_TRUE(processEventsUntil([window] { return currentName(window) == QStringLiteral("cover.mp3"); }));
    trigger(window, "extractPreviewsAndCover");
    // The command opens its window later, from the event loop, so the test waits for the count to
    // go from one to two before it takes the last window as the new one.
    ASSERT_TRUE(processEventsUntil([this] { return app().windows().size() == 2; }));
    MainWindowController* covers = app().windows().last();
    ASSERT_NE(covers, window);
    ASSERT_TRUE(waitForRun(covers));
    const QList<FilelistItemPtr> items = covers->myView()->filelist();
    ASSERT_FALSE(items.isEmpty());
    // Every extracted item must lie outside the test's own folder, which holds the audio file it
    // came from, and must have been analysed as an image.
    for (const FilelistItemPtr& item : items) {
        EXPECT_FALSE(item->filename().startsWith(m_dir.path())) << "not beside the listed file";
        ASSERT_TRUE(item->veltrixData());
        EXPECT_TRUE(item->veltrixData()->isImage()) << item->filename().toStdString();
    }
    EXPECT_EQ(arrangedNames(window).size(), 4) << "the first window keeps its list";
}

TEST_F(TheWindowCommands, theDebugMenuFollowsItsSettingAndFillsTheCustomTab)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    QAction* menu = window->debugMenu()->menuAction();
    EXPECT_FALSE(menu->isVisible()) << "off by default";
    // Switching on, off and on again covers both directions. The last value also matters: the
    // second window and the report below need the setting to be on.
    for (const bool on : {true, false, true}) {
        app().settings().setValue(QStringLiteral("enableDebug"), on);
        // No events are processed between the change and this check, so the open window has to
        // react within setValue.
        EXPECT_EQ(menu->isVisible(), on);
    }
    MainWindowController* second = openAndWait({m_dir.filePath(QStringLiteral("files/video.mp4"))});
    EXPECT_TRUE(second->debugMenu()->menuAction()->isVisible()) << "a new window starts with the setting";

    // The window's own runner: the media engine's report, made in a helper.
    select(window, QStringLiteral("plain.png"));
    trigger(window, "customWithMediaInfo");
    // The outcome is stored instead of asserted at once, because a failed ASSERT would leave the
    // test while a report may still be running. Waiting for the reports comes first, then the
    // check.
    const bool shown = processEventsUntil([window] { return window->currentTab() == MainWindowController::CustomTab; });
    DebugActions::waitForReports();
    ASSERT_TRUE(shown);
    const QString report = window->findChild<QPlainTextEdit*>(QStringLiteral("customText"))->toPlainText();
    // The report hides the file's name; its format and size are plain.png's.
    EXPECT_TRUE(report.contains(QStringLiteral("Portable Network Graphic")) &&
                report.contains(QStringLiteral("64 pixels")))
        << report.toStdString();
}

// Checks the panel in both directions: it follows the list's selection, and its own previous and
// next requests move that selection. Both sides are compared after each move.
TEST_F(TheWindowCommands, thePreviewPanelFollowsTheSelection)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    select(window, QStringLiteral("notes.txt"));
    trigger(window, "mainmenuTogglePreviewPanel");
    PreviewPanel* panel = window->myView()->previewPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QFileInfo(panel->currentPath()).fileName(), QStringLiteral("notes.txt"));

    select(window, QStringLiteral("video.mp4"));
    EXPECT_EQ(QFileInfo(panel->currentPath()).fileName(), QStringLiteral("video.mp4"));
    // The moves start from video.mp4, the last row, and depend on each other: two steps back reach
    // notes.txt, two steps forward return to video.mp4, and a third finds no further row.
    // Reordering them changes the expected names.
    const struct {
        void (PreviewPanel::*request)();
        QString shown;
    } moves[] = {
        {&PreviewPanel::previousRequested, QStringLiteral("plain.png")},
        {&PreviewPanel::previousRequested, QStringLiteral("notes.txt")},
        {&PreviewPanel::nextRequested, QStringLiteral("plain.png")},
        {&PreviewPanel::nextRequested, QStringLiteral("video.mp4")},
        {&PreviewPanel::nextRequested, QStringLiteral("video.mp4")}, // the last row stays
    };
    for (const auto& move : moves) {
        // The signal is reached through a member pointer. The inner parentheses are needed because
        // a call binds more tightly than ->*.
        emit(panel->*move.request)();
        EXPECT_EQ(currentName(window), move.shown);
        EXPECT_EQ(QFileInfo(panel->currentPath()).fileName(), move.shown);
    }

    // Space in the list closes it again; while closed it no longer follows.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(window->filelistTable(), &space);
    EXPECT_FALSE(panel->isVisible());
    select(window, QStringLiteral("cover.mp3"));
    // The list has moved on to cover.mp3, but the closed panel must still hold the file it showed
    // last.
    EXPECT_EQ(QFileInfo(panel->currentPath()).fileName(), QStringLiteral("video.mp4"));

    // Quick Look from the context menu previews the clicked row.
    window->filelistTable()->setClickedRow(static_cast<int>(arrangedNames(window).indexOf("plain.png")));
    // The selected row is cover.mp3 and the clicked one is plain.png, so the checks below show
    // that the click wins and takes the selection with it. The clicked row is set back to -1
    // afterwards, so it does not outlast this request.
    emit window->filelistTable()->togglePreviewPanel();
    window->filelistTable()->setClickedRow(-1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(currentName(window), QStringLiteral("plain.png"));
    EXPECT_EQ(QFileInfo(panel->currentPath()).fileName(), QStringLiteral("plain.png"));
}

TEST_F(TheWindowCommands, compareShowsEveryListedFileWithAResult)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    // The expected names are collected from the items that have a result, because the comparison
    // leaves the others out. Both lists are sorted, so the order of the columns is not part of
    // this test.
    QStringList withResult;
    for (const FilelistItemPtr& item : window->myView()->filelist())
        if (item->veltrixData())
            withResult.append(QFileInfo(item->filename()).fileName());
    withResult.sort();
    ASSERT_FALSE(withResult.isEmpty());

    for (const char* command : {"compareInWindow", "compareExtendedInWindow"}) {
        // Going back to the general tab makes the second command prove that it switches tabs too;
        // otherwise the first command's switch would satisfy the check.
        window->setCurrentTab(MainWindowController::GeneralTab);
        trigger(window, command);
        EXPECT_EQ(window->currentTab(), MainWindowController::ComparisonTab) << command;
        QStringList compared;
        for (const QString& path : window->myView()->comparisonController()->contentDescription())
            compared.append(QFileInfo(path).fileName());
        compared.sort();
        EXPECT_EQ(compared, withResult) << command;
    }
}

TEST_F(TheWindowCommands, pageSetupKeepsTheChosenLayoutForTheNextPanel)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    // The panel runs its own loop; each step acts on it from inside that loop.
    const auto runPanel = [window](const std::function<void(QPageSetupDialog*)>& step) {
        bool seen = false;
        // The timer is queued before the command runs and fires once the panel's own loop is
        // processing events. The command does not return until the step has accepted or rejected
        // the panel, so the references to the step and the flag are still valid when they are
        // used.
        QTimer::singleShot(0, window, [window, &step, &seen] {
            QPageSetupDialog* panel = window->findChild<QPageSetupDialog*>();
            seen = panel != nullptr;
            if (panel) {
                EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
                step(panel);
            }
        });
        trigger(window, "runPageLayout");
        return seen;
    };
    ASSERT_TRUE(runPanel([](QPageSetupDialog* panel) {
        // The button is found by its label, after removing the mnemonic marker: "&Landscape" and
        // "Landscape" both match.
        for (QRadioButton* button : panel->findChildren<QRadioButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Landscape"))
                button->click();
        panel->accept();
    }));
    // Starts with the opposite orientation, so the final check passes only if the second panel
    // really reported landscape. That panel is rejected, since it is opened just to be read.
    QPageLayout::Orientation next = QPageLayout::Portrait;
    ASSERT_TRUE(runPanel([&next](QPageSetupDialog* panel) {
        next = panel->printer()->pageLayout().orientation();
        panel->reject();
    }));
    EXPECT_EQ(next, QPageLayout::Landscape);
}

TEST_F(TheWindowCommands, openWithOffersTheShownFileAndTheClickedOrSelectedRows)
{
    MainWindowController* window = openFixtures();
    ASSERT_TRUE(window);
    const QString folder = m_dir.filePath(QStringLiteral("files"));
    // Turns short names into full paths inside the fixture folder, the form in which the helpers
    // report their files.
    const auto full = [&folder](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths.append(QDir(folder).filePath(name));
        return paths;
    };
    select(window, QStringLiteral("plain.png"));
    // The search is limited to direct children, because helpers can also sit deeper down, as the
    // one of the context menu does inside its submenu.
    auto* fileMenuHelper = window->findChild<OpenWithMenuHelper*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(fileMenuHelper, nullptr);
    EXPECT_EQ(fileMenuHelper->filenames(), full({"plain.png"}));

    const struct {
        QStringList selected;
        QString clicked;
        QStringList offered;
    } cases[] = {
        {{"cover.mp3", "video.mp4"}, "video.mp4", {"cover.mp3", "video.mp4"}}, // a click in the selection
        {{"cover.mp3", "video.mp4"}, "notes.txt", {"notes.txt"}},              // a click beside it
        {{"cover.mp3"}, QString(), {}},                                        // a click below the rows
    };
    FilelistTable* table = window->filelistTable();
    for (const auto& c : cases) {
        // The select calls below add to the selection, so the rows of the previous case have to be
        // dropped first.
        table->clearSelection();
        for (const QString& name : c.selected)
            table->selectionModel()->select(
                window->myView()->arrangedModel()->index(static_cast<int>(arrangedNames(window).indexOf(name)), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QMenu menu;
        // An empty name is not in the list, so indexOf gives -1, which stands for a click below
        // the rows. The menu is never opened: the signal fills it, and the submenu must be there
        // when the emit returns.
        emit table->contextMenuWillShow(&menu, static_cast<int>(arrangedNames(window).indexOf(c.clicked)));
        auto* submenu = menu.findChild<QMenu*>(QStringLiteral("contextOpenWithMenu"));
        ASSERT_NE(submenu, nullptr);
        auto* helper = submenu->findChild<OpenWithMenuHelper*>();
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(helper->filenames(), full(c.offered)) << c.clicked.toStdString();
        // With nothing to offer, the submenu still exists but must be disabled.
        EXPECT_EQ(submenu->isEnabled(), !c.offered.isEmpty());
    }
}
