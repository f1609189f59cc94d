/*
 * Builds and runs one top-level window: it lays out the form, toolbar, menus and empty-state
 * overlay, restores the stored layout and turns user commands and drops into calls on the MainView
 * it owns. Setup order matters, because the toolbar and menus connect to the view, and
 * validateMenuItems looks commands up in m_actions, which both builders fill. Menu states are not
 * kept up piecemeal; validateMenuItems recomputes them from the view, the worker, the settings and
 * the current tab. Opening and adding files is put off to a later turn of the event loop, with the
 * view held in a QPointer. Closing runs windowWillClose once, which stores the layout and detaches
 * the worker before the view is destroyed.
 */
#include "app/MainWindowController.h"

#include "app/AppController.h"
#include "app/FilelistTable.h"
#include "app/MainView.h"
#include "app/PlatformIcons.h"
#include "app/SidebarSplitView.h"
#include "app/about/AboutDialog.h"
#include "app/openwith/OpenWithMenuHelper.h"
#include "app/panes/ExtendedOutline.h"
#include "app/panes/OutlineDelegate.h"
#include "app/panes/StreamsTable.h"
#include "app/preview/PreviewPanel.h"
#include "app/timeline/TimelinePane.h"
#include "core/Log.h"
#include "core/NativePath.h"
#include "pipeline/ProjectDocument.h"
#include "pipeline/Settings.h"
#include "ui_MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// Time between answering a drop and changing the list, so that performDrop returns to the drag's
// source before the work on the files starts.
constexpr int kDropDelayMs = 100;

// A list, tree or table reached with the keyboard and holding no current item makes its first one
// current: otherwise nothing shows where the focus is, and the arrow keys have no place to start.
class FirstItemOnKeyboardFocus : public QObject {
public:
    using QObject::QObject;

protected:
    // Only looks on: it returns false on each path, so the view still handles its focus event as
    // usual. The filter keeps no state, which lets one object serve many views.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        // The cast holds because the type was checked to be FocusIn just above.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        // Mouse focus is left out because a click picks an item of its own. A view without a model
        // or with a current item is left as it is.
        if (view && view->model() && view->selectionModel() && !view->currentIndex().isValid() &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)) {
            // NoUpdate moves the current item without selecting it, so tabbing into the file list
            // does not select a file by itself. An empty model gives an invalid index and nothing
            // is changed.
            if (const QModelIndex first = view->model()->index(0, 0); first.isValid())
                view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        }
        return false;
    }
};

// A segmented control: checkable buttons side by side, one checked.
QButtonGroup* makeSegments(QWidget* parent, const QStringList& titles, QWidget** container)
{
    // Returns the group and hands the widget holding the buttons out through container, for the
    // caller to place. The group is a child of that widget, so both go together. Button ids are
    // the positions in titles: for {"General", "Extended"} they are 0 and 1, and callers use them
    // directly as tab indexes.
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
    // The first segment starts checked, so titles must hold at least one entry: button(0) would be
    // null for an empty list.
    group->button(0)->setChecked(true);
    *container = box;
    return group;
}

// An empty widget that takes up spare width. One on either side of the view selector shares the
// free space between them and keeps the selector away from the toolbar's ends.
QWidget* flexibleSpace(QWidget* parent)
{
    auto* spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

} // namespace

