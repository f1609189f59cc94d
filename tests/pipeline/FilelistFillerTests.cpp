/*
 * Checks how files and folders, given by path or URL, become a list of items that each hold a full
 * path and a shorter prefixed path, in natural order. Most tests build a scratch tree on disk, run
 * the filler over it and compare the prefixed paths with a literal list, so that one comparison
 * covers both membership and order. The walk tests send the same kind of tree through FolderWalk
 * and pump the event loop until its signals arrive. The last tests leave the disk alone: they sort
 * made-up names and reset a single item.
 */
#include "pipeline/FilelistFiller.h"
#include "pipeline/FolderWalk.h"

#include "core/NativePath.h"

#include "../ScratchFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scratch folder tree built from relative paths; a path ending in "/" is a folder.
class Tree {
public:
    // Parents are made on the way, so a list names only the files and the folders that must exist
    // without any. "Movies/Trip/a.mov" makes Movies/Trip and then an empty a.mov in it.
    explicit Tree(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path(entry));
            } else {
                // The path() of a QFileInfo is the parent folder. mkpath also succeeds when that
                // folder exists, so entries can share one.
                QDir().mkpath(QFileInfo(path(entry)).path());
                QFile file(path(entry));
                // Opening for writing creates the file, and the QFile closes it at the end of the
                // block.
                file.open(QIODevice::WriteOnly);
            }
        }
    }
    // Without an argument this is the root itself, with no slash at its end, so joining it with
    // "/" and a name gives exactly one separator.
    QString path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }
    QString path(const char* relative) const { return path(QString::fromUtf8(relative)); }
    // Only the link's own name is placed inside the tree. The target is stored as given, so a
    // relative one such as "." is resolved from the folder that holds the link. A failing
    // ASSERT_EQ leaves this helper, not the calling test.
    void link(const QString& target, const QString& linkName) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(linkName)).constData()), 0);
    }

private:
    // Deletes the whole tree when the Tree goes out of scope, so a Tree must outlive every check
    // that touches the disk.
    QTemporaryDir m_dir;
};

QStringList prefixedPaths(const QList<FilelistItemPtr>& items)
{
    QStringList paths;
    for (const FilelistItemPtr& item : items)
        paths.append(item->prefixedPath());
    return paths;
}

// Gives each name to an item as its prefixed path, sorts the items in place and reads the names
// back. The "/x/" paths name no real files, as the sort needs only the items.
QStringList sortedNaturally(const QStringList& names)
{
    QList<FilelistItemPtr> items;
    for (const QString& name : names)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(QStringLiteral("/x/") + name, name));
    FilelistFiller::sortFilelistNaturally(items);
    return prefixedPaths(items);
}

} // namespace

// With one folder as the source, its own name is left out: Movies/Trip/a.mov is listed as
// Trip/a.mov. Both .DS_Store files and the empty folder drop out, while other names that begin
// with a dot stay.
TEST(TheFilelistFiller, expandsASingleFolderIntoPathsRelativeToIt)
{
    Tree tree({"Movies/Trip/a.mov", "Movies/.hidden.mov", "Movies/.DS_Store", "Movies/Trip/.DS_Store", "Movies/Empty/",
               "Movies/b.mp3", "Movies/.config/c.wav"});
    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(QStringList{tree.path("Movies")});

    // The dot sorts before letters, and case is ignored, which puts "b.mp3" before "Trip".
    EXPECT_EQ(prefixedPaths(filler.filelist()), (QStringList{".config/c.wav", ".hidden.mov", "b.mp3", "Trip/a.mov"}));
    for (const FilelistItemPtr& item : filler.filelist()) {
        EXPECT_EQ(item->filename(), tree.path("Movies/") + item->prefixedPath());
        EXPECT_FALSE(item->isDone());
        EXPECT_EQ(item->veltrixData(), nullptr);
    }
}

