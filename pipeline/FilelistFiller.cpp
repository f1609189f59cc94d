/*
 * Walks the given locations and builds a flat list of items, all within the constructor, which
 * blocks until the walk and the sort are done. Top-level files go straight into the list, while
 * folders go onto a stack that is worked off without recursion. Each pending folder carries its
 * path, its prefix for display and the chain of folders above it, which stops link loops. Batches
 * are cut from the growing list during the walk, so sorting has to come last.
 */
#include "pipeline/FilelistFiller.h"

#include "core/NativePath.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The folders on the way from a dropped folder down to the one being listed, by identity, so a
// link leading back up is recognised whatever path it is reached by.
struct FolderChain {
    // Device and inode together identify a folder; an inode number alone can occur again on
    // another file system.
    dev_t device;
    ino_t inode;
    // Shared, because all subfolders of one folder point to the same parent node; it stays alive
    // as long as one of them is pending.
    std::shared_ptr<const FolderChain> parent;

    bool contains(dev_t dev, ino_t ino) const
    {
        for (const FolderChain* node = this; node; node = node->parent.get()) {
            if (node->device == dev && node->inode == ino)
                return true;
        }
        return false;
    }
};

struct PendingFolder {
    QString path;
    QString prefix;
    std::shared_ptr<const FolderChain> chain;
};

// A false answer, as for a dangling link, leaves status unusable, so callers test the result
// before reading the mode.
bool statFollowingLinks(const QString& path, struct stat& status)
{
    return ::stat(nativePath(path).constData(), &status) == 0;
}

QString withoutTrailingSlashes(QString path)
{
    // The size test keeps the root folder as "/" instead of emptying it.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString joined(const QString& head, const QString& name)
{
    if (head.isEmpty())
        return name;
    // The slash test matters for the root: "/" and "etc" give "/etc", not "//etc".
    return head.endsWith(QLatin1Char('/')) ? head + name : head + QLatin1Char('/') + name;
}

QStringList folderEntries(const QString& path)
{
    QStringList names;
    // The handle is closed on return, before a subfolder is opened, so deep trees do not pile up
    // open directories.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativePath(path).constData()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        names.append(pathFromNative(name));
    }
    return names;
}

// Without a language of its own (the C locale) the collator compares code units and ignores the
// numeric mode, which would put file10 before file2; English rules stand in for it then.
QLocale collationLocale()
{
    const QLocale current;
    if (current.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return current;
}

} // namespace

FilelistFiller FilelistFiller::fillerWithSourceArray(const QStringList& paths, const Progress& progress)
{
    return FilelistFiller(paths, progress, {});
}

FilelistFiller FilelistFiller::fillerWithSourceArray(const QStringList& paths, const Watch& watch)
{
    return FilelistFiller(paths, {}, watch);
}

FilelistFiller FilelistFiller::fillerWithSourceArray(const QList<QUrl>& urls)
{
    return FilelistFiller(pathsOfUrls(urls), {}, {});
}

QStringList FilelistFiller::pathsOfUrls(const QList<QUrl>& urls)
{
    QStringList paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.append(NativePath::fromUrl(url));
    return paths;
}

FilelistFiller::FilelistFiller(const QStringList& paths, const Progress& progress, const Watch& watch)
{
    qsizetype reported = 0;
    const auto report = [&] {
        // Sends only the part not sent yet: with 1200 files found in one folder tree, the batches
        // hold 500, 500 and 200.
        if (watch.batch && reported < m_filelist.size())
            watch.batch(m_filelist.mid(reported));
        reported = m_filelist.size();
    };
    // Relaxed order is enough, since the flag only asks the walk to stop and no other data is read
    // on the strength of it.
    const auto cancelled = [&] { return watch.cancelled && watch.cancelled->load(std::memory_order_relaxed); };

    std::vector<PendingFolder> stack;
    const bool single = paths.size() == 1;
    for (const QString& source : paths) {
        // Absolute from here on, as every engine and export needs it, symbolic links kept as named.
        const QString given = NativePath::absolute(source);
        struct stat status {};
        if (statFollowingLinks(given, status) && S_ISDIR(status.st_mode)) {
            const QString path = withoutTrailingSlashes(given);
            // For /a/Movies/x/y.mkv, dropping Movies alone gives the prefixed path "x/y.mkv";
            // dropping it with another location gives "Movies/x/y.mkv".
            stack.push_back({path, single ? QString() : lastComponent(path),
                             std::make_shared<const FolderChain>(FolderChain{status.st_dev, status.st_ino, nullptr})});
        } else {
            m_filelist.append(FilelistItem::itemWithFilenameAndPrefixedPath(given, lastComponent(given)));
        }
    }

    // The folder pushed last is listed first, so the walk order is not the final order.
    while (!stack.empty() && !cancelled()) {
        const PendingFolder folder = std::move(stack.back());
        stack.pop_back();
        for (const QString& name : folderEntries(folder.path)) {
            if (cancelled())
                break;
            if (name == QLatin1String(".DS_Store"))
                continue;
            const QString fullPath = joined(folder.path, name);
            const QString prefixedPath = joined(folder.prefix, name);
            struct stat status {};
            if (statFollowingLinks(fullPath, status) && S_ISDIR(status.st_mode)) {
                // Only enclosing folders are compared, so a folder reached through two sibling
                // links is listed under both.
                if (folder.chain->contains(status.st_dev, status.st_ino))
                    continue;
                stack.push_back(
                    {fullPath, prefixedPath,
                     std::make_shared<const FolderChain>(FolderChain{status.st_dev, status.st_ino, folder.chain})});
            } else {
                m_filelist.append(FilelistItem::itemWithFilenameAndPrefixedPath(fullPath, prefixedPath));
                // The size includes top-level files, and the test runs only after an append, so a
                // run of folders cannot report the same count twice.
                if (m_filelist.size() % kProgressInterval == 0) {
                    if (progress)
                        progress(m_filelist.size());
                    report();
                }
            }
        }
    }
    // Must run before the sort: the reported count marks a position in walk order, and sorting
    // first would repeat some files and miss others.
    report();

    sortFilelistNaturally();
}

void FilelistFiller::sortFilelistNaturally()
{
    sortFilelistNaturally(m_filelist);
}

void FilelistFiller::sortFilelistNaturally(QList<FilelistItemPtr>& list)
{
    QCollator collator(collationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    collator.setIgnorePunctuation(false);

    // Sort keys are computed once per item, which spares the collator from analysing both strings
    // at every comparison. The list must not hold null items.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(list.size()));
    for (const FilelistItemPtr& item : list)
        keys.push_back(collator.sortKey(item->prefixedPath()));

    // Sorting indexes leaves keys and items in place, so keys[i] still belongs to list[i] in every
    // comparison.
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int byCollation = keys[a].compare(keys[b]);
        if (byCollation != 0)
            return byCollation < 0;
        // Names the collator finds equal, such as "a1" and "A1", get a fixed order here, so the
        // result does not depend on the order in which the folder was read.
        return list[qsizetype(a)]->prefixedPath() < list[qsizetype(b)]->prefixedPath();
    });

    QList<FilelistItemPtr> sorted;
    sorted.reserve(list.size());
    for (size_t index : order)
        sorted.append(list[qsizetype(index)]);
    list = std::move(sorted);
}
