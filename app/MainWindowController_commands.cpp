// The window's commands that open the pieces built beside it: export and removal sheets, the rule
// editor, projects, extraction, the Debug menu and Open With.

#include "app/AppController.h"
#include "app/FilelistTable.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "app/debug/DebugActions.h"
#include "app/exportsheet/ExportSheet.h"
#include "app/extraction/ExtractionCommands.h"
#include "app/openwith/OpenWithMenuHelper.h"
#include "app/removal/MetadataRemovalSheet.h"
#include "app/rules/FilterRuleEditor.h"
#include "core/NativePath.h"
#include "pipeline/ProjectDocument.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"
#include "pipeline/analyzer/HelperCommandRunners.h"
#include "ui_MainWindow.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace {

// The box opens without blocking: open() returns at once and the caller carries on while the
// message is still up. The box deletes itself when closed, so no caller keeps a pointer to it. An
// empty details string leaves just the main text; name becomes the object name, by which the box
// can be found.
void showWindowModalMessage(QWidget* window, QMessageBox::Icon icon, const QString& text, const QString& details,
                            const QString& name)
{
    auto* box = new QMessageBox(icon, QStringLiteral("Veltrix"), text, QMessageBox::Ok, window);
    box->setObjectName(name);
    box->setInformativeText(details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace

// Must run once, after the toolbar's actions, m_debugMenu, m_openWith and m_view exist, since it
// inserts into them or connects to them. A second run would add another filter button and double
// the connections.
void MainWindowController::connectCommands()
{
    m_extraction = new ExtractionCommands(this, this);
    m_extraction->setRunner(HelperCommandRunners::commandRunner(HelperCommandRunners::optionsFromSettings(m_settings)));
    // The covers' folder belongs to the extraction (deleted at exit); the new window only reads it.
    connect(m_extraction, &ExtractionCommands::coversReady, this, [this](const QStringList& files, const QString&) {
        // Covers arrive as file names and are opened as an ordinary list of files in a window of
        // their own; this window's list stays as it is.
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(NativePath::toUrl(file));
        m_app.doWorkInNewWindow(urls);
    });

    // The toolbar's filter button sits right after Export; the rule editor opens under it.
    QToolBar* toolbar = m_ui->toolbar;
    const QList<QAction*> toolbarItems = toolbar->actions();
    // An absent Export button gives -1 + 1 = 0, so the filter lands first. With Export at index 3
    // of 5 the filter goes before item 4; with Export last, the index equals the size and the null
    // "before" action appends it.
    const qsizetype afterExport = toolbarItems.indexOf(action(QStringLiteral("tbExport"))) + 1;
    auto* filter = new QAction(QIcon::fromTheme(QStringLiteral("view-filter")), tr("Filter"), this);
    filter->setObjectName(QStringLiteral("tbFilter"));
    filter->setToolTip(tr("Narrow the file list by rules"));
    toolbar->insertAction(afterExport < toolbarItems.size() ? toolbarItems.at(afterExport) : nullptr, filter);
    connect(filter, &QAction::triggered, this, &MainWindowController::toggleFilelistFilter);
    // Registered under its object name so that toggleFilelistFilter can look it up with action()
    // and compare it with the sender.
    m_actions.insert(filter->objectName(), filter);

    m_debugActions =
        new DebugActions(this, HelperCommandRunners::dumpRunner(HelperCommandRunners::optionsFromSettings(m_settings)));
    m_debugActions->addTo(m_debugMenu);
    // The list may hold null entries, which are skipped; the others become reachable through
    // action() like the menu bar's own commands.
    for (QAction* item : m_debugActions->actions())
        if (item)
            m_actions.insert(item->objectName(), item);
    m_debugMenu->addSeparator();
    addCommand(m_debugMenu, QStringLiteral("exchangeViews"), tr("Exchange Views"),
               &MainWindowController::exchangeViews);
    // Hiding the menu's own action removes the whole Debug menu from the menu bar. The connection
    // below keeps it in step when the setting changes while the window is open.
    m_debugMenu->menuAction()->setVisible(m_settings.get(SettingKeys::enableDebug));
    connect(&m_settings, &Settings::changed, this, [this](const QString& key) {
        if (key == SettingKeys::enableDebug)
            m_debugMenu->menuAction()->setVisible(m_settings.get(SettingKeys::enableDebug));
    });
    connect(m_debugActions, &DebugActions::customTextReady, this, &MainWindowController::showCustomText);

    // Shared by the menu bar's helper and the helper made for each context menu, so a failed
    // launch is reported the same way from both.
    const auto reportLaunchFailure = [this](const QString& name) {
        showWindowModalMessage(this, QMessageBox::Warning, tr("The file could not be opened with %1.").arg(name),
                               QString(), QStringLiteral("openWithFailed"));
    };
    connect(m_openWith, &OpenWithMenuHelper::launchFailed, this, reportLaunchFailure);

    connect(m_ui->filelistTable, &FilelistTable::contextMenuWillShow, this,
            [this, reportLaunchFailure](QMenu* menu, int clickedRow) {
                // The clicked row, or the selection when the click is on one of its rows.
                QStringList paths;
                // With rows 2 and 5 selected, a click on 5 offers both files, while a click on 7
                // offers that of row 7 alone. Rows are positions in the arranged model, so they
                // must be looked up there and not in the view's unfiltered list.
                const QModelIndexList selected = m_ui->filelistTable->selectionModel()->selectedRows();
                bool inSelection = false;
                for (const QModelIndex& index : selected)
                    inSelection = inSelection || index.row() == clickedRow;
                if (inSelection) {
                    for (const QModelIndex& index : selected)
                        if (const FilelistItemPtr item = m_view->arrangedModel()->itemAt(index.row()))
                            paths.append(item->filename());
                } else if (const FilelistItemPtr item = m_view->arrangedModel()->itemAt(clickedRow)) {
                    paths.append(item->filename());
                }
                QMenu* submenu = menu->addMenu(tr("Open With"));
                submenu->setObjectName(QStringLiteral("contextOpenWithMenu"));
                // Without a path, as when the click hit no row, the submenu still appears but is
                // disabled.
                submenu->setEnabled(!paths.isEmpty());
                // Each context menu gets a helper of its own, so the files set here do not replace
                // those m_openWith holds for the current file.
                auto* helper = new OpenWithMenuHelper(submenu, {}, submenu);
                helper->setFilenames(paths);
                connect(helper, &OpenWithMenuHelper::launchFailed, this, reportLaunchFailure);
            });

    connect(m_view.get(), &MainView::VELTRIX_workerFileDidChange, this, [this] {
        // No current file and an empty path are treated alike: both clear the Debug commands' file
        // and the Open With list.
        const QString path = m_worker.currentFilePath().value_or(QString());
        m_debugActions->setCurrentFile(path);
        if (path.isEmpty())
            m_openWith->setFilenames({});
        else
            m_openWith->setFilename(path);
    });
}

void MainWindowController::showCustomText(const QString& text)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(12);
    m_ui->customText->setFont(fixed);
    // Plain text, so markup inside it is shown literally; it replaces whatever the field held
    // before.
    m_ui->customText->setPlainText(text);
    setCurrentTab(CustomTab);
}

void MainWindowController::menuExportNew()
{
    // Checked here as well as in the menu's validation, because a slot can be called without going
    // through an enabled menu item.
    if (!m_view->canExportAll())
        return;
    // The data is collected when the sheet opens, unlike in saveProjectAs, which reads the list
    // only on confirmation.
    auto* sheet = new ExportSheet(m_settings, m_view->arrayWithDataForExport(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void MainWindowController::menuRemoveImageMetadata()
{
    openRemovalSheet(false);
}

void MainWindowController::removeLocationInfo()
{
    openRemovalSheet(true);
}

// Both removal commands end here and differ only in the mode: location data alone, or groups the
// user chooses. Results analysed again after a removal go back to the view through
// itemsReanalysed.
void MainWindowController::openRemovalSheet(bool locationOnly)
{
    // The sheet rewrites files and replaces results: never while this window's run still works on them.
    if (!m_worker.processingIsDone() || m_view->filelist().isEmpty())
        return;
    const auto mode =
        locationOnly ? MetadataRemovalSheet::Mode::LocationOnly : MetadataRemovalSheet::Mode::ChooseGroups;
    auto* sheet = new MetadataRemovalSheet(m_view->filelist(), m_settings.analysisOptions(), mode, this);
    // The engines run in helpers: an image that crashes the writer fails that file, not the window.
    sheet->setAnalysisSeamFactory(analysisSeamFactoryForSettings(m_settings));
    // The options are read from the settings for each sheet, whereas the extraction and dump
    // runners get theirs once, in connectCommands.
    sheet->setRemover(HelperCommandRunners::removalRunner(HelperCommandRunners::optionsFromSettings(m_settings)));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &MetadataRemovalSheet::itemsReanalysed, m_view.get(), &MainView::itemsReanalysed);
    sheet->open();
}

void MainWindowController::toggleFilelistFilter()
{
    // Built on first use and then kept, so the editor still holds its rules the next time it pops
    // up.
    if (!m_ruleEditor) {
        m_ruleEditor = new FilterRuleEditor(this);
        m_ruleEditor->setObjectName(QStringLiteral("filterRuleEditor"));
        // The view's present rules are loaded before the connection is made; the other way round,
        // a change signalled while loading would be written straight back to the view.
        m_ruleEditor->setRules(m_view->filterRules());
        connect(m_ruleEditor, &FilterRuleEditor::rulesChanged, this,
                [this] { m_view->setFilterRules(m_ruleEditor->rules()); });
    }
    // Under the toolbar button when it was pressed, else under the list's search field.
    QAction* button = action(QStringLiteral("tbFilter"));
    // sender() is the filter action only when the toolbar button triggered the slot. From the menu
    // or a direct call the anchor stays null and the search field is used.
    QWidget* anchor = sender() == button ? m_ui->toolbar->widgetForAction(button) : nullptr;
    m_ruleEditor->popup(anchor ? anchor : m_ui->filenameSearchField);
}

void MainWindowController::extractPreviewsAndCover()
{
    const std::optional<QString> path = m_worker.currentFilePath();
    const VeltrixDataPtr data = m_worker.currentVeltrixData();
    // Covers need both the path and the finished result; if either is missing the command does
    // nothing.
    if (path && data)
        m_extraction->displayCoversFrom(*path, data);
}

void MainWindowController::extractAttachments()
{
    // Needs only the path and does not ask for a result, unlike the covers above.
    if (const std::optional<QString> path = m_worker.currentFilePath())
        m_extraction->extractAttachments(*path);
}

// ---------------------------------------------------------------------------------------------
// Projects

void MainWindowController::setProjectName(const QString& name)
{
    delete m_project;
    m_project = nullptr;
    // The project is a bare object whose object name carries the project's name. An empty name
    // leaves none, and the worker is then given null.
    if (!name.isEmpty()) {
        m_project = new QObject(this);
        m_project->setObjectName(name);
    }
    // The worker must have the new project before the title is rebuilt, because the title takes
    // its name from there.
    m_worker.setProject(m_project);
    updateWindowTitle();
}

void MainWindowController::saveProjectAs()
{
    if (!m_view->canExportAll())
        return;
    auto* dialog = new QFileDialog(this, tr("Save Project"));
    dialog->setObjectName(QStringLiteral("saveProjectPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(tr("Veltrix Projects (*.%1)").arg(ProjectDocument::fileExtension()));
    // A name typed without a suffix gets the project's extension appended, so it still matches the
    // filter above.
    dialog->setDefaultSuffix(ProjectDocument::fileExtension());
    dialog->selectFile(tr("Untitled.%1").arg(ProjectDocument::fileExtension()));
    dialog->setWindowModality(Qt::WindowModal);
    // The list as it is when the user confirms, not when the panel opened.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QString error;
        // A failed write shows the error and returns before the rename, so the window keeps the
        // project name it had. Cancelling never gets here, because fileSelected is emitted only on
        // acceptance.
        if (!ProjectDocument::fromItems(m_view->filelist()).writeToFile(path, &error)) {
            showWindowModalMessage(this, QMessageBox::Warning, tr("The project could not be saved."), error,
                                   QStringLiteral("projectNotSaved"));
            return;
        }
        setProjectName(ProjectDocument::projectNameForPath(path));
    });
    dialog->open();
}

void MainWindowController::openProject(const QString& path)
{
    const ProjectDocument::ReadResult read = ProjectDocument::readFromFile(path);
    // An unreadable project leaves the present list, project name and title untouched.
    if (!read.document) {
        showWindowModalMessage(this, QMessageBox::Warning, tr("The project could not be opened."), read.error,
                               QStringLiteral("projectNotOpened"));
        return;
    }
    const QList<FilelistItemPtr> items = read.document->makeItems();
    setProjectName(ProjectDocument::projectNameForPath(path));
    // The view may be gone by the time the timer fires; the guarded pointer is then null and the
    // call is dropped.
    QPointer<MainView> view = m_view.get();
    // The list is replaced on the next turn of the event loop, after the title has changed and
    // this function has returned. With the window as context, the call is cancelled if the window
    // is destroyed first.
    QTimer::singleShot(0, this, [view, items] {
        if (view)
            view->processItems(items);
    });
    // Missing files do not stop the project from opening. The message does not block, so the list
    // is processed behind it; the missing paths are listed one per line.
    if (!read.missingFiles.isEmpty())
        showWindowModalMessage(
            this, QMessageBox::Information,
            tr("%n file(s) of the project no longer exist.", nullptr, static_cast<int>(read.missingFiles.size())),
            read.missingFiles.join(QLatin1Char('\n')), QStringLiteral("projectMissingFiles"));
}
