#include "app/MainWindowController.h"

#include "app/AppController.h"
#include "app/FilelistTable.h"
#include "app/MainView.h"
#include "app/SidebarSplitView.h"
#include "app/about/AboutDialog.h"
#include "app/openwith/OpenWithMenuHelper.h"
#include "app/panes/ExtendedOutline.h"
#include "app/panes/OutlineDelegate.h"
#include "core/Log.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"
#include "pipeline/ProjectDocument.h"
#include "pipeline/Settings.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kDropDelayMs = 100;
const QString kWindowFrameKey = QStringLiteral("NSWindow Frame MainWindow");

// A segmented control: checkable buttons side by side, one checked.
QButtonGroup* makeSegments(QWidget* parent, const QStringList& titles, QWidget** container)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QToolButton(box);
        button->setText(titles.at(i));
        button->setCheckable(true);
        button->setAutoRaise(false);
        layout->addWidget(button);
        group->addButton(button, i);
    }
    group->button(0)->setChecked(true);
    *container = box;
    return group;
}

QWidget* flexibleSpace(QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

} // namespace

MainWindowController::MainWindowController(AppController& app, Settings& settings, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_settings(settings), m_ui(std::make_unique<Ui::MainWindow>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->setupUi(this);
    m_ui->tabs->tabBar()->hide();
    setAcceptDrops(true);
    m_view = std::make_unique<MainView>(*this, *m_ui, m_settings);
    buildToolbar();
    buildMenus();
    connectCommands();
    windowDidLoad();
}

MainWindowController::~MainWindowController()
{
    if (!m_closed)
        windowWillClose();
    // The view goes before the widgets it drives.
    m_view.reset();
}

SidebarSplitView* MainWindowController::sidebarSplitView() const
{
    return m_ui->sidebarSplitView;
}

FilelistTable* MainWindowController::filelistTable() const
{
    return m_ui->filelistTable;
}

void MainWindowController::windowDidLoad()
{
    const QByteArray frame = m_settings.value(kWindowFrameKey).toByteArray();
    if (!frame.isEmpty())
        restoreGeometry(frame);
    m_view->setWorker(&m_worker);
    setMinimumWidth(SidebarSplitView::kSidebarViewMinWidth + SidebarSplitView::kContentViewMinWidth +
                    m_ui->sidebarSplitView->handleWidth());

    SidebarSplitView* split = m_ui->sidebarSplitView;
    split->setSidebarWidth(m_settings.realValue(QStringLiteral("sidebarWidth")));
    split->setSidebarPosition(m_settings.intValue(QStringLiteral("sidebarPos")));
    m_hideUnknownFiles = m_settings.boolValue(QStringLiteral("hideUnknownFiles"));
    m_openSidebar = true;
    if (m_settings.boolValue(QStringLiteral("sidebarIsHidden"))) {
        split->hideSidebarWithoutAnimation();
        m_openSidebar = false;
    }
    m_ui->btnHideUnknownFiles->setChecked(m_hideUnknownFiles);
    connect(m_ui->btnHideUnknownFiles, &QToolButton::clicked, this, &MainWindowController::toggleHideUnkownFiles);
    m_view->hideExtSearchBar(false);
    m_openSidebarForComparison = false;
    if (m_hideUnknownFiles)
        m_view->updateFilelistFilter();

    connect(&m_settings, &Settings::changed, this, [this](const QString& key) {
        if (key == QStringLiteral("wrapLongLines"))
            m_view->wrappingChanged();
    });
    connect(m_view.get(), &MainView::VELTRIX_workerFileDidChange, this, &MainWindowController::validateMenuItems);
    connect(m_view.get(), &MainView::VELTRIX_windowArrangedFilelistDidChange, this,
            &MainWindowController::validateMenuItems);
    connect(m_ui->filelistTable, &FilelistTable::togglePreviewPanel, this,
            &MainWindowController::mainmenuTogglePreviewPanel);
    updateWindowTitle();
    validateMenuItems();
}

void MainWindowController::windowWillClose()
{
    m_closed = true;
    SidebarSplitView* split = m_ui->sidebarSplitView;
    m_settings.setValue(QStringLiteral("sidebarWidth"), split->sidebarWidth());
    m_settings.setValue(QStringLiteral("sidebarIsHidden"), !m_openSidebar);
    m_settings.setValue(kWindowFrameKey, saveGeometry());
    m_settings.sync();
    m_view->setWindowIsClosing();
    m_view->setWorker(nullptr);
    m_app.windowClosed(this);
}

void MainWindowController::closeEvent(QCloseEvent* event)
{
    if (!m_closed)
        windowWillClose();
    event->accept();
}

void MainWindowController::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        validateMenuItems();
}

