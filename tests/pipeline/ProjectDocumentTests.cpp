/*
 * Round-trips file lists through saved project documents, feeds the JSON reader broken input and
 * checks the window title made from a file and a project. The tests that touch the disk work in a
 * temporary folder of their own, so they share no state and can run in any order. Lists go in as
 * items, become a document through fromItems, reach the disk through writeToFile and come back
 * through readFromFile and makeItems. readFromJson takes the same reading path without a file,
 * with the base folder passed in by the caller.
 */
#include "pipeline/ProjectDocument.h"

#include "../ScratchFolder.h"
#include "core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// True only when the file opened and took the full byte count. An existing file is truncated, and
// the QFile destructor flushes and closes it on return, so callers can read it at once.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(AProjectDocument, keepsTheListThroughSavingAndReopening)
{
    const ScratchFolder dir;
    ASSERT_TRUE(dir.isValid());
    // Spaces, quotes and non-ASCII letters in the folder name make the JSON text need escaping and
    // UTF-8.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Ünïcode \"folder\"")));
    const QString first = dir.filePath(QStringLiteral("Ünïcode \"folder\"/b clip.mov"));
    const QString second = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(writeBytes(first, "x"));
    ASSERT_TRUE(writeBytes(second, "y"));
    // A name that is not UTF-8, which JSON text cannot hold.
    const QString odd = dir.path() + pathFromNative("/odd\xffname\n.mov");
    // Plain open takes the native bytes, so 0xff reaches the file system as it is. In the literals
    // the hex escape ends at the "n" because that is no hex digit; a name going on with a letter
    // from a to f would change the byte.
    const int fd = ::open(nativePath(odd).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Each item pairs the absolute path with the path relative to the folder, and both must
    // survive the trip.
    const QList<FilelistItemPtr> items{
        FilelistItem::itemWithFilenameAndPrefixedPath(first, QStringLiteral("Ünïcode \"folder\"/b clip.mov")),
        FilelistItem::itemWithFilenameAndPrefixedPath(second, QStringLiteral("a.jpg")),
        FilelistItem::itemWithFilenameAndPrefixedPath(odd, pathFromNative("odd\xffname\n.mov"))};

    const QString path = dir.filePath(QStringLiteral("list.veltrixproj"));
    QString error;
    ASSERT_TRUE(ProjectDocument::fromItems(items).writeToFile(path, &error)) << error.toStdString();
    const ProjectDocument::ReadResult read = ProjectDocument::readFromFile(path);
    // An assertion, not an expectation, since the document is dereferenced below.
    ASSERT_TRUE(read.document) << read.error.toStdString();
    EXPECT_TRUE(read.missingFiles.isEmpty());
    const QList<FilelistItemPtr> reopened = read.document->makeItems();
    ASSERT_EQ(reopened.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(reopened[i]->filename(), items[i]->filename());
        EXPECT_EQ(reopened[i]->prefixedPath(), items[i]->prefixedPath());
        // Results of an analysis are not part of a project: reopened items start out as not done.
        EXPECT_FALSE(reopened[i]->isDone());
    }
}

TEST(AProjectDocument, savesAllAtOnceOrSaysItCouldNotAndKeepsTheEarlierOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<FilelistItemPtr> items;
    // The 200 names alone come to 7490 characters (35 fixed ones each, plus 490 digits), well
    // above the 4096-byte limit set below.
    for (int i = 0; i < 200; ++i) {
        const QString file = dir.filePath(QStringLiteral("a rather long file name number %1.mov").arg(i));
        ASSERT_TRUE(writeBytes(file, "x"));
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(file, QFileInfo(file).fileName()));
    }
    const QString path = dir.filePath(QStringLiteral("list.veltrixproj"));
    ASSERT_TRUE(writeBytes(path, "earlier"));

    // A file-size limit below the document's size stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // process. The current limit is read first so that it can be put back.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard one stays, which is what lets an unprivileged
    // process raise the soft limit again.
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // The result is kept and checked later: a failing assertion here would leave the test with the
    // small limit still in force.
    const bool written = ProjectDocument::fromItems(items).writeToFile(path, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // The trailing wildcard and the Hidden filter also catch a temporary file named after the
    // document, so a count of 1 means that just the earlier document is there.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.veltrixproj*")}, QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_FALSE(ProjectDocument::fromItems(items).writeToFile(
        dir.filePath(QStringLiteral("no/such/folder.veltrixproj")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(AProjectDocument, namesTheFilesThatAreGoneAndLeavesThemOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("here.mp3")), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("now a folder")));
    // Relative paths are resolved against the folder given as the second argument. The four
    // entries are a file that exists, one that does not, a folder and a repeat of the first.
    const QByteArray json = R"({"format": "veltrixproj", "version": 1, "files": [
        {"path": "here.mp3", "prefixedPath": "music/here.mp3"},
        {"path": "gone.mp3"},
        {"path": "now a folder"},
        {"path": "here.mp3", "prefixedPath": "twice"}]})";
    const ProjectDocument::ReadResult read = ProjectDocument::readFromJson(json, dir.path());
    ASSERT_TRUE(read.document) << read.error.toStdString();
    // Four entries become three: the repeat is dropped and the first keeps its own prefixedPath,
    // not "twice". Missing files stay in the entries.
    ASSERT_EQ(read.document->entries.size(), 3);
    EXPECT_EQ(read.document->entries[0].path, dir.filePath(QStringLiteral("here.mp3")));
    EXPECT_EQ(read.document->entries[0].prefixedPath, QStringLiteral("music/here.mp3"));
    // Without a prefixedPath in the JSON, one is made from the path.
    EXPECT_EQ(read.document->entries[1].prefixedPath, QStringLiteral("gone.mp3"));
    // A folder counts as a missing file, and the list follows the order of the entries.
    EXPECT_EQ(read.missingFiles,
              (QStringList{dir.filePath(QStringLiteral("gone.mp3")), dir.filePath(QStringLiteral("now a folder"))}));
    // Only here do the two missing entries fall away, leaving 3 - 2 = 1 item.
    const QList<FilelistItemPtr> items = read.document->makeItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->prefixedPath(), QStringLiteral("music/here.mp3"));
}