// With several sources each folder's name stays in front, so that equal names from different
// folders can be told apart. A file given directly shows only its name. A missing path is still
// listed, and so is a .DS_Store that was named outright, though a walk skips it.
TEST(TheFilelistFiller, prefixesFolderNamesWhenSeveralLocationsAreGiven)
{
    Tree tree({"Movies/Trip/a.mov", "Music/b.mp3", "x.mov", "loose/.DS_Store"});
    const QString missing = tree.path("gone.mov");
    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(QStringList{
        tree.path("Movies/"), tree.path("x.mov"), tree.path("Music"), missing, tree.path("loose/.DS_Store")});

    EXPECT_EQ(prefixedPaths(filler.filelist()),
              (QStringList{".DS_Store", "gone.mov", "Movies/Trip/a.mov", "Music/b.mp3", "x.mov"}));
    // Read in list order, so each full path lines up with the prefixed path at the same position
    // above.
    const QStringList fullPaths = [&] {
        QStringList paths;
        for (const FilelistItemPtr& item : filler.filelist())
            paths.append(item->filename());
        return paths;
    }();
    EXPECT_EQ(fullPaths, (QStringList{tree.path("loose/.DS_Store"), missing, tree.path("Movies/Trip/a.mov"),
                                      tree.path("Music/b.mp3"), tree.path("x.mov")}));
}

TEST(TheFilelistFiller, takesLocationsGivenAsUrls)
{
    Tree tree({"Clips/one.mov"});
    const FilelistFiller filler =
        FilelistFiller::fillerWithSourceArray(QList<QUrl>{QUrl::fromLocalFile(tree.path("Clips"))});
    ASSERT_EQ(filler.filelist().size(), 1);
    EXPECT_EQ(filler.filelist()[0]->filename(), tree.path("Clips/one.mov"));
}

// File names on Linux are bytes and need not be valid UTF-8. A name with such a byte, a line break
// or a quote must come back unchanged, or the listed path would no longer lead to the file.
TEST(TheFilelistFiller, keepsTheBytesOfEveryNameFromFolderArgumentAndUrl)
{
    const ScratchFolder tree;
    const QByteArray names[] = {"odd\xffname.flac", "line\nbreak.flac",       "quote\"d 'x'.flac",
                                "-dash.flac",       "\xc3\xa9t\xc3\xa9.flac", "latin caf\xe9.jpg"};
    // The folder's name holds an invalid byte too, so the folder argument and the URL are put to
    // the test as well as the names found inside.
    const QString folder = tree.path() + pathFromNative("/folder \xfe");
    ASSERT_EQ(::mkdir(nativePath(folder).constData(), 0700), 0);
    QSet<QByteArray> expected;
    for (const QByteArray& name : names) {
        const QByteArray path = nativePath(folder) + '/' + name;
        // O_EXCL fails if the file exists already, so each name has to give a file of its own.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << name.toStdString();
        ::close(fd);
        expected.insert(path);
    }
    const QString first = folder + QLatin1Char('/') + pathFromNative(names[0]);
    const QString previous = QDir::currentPath();
    // The relative name has to be resolved while the filler is being built: the old working
    // directory is back before the result is read.
    ASSERT_EQ(::chdir(nativePath(folder).constData()), 0);
    const FilelistFiller relative = FilelistFiller::fillerWithSourceArray(QStringList{pathFromNative(names[0])});
    ASSERT_TRUE(QDir::setCurrent(previous));
    // The URL goes through its encoded text and back, so the percent-encoding has to keep the
    // bytes as well.
    const FilelistFiller fillers[] = {
        FilelistFiller::fillerWithSourceArray(QStringList{folder}),
        FilelistFiller::fillerWithSourceArray(QList<QUrl>{QUrl::fromEncoded(NativePath::toUrl(folder).toEncoded())}),
    };
    for (const FilelistFiller& filler : fillers) {
        // A set, because this test is about the bytes of the names and leaves their order open.
        QSet<QByteArray> listed;
        for (const FilelistItemPtr& item : filler.filelist()) {
            listed.insert(nativePath(item->filename()));
            struct stat status {};
            // Succeeds only if the listed bytes lead to a file that exists.
            EXPECT_EQ(::stat(nativePath(item->filename()).constData(), &status), 0);
            EXPECT_EQ(nativePath(folder + QLatin1Char('/') + item->prefixedPath()), nativePath(item->filename()));
        }
        EXPECT_EQ(listed, expected);
    }
    ASSERT_EQ(relative.filelist().size(), 1);
    EXPECT_EQ(relative.filelist()[0]->filename(), first);
}

