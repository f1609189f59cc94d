#pragma once

#include <QString>

#include <functional>
#include <optional>

// The question "where to?" of an export. The window answers it with its save and folder panels,
// the command line with its options. A chooser may answer at once or later (a window-modal
// panel), but calls each answer exactly once, on the thread that asked; std::nullopt means
// the user cancelled.
class ExportDestinationChooser {
public:
    using Answer = std::function<void(std::optional<QString>)>;

    virtual ~ExportDestinationChooser() = default;

    // Compound file: a full file path. proposedName has no extension; extension is the only
    // file type allowed. The exporter writes exactly where the answer says.
    virtual void chooseFile(const QString& proposedName, const QString& extension, Answer answer) = 0;
    // Separate files: a folder (the window's panel: "Select", "Select folder to save the files").
    virtual void chooseFolder(Answer answer) = 0;
};
