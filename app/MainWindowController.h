#pragma once

#include "pipeline/WindowWorker.h"

#include <QAction>
#include <QFileDialog>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppController;
class DebugActions;
class ExtractionCommands;
class FilterRuleEditor;
class MainView;
class OpenWithMenuHelper;
class Settings;
class SidebarSplitView;
class FilelistTable;
class QButtonGroup;
class QLineEdit;
class QMimeData;
namespace Ui {
class MainWindow;
}

// One main window: toolbar, the sidebar with the file list beside four tabs (general, extended,
// comparison, custom), the menu bar with its validated commands, drops of files, the window title
// and the layout settings it restores when it opens and saves when it closes. The file processing
// itself belongs to its MainView.
//
// Ownership: owns its MainView and its WindowWorker; deletes itself when closed, after telling the
// application controller. Threads: main thread only. Cancelled panels and drops without file names
// change nothing.
class MainWindowController : public QMainWindow {
    Q_OBJECT
public:
    enum Tab { GeneralTab = 0, ExtendedTab = 1, ComparisonTab = 2, SheetTab = 3, CustomTab = 4 };

    MainWindowController(AppController& app, Settings& settings, QWidget* parent = nullptr);
    ~MainWindowController() override;

    MainView* myView() const { return m_view.get(); }
    WindowWorker& worker() { return m_worker; }
    Ui::MainWindow& ui() { return *m_ui; }
    SidebarSplitView* sidebarSplitView() const;
    FilelistTable* filelistTable() const;
    QLineEdit* globalSearchField() const { return m_globalSearchField; }
    QButtonGroup* tabSelector() const { return m_tabSelector; }
    QButtonGroup* tabSelector2() const { return m_tabSelector2; }
    // The command of the menu bar by its name (the slot it runs), for the wiring and the tests.
    QAction* action(const QString& name) const { return m_actions.value(name); }

    // Files from a panel, the application or another window: replace the list on the next turn.
    void processUrls(const QList<QUrl>& urls);

    int currentTab() const;
    // Values outside 0 to 3 select tab 0; the tab already shown changes nothing.
    void setCurrentTab(int tab);
    void hideSidebar();
    void updateWindowTitle();
    bool isHideUnknownFiles() const { return m_hideUnknownFiles; }
    bool openSidebar() const { return m_openSidebar; }

    // Enabling, check marks, visibility and titles of the commands.
    void validateMenuItems();

    // The drop's verdict for the data and the source's allowed operations: 0 (refused),
    // DragOperation::Every or DragOperation::Copy.
    int dropOperationFor(const QMimeData* data, int allowedOperations) const;
    // Takes the drop; true when it held file names.
    bool performDrop(const QMimeData* data, int allowedOperations);

    // Replaces the list with a project document's files; the missing ones are named in a message.
    void openProject(const QString& path);
    // The window's pieces, created on first use (null before).
    FilterRuleEditor* ruleEditor() const { return m_ruleEditor; }
    QMenu* debugMenu() const { return m_debugMenu; }
    QMenu* recentMenu() const { return m_recentMenu; }
    QWidget* emptyState() const { return m_emptyState; }

public slots:
    // Commands (one slot per menu command; those marked "not yet" are the places where the
    // dialogs built elsewhere are wired in).
    void openFile();
    void addFile();
    void openDirectory();
    void addDirectory();
    void selectViewClick(int segment);
    void selectGeneralTab() { setCurrentTab(GeneralTab); }
    void selectExtendedTab() { setCurrentTab(ExtendedTab); }
    void selectComparisonTab() { setCurrentTab(ComparisonTab); }
    void selectSheetTab() { setCurrentTab(SheetTab); }
    void selectCustomTab() { setCurrentTab(CustomTab); }
    void toggleSidebar();
    void mainmenuToggleSidebar() { toggleSidebar(); }
    void toggleHideUnknownFiles();
    void clickWrapLongLines();
    void toggleFilelistFilter();
    void mainmenuTogglePreviewPanel();
    void performExtFind();
    void performProjectFind();
    void runPageLayout();
    void menuExportNew();
    void compareInWindow();
    void compareExtendedInWindow();
    void menuRemoveImageMetadata();
    void removeLocationInfo();
    void extractAttachments();
    void extractPreviewsAndCover();
    void saveProjectAs();
    void exchangeViews();
    void closeWindow() { close(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void windowDidLoad();
    void windowWillClose();
    void buildToolbar();
    void buildMenus();
    void buildEmptyState();
    // Accessible names and descriptions of the controls whose text does not say what they are.
    void nameControls();
    void rebuildRecentMenu();
    // A window-modal panel; chosen locations go to done.
    void choose(const QString& title, QFileDialog::FileMode mode, std::function<void(const QList<QUrl>&)> done);
    QAction* addCommand(QMenu* menu, const QString& name, const QString& title, void (MainWindowController::*slot)(),
                        const QKeySequence& shortcut = {});
    void connectCommands();
    void openRemovalSheet(bool locationOnly);
    void setProjectName(const QString& name);
    void showCustomText(const QString& text);
    // True when the keys are the shortcut of one of the window's enabled commands that a text field
    // must not keep for itself.
    bool isWindowShortcut(const QKeySequence& keys) const;

    AppController& m_app;
    Settings& m_settings;
    std::unique_ptr<Ui::MainWindow> m_ui;
    WindowWorker m_worker;
    std::unique_ptr<MainView> m_view;
    QButtonGroup* m_tabSelector = nullptr;
    QButtonGroup* m_tabSelector2 = nullptr;
    QLineEdit* m_globalSearchField = nullptr;
    QAction* m_searchItem = nullptr;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_wrapItems;        // tag 0: "Wrap Long Lines", tag 1: "Truncate Long Lines"
    QList<QAction*> m_hideUnknownItems; // tag 0: "Hide Unknown Files", tag 1: "Show Unknown Files"
    bool m_hideUnknownFiles = false;
    bool m_openSidebar = true;
    bool m_openSidebarForComparison = false;
    bool m_closed = false;
    FilterRuleEditor* m_ruleEditor = nullptr;
    ExtractionCommands* m_extraction = nullptr;
    DebugActions* m_debugActions = nullptr;
    QMenu* m_debugMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    QWidget* m_emptyState = nullptr; // the drop target shown while the list is empty
    OpenWithMenuHelper* m_openWith = nullptr;
    QObject* m_project = nullptr; // the worker's project: its objectName is the name in the title
};
