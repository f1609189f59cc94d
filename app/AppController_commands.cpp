// The application's own commands: About, Acknowledgments, Preferences and the update check.

#include "app/AppController.h"
#include "app/about/AboutDialog.h"
#include "app/preferences/PreferencesWindowController.h"

#include <QAction>

void AppController::openAboutPanel()
{
    AboutDialog::showAbout(keyMainWindow());
}

void AppController::openPreferences()
{
    PreferencesWindowController::controller(*m_settings)->show();
}

void AppController::openAcknowledgments()
{
    AboutDialog::showAcknowledgments(keyMainWindow());
}

void AppController::checkUpdates()
{
    // Builds without a feed have no action and nothing to check.
    QWidget* window = keyMainWindow();
    if (QAction* check = AboutDialog::createCheckForUpdatesAction(window)) {
        check->trigger();
        check->deleteLater();
    }
}