// The order of the calls is a dependency chain: the view needs the widgets of setupUi, the toolbar
// and menus connect to the view, and windowDidLoad ends with validateMenuItems, which needs the
// registered commands and the empty-state overlay.
MainWindowController::MainWindowController(AppController& app, Settings& settings, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_settings(settings), m_ui(std::make_unique<Ui::MainWindow>())
{
    // The window frees itself after an accepted close, so nobody should keep a plain pointer to it
    // beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->setupUi(this);
    m_ui->tabs->tabBar()->hide();
    // The toolbar switches the views; the hidden bar, as the focus proxy, would hold Tab in place.
    m_ui->tabs->setFocusPolicy(Qt::NoFocus);
    // Lets drags reach dragEnterEvent and dropEvent of the window itself; without it Qt would not
    // deliver them.
    setAcceptDrops(true);
    m_view = std::make_unique<MainView>(*this, *m_ui, m_settings);
    buildToolbar();
    buildMenus();
    buildEmptyState();
    connectCommands();
    windowDidLoad();
}

// A window destroyed without a close event still has to store its layout and tell the application,
// so windowWillClose runs here when closeEvent has not done it. It uses m_view and therefore comes
// before the reset.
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

// Restores the stored state first and connects afterwards, then installs the event filters, and
// computes the title and command states last, when everything they read is in place.
void MainWindowController::windowDidLoad()
{
    // With no stored geometry the window keeps the size the form gave it.
    const QByteArray frame = m_settings.get(SettingKeys::mainWindowGeometry);
    if (!frame.isEmpty())
        restoreGeometry(frame);
    // The worker is a member of the window and is only lent to the view; windowWillClose takes it
    // back by setting null.
    m_view->setWorker(&m_worker);
    // The least width is the sum of both panes' minimums and the handle between them, so the
    // window cannot be made too narrow to show the two side by side.
    setMinimumWidth(SidebarSplitView::kSidebarViewMinWidth + SidebarSplitView::kContentViewMinWidth +
                    m_ui->sidebarSplitView->handleWidth());

    SidebarSplitView* split = m_ui->sidebarSplitView;
    split->setSidebarWidth(m_settings.get(SettingKeys::sidebarWidth));
    split->setSidebarPosition(m_settings.get(SettingKeys::sidebarPos));
    m_hideUnknownFiles = m_settings.get(SettingKeys::hideUnknownFiles);
    // m_openSidebar is the user's wish for the tabs other than Comparison, not the current state
    // of the split view. It starts as open and is corrected below when the settings say hidden.
    m_openSidebar = true;
    if (m_settings.get(SettingKeys::sidebarIsHidden)) {
        split->hideSidebarWithoutAnimation();
        m_openSidebar = false;
    }
    m_ui->btnHideUnknownFiles->setChecked(m_hideUnknownFiles);
    // Connected to clicked, which setChecked does not emit. toggleHideUnknownFiles sets the box
    // itself, and with toggled that would call the slot again.
    connect(m_ui->btnHideUnknownFiles, &QCheckBox::clicked, this, &MainWindowController::toggleHideUnknownFiles);
    m_view->hideExtSearchBar(false);
    // The comparison starts without the sidebar: the first switch from a tab with an open sidebar
    // hides it, until the user shows it while comparing.
    m_openSidebarForComparison = false;
    if (m_hideUnknownFiles)
        m_view->updateFilelistFilter();

    // clickWrapLongLines merely stores the setting; the panes are re-wrapped from this notice,
    // which also covers a change made elsewhere through the same settings object.
    connect(&m_settings, &Settings::changed, this, [this](const QString& key) {
        if (key == SettingKeys::wrapLongLines)
            m_view->wrappingChanged();
    });
    // Both signals change what the commands depend on: the selected file decides about Quick Look
    // and reprocessing, the list about export and the empty-state overlay.
    connect(m_view.get(), &MainView::VELTRIX_workerFileDidChange, this, &MainWindowController::validateMenuItems);
    connect(m_view.get(), &MainView::VELTRIX_windowArrangedFilelistDidChange, this,
            &MainWindowController::validateMenuItems);
    connect(m_ui->filelistTable, &FilelistTable::togglePreviewPanel, this,
            &MainWindowController::mainmenuTogglePreviewPanel);
    // The stream timeline of the selected file, a pane below the Extended tab's parameters.
    TimelinePane* timeline = TimelinePane::addBelow(m_ui->tableContainer, m_settings);
    // No selected file is passed on as an empty path. The timeline is the connection's context
    // object, so the connection ends with the pane.
    connect(m_view.get(), &MainView::VELTRIX_workerFileDidChange, timeline,
            [this, timeline] { timeline->setFile(m_worker.currentFilePath().value_or(QString())); });
    timeline->followInFocusChain(m_view->advOutline()); // Tab goes from the parameters to their timeline
    // The text fields give the window's shortcuts up (Ctrl+E moves to the end of a line in a
    // field otherwise), and the list, not the name filter, has the focus at first.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->installEventFilter(this);
    // One filter object serves the views found below. The search covers the widgets that exist at
    // this point, so a view created later needs the filter installed separately.
    auto* firstItem = new FirstItemOnKeyboardFocus(this);
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->installEventFilter(firstItem);
    m_ui->filelistTable->setFocus();
    nameControls();
    updateWindowTitle();
    validateMenuItems();
}

// Gives the controls names and descriptions for assistive technology. QT_TR_NOOP only marks the
// literals for the translation tools, which keeps the table plain data; the translation happens in
// the loop at the end. A new control needs one more row here.
void MainWindowController::nameControls()
{
    const struct {
        QWidget* control;
        const char* name;
        const char* description;
    } controls[] = {
        {m_ui->filelistTable, QT_TR_NOOP("Files"),
         QT_TR_NOOP("The files of the window; select one to see its analysis")},
        {m_ui->filenameSearchField, QT_TR_NOOP("Filter by file name"),
         QT_TR_NOOP("Lists only the files whose name contains the text")},
        {m_globalSearchField, QT_TR_NOOP("Search in results"),
         QT_TR_NOOP("Lists only the files whose analysis contains the text")},
        {m_ui->btnHideUnknownFiles, QT_TR_NOOP("Hide Unknown"),
         QT_TR_NOOP("Leaves files of no known kind out of the list")},
        {m_ui->bgProgress, QT_TR_NOOP("Analysis progress"), QT_TR_NOOP("Files analysed so far")},
        {m_ui->progress, QT_TR_NOOP("Analysing"), QT_TR_NOOP("The shown file is being analysed")},
        {m_ui->tabs, QT_TR_NOOP("Views"), QT_TR_NOOP("General, Extended, Comparison and Custom views of the files")},
        {m_ui->cover, QT_TR_NOOP("Cover"), QT_TR_NOOP("The file's cover, thumbnail or icon")},
        {m_view->generalStreamsTable(), QT_TR_NOOP("Streams"),
         QT_TR_NOOP("One line per stream; double-click a line to see its parameters")},
        {m_view->advOutline(), QT_TR_NOOP("Parameters"), QT_TR_NOOP("Every parameter of the file, grouped")},
        {m_ui->searchField, QT_TR_NOOP("Find in parameters"),
         QT_TR_NOOP("Shows only the parameters that contain the text")},
        {m_ui->searchBarDone, QT_TR_NOOP("Done"), QT_TR_NOOP("Closes the search in parameters")},
        {m_ui->customText, QT_TR_NOOP("Report"), QT_TR_NOOP("The text of the last debug report")},
        {m_ui->toolbar, QT_TR_NOOP("Toolbar"), QT_TR_NOOP("The window's main commands")},
    };
    for (const auto& c : controls) {
        // A control that does not exist is skipped, so a row may hold a null pointer.
        if (!c.control)
            continue;
        c.control->setAccessibleName(tr(c.name));
        c.control->setAccessibleDescription(tr(c.description));
    }
}

// Decides for eventFilter whether a key press in a text field belongs to a window command. With
// export enabled, Ctrl+E matches menuExportNew and gives true; with it disabled no command matches
// and the field keeps the key. The editing keys are tested first, so a command sharing one of them
// cannot take it from the field.
bool MainWindowController::isWindowShortcut(const QKeySequence& keys) const
{
    // A field keeps its clipboard, undo and selection keys.
    for (const QKeySequence::StandardKey editing : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                    QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll})
        if (QKeySequence::keyBindings(editing).contains(keys))
            return false;
    // The search covers the actions among the window's descendants, those in menus included.
    // Disabled ones are passed over, as they would not react to the key anyway.
    for (const QAction* command : findChildren<QAction*>())
        if (command->isEnabled() && command->shortcuts().contains(keys))
            return true;
    return false;
}

