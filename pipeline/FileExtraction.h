#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The engine calls that take pictures and attachments out of a file, behind one function so the
// window can run them in this process or elsewhere (a helper process) without changing.
struct FileExtraction {
    enum class Kind {
        Previews,    // an image's embedded previews (image engine)
        Covers,      // a media file's covers and thumbnails (media engine)
        Attachments, // a Matroska file's attached files (ExifTool)
    };

    struct Outcome {
        bool readable = false; // false: the engine could not read the file at all
        QStringList written;   // full paths of the files written, in writing order
    };

    // Writes into folder, never over an existing file. Blocking; runs on any thread.
    using Runner = std::function<Outcome(Kind kind, const QString& file, const QString& folder)>;

    // In this process, on the calling thread.
    static Runner inProcessRunner();
};
