/*
 * Checks how attachments named in an ExifTool JSON answer become files in a folder the caller
 * chose. The answers are written inline and handed to the saver directly, so no ExifTool process
 * or media file is needed. The naming tests cover the step that turns an attachment's name into a
 * target path; the saver tests then run the whole way from answer to bytes on disk, with the list
 * of saved paths as a second result. Each test works in a temporary folder of its own and looks at
 * what really lies there afterwards.
 */
#include "engines/tagtool/ExifToolUtilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The marker makes a missing file fail a comparison visibly, where an empty result could pass for
// an empty file.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns void because the ASSERT macros need that. A failure leaves only this helper, and the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file below root, relative to it.
QStringList filesBelow(const QString& root)
{
    QStringList found;
    // Hidden files are included so that a stray file with a leading dot is noticed too.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    // The iterator promises no order, so sorting is what makes the list comparable.
    found.sort();
    return found;
}

// Places the entries after a tag that is no attachment. They must be at least one JSON member
// without a trailing comma, or the object does not parse.
QByteArray attachmentAnswer(const QByteArray& entries)
{
    return R"([{"SourceFile": "m.mkv", "Matroska:Matroska:Video::Title": "t", )" + entries + "}]";
}

// "\x00\x01\xff\xfePNG" as ExifTool writes binary data.
const QByteArray kBinary("\x00\x01\xff\xfePNG", 7);
// The seven bytes of kBinary: three groups of four characters, the last one padded with two equals
// signs.
const char* const kBinaryBase64 = "base64:AAH//lBORw==";

} // namespace

// What follows the last slash is the name, and an empty rest, "." or ".." is refused. So
// "a/b/c.tar.gz" gives "c.tar.gz", while "folder/" and "a/.." give no path.
TEST(TheAttachmentNaming, keepsOnlyTheLastPathComponentInsideTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        const char* leaf; // null: refused
    } cases[] = {
        {"readme.txt", "readme.txt"},
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"a/b/c.tar.gz", "c.tar.gz"},
        {"..\\..\\y", "..\\..\\y"}, // a backslash is an ordinary character here
        {".hidden", ".hidden"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"a/..", nullptr},
        {"../.", nullptr},
        {"folder/", nullptr},
        {"/", nullptr},
    };
    for (const auto& c : cases) {
        const auto target = ExifToolUtilities::_embeddedFileTargetPath(QString::fromUtf8(c.name), dir.path());
        if (!c.leaf) {
            EXPECT_FALSE(target) << c.name;
            continue;
        }
        ASSERT_TRUE(target) << c.name;
        EXPECT_EQ(*target, dir.filePath(c.leaf)) << c.name;
        // A second check that does not rely on the expected leaf: the parent of the target must be
        // the folder itself.
        EXPECT_EQ(QFileInfo(*target).absolutePath(), QFileInfo(dir.path()).absoluteFilePath()) << c.name;
    }
    // The zero character is added as a QChar because a C string would end at it. Such a name is
    // refused, not shortened to "x".
    EXPECT_FALSE(ExifToolUtilities::_embeddedFileTargetPath(QString("x") + QChar(0) + "y", dir.path()));
}

// The folder part is dropped first, leaving x.txt, which is taken. The number then goes before the
// extension.
TEST(TheAttachmentNaming, picksAFreshNameBesideAnExistingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("x.txt"), "mine");
    EXPECT_EQ(ExifToolUtilities::_embeddedFileTargetPath("../x.txt", dir.path()), dir.filePath("x (1).txt"));
}