// ---------------------------------------------------------------------------------------------
// Toolbar and menus

void MainWindowController::buildToolbar()
{
    QToolBar* toolbar = m_ui->toolbar;
    toolbar->setIconSize(QSize(18, 18));

    auto* sidebar = toolbar->addAction(
        QIcon::fromTheme(QStringLiteral("view-sidebar-start-symbolic"), QIcon::fromTheme(QStringLiteral("view-list"))),
        tr("Sidebar"), this, &MainWindowController::toggleSidebar);
    sidebar->setObjectName(QStringLiteral("tbSidebar"));
    sidebar->setToolTip(tr("Show or hide the file list"));
    auto* exportItem = toolbar->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")), tr("Export"), this,
                                          &MainWindowController::menuExportNew);
    exportItem->setObjectName(QStringLiteral("tbExport"));
    m_actions.insert(QStringLiteral("tbExport"), exportItem);

    toolbar->addWidget(flexibleSpace(toolbar));
    QWidget* segments = nullptr;
    m_tabSelector = makeSegments(toolbar, {tr("General"), tr("Extended"), tr("Comparison"), tr("Sheet")}, &segments);
    segments->setObjectName(QStringLiteral("tbView1Full"));
    toolbar->addWidget(segments);
    toolbar->addWidget(flexibleSpace(toolbar));
    // The second selector is the compact variant of the same control; it follows the first.
    QWidget* compact = nullptr;
    m_tabSelector2 = makeSegments(this, {tr("Gen"), tr("Ext"), tr("Cmp"), tr("Sht")}, &compact);
    compact->setObjectName(QStringLiteral("tbView2Full"));
    compact->hide();
    connect(m_tabSelector, &QButtonGroup::idClicked, this, &MainWindowController::selectViewClick);
    connect(m_tabSelector2, &QButtonGroup::idClicked, this, &MainWindowController::selectViewClick);

    m_globalSearchField = new QLineEdit(toolbar);
    m_globalSearchField->setObjectName(QStringLiteral("globalSearchField"));
    m_globalSearchField->setPlaceholderText(tr("Search in results"));
    m_globalSearchField->setClearButtonEnabled(true);
    m_globalSearchField->setMaximumWidth(220);
    m_globalSearchField->setMinimumWidth(120);
    m_searchItem = toolbar->addWidget(m_globalSearchField);
    m_searchItem->setObjectName(QStringLiteral("tbSearch"));
    connect(m_globalSearchField, &QLineEdit::returnPressed, m_view.get(), &MainView::updateGlobalSearch);
    connect(m_globalSearchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Clearing the field (its clear button included) lifts the content search at once.
        if (text.isEmpty())
            m_view->updateGlobalSearch();
    });
}

QAction* MainWindowController::addCommand(QMenu* menu, const QString& name, const QString& title,
                                          void (MainWindowController::*slot)(), const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(title, this, slot);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_actions.insert(name, action);
    return action;
}