// Serves two kinds of watched objects: the central widget, whose size the empty-state overlay
// copies, and the line edits, which are kept from claiming the window's shortcuts. Everything else
// goes to the base class.
bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The overlay lies in no layout, so it has to be resized by hand together with the widget it
    // covers.
    if (watched == centralWidget() && event->type() == QEvent::Resize && m_emptyState)
        m_emptyState->setGeometry(centralWidget()->rect());
    // Qt sends ShortcutOverride before it looks for a matching shortcut; a widget that accepts it
    // receives the key as ordinary input instead. This is the one moment at which the field can be
    // kept from claiming the key.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        const auto* press = static_cast<QKeyEvent*>(event);
        // Presses without Ctrl or Alt are not looked up, so ordinary typing costs no search
        // through the actions and a plain letter stays with the field.
        if ((press->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            isWindowShortcut(QKeySequence(press->keyCombination()))) {
            // Not taken by the field: the shortcut goes to the window's command.
            event->ignore();
            // Returning true stops the event before the line edit sees it and can accept it; the
            // ignored state then lets Qt go on to the shortcut.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Runs once per window, from closeEvent or else from the destructor. The layout is read from the
// widgets while they still exist, then the view is told of the closing and loses its worker, and
// the application hears of it last.
void MainWindowController::windowWillClose()
{
    // Set first, so that the destructor following an accepted close does not do the work a second
    // time.
    m_closed = true;
    SidebarSplitView* split = m_ui->sidebarSplitView;
    m_settings.set(SettingKeys::sidebarWidth, split->sidebarWidth());
    // Stores the wish for the ordinary tabs, not the split view's present state: a window closed
    // on the Comparison tab may have its sidebar hidden just for that tab.
    m_settings.set(SettingKeys::sidebarIsHidden, !m_openSidebar);
    m_settings.set(SettingKeys::mainWindowGeometry, saveGeometry());
    m_settings.sync();
    m_view->setWindowIsClosing();
    // The view tests its worker pointer for null before use, so late calls into the view find no
    // current file instead of a worker about to go.
    m_view->setWorker(nullptr);
    m_app.windowClosed(this);
}

// The close is accepted without a question to the user; through WA_DeleteOnClose the window is
// then deleted, and the destructor finds m_closed set.
void MainWindowController::closeEvent(QCloseEvent* event)
{
    if (!m_closed)
        windowWillClose();
    event->accept();
}

// The wrap setting and the preview panel's visibility can change while another window is in front,
// so the commands are worked out again when the window gains or loses activation.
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
    // Needs m_view, which the search field is connected to. The items that other methods look up
    // later are kept in members or registered in m_actions.
    QToolBar* toolbar = m_ui->toolbar;
    toolbar->setIconSize(QSize(18, 18));

    auto* sidebar = toolbar->addAction(
        PlatformIcons::themedIcon(QStringLiteral("view-sidebar-start-symbolic"), QStringLiteral("view-sidebar")),
        tr("Sidebar"), this, &MainWindowController::toggleSidebar);
    sidebar->setObjectName(QStringLiteral("tbSidebar"));
    sidebar->setToolTip(tr("Show or hide the file list"));
    auto* exportItem = toolbar->addAction(PlatformIcons::themedIcon(QStringLiteral("document-save-as")), tr("Export"),
                                          this, &MainWindowController::menuExportNew);
    exportItem->setObjectName(QStringLiteral("tbExport"));
    // Registered by name because validateMenuItems enables it together with the export commands of
    // the menu. The sidebar button has no such state and is not registered.
    m_actions.insert(QStringLiteral("tbExport"), exportItem);

    toolbar->addWidget(flexibleSpace(toolbar));
    QWidget* segments = nullptr;
    // The order of the titles must match the order of the tabs, since selectViewClick passes the
    // segment's id on as the tab index. The Custom tab has no segment and is reached through the
    // menu.
    m_tabSelector = makeSegments(toolbar, {tr("General"), tr("Extended"), tr("Comparison"), tr("Sheet")}, &segments);
    segments->setObjectName(QStringLiteral("tbView1Full"));
    toolbar->addWidget(segments);
    toolbar->addWidget(flexibleSpace(toolbar));
    // The second selector is the compact variant of the same control; it follows the first.
    QWidget* compact = nullptr;
    // Must list the same tabs in the same order as the first selector: setCurrentTab checks the
    // button with the same id in both.
    m_tabSelector2 = makeSegments(this, {tr("Gen"), tr("Ext"), tr("Cmp"), tr("Sht")}, &compact);
    compact->setObjectName(QStringLiteral("tbView2Full"));
    compact->hide();
    // idClicked comes from clicks and not from setChecked, so the checks that setCurrentTab sets
    // do not lead back into it.
    connect(m_tabSelector, &QButtonGroup::idClicked, this, &MainWindowController::selectViewClick);
    connect(m_tabSelector2, &QButtonGroup::idClicked, this, &MainWindowController::selectViewClick);

    m_globalSearchField = new QLineEdit(toolbar);
    m_globalSearchField->setObjectName(QStringLiteral("globalSearchField"));
    m_globalSearchField->setPlaceholderText(tr("Search in results"));
    m_globalSearchField->setClearButtonEnabled(true);
    m_globalSearchField->setMaximumWidth(220);
    m_globalSearchField->setMinimumWidth(120);
    // addWidget returns the action that stands for the field in the toolbar. Its visibility, not
    // the field's, tells validateMenuItems whether the search command can be used.
    m_searchItem = toolbar->addWidget(m_globalSearchField);
    m_searchItem->setObjectName(QStringLiteral("tbSearch"));
    m_globalSearchField->addAction(PlatformIcons::themedIcon(QStringLiteral("edit-find")), QLineEdit::LeadingPosition)
        ->setText(tr("Search in results"));
    // Searching the results waits for Return instead of running at each typed letter. The handler
    // below acts on one change of text only, the one that leaves the field empty.
    connect(m_globalSearchField, &QLineEdit::returnPressed, m_view.get(), &MainView::updateGlobalSearch);
    connect(m_globalSearchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Clearing the field (its clear button included) lifts the content search at once.
        if (text.isEmpty())
            m_view->updateGlobalSearch();
    });
}

