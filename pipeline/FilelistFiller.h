#pragma once

#include "pipeline/FilelistItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>

// Turns dropped or opened locations into a flat, sorted file list. Plain files become items
// directly (a location whose status cannot be read too, so that it shows up and fails later);
// folders are expanded recursively, hidden entries included, ".DS_Store" entries left out.
//
// Prefixed paths: relative to the dropped folder when exactly one location was given; starting
// with the folder's name when several were. A top-level file's prefixed path is its name.
//
// Symbolic links are followed. A folder reached again below itself (a link back into an enclosing
// folder) is not expanded a second time and contributes nothing there. A FIFO, socket or device
// entry becomes an item like any file; the engines refuse it later.
//
// Every location is made absolute first (against the current folder, symbolic links kept as
// named), so items always carry full paths.
//
// Threads: any one thread; the filler touches only the file system and its own list. Folders
// that cannot be listed contribute nothing; nothing is reported as an error.
class FilelistFiller {
public:
    // Told the number of files found so far, every kProgressInterval files while folders are walked.
    using Progress = std::function<void(qsizetype found)>;
    static constexpr qsizetype kProgressInterval = 500;
    // How a walk may be followed and stopped from another thread: batch is told the files found
    // since its last call (in walk order, every kProgressInterval files and once at the end), and
    // the walk stops at the next entry once cancelled is set; the list then holds what was found.
    struct Watch {
        std::function<void(QList<FilelistItemPtr> batch)> batch;
        const std::atomic<bool>* cancelled = nullptr;
    };

    static FilelistFiller fillerWithSourceArray(const QStringList& paths, const Progress& progress = {});
    static FilelistFiller fillerWithSourceArray(const QStringList& paths, const Watch& watch);
    static FilelistFiller fillerWithSourceArray(const QList<QUrl>& urls);
    // The local paths of the URLs, as the filler reads them.
    static QStringList pathsOfUrls(const QList<QUrl>& urls);

    const QList<FilelistItemPtr>& filelist() const { return m_filelist; }
    QList<FilelistItemPtr> takeFilelist() { return std::exchange(m_filelist, {}); }

    // Orders the list by prefixed path the way a file manager does: the current locale's
    // collation ignoring case, digit runs by value (file2 before file10), full- and half-width
    // forms alike; strings equal under those rules are put in order by their exact characters.
    void sortFilelistNaturally();
    static void sortFilelistNaturally(QList<FilelistItemPtr>& list);

private:
    FilelistFiller(const QStringList& paths, const Progress& progress, const Watch& watch);

    QList<FilelistItemPtr> m_filelist;
};