void MainWindowController::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    QAction* newWindow = file->addAction(tr("New Window"), &m_app, [this] { m_app.openEmptyWindow(); });
    newWindow->setShortcut(QKeySequence::New);
    newWindow->setObjectName(QStringLiteral("openEmptyWindow"));
    m_actions.insert(newWindow->objectName(), newWindow);
    addCommand(file, QStringLiteral("openFile"), tr("Open…"), &MainWindowController::openFile, QKeySequence::Open);
    QAction* openNew = file->addAction(tr("Open in New Window…"), &m_app, &AppController::openFileInNewWindow);
    openNew->setObjectName(QStringLiteral("openFileInNewWindow"));
    m_actions.insert(openNew->objectName(), openNew);
    addCommand(file, QStringLiteral("addFile"), tr("Add Files…"), &MainWindowController::addFile,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    addCommand(file, QStringLiteral("openDirectory"), tr("Open Folder…"), &MainWindowController::openDirectory);
    QMenu* openWith = file->addMenu(tr("Open With"));
    openWith->setObjectName(QStringLiteral("openWithMenu"));
    m_openWith = new OpenWithMenuHelper(openWith, {}, this);
    file->addSeparator();
    addCommand(file, QStringLiteral("menuExportNew"), tr("Export…"), &MainWindowController::menuExportNew,
               QKeySequence(Qt::CTRL | Qt::Key_E));
    addCommand(file, QStringLiteral("saveProjectAs"), tr("Save Project As…"), &MainWindowController::saveProjectAs);
    file->addSeparator();
    addCommand(file, QStringLiteral("runPageLayout"), tr("Page Setup…"), &MainWindowController::runPageLayout);
    addCommand(file, QStringLiteral("performClose"), tr("Close Window"), &MainWindowController::closeWindow,
               QKeySequence::Close);
    QAction* quit = file->addAction(tr("Quit"), qApp, &QApplication::closeAllWindows);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    QAction* copy = edit->addAction(tr("Copy"), this, [this] {
        if (m_view->advOutline()->hasFocus())
            m_view->advOutline()->copy();
        else if (auto* field = qobject_cast<QLineEdit*>(focusWidget()))
            field->copy();
    });
    copy->setObjectName(QStringLiteral("copy"));
    m_actions.insert(copy->objectName(), copy);
    QAction* copyGeneral = edit->addAction(tr("Copy General Info"), m_view.get(), &MainView::copyGeneralInfo);
    copyGeneral->setObjectName(QStringLiteral("copyGeneralInfo"));
    copyGeneral->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_actions.insert(copyGeneral->objectName(), copyGeneral);
    edit->addSeparator();
    addCommand(edit, QStringLiteral("performExtFind"), tr("Find in Parameters"), &MainWindowController::performExtFind,
               QKeySequence::Find);
    addCommand(edit, QStringLiteral("performProjectFind"), tr("Search in Results"),
               &MainWindowController::performProjectFind, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));

    QMenu* view = bar->addMenu(tr("&View"));
    addCommand(view, QStringLiteral("selectGeneralTab"), tr("General"), &MainWindowController::selectGeneralTab,
               QKeySequence(Qt::CTRL | Qt::Key_1))
        ->setCheckable(true);
    addCommand(view, QStringLiteral("selectExtendedTab"), tr("Extended"), &MainWindowController::selectExtendedTab,
               QKeySequence(Qt::CTRL | Qt::Key_2))
        ->setCheckable(true);
    addCommand(view, QStringLiteral("selectComparisonTab"), tr("Comparison"),
               &MainWindowController::selectComparisonTab, QKeySequence(Qt::CTRL | Qt::Key_3))
        ->setCheckable(true);
    addCommand(view, QStringLiteral("selectSheetTab"), tr("Sheet"), &MainWindowController::selectSheetTab,
               QKeySequence(Qt::CTRL | Qt::Key_4))
        ->setCheckable(true);
    addCommand(view, QStringLiteral("selectCustomTab"), tr("Custom"), &MainWindowController::selectCustomTab,
               QKeySequence(Qt::CTRL | Qt::Key_5))
        ->setCheckable(true);
    view->addSeparator();
    addCommand(view, QStringLiteral("mainmenuToggleSidebar"), tr("Hide Sidebar"),
               &MainWindowController::mainmenuToggleSidebar, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    addCommand(view, QStringLiteral("mainmenuTogglePreviewPanel"), tr("Quick Look"),
               &MainWindowController::mainmenuTogglePreviewPanel, QKeySequence(Qt::CTRL | Qt::Key_Y));
    addCommand(view, QStringLiteral("toggleFilelistFilter"), tr("File List Filter…"),
               &MainWindowController::toggleFilelistFilter);
    view->addSeparator();
    QAction* wrap = view->addAction(tr("Wrap Long Lines"), this, &MainWindowController::clickWrapLongLines);
    wrap->setData(0);
    QAction* truncate = view->addAction(tr("Truncate Long Lines"), this, &MainWindowController::clickWrapLongLines);
    truncate->setData(1);
    m_wrapItems = {wrap, truncate};
    m_actions.insert(QStringLiteral("clickWrapLongLines"), wrap);
    m_actions.insert(QStringLiteral("clickWrapLongLines1"), truncate);
    QAction* hide = view->addAction(tr("Hide Unknown Files"), this, &MainWindowController::toggleHideUnkownFiles);
    hide->setData(0);
    QAction* show = view->addAction(tr("Show Unknown Files"), this, &MainWindowController::toggleHideUnkownFiles);
    show->setData(1);
    m_hideUnknownItems = {hide, show};
    m_actions.insert(QStringLiteral("toggleHideUnkownFiles"), hide);
    m_actions.insert(QStringLiteral("toggleHideUnkownFiles1"), show);

    QMenu* tools = bar->addMenu(tr("&Tools"));
    QAction* reprocess = tools->addAction(tr("Reprocess Current File"), m_view.get(), &MainView::reprocessCurrentFile);
    reprocess->setObjectName(QStringLiteral("reprocessCurrentFile"));
    reprocess->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_actions.insert(reprocess->objectName(), reprocess);
    tools->addSeparator();
    addCommand(tools, QStringLiteral("compareInWindow"), tr("Compare in Window"),
               &MainWindowController::compareInWindow);
    addCommand(tools, QStringLiteral("compareExtendedInWindow"), tr("Compare Extended in Window"),
               &MainWindowController::compareExtendedInWindow);
    tools->addSeparator();
    addCommand(tools, QStringLiteral("extractPreviewsAndCover"), tr("Extract Previews and Cover"),
               &MainWindowController::extractPreviewsAndCover);
    addCommand(tools, QStringLiteral("extractAttachments"), tr("Extract Attachments…"),
               &MainWindowController::extractAttachments);
    addCommand(tools, QStringLiteral("menuRemoveImageMetadata"), tr("Remove Image Metadata…"),
               &MainWindowController::menuRemoveImageMetadata);
    addCommand(tools, QStringLiteral("removeLocationInfo"), tr("Remove Location Info…"),
               &MainWindowController::removeLocationInfo);
    tools->addSeparator();
    QAction* preferences = tools->addAction(tr("Preferences…"), &m_app, &AppController::openPreferences);
    preferences->setObjectName(QStringLiteral("openPreferences"));
    preferences->setShortcut(QKeySequence::Preferences);
    preferences->setMenuRole(QAction::PreferencesRole);
    m_actions.insert(preferences->objectName(), preferences);

    // Filled by connectCommands; shown while "enableDebug" is on.
    m_debugMenu = bar->addMenu(tr("&Debug"));
    m_debugMenu->setObjectName(QStringLiteral("debugMenu"));

    QMenu* help = bar->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("About Veltrix"), &m_app, &AppController::openAboutPanel);
    about->setMenuRole(QAction::AboutRole);
    about->setObjectName(QStringLiteral("openAboutPanel"));
    QAction* acknowledgments = help->addAction(tr("Acknowledgments"), &m_app, &AppController::openAcknowledgments);
    acknowledgments->setObjectName(QStringLiteral("openAcknowledgments"));
    if (QAction* updates = AboutDialog::createCheckForUpdatesAction(this))
        help->addAction(updates);

    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &MainWindowController::validateMenuItems);
}