// Adds a menu entry that calls a slot of this window and registers it in m_actions. The name
// serves as object name and as the key for action(), so it must match the strings used in
// validateMenuItems and in the icon table. An empty shortcut leaves the entry without one.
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

// Commands of this class go through addCommand; those aimed at the application, the view or a
// lambda are added directly and must be put into m_actions by hand when another method looks them
// up. Renaming a command means changing those lookups as well.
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
    addCommand(file, QStringLiteral("addDirectory"), tr("Add Folder…"), &MainWindowController::addDirectory);
    m_recentMenu = file->addMenu(tr("Open Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    // Filled at each opening, so the list and the check whether its files still exist are up to
    // date without any notice from the application.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindowController::rebuildRecentMenu);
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
    // Closing the windows runs directly on the trigger, while quitting is queued. The windows thus
    // get their close events, in which this class stores its layout, before the event loop ends.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    quit->setShortcut(QKeySequence::Quit);
    // The role lets Qt move the entry to the application menu on macOS, whatever its translated
    // title is.
    quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    // Copies from the parameters when they have the focus, otherwise from a focused text field,
    // and does nothing elsewhere. The entry sets no shortcut, so the usual copy key stays with the
    // focused widget.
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
    // The five tab commands are checkable but not grouped: validateMenuItems sets their marks from
    // the current tab, also whenever a menu opens, so the mark a click toggles by itself does not
    // last.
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
    // Two entries stand for one switch and share a slot that flips the setting. The data tells
    // them apart: 0 is the entry offered while lines are not wrapped, 1 the one offered while they
    // are. validateMenuItems shows one of the two.
    QAction* wrap = view->addAction(tr("Wrap Long Lines"), this, &MainWindowController::clickWrapLongLines);
    wrap->setData(0);
    QAction* truncate = view->addAction(tr("Truncate Long Lines"), this, &MainWindowController::clickWrapLongLines);
    truncate->setData(1);
    m_wrapItems = {wrap, truncate};
    m_actions.insert(QStringLiteral("clickWrapLongLines"), wrap);
    m_actions.insert(QStringLiteral("clickWrapLongLines1"), truncate);
    // The same scheme as for wrapping: 0 is offered while unknown files are listed, 1 while they
    // are hidden.
    QAction* hide = view->addAction(tr("Hide Unknown Files"), this, &MainWindowController::toggleHideUnknownFiles);
    hide->setData(0);
    QAction* show = view->addAction(tr("Show Unknown Files"), this, &MainWindowController::toggleHideUnknownFiles);
    show->setData(1);
    m_hideUnknownItems = {hide, show};
    m_actions.insert(QStringLiteral("toggleHideUnknownFiles"), hide);
    m_actions.insert(QStringLiteral("toggleHideUnknownFiles1"), show);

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
    // There may be no such action; the menu then simply has no entry for updates.
    if (QAction* updates = AboutDialog::createCheckForUpdatesAction(this))
        help->addAction(updates);

    // Pictures for the commands a user looks for first.
    const std::pair<const char*, const char*> pictures[] = {
        {"openFile", "document-open"},           {"openDirectory", "folder-open"},
        {"menuExportNew", "document-save-as"},   {"mainmenuTogglePreviewPanel", "view-preview"},
        {"toggleFilelistFilter", "view-filter"}, {"compareInWindow", "view-dual"},
        {"performExtFind", "edit-find"},         {"mainmenuToggleSidebar", "view-sidebar"},
    };
    // action() is used without a null test, so the names in the table must have been registered
    // above.
    for (const auto& [command, icon] : pictures)
        action(QString::fromLatin1(command))->setIcon(PlatformIcons::themedIcon(QString::fromLatin1(icon)));

    // The search includes submenus, so opening one refreshes the commands too. It runs at the end
    // because a menu added afterwards would not be connected.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &MainWindowController::validateMenuItems);
}

// Derives the state of the commands from scratch, so it may be called at any moment and
// repeatedly. Code that changes something read here has to call it or emit a signal connected to
// it. It also shows or hides the empty-state overlay.
void MainWindowController::validateMenuItems()
{
    // m_view is null before the constructor has created it and after the destructor has dropped
    // it, hence the tests here and below.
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
    // With wrapping on, the entry with data 0 (Wrap) is hidden and the one with data 1 (Truncate)
    // is visible; with wrapping off it is the other way round.
    const bool wrapping = m_settings.get(SettingKeys::wrapLongLines);
    for (QAction* item : std::as_const(m_wrapItems))
        item->setVisible(item->data().toInt() < 1 ? !wrapping : wrapping);
    // Reads the window's own switch, not the setting, so a window shows the entry that fits its
    // own list.
    for (QAction* item : std::as_const(m_hideUnknownItems))
        item->setVisible(item->data().toInt() < 1 ? !m_hideUnknownFiles : m_hideUnknownFiles);
    action(QStringLiteral("performExtFind"))->setEnabled(tab == ExtendedTab);
    action(QStringLiteral("performProjectFind"))->setEnabled(m_searchItem && m_searchItem->isVisible());
    action(QStringLiteral("mainmenuToggleSidebar"))
        ->setText(m_ui->sidebarSplitView->isCollapsed() ? tr("Show Sidebar") : tr("Hide Sidebar"));
    QAction* quickLook = action(QStringLiteral("mainmenuTogglePreviewPanel"));
    quickLook->setEnabled(m_worker.currentFilePath().has_value());
    const PreviewPanel* panel = m_view ? m_view->previewPanel() : nullptr;
    quickLook->setText(panel && panel->isVisible() ? tr("Close Quick Look") : tr("Quick Look"));
    // A finished run alone is not enough: the test of the list keeps these commands disabled in an
    // empty window, whatever the worker reports.
    const bool runDone = m_worker.processingIsDone() && m_view && !m_view->filelist().isEmpty();
    action(QStringLiteral("removeLocationInfo"))->setEnabled(runDone);
    action(QStringLiteral("extractAttachments"))->setEnabled(runDone);
    const VeltrixDataPtr current = m_worker.currentVeltrixData();
    // One of the two is enough for the command; without a result for the current file it stays
    // disabled.
    action(QStringLiteral("extractPreviewsAndCover"))
        ->setEnabled(current && (current->hasPreviews() || current->hasCover()));
    action(QStringLiteral("copyGeneralInfo"))->setEnabled(m_view && m_view->canExport());
    action(QStringLiteral("reprocessCurrentFile"))->setEnabled(m_worker.currentFile() != nullptr);
    if (m_emptyState) {
        const bool empty = !m_view || m_view->filelist().isEmpty();
        // Raised only on the way from hidden to shown, to lie above its sibling widgets. isHidden
        // asks for the overlay's own state, while isVisible would also be false in a window not
        // yet on screen.
        if (empty && m_emptyState->isHidden())
            m_emptyState->raise();
        m_emptyState->setVisible(empty);
    }
}

// ---------------------------------------------------------------------------------------------
// Files

void MainWindowController::choose(const QString& title, QFileDialog::FileMode mode,
                                  std::function<void(const QList<QUrl>&)> done)
{
    // Returns at once: done runs later, when the user has confirmed a choice, and not at all after
    // a cancel. Whatever done captures must therefore still be valid then; the window is the
    // connection's context, so a destroyed window gets no call.
    auto* dialog = new QFileDialog(this, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QFileDialog::urlsSelected, this, [this, done = std::move(done)](const QList<QUrl>& urls) {
        if (urls.isEmpty())
            return;
        // Noted before done runs, so files and folders chosen in a dialog enter the recent list
        // whichever command opened it.
        m_app.noteRecentDocuments(urls);
        done(urls);
    });
    dialog->open();
}

// Replaces the window's content. A single project document is opened as a project; among several
// locations it gets no special treatment and goes to the view with the rest.
void MainWindowController::processUrls(const QList<QUrl>& urls)
{
    if (urls.size() == 1 && ProjectDocument::isProjectDocumentPath(NativePath::fromUrl(urls.first()))) {
        openProject(NativePath::fromUrl(urls.first()));
        return;
    }
    // Plain files belong to no project, so the name left by an earlier one is cleared.
    setProjectName(QString());
    // The work starts on the next turn of the event loop, after the dialog or menu that led here
    // has finished. The view may be gone by then, which the QPointer shows as null.
    QPointer<MainView> view = m_view.get();
    QTimer::singleShot(0, this, [view, urls] {
        if (view)
            view->processFiles(urls);
    });
}

// One panel cannot pick files and folders at once: Open and Add pick files, Open Folder and Add
// Folder a folder.
void MainWindowController::openFile()
{
    choose(tr("Open"), QFileDialog::ExistingFiles, [this](const QList<QUrl>& urls) { processUrls(urls); });
}

void MainWindowController::openDirectory()
{
    choose(tr("Open Folder"), QFileDialog::Directory, [this](const QList<QUrl>& urls) { processUrls(urls); });
}

void MainWindowController::addFile()
{
    // Unlike openFile this keeps the present list and the project's name; the view adds to what it
    // has.
    choose(tr("Add Files"), QFileDialog::ExistingFiles, [this](const QList<QUrl>& urls) {
        QPointer<MainView> view = m_view.get();
        QTimer::singleShot(0, this, [view, urls] {
            if (view)
                view->processAdditionalFiles(urls);
        });
    });
}

void MainWindowController::addDirectory()
{
    // Takes the same call as addFile: the view itself tells folders from files and walks the
    // folders.
    choose(tr("Add Folder"), QFileDialog::Directory, [this](const QList<QUrl>& urls) {
        QPointer<MainView> view = m_view.get();
        QTimer::singleShot(0, this, [view, urls] {
            if (view)
                view->processAdditionalFiles(urls);
        });
    });
}

// Runs just before the menu is shown. Clearing removes the entries of the last opening, so the
// handlers connected to them do not pile up.
void MainWindowController::rebuildRecentMenu()
{
    m_recentMenu->clear();
    const QStringList recent = m_app.recentDocuments();
    for (const QString& path : recent) {
        const QFileInfo info(path); // the name's parts only: the disk is asked by the bytes below
        // A path that ends in a slash has no file name: for "/media/disk/" fileName is empty and
        // the whole path is shown instead.
        const QString name = info.fileName().isEmpty() ? path : info.fileName();
        QAction* item = m_recentMenu->addAction(PlatformIcons::iconForFile(path), NativePath::displayed(name));
        item->setToolTip(NativePath::displayed(path));
        // A file or folder gone since stays listed, as the desktop's own recent lists do, but cannot be opened.
        struct stat status {};
        // stat gets the path's native bytes, so a name that does not survive a conversion to text
        // is still found. It follows links, so a link whose target is gone counts as gone.
        item->setEnabled(::stat(nativePath(path).constData(), &status) == 0);
        connect(item, &QAction::triggered, this, [this, path] {
            m_app.noteRecentDocuments({NativePath::toUrl(path)});
            // An empty window is used for the item; one that already lists files is left alone and
            // the item opens in another window.
            if (m_view->filelist().isEmpty())
                processUrls({NativePath::toUrl(path)});
            else
                m_app.doWorkInNewWindow({NativePath::toUrl(path)});
        });
    }
    // A disabled line takes the place of the entries, so the empty menu explains itself.
    if (recent.isEmpty())
        m_recentMenu->addAction(tr("No Recent Items"))->setEnabled(false);
    m_recentMenu->addSeparator();
    QAction* clear = m_recentMenu->addAction(tr("Clear Menu"), this, [this] { m_app.clearRecentDocuments(); });
    clear->setObjectName(QStringLiteral("clearRecentDocuments"));
    clear->setEnabled(!recent.isEmpty());
}

void MainWindowController::buildEmptyState()
{
    // Over the whole window while the list is empty; drops still reach the window under it.
    m_emptyState = new QWidget(centralWidget());
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    m_emptyState->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_emptyState);
    layout->addStretch(2);
    auto* picture = new QLabel(m_emptyState);
    picture->setObjectName(QStringLiteral("emptyStatePicture"));
    picture->setAccessibleName(tr("Open files or folders"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        PlatformIcons::themedIcon(QStringLiteral("document-open")).pixmap(QSize(96, 96), devicePixelRatioF()));
    layout->addWidget(picture);
    auto* line = new QLabel(tr("Drop files or folders here"), m_emptyState);
    line->setObjectName(QStringLiteral("emptyStateText"));
    line->setAlignment(Qt::AlignCenter);
    QFont large = line->font();
    // Relative to the user's own font size: a 10 point font gives 16 points.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    line->setFont(large);
    line->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* openFiles =
        new QPushButton(PlatformIcons::themedIcon(QStringLiteral("document-open")), tr("Open Files…"), m_emptyState);
    openFiles->setObjectName(QStringLiteral("emptyStateOpenFiles"));
    connect(openFiles, &QPushButton::clicked, this, &MainWindowController::openFile);
    auto* openFolder =
        new QPushButton(PlatformIcons::themedIcon(QStringLiteral("folder-open")), tr("Open Folder…"), m_emptyState);
    openFolder->setObjectName(QStringLiteral("emptyStateOpenFolder"));
    connect(openFolder, &QPushButton::clicked, this, &MainWindowController::openDirectory);
    buttons->addWidget(openFiles);
    buttons->addWidget(openFolder);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(3);
    // Installed once m_emptyState exists; from here on eventFilter passes the central widget's
    // size on to the overlay.
    centralWidget()->installEventFilter(this);
    // The first size is set by hand, because no resize event has come through the filter yet.
    m_emptyState->setGeometry(centralWidget()->rect());
}

// ---------------------------------------------------------------------------------------------
// Tabs and sidebar

int MainWindowController::currentTab() const
{
    // The tab widget is the one place that holds the current tab; the selectors and menu marks are
    // derived from it.
    return m_ui->tabs->currentIndex();
}

// Segment ids were given out in tab order, so no translation is needed.
void MainWindowController::selectViewClick(int segment)
{
    setCurrentTab(segment);
}

// Switches the view together with its sidebar, which the Comparison tab remembers separately.
// Example: with the sidebar open on General and m_openSidebarForComparison false, switching to
// Comparison hides it. If the user shows it there and goes back, leaving Comparison stores true,
// and the next comparison opens with the sidebar. Choosing the current tab again does nothing, not
// even a refresh of its content.
void MainWindowController::setCurrentTab(int tab)
{
    // An index outside the known tabs, such as -1, falls back to General. The test relies on
    // CustomTab being the last tab.
    const int t = tab >= 0 && tab <= CustomTab ? tab : GeneralTab;
    const int leaving = currentTab();
    if (t == leaving)
        return;
    SidebarSplitView* split = m_ui->sidebarSplitView;
    const bool collapsed = split->isCollapsed();
    // Taken over when leaving Comparison, whatever the state is, and from other tabs only when the
    // sidebar is collapsed: a sidebar hidden there stays hidden in the comparison, while an open
    // one says nothing about it.
    if (collapsed || leaving == ComparisonTab)
        m_openSidebarForComparison = !collapsed;
    const bool open = t == ComparisonTab ? m_openSidebarForComparison : m_openSidebar;
    // Filled before the tab is shown, so the user does not see the old content first.
    if (t == ComparisonTab)
        m_view->updateComparisonView();
    if (t == SheetTab)
        m_view->updateSheetView();
    if (open)
        split->showSidebarWithoutAnimation();
    else
        split->hideSidebarWithoutAnimation();
    // There are four segments with ids 0 to 3, so a tab from index 4 on has none. Both selectors
    // are set, whichever of them was clicked.
    if (t < m_tabSelector->buttons().size()) {
        m_tabSelector->button(t)->setChecked(true);
        m_tabSelector2->button(t)->setChecked(true);
    } else {
        // No segment stands for this tab: none is shown as selected.
        for (QButtonGroup* group : {m_tabSelector, m_tabSelector2}) {
            // An exclusive group does not let its checked button be unchecked, so the rule is
            // lifted for the moment and restored afterwards.
            group->setExclusive(false);
            for (QAbstractButton* button : group->buttons())
                button->setChecked(false);
            group->setExclusive(true);
        }
    }
    // Comes before the validation, which reads the current tab back from this widget.
    m_ui->tabs->setCurrentIndex(t);
    validateMenuItems();
}

// Changes neither m_openSidebar nor the setting, so this is a passing state: a switch to a tab
// other than Comparison opens the sidebar again if the user wants it open.
void MainWindowController::hideSidebar()
{
    m_ui->sidebarSplitView->hideSidebarWithoutAnimation();
}

void MainWindowController::toggleSidebar()
{
    SidebarSplitView* split = m_ui->sidebarSplitView;
    // Read before the toggle below: a collapsed sidebar is about to open, so the present state is
    // also the new wish.
    m_openSidebar = split->isCollapsed();
    // On the Comparison tab the choice counts for both memories, so the sidebar does not jump when
    // the user leaves or comes back.
    if (currentTab() == ComparisonTab)
        m_openSidebarForComparison = m_openSidebar;
    m_settings.set(SettingKeys::sidebarIsHidden, !m_openSidebar);
    split->toggleSidebar();
}

// Serves the check box and both menu entries, so it flips the stored switch and does not look at
// who called. The check box has already changed itself when clicked; setting it matters when the
// command came from the menu.
void MainWindowController::toggleHideUnknownFiles()
{
    m_hideUnknownFiles = !m_hideUnknownFiles;
    m_settings.set(SettingKeys::hideUnknownFiles, m_hideUnknownFiles);
    m_ui->btnHideUnknownFiles->setChecked(m_hideUnknownFiles);
    m_view->updateFilelistFilter();
    validateMenuItems();
}

void MainWindowController::clickWrapLongLines()
{
    m_settings.set(SettingKeys::wrapLongLines, !m_settings.get(SettingKeys::wrapLongLines));
    validateMenuItems();
}

void MainWindowController::performExtFind()
{
    // The search bar belongs to the Extended tab. The menu entry is disabled elsewhere, and this
    // test also covers other callers.
    if (currentTab() != ExtendedTab)
        return;
    m_view->showExtSearchBarAnimated();
}

void MainWindowController::performProjectFind()
{
    m_globalSearchField->setFocusPolicy(Qt::StrongFocus);
    m_globalSearchField->setFocus();
    // The old text is selected, so typing replaces it at once.
    m_globalSearchField->selectAll();
}

void MainWindowController::exchangeViews()
{
    SidebarSplitView* split = m_ui->sidebarSplitView;
    // Position 0 becomes 1, and any other value becomes 0. Nothing is written to the settings
    // here.
    split->setSidebarPosition(split->sidebarPosition() == 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Title

void MainWindowController::updateWindowTitle()
{
    // With a current file the title is its name, followed by the project's name when there is one:
    // "clip.mkv" in the project "Holiday" gives "clip.mkv — Holiday". Without a file the path is
    // cleared too, so the window no longer stands for the last one.
    if (const FilelistItemPtr& current = m_worker.currentFile()) {
        setWindowFilePath(NativePath::displayed(current->filename()));
        const QString name = NativePath::displayed(QFileInfo(current->filename()).fileName());
        const QString project = m_worker.project() ? m_worker.project()->objectName() : QString();
        setWindowTitle(project.isEmpty() ? name : QStringLiteral("%1 — %2").arg(name, project));
        return;
    }
    setWindowFilePath(QString());
    setWindowTitle(QStringLiteral("Veltrix"));
}

// ---------------------------------------------------------------------------------------------
// Drops on the window

int MainWindowController::dropOperationFor(const QMimeData* data, int allowedOperations) const
{
    // Returns the operation to offer, or 0 to refuse the drag. dragMoveEvent asks this for each
    // move, so it only reads and changes nothing.
    if (!data)
        return 0;
    // Files dragged out of this window's own list are refused, as they are listed here already.
    // The same drag is welcome in another window.
    if (data->hasFormat(QString::fromLatin1(kFileListMimeType)) && m_app.draggingSourceWindow() == this)
        return 0;
    if (!data->hasUrls())
        return 0;
    // Compared for equality, not as a bit: Generic must be the one operation allowed. performDrop
    // makes the same test and takes it as the wish to replace the list.
    if (allowedOperations == DragOperation::Generic)
        return DragOperation::Every;
    return (allowedOperations & DragOperation::Copy) ? DragOperation::Copy : 0;
}

// Returns false when the drop holds no local file, which makes dropEvent ignore it. True means
// that the files were taken, not that they are listed yet; that happens after the delay.
bool MainWindowController::performDrop(const QMimeData* data, int allowedOperations)
{
    QList<QUrl> urls;
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                urls.append(url);
    const bool fromAList = data && data->hasFormat(QString::fromLatin1(kFileListMimeType));
    // The drag is over whether or not its content can be used, so the source is cleared before the
    // first return. Left set, it would make dropOperationFor refuse later list drags in the source
    // window.
    m_app.setDraggingSourceWindow(nullptr);
    if (urls.isEmpty())
        return false;
    // Files dragged from a file list are not counted as newly opened documents.
    if (!fromAList)
        m_app.noteRecentDocuments(urls);
    // A lone project document replaces the content even when the modifiers ask for adding.
    // processUrls defers nothing here and opens it directly.
    if (urls.size() == 1 && ProjectDocument::isProjectDocumentPath(NativePath::fromUrl(urls.first()))) {
        processUrls(urls);
        return true;
    }
    QPointer<MainView> view = m_view.get();
    const bool replace = allowedOperations == DragOperation::Generic;
    // The handler runs after the drop has been answered. The window as context cancels it when the
    // window is destroyed first, and the QPointer covers the view.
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
    // Entering is judged by the same rules as moving; Qt sends no moves or drop to a widget that
    // has not accepted the enter event.
    dragMoveEvent(event);
}

void MainWindowController::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked anew at each move, because the user may press or release a modifier key during the
    // drag.
    const int operation =
        dropOperationFor(event->mimeData(), FilelistTable::allowedOperationsForModifiers(event->modifiers()));
    if (operation == 0) {
        event->ignore();
        return;
    }
    // The source is told of a copy even when the list will be replaced: a reported move could lead
    // it to remove its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindowController::dropEvent(QDropEvent* event)
{
    // The modifiers held at the moment of the drop decide between replacing and adding.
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
    // A fresh printer just carries the layout into the dialog and back; the static layout is what
    // lasts, until the program ends.
    QPrinter printer;
    printer.setPageLayout(pageLayout);
    QPageSetupDialog panel(&printer, this);
    panel.setWindowModality(Qt::WindowModal);
    // After a cancel the shared layout stays as it was.
    if (panel.exec() == QDialog::Accepted)
        pageLayout = printer.pageLayout();
}

void MainWindowController::compareInWindow()
{
    // setCurrentTab fills the comparison before showing it. When that tab is already current, the
    // command changes nothing.
    setCurrentTab(ComparisonTab);
}

// The comparison already holds every parameter of the extended view.
void MainWindowController::compareExtendedInWindow()
{
    compareInWindow();
}
