#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMainWindow;
class Settings;
namespace Ui {
class Preferences;
}

// The one preferences window: a General pane with a control for every setting that changes what
// the application does, and an Experimental pane (offered while "enableExperimentalPreferences"
// is on) with the diagnostics switch and the engines' versions. Controls are bound both ways to
// the settings: a change of a control stores the value at once, and a change of the stored value
// (from anywhere) shows in the control. Each control is named after its settings key.
//
// The window calls controller(settings)->show() for its Preferences command. Closing the window
// ends the controller; the next controller() builds a fresh window.
//
// Ownership: the class holds the shared instance while its window is open; the instance owns the
// window. The settings object is the caller's and must outlive the controller.
// Threads: main thread; the versions are computed on a pool thread and handed back through the
// application object, dropped when the window has closed meanwhile.
// Failures: a version that cannot be had shows as empty text in its place.
class PreferencesWindowController : public QObject {
    Q_OBJECT
public:
    static PreferencesWindowController* controller(Settings& settings);
    // The shared instance, or null while no preferences window is open.
    static PreferencesWindowController* existing();
    ~PreferencesWindowController() override;

    // Brings the window to the front as the active window.
    void show();
    // Shows the General pane; clickAdvanced shows the Experimental pane and starts filling the
    // version label when it is empty (the pane shows at once, the text when it is ready).
    void clickGeneral();
    void clickAdvanced();

    QMainWindow* window() const { return m_window.get(); }
    QString versionText() const;

    // What the version label shows: EngineVersions::current().text(), unless a test sets another
    // source (an empty one restores that).
    using VersionSource = std::function<QString()>;
    static void setVersionSource(VersionSource source);

signals:
    void versionTextShown(const QString& text);

private:
    explicit PreferencesWindowController(Settings& settings);
    void bindControls();
    void updateToolbar();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Settings& m_settings;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<Ui::Preferences> m_ui;
    bool m_versionPending = false;
    bool m_loading = false; // a control is showing the stored value, not changing it
};