// A folder that cannot be read must not end the walk: its neighbours are still listed.
TEST(TheFilelistFiller, contributesNothingForEmptyOrUnreadableFolders)
{
    Tree tree({"Drop/Empty/", "Drop/Locked/secret.mov", "Drop/seen.mov"});
    const bool canLock = ::geteuid() != 0; // permissions do not stop root
    if (canLock) {
        // Mode 0 takes even the owner's right to list or enter the folder.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path("Drop/Locked")).constData(), 0), 0);
    }
    // The list is built while the folder is locked. The mode is put back before the checks, so
    // that the temporary folder can be deleted afterwards.
    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(QStringList{tree.path("Drop")});
    if (canLock)
        ::chmod(QFile::encodeName(tree.path("Drop/Locked")).constData(), 0700);

    if (canLock) {
        EXPECT_EQ(prefixedPaths(filler.filelist()), QStringList{"seen.mov"});
    } else {
        // For root the folder was never locked, so its file is listed like any other.
        EXPECT_EQ(prefixedPaths(filler.filelist()), (QStringList{"Locked/secret.mov", "seen.mov"}));
    }
    // An empty folder given as the source yields no items, not an item for the folder itself.
    EXPECT_TRUE(FilelistFiller::fillerWithSourceArray(QStringList{tree.path("Drop/Empty")}).filelist().isEmpty());
}

// A link to a folder is walked under the link's name, so Elsewhere/b.mov appears as away/b.mov.
// The links "up" and "here" lead back into folders being walked and add nothing; following them
// would never end. Links to a file or to nothing are listed as files.
TEST(TheFilelistFiller, followsLinksButNeverExpandsAnEnclosingFolderAgain)
{
    Tree tree({"Top/Sub/a.mov", "Elsewhere/b.mov"});
    tree.link(tree.path("Top"), QStringLiteral("Top/Sub/up"));      // back into an enclosing folder
    tree.link(QStringLiteral("."), QStringLiteral("Top/Sub/here")); // into itself
    tree.link(tree.path("Elsewhere"), QStringLiteral("Top/away"));  // a folder outside
    tree.link(tree.path("Top/Sub/a.mov"), QStringLiteral("Top/alias.mov"));
    tree.link(tree.path("nowhere"), QStringLiteral("Top/broken.mov"));

    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(QStringList{tree.path("Top")});
    EXPECT_EQ(prefixedPaths(filler.filelist()), (QStringList{"alias.mov", "away/b.mov", "broken.mov", "Sub/a.mov"}));
}

// Opening a FIFO for reading blocks until something opens it for writing. Nothing does here, so
// the test ends only if the listing doesn't wait on the pipe.
TEST(TheFilelistFiller, listsAFifoLikeAnyFile)
{
    Tree tree({"Drop/a.mov"});
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("Drop/pipe")).constData(), 0600), 0);
    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(QStringList{tree.path("Drop")});
    EXPECT_EQ(prefixedPaths(filler.filelist()), (QStringList{"a.mov", "pipe"}));
}

// The path through "link" must stay as typed and not turn into real/c.ogg. "./sub/" loses its dot
// and its slash but still prefixes its files with "sub/", and a leading dash is just part of a
// name.
TEST(TheFilelistFiller, makesRelativeLocationsAbsoluteWithoutResolvingLinks)
{
    Tree tree({"media/a.ogg", "media/-x.ogg", "media/sub/b.ogg", "real/c.ogg"});
    tree.link(tree.path("real"), QStringLiteral("media/link"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.path("media")));
    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(QStringList{
        QStringLiteral("a.ogg"), QStringLiteral("./sub/"), QStringLiteral("link/c.ogg"), QStringLiteral("-x.ogg")});
    QDir::setCurrent(previous);

    // Keyed by full path, so the comparison ties each prefixed path to its file whatever the order
    // of the list.
    QMap<QString, QString> prefixedByPath;
    for (const FilelistItemPtr& item : filler.filelist())
        prefixedByPath.insert(item->filename(), item->prefixedPath());
    const QMap<QString, QString> expected{{tree.path("media/a.ogg"), QStringLiteral("a.ogg")},
                                          {tree.path("media/sub/b.ogg"), QStringLiteral("sub/b.ogg")},
                                          {tree.path("media/link/c.ogg"), QStringLiteral("c.ogg")},
                                          {tree.path("media/-x.ogg"), QStringLiteral("-x.ogg")}};
    EXPECT_EQ(prefixedByPath, expected);
}