void MainWindowController::validateMenuItems()
{
    const bool canExportAll = m_view && m_view->canExportAll();
    const int tab = currentTab();
    action(QStringLiteral("selectGeneralTab"))->setChecked(tab == GeneralTab);
    action(QStringLiteral("selectExtendedTab"))->setChecked(tab == ExtendedTab);
    action(QStringLiteral("selectComparisonTab"))->setChecked(tab == ComparisonTab);
    action(QStringLiteral("selectSheetTab"))->setChecked(tab == SheetTab);
    action(QStringLiteral("selectCustomTab"))->setChecked(tab == CustomTab);
    for (const QString& name :
         {QStringLiteral("menuExportNew"), QStringLiteral("compareInWindow"), QStringLiteral("compareExtendedInWindow"),
          QStringLiteral("menuRemoveImageMetadata"), QStringLiteral("saveProjectAs"), QStringLiteral("tbExport")})
        action(name)->setEnabled(canExportAll);
    const bool wrapping = m_settings.boolValue(QStringLiteral("wrapLongLines"));
    for (QAction* item : std::as_const(m_wrapItems))
        item->setVisible(item->data().toInt() < 1 ? !wrapping : wrapping);
    for (QAction* item : std::as_const(m_hideUnknownItems))
        item->setVisible(item->data().toInt() < 1 ? !m_hideUnknownFiles : m_hideUnknownFiles);
    action(QStringLiteral("performExtFind"))->setEnabled(tab == ExtendedTab);
    action(QStringLiteral("performProjectFind"))->setEnabled(m_searchItem && m_searchItem->isVisible());
    action(QStringLiteral("mainmenuToggleSidebar"))
        ->setText(m_ui->sidebarSplitView->isCollapsed() ? tr("Show Sidebar") : tr("Hide Sidebar"));
    action(QStringLiteral("mainmenuTogglePreviewPanel"))->setEnabled(m_worker.currentFilePath().has_value());
    const bool runDone = m_worker.processingIsDone() && m_view && !m_view->filelist().isEmpty();
    action(QStringLiteral("removeLocationInfo"))->setEnabled(runDone);
    action(QStringLiteral("extractAttachments"))->setEnabled(runDone);
    const VeltrixDataPtr current = m_worker.currentVeltrixData();
    action(QStringLiteral("extractPreviewsAndCover"))
        ->setEnabled(current && (current->hasPreviews() || current->hasCover()));
    action(QStringLiteral("copyGeneralInfo"))->setEnabled(m_view && m_view->canExport());
    action(QStringLiteral("reprocessCurrentFile"))->setEnabled(m_worker.currentFile() != nullptr);
}

