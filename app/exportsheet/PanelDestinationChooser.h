#pragma once

#include "export/ExportDestinationChooser.h"

#include <QPointer>
#include <QWidget>

// The export's "where to?" answered by window-modal panels on a window: a save panel allowing
// only the format's extension (it asks before replacing a file), or a folder panel ("Select",
// "Select folder to save the files") that may create folders.
//
// Ownership: references the window, owns nothing; each panel deletes itself when it closes.
// Threads: main thread. Each answer is given exactly once, when the panel closes (cancel, or the
// window closing under it, answers std::nullopt).
class PanelDestinationChooser : public ExportDestinationChooser {
public:
    explicit PanelDestinationChooser(QWidget* window) : m_window(window) {}

    void chooseFile(const QString& proposedName, const QString& extension, Answer answer) override;
    void chooseFolder(Answer answer) override;

private:
    QPointer<QWidget> m_window;
};