// The callback gets the running total at each full interval and nothing for the rest: with two
// intervals and ten more files it is called twice.
TEST(TheFilelistFiller, tellsHowManyFilesItFoundWhileWalking)
{
    QStringList entries;
    // The modulo spreads the files over d0 to d6, so the count has to carry on from one folder to
    // the next.
    for (int i = 0; i < 2 * FilelistFiller::kProgressInterval + 10; ++i)
        entries.append(QStringLiteral("d%1/f%2").arg(i % 7).arg(i));
    Tree tree(entries);
    QList<qsizetype> told;
    const FilelistFiller filler = FilelistFiller::fillerWithSourceArray(
        QStringList{tree.path()}, [&told](qsizetype found) { told.append(found); });
    EXPECT_EQ(filler.filelist().size(), entries.size());
    EXPECT_EQ(told, (QList<qsizetype>{FilelistFiller::kProgressInterval, 2 * FilelistFiller::kProgressInterval}));
}

// Unlike the filler's callback, the walk also reports the remainder: two full batches, then one of
// ten files. The total sent with a batch counts all files so far, so the last one equals the
// number of entries.
TEST(TheFolderWalk, deliversBatchesOnItsOwnThreadThenTheWholeListInNaturalOrder)
{
    QStringList entries;
    for (int i = 0; i < 2 * FilelistFiller::kProgressInterval + 10; ++i)
        entries.append(QStringLiteral("d%1/f%2").arg(i % 7).arg(i));
    Tree tree(entries);
    FolderWalk walk(QStringList{tree.path()});
    QList<FilelistItemPtr> batches;
    QList<qsizetype> totals;
    std::optional<QList<FilelistItemPtr>> finished;
    QObject::connect(&walk, &FolderWalk::itemsFound, [&](const QList<FilelistItemPtr>& batch, qsizetype total) {
        batches += batch;
        totals.append(total);
    });
    QObject::connect(&walk, &FolderWalk::finished, [&](const QList<FilelistItemPtr>& items, bool cancelled) {
        EXPECT_FALSE(cancelled);
        finished = items;
    });
    walk.start();
    // Expected before any events are processed, and reversed once finished has arrived.
    EXPECT_TRUE(walk.isRunning());
    // Limits the wait, so that a walk that never finishes fails the assertion below and doesn't
    // hang the run.
    const QDeadlineTimer deadline(30000);
    while (!finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(walk.isRunning());
    EXPECT_EQ(totals, (QList<qsizetype>{FilelistFiller::kProgressInterval, 2 * FilelistFiller::kProgressInterval,
                                        entries.size()}));
    // The same files, batch by batch first and in the filler's natural order at the end.
    QList<FilelistItemPtr> sorted = batches;
    FilelistFiller::sortFilelistNaturally(sorted);
    // The lists hold pointers, so equality means the very items sent in the batches, now sorted.
    EXPECT_EQ(*finished, sorted);
    EXPECT_EQ(finished->constFirst()->prefixedPath(), QStringLiteral("d0/f0"));
}

// Cancelling still ends in a finished signal, with the flag set and the items found so far.
// Destroying the walk ends in silence.
TEST(TheFolderWalk, stopsWhenCancelledAndSendsNothingOnceDestroyed)
{
    QStringList entries;
    // Twenty intervals leave plenty to walk when the first batch triggers the cancel.
    for (int i = 0; i < 20 * FilelistFiller::kProgressInterval; ++i)
        entries.append(QStringLiteral("d%1/f%2").arg(i % 40).arg(i));
    Tree tree(entries);
    {
        FolderWalk walk(QStringList{tree.path()});
        std::optional<qsizetype> found;
        QObject::connect(&walk, &FolderWalk::finished, [&](const QList<FilelistItemPtr>& items, bool cancelled) {
            EXPECT_TRUE(cancelled);
            found = items.size();
        });
        // The first batch cancels the walk. The slot takes no arguments, so the batch and its
        // total are dropped.
        QObject::connect(&walk, &FolderWalk::itemsFound, &walk, &FolderWalk::cancel);
        walk.start();
        const QDeadlineTimer deadline(30000);
        while (!found && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(found);
        // A full list would mean the walk ran to its end in spite of the cancel.
        EXPECT_LT(*found, entries.size());
    }
    // A walk destroyed while it runs returns at once and calls nobody afterwards.
    int calls = 0;
    {
        FolderWalk walk(QStringList{tree.path()});
        QObject::connect(&walk, &FolderWalk::itemsFound, [&calls] { ++calls; });
        QObject::connect(&walk, &FolderWalk::finished, [&calls] { ++calls; });
        // The scope ends right here, before any events are processed, so the walk is destroyed
        // with its signals still to come.
        walk.start();
    }
    // Keeps processing events for a second, so that a late signal would be delivered and counted.
    const QDeadlineTimer settle(1000);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, 0);
}

// Runs of digits compare as numbers, so file2 comes before file10 although "1" sorts before "2".
// Case doesn't separate "clip 2.mov" from "Clip 10.mov", and "a 2/y" precedes "a/z" because a
// space sorts before a slash.
TEST(TheNaturalSort, ordersNamesByValueOfDigitsIgnoringCase)
{
    EXPECT_EQ(sortedNaturally({"file10", "File1", "file2", "Clip 10.mov", "clip 2.mov", "b", "A", "a/z", "a 2/y"}),
              (QStringList{"A", "a 2/y", "a/z", "b", "clip 2.mov", "Clip 10.mov", "File1", "file2", "file10"}));
}

// When names differ only in case or width, a further rule must decide, or the result would depend
// on the input order. Two different input orders therefore have to give the same list.
TEST(TheNaturalSort, putsNamesEqualButForCaseOrWidthInAFixedOrder)
{
    // U+FF21 is the full-width form of the letter A.
    const QString fullWidthA = QString(QChar(0xFF21)) + QStringLiteral("bc");
    const QStringList expected = {"ABC", "Abc", "abc", fullWidthA};
    EXPECT_EQ(sortedNaturally({"abc", fullWidthA, "Abc", "ABC"}), expected);
    EXPECT_EQ(sortedNaturally({fullWidthA, "ABC", "abc", "Abc"}), expected);
}

// The description tells only the path and whether the item is done: a failure set along with it
// doesn't show.
TEST(TheFilelistItem, describesItselfAndResetsToNew)
{
    const FilelistItemPtr item = FilelistItem::itemWithFilenameAndPrefixedPath("/m/a.mov", "a.mov");
    EXPECT_EQ(item->description(), QStringLiteral("FilelistItem: filename=/m/a.mov, isDone=NO"));
    item->setVeltrixData(std::make_shared<VeltrixData>(item->filename()));
    item->setIsDone(true);
    item->setIsFailed(true);
    item->setFailureReason(QStringLiteral("why"));
    item->setIconSpinner(true);
    EXPECT_EQ(item->description(), QStringLiteral("FilelistItem: filename=/m/a.mov, isDone=YES"));

    // Has to undo each of the setters above, or an item analysed again would still carry its old
    // failure or spinner.
    item->resetVeltrixData();
    EXPECT_EQ(item->veltrixData(), nullptr);
    EXPECT_FALSE(item->isDone());
    EXPECT_FALSE(item->isFailed());
    EXPECT_FALSE(item->iconSpinner());
    EXPECT_TRUE(item->failureReason().isEmpty());
    EXPECT_EQ(item->mapLocationInfo(), std::nullopt);
}