// ---------------------------------------------------------------------------------------------
// Files

QList<QUrl> MainWindowController::chooseFilesAndFolders(bool foldersOnly)
{
    return foldersOnly ? QList<QUrl>{QFileDialog::getExistingDirectoryUrl(this, tr("Open Folder"))}
                       : QFileDialog::getOpenFileUrls(this, tr("Open"));
}

void MainWindowController::processUrls(const QList<QUrl>& urls)
{
    if (urls.size() == 1 && ProjectDocument::isProjectDocumentPath(urls.first().toLocalFile())) {
        openProject(urls.first().toLocalFile());
        return;
    }
    setProjectName(QString());
    QPointer<MainView> view = m_view.get();
    QTimer::singleShot(0, this, [view, urls] {
        if (view)
            view->processFiles(urls);
    });
}

void MainWindowController::openFile()
{
    auto* dialog = new QFileDialog(this, tr("Open"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    connect(dialog, &QFileDialog::urlsSelected, this, [this](const QList<QUrl>& urls) { processUrls(urls); });
    dialog->open();
}

void MainWindowController::addFile()
{
    auto* dialog = new QFileDialog(this, tr("Add Files"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    connect(dialog, &QFileDialog::urlsSelected, this, [this](const QList<QUrl>& urls) {
        QPointer<MainView> view = m_view.get();
        QTimer::singleShot(0, this, [view, urls] {
            if (view)
                view->processAdditionalFiles(urls);
        });
    });
    dialog->open();
}

void MainWindowController::openDirectory()
{
    const QList<QUrl> urls = chooseFilesAndFolders(true);
    if (!urls.isEmpty() && !urls.first().isEmpty())
        processUrls(urls);
}

// ---------------------------------------------------------------------------------------------
// Tabs and sidebar

int MainWindowController::currentTab() const
{
    return m_ui->tabs->currentIndex();
}

void MainWindowController::selectViewClick(int segment)
{
    setCurrentTab(segment);
}

void MainWindowController::setCurrentTab(int tab)
{
    const int t = tab >= 0 && tab <= CustomTab ? tab : GeneralTab;
    const int leaving = currentTab();
    if (t == leaving)
        return;
    SidebarSplitView* split = m_ui->sidebarSplitView;
    const bool collapsed = split->isCollapsed();
    if (collapsed || leaving == ComparisonTab)
        m_openSidebarForComparison = !collapsed;
    const bool open = t == ComparisonTab ? m_openSidebarForComparison : m_openSidebar;
    if (t == ComparisonTab)
        m_view->updateComparisonView();
    if (t == SheetTab)
        m_view->updateSheetView();
    if (open)
        split->showSidebarWithoutAnimation();
    else
        split->hideSidebarWithoutAnimation();
    if (t < m_tabSelector->buttons().size()) {
        m_tabSelector->button(t)->setChecked(true);
        m_tabSelector2->button(t)->setChecked(true);
    } else {
        // No segment stands for this tab: none is shown as selected.
        for (QButtonGroup* group : {m_tabSelector, m_tabSelector2}) {
            group->setExclusive(false);
            for (QAbstractButton* button : group->buttons())
                button->setChecked(false);
            group->setExclusive(true);
        }
    }
    m_ui->tabs->setCurrentIndex(t);
    validateMenuItems();
}

void MainWindowController::hideSidebar()
{
    m_ui->sidebarSplitView->hideSidebarWithoutAnimation();
}

void MainWindowController::toggleSidebar()
{
    SidebarSplitView* split = m_ui->sidebarSplitView;
    m_openSidebar = split->isCollapsed();
    if (currentTab() == ComparisonTab)
        m_openSidebarForComparison = m_openSidebar;
    m_settings.setValue(QStringLiteral("sidebarIsHidden"), !m_openSidebar);
    split->toggleSidebar();
}

void MainWindowController::toggleHideUnkownFiles()
{
    m_hideUnknownFiles = !m_hideUnknownFiles;
    m_settings.setValue(QStringLiteral("hideUnknownFiles"), m_hideUnknownFiles);
    m_ui->btnHideUnknownFiles->setChecked(m_hideUnknownFiles);
    m_view->updateFilelistFilter();
    validateMenuItems();
}

void MainWindowController::clickWrapLongLines()
{
    const bool wrap = m_settings.boolValue(QStringLiteral("wrapLongLines"));
    m_settings.setValue(QStringLiteral("wrapLongLines"), wrap ? 0 : 1);
    emit wrapLongLinesDidChanged();
    validateMenuItems();
}

void MainWindowController::performExtFind()
{
    if (currentTab() != ExtendedTab)
        return;
    m_view->showExtSearchBarAnimated();
}

void MainWindowController::performProjectFind()
{
    m_globalSearchField->setFocusPolicy(Qt::StrongFocus);
    m_globalSearchField->setFocus();
    m_globalSearchField->selectAll();
}

void MainWindowController::exchangeViews()
{
    SidebarSplitView* split = m_ui->sidebarSplitView;
    split->setSidebarPosition(split->sidebarPosition() == 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Title and map

void MainWindowController::updateWindowTitle()
{
    if (const FilelistItemPtr& current = m_worker.currentFile()) {
        setWindowFilePath(current->filename());
        const QString name = QFileInfo(current->filename()).fileName();
        const QString project = m_worker.project() ? m_worker.project()->objectName() : QString();
        setWindowTitle(project.isEmpty() ? name : QStringLiteral("%1 — %2").arg(name, project));
        return;
    }
    setWindowFilePath(QString());
    setWindowTitle(QStringLiteral("Veltrix"));
}

std::optional<MapLocationInfo> MainWindowController::mapLocationInfo() const
{
    return m_worker.currentMapLocationInfo();
}

QList<std::pair<MapLocationInfo, int>> MainWindowController::allMapLocationInfo() const
{
    QList<std::pair<MapLocationInfo, int>> all;
    const QList<FilelistItemPtr> items = m_view->arrangedModel()->arrangedItems();
    for (int row = 0; row < items.size(); ++row)
        if (const std::optional<MapLocationInfo> info = items.at(row)->mapLocationInfo())
            all.append({*info, row});
    return all;
}

void MainWindowController::selectFileByMapLocationInfo(const MapLocationInfo& info, int lastIndexInList)
{
    FilelistTable* table = m_ui->filelistTable;
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (selected.size() == 1 && selected.first().row() == lastIndexInList)
        return;
    const FilelistItemPtr item = m_view->arrangedModel()->itemAt(lastIndexInList);
    if (!item || item->filename() != info.filename) {
        VLOG("not found by last known index");
        return;
    }
    table->selectionModel()->setCurrentIndex(m_view->arrangedModel()->index(lastIndexInList, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---------------------------------------------------------------------------------------------
// Drops on the window

int MainWindowController::dropOperationFor(const QMimeData* data, int allowedOperations) const
{
    if (!data)
        return 0;
    if (data->hasFormat(QString::fromLatin1(kVeltrixFilelistPBoardType)) && m_app.draggingSourceWindow() == this)
        return 0;
    if (!data->hasUrls())
        return 0;
    if (allowedOperations == DragOperation::Generic)
        return DragOperation::Every;
    return (allowedOperations & DragOperation::Copy) ? DragOperation::Copy : 0;
}

bool MainWindowController::performDrop(const QMimeData* data, int allowedOperations)
{
    QList<QUrl> urls;
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                urls.append(url);
    m_app.setDraggingSourceWindow(nullptr);
    if (urls.isEmpty())
        return false;
    if (urls.size() == 1 && ProjectDocument::isProjectDocumentPath(urls.first().toLocalFile())) {
        processUrls(urls);
        return true;
    }
    QPointer<MainView> view = m_view.get();
    const bool replace = allowedOperations == DragOperation::Generic;
    QTimer::singleShot(kDropDelayMs, this, [view, urls, replace] {
        if (!view)
            return;
        if (replace)
            view->processFiles(urls);
        else
            view->processAdditionalFilesAndSelectFirst(urls);
    });
    return true;
}

void MainWindowController::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void MainWindowController::dragMoveEvent(QDragMoveEvent* event)
{
    const int operation =
        dropOperationFor(event->mimeData(), FilelistTable::allowedOperationsForModifiers(event->modifiers()));
    if (operation == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindowController::dropEvent(QDropEvent* event)
{
    if (performDrop(event->mimeData(), FilelistTable::allowedOperationsForModifiers(event->modifiers()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------------------------
// Commands built elsewhere: each slot is the place its dialog is wired in.

void MainWindowController::mainmenuTogglePreviewPanel()
{
    m_view->togglePreviewPanel2();
}

void MainWindowController::runPageLayout()
{
    // The page set-up belongs to the application, shared by its windows. The panel runs its own
    // loop: here Qt hands the chosen layout to the printer only from exec(), never after open().
    static QPageLayout pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15));
    QPrinter printer;
    printer.setPageLayout(pageLayout);
    QPageSetupDialog panel(&printer, this);
    panel.setWindowModality(Qt::WindowModal);
    if (panel.exec() == QDialog::Accepted)
        pageLayout = printer.pageLayout();
}

void MainWindowController::compareInWindow()
{
    setCurrentTab(ComparisonTab);
}

// The comparison already holds every parameter of the extended view.
void MainWindowController::compareExtendedInWindow()
{
    compareInWindow();
}
