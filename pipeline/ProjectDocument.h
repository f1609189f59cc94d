#pragma once

#include "pipeline/FilelistItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A saved file list (".veltrixproj"): the items' full and prefixed paths, in list order, as a
// small JSON document:
//   {"format": "veltrixproj", "version": 1,
//    "files": [{"path": "/full/path", "prefixedPath": "folder/name"}, ...]}
// Results are not saved; reopening a project analyses its files again.
//
// A plain value; any thread. Failures come back as values with a message that is never empty:
// reading never throws and never crashes on any bytes.
struct ProjectDocumentReadResult;

struct ProjectDocument {
    using ReadResult = ProjectDocumentReadResult;

    struct Entry {
        QString path;         // absolute
        QString prefixedPath; // as the file list shows it
        bool operator==(const Entry&) const = default;
    };

    static constexpr int kVersion = 1;

    QList<Entry> entries;

    static ProjectDocument fromItems(const QList<FilelistItemPtr>& items);
    // The items of the entries whose files exist (as files), new (not analysed), in document order.
    QList<FilelistItemPtr> makeItems() const;

    QByteArray toJson() const;
    // Written whole or not at all (through a temporary file beside it). False with the reason.
    bool writeToFile(const QString& path, QString* error = nullptr) const;

    // A relative path inside a document is taken from the document's folder (baseFolder).
    static ReadResult readFromJson(const QByteArray& bytes, const QString& baseFolder);
    static ReadResult readFromFile(const QString& path);

    // A single opened path is a project when its extension, in any case, is "veltrixproj".
    static bool isProjectDocumentPath(const QString& path);
    static QString fileExtension() { return QStringLiteral("veltrixproj"); }
    // The name a window shows for a project: the document's file name without its extension.
    static QString projectNameForPath(const QString& path);
};

// What reading gives: the document, or why there is none; and the listed files that no longer
// exist (kept out of the items, for the window to name).
struct ProjectDocumentReadResult {
    std::optional<ProjectDocument> document;
    QString error;
    QStringList missingFiles;
};

// The main window's title and represented file for the file it shows: the file's name, followed
// by " — " and the project's name when a project with a name is open; "Veltrix" and no file when
// nothing is shown.
struct WindowTitle {
    QString title;
    QString representedFilePath;
    bool operator==(const WindowTitle&) const = default;

    static WindowTitle forFile(const std::optional<QString>& currentFilePath, const QString& projectName);
};