TEST(AProjectDocument, refusesWhatIsNotAProjectWithAMessage)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* messagePart;
    };
    // Each case names a different fault, and the expected part of the message shows which check
    // refused it. Entries are counted from 1, so a good entry followed by an empty object gives
    // "Entry 2". Version 1.5 is refused, not rounded to 1.
    const Case cases[] = {
        {"empty", "", "not a readable document"},
        {"garbage", "\x00\xff{[garbage", "not a readable document"},
        {"cut short", R"({"format": "veltrixproj", "version": 1, "files": [)", "not a readable document"},
        {"a list", "[1, 2]", "not a Veltrix project"},
        {"another format", R"({"format": "other", "version": 1, "files": []})", "not a Veltrix project"},
        {"no version", R"({"format": "veltrixproj", "files": []})", "no valid version"},
        {"fractional version", R"({"format": "veltrixproj", "version": 1.5, "files": []})", "no valid version"},
        {"newer version", R"({"format": "veltrixproj", "version": 2, "files": []})", "newer version"},
        {"files not a list", R"({"format": "veltrixproj", "version": 1, "files": {}})", "lists no files"},
        {"entry not an object", R"({"format": "veltrixproj", "version": 1, "files": ["/a"]})", "Entry 1"},
        {"entry without path", R"({"format": "veltrixproj", "version": 1, "files": [{"path": "/a"}, {}]})", "Entry 2"},
        {"path not text", R"({"format": "veltrixproj", "version": 1, "files": [{"path": 7}]})", "Entry 1"},
    };
    for (const Case& c : cases) {
        const ProjectDocument::ReadResult read = ProjectDocument::readFromJson(c.bytes, QStringLiteral("/tmp"));
        EXPECT_FALSE(read.document) << c.what;
        EXPECT_TRUE(read.error.contains(QLatin1String(c.messagePart))) << c.what << ": " << read.error.toStdString();
    }
    const ProjectDocument::ReadResult missing =
        ProjectDocument::readFromFile(QStringLiteral("/nonexistent/p.veltrixproj"));
    EXPECT_FALSE(missing.document);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("could not be opened")));
}

TEST(AProjectDocument, isRecognisedByItsExtensionInAnyCase)
{
    EXPECT_TRUE(ProjectDocument::isProjectDocumentPath(QStringLiteral("/a/List.VELTRIXPROJ")));
    EXPECT_TRUE(ProjectDocument::isProjectDocumentPath(QStringLiteral("/a/list.veltrixproj")));
    // Only the extension counts; the same word as the base name does not make a project.
    EXPECT_FALSE(ProjectDocument::isProjectDocumentPath(QStringLiteral("/a/veltrixproj.mov")));
    EXPECT_EQ(ProjectDocument::projectNameForPath(QStringLiteral("/a/Holiday 2024.veltrixproj")),
              QStringLiteral("Holiday 2024"));
}

TEST(TheWindowTitle, namesTheShownFileAndTheProject)
{
    struct Case {
        std::optional<QString> file;
        QString project;
        WindowTitle expected;
    };
    // Without a shown file the project name is left out as well. With both, the title joins the
    // file's name and the project with a dash, while the second field keeps the full path.
    const Case cases[] = {
        {std::nullopt, QString(), {"Veltrix", ""}},
        {std::nullopt, "Holiday", {"Veltrix", ""}},
        {"/m/clip.mov", QString(), {"clip.mov", "/m/clip.mov"}},
        {"/m/clip.mov", "Holiday", {"clip.mov \u2014 Holiday", "/m/clip.mov"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowTitle::forFile(c.file, c.project), c.expected) << c.expected.title.toStdString();
}
