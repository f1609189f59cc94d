#pragma once

#include <QDialog>

class QAction;

// The About box (icon, name, version, a line on what Veltrix does, a button to the
// Acknowledgments), the Acknowledgments window (every library used and its licence, from
// resources/Acknowledgments.html), and the Check for Updates command of builds with a feed.
// The window's Help menu calls:
//   AboutDialog::showAbout(window);
//   AboutDialog::showAcknowledgments(window);
//   if (QAction* updates = AboutDialog::createCheckForUpdatesAction(window)) helpMenu->addAction(updates);
//
// Ownership: each dialog deletes itself when closed; the action belongs to the given parent.
// Threads: main thread. Failures: where the icon theme and Qt's SVG support cannot draw the
// icon, a painted copy of it shows.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static AboutDialog* showAbout(QWidget* parent);
    static QDialog* showAcknowledgments(QWidget* parent);
    // Null unless the build sets VELTRIX_UPDATE_FEED; triggering it checks and shows the result.
    static QAction* createCheckForUpdatesAction(QWidget* parent);
    // Checks the feed and reports the outcome in a message box on parent.
    static void checkForUpdates(const QUrl& feed, QWidget* parent);
};