TEST(TheAttachmentSaver, writesBinaryAndTextAttachmentsUnderTheirLastNameComponent)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Three levels below the root on purpose: "../../../escape.bin", if followed, would land in
    // the root, where the listing from root.path() would show it.
    const QString target = root.filePath("a/b/target");
    ASSERT_TRUE(QDir().mkpath(target));

    // Three attachments can be saved. Copy3 has data but no name, Copy4 a name but empty data,
    // Copy5 a name that is refused, and the QuickTime pair belongs to another group. The \n inside
    // the raw string is a JSON escape that the parser turns into a line break.
    const QByteArray answer = attachmentAnswer(QByteArray(R"(
        "Matroska:Matroska:Video::AttachedFileName": "../../../escape.bin",
        "Matroska:Matroska:Video::AttachedFileData": ")") +
                                               kBinaryBase64 + R"(",
        "Matroska:Matroska:Video:Copy1:AttachedFileName": "notes.txt",
        "Matroska:Matroska:Video:Copy1:AttachedFileData": "Plain text\nsecond line\n",
        "Matroska:Matroska:Video:Copy2:AttachedFileName": "number.txt",
        "Matroska:Matroska:Video:Copy2:AttachedFileData": 2024,
        "Matroska:Matroska:Video:Copy3:AttachedFileData": "base64:bm8gbmFtZQ==",
        "Matroska:Matroska:Video:Copy4:AttachedFileName": "empty.bin",
        "Matroska:Matroska:Video:Copy4:AttachedFileData": "base64:",
        "Matroska:Matroska:Video:Copy5:AttachedFileName": "..",
        "Matroska:Matroska:Video:Copy5:AttachedFileData": "base64:bm8gbmFtZQ==",
        "QuickTime:QuickTime:Video::AttachedFileName": "other.bin",
        "QuickTime:QuickTime:Video::AttachedFileData": "base64:bm8gbmFtZQ=="
    )");

    // The old entry must be gone afterwards, as the saver replaces the list. The entries it passes
    // over do not turn the answer into false.
    QStringList saved = {"stale"};
    ASSERT_TRUE(ExifToolUtilities::_saveEmbeddedFilesFromAnswer(answer, target, &saved));

    const QStringList expected = {target + "/escape.bin", target + "/notes.txt", target + "/number.txt"};
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(filesBelow(root.path()),
              QStringList({"a/b/target/escape.bin", "a/b/target/notes.txt", "a/b/target/number.txt"}));
    EXPECT_EQ(contents(expected[0]), kBinary);
    EXPECT_EQ(contents(expected[1]), "Plain text\nsecond line\n");
    EXPECT_EQ(contents(expected[2]), "2024");
}

TEST(TheAttachmentSaver, neverOverwritesAFileAlreadyThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("cover.bin"), "the user's own file");
    const QByteArray answer = attachmentAnswer(QByteArray(R"(
        "Matroska:Matroska:Video::AttachedFileName": "cover.bin",
        "Matroska:Matroska:Video::AttachedFileData": ")") +
                                               kBinaryBase64 + R"(")");

    QStringList saved;
    ASSERT_TRUE(ExifToolUtilities::_saveEmbeddedFilesFromAnswer(answer, dir.path(), &saved));
    // The same answer again, now without a list, which is allowed. With cover.bin and cover
    // (1).bin both taken, this run has to settle on cover (2).bin.
    ASSERT_TRUE(ExifToolUtilities::_saveEmbeddedFilesFromAnswer(answer, dir.path(), nullptr));

    EXPECT_EQ(saved, QStringList({dir.filePath("cover (1).bin")}));
    EXPECT_EQ(contents(dir.filePath("cover.bin")), "the user's own file");
    EXPECT_EQ(contents(dir.filePath("cover (1).bin")), kBinary);
    EXPECT_EQ(contents(dir.filePath("cover (2).bin")), kBinary);
}

TEST(TheAttachmentSaver, answersWhetherEveryAttachmentWasWrittenWithAnEmptyListWhenNoneWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray withAttachment = attachmentAnswer(R"(
        "Matroska:Matroska:Video::AttachedFileName": "a.txt",
        "Matroska:Matroska:Video::AttachedFileData": "text")");
    // Having nothing to save counts as success; a folder that does not exist does not. In both
    // cases the answer itself was readable, so the list is emptied.
    const struct {
        const char* name;
        QByteArray answer;
        QString folder;
        bool allWritten;
    } cases[] = {
        {"no attachment", attachmentAnswer(R"("Matroska:Matroska:Video::Duration": "1 s")"), dir.path(), true},
        {"missing folder", withAttachment, dir.filePath("missing"), false},
    };
    for (const auto& c : cases) {
        QStringList saved = {"stale"};
        EXPECT_EQ(ExifToolUtilities::_saveEmbeddedFilesFromAnswer(c.answer, c.folder, &saved), c.allWritten) << c.name;
        EXPECT_TRUE(saved.isEmpty()) << c.name;
    }
    EXPECT_TRUE(filesBelow(dir.path()).isEmpty());
}

// An answer that is not an array holding a file object leaves the caller's list as it was, unlike
// a readable answer whose files could not be written.
TEST(TheAttachmentSaver, answersFalseAndLeavesTheListAloneForUnreadableAnswers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QByteArray answer;
    } cases[] = {
        {"empty", ""},
        {"error text", "Error: File not found - x.mkv\n"},
        {"cut short", R"([{"Matroska:Matroska:Video::AttachedFileName": "a.txt")"},
        {"empty array", "[]"},
        {"object root", R"({"Matroska:Matroska:Video::AttachedFileName": "a.txt"})"},
    };
    for (const auto& c : cases) {
        QStringList saved = {"untouched"};
        EXPECT_FALSE(ExifToolUtilities::_saveEmbeddedFilesFromAnswer(c.answer, dir.path(), &saved)) << c.name;
        EXPECT_EQ(saved, QStringList({"untouched"})) << c.name;
    }
}
