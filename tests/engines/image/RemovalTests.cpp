/*
 * Strips chosen groups of metadata from images and checks both what is gone and what has to
 * survive. Nearly every test works on a throwaway file in m_dir, calls oEXIV2::removeMetadata() on
 * it and then reads the file again, either as a record through reread() or as raw bytes. Tests of
 * failing calls expect false, unchanged bytes, a line in the log and no stray file in the folder.
 * The later tests look at the file itself: permissions, hard links, extended attributes and
 * symbolic links have to outlast the rewrite.
 */
#include "ImageTestSupport.h"

#include "tests/core/LogCapture.h"

#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>

namespace {

class MetadataRemoval : public ImageEngineTest {
protected:
    // A fatal failure in SetUp() makes the framework skip the test body, so no test runs without
    // its folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString copyOf(const char* fixture)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(fixture));
        // QFile::copy() refuses to overwrite, so an earlier copy has to go first. This lets a loop
        // ask for the same fixture again and get a fresh one.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(imageFixture(fixture), path));
        // A copy can take over read-only permissions from the fixture, and then the removal would
        // fail for the wrong reason.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    static ImageRecord reread(const QString& path)
    {
        const auto image = oEXIV2::initWithFilename(path);
        EXPECT_TRUE(image) << qPrintable(path);
        // A failed read is recorded above and gives an empty record, so that the calling test can
        // go on without a null check.
        return image ? image->data() : ImageRecord();
    }
    QTemporaryDir m_dir;
};

using Options = oEXIV2::_oEXIV2Metadata;

mode_t modeOf(const QString& path)
{
    // The mask drops the file type bits and keeps the permission bits with setuid, setgid and
    // sticky. A failed stat gives 0, which matches none of the modes the tests expect.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct RemovalCase {
    const char* name;
    // The flags are positional: Exif, maker note, GPS, IPTC, XMP, in this order.
    Options options;
    std::vector<const char*> gone;
    std::vector<const char*> kept;
};

TEST_F(MetadataRemoval, removesExactlyTheChosenGroups)
{
    // The groups overlap less than their names suggest. Removing Exif leaves the orientation, the
    // GPS data and the thumbnail alone. Removing GPS also takes the coordinates held in XMP, but
    // leaves GPSVersionID. Asking for a maker note where there is none still succeeds and takes
    // nothing else along.
    const RemovalCase cases[] = {
        {"exif",
         {true, false, false, false, false},
         {"Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Artist", "Exif.Image.Copyright", "Exif.Photo.FNumber",
          "Exif.Photo.DateTimeOriginal", "Exif.Photo.ExposureTime"},
         {"Exif.Image.Orientation", "Exif.GPSInfo.GPSLatitude", "Exif.Thumbnail.Compression",
          "Iptc.Application2.Keywords", "Xmp.dc.creator", "Xmp.exif.GPSLatitude"}},
        {"gps",
         {false, false, true, false, false},
         {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLongitude",
          "Xmp.exif.GPSLatitude", "Xmp.exif.GPSLongitude"},
         {"Exif.GPSInfo.GPSVersionID", "Exif.Image.Make", "Xmp.dc.creator", "Xmp.crs.Exposure2012"}},
        {"gps and xmp",
         {false, false, true, false, true},
         {"Exif.GPSInfo.GPSLatitude", "Xmp.exif.GPSLatitude", "Xmp.dc.creator", "Xmp.GPano.ProjectionType"},
         {"Exif.GPSInfo.GPSVersionID", "Iptc.Application2.Keywords", "Exif.Photo.FNumber"}},
        {"iptc",
         {false, false, false, true, false},
         {"Iptc.Application2.Keywords"},
         {"Exif.Image.Make", "Xmp.dc.creator"}},
        {"makernote on a jpeg without one",
         {false, true, false, false, false},
         {},
         {"Exif.Image.Make", "Exif.Photo.FNumber", "Iptc.Application2.Keywords", "Xmp.dc.creator"}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so a key removed by an earlier case cannot hide a
        // mistake in a later one.
        const QString path = copyOf("camera.jpg");
        ASSERT_TRUE(oEXIV2::removeMetadata(c.options, path));
        const ImageRecord r = reread(path);
        // The case lists mix the three families, so a key is looked up in all of them.
        auto has = [&](const QString& key) {
            return r.exif.contains(key) || r.iptc.contains(key) || r.xmp.contains(key);
        };
        for (const char* key : c.gone)
            EXPECT_FALSE(has(QString::fromLatin1(key))) << key;
        for (const char* key : c.kept)
            EXPECT_TRUE(has(QString::fromLatin1(key))) << key;
        // An empty record would pass every check for a key that is gone. The width shows that the
        // picture was really read.
        EXPECT_EQ(r.imageWidth, "320");
    }
}

TEST_F(MetadataRemoval, keepsLegacyTextByteForByte)
{
    // What stays is written back in the bytes it came in, never converted to UTF-8 on the way.
    const struct {
        const char* name;
        Options options;
        // This key stands for the removed family; the byte strings below belong to the other
        // family, which has to come through unchanged.
        const char* gone;
        std::vector<QByteArray> keptBytes;
    } cases[] = {
        {"iptc",
         {false, false, false, true, false},
         "Iptc.Application2.City",
         {"\x8a\xe1rka Nov\xe1kov\xe1", "ASCII\0\0\0Caf\xe9", QByteArray("T\0i\0t\0e\0l\0 \0p\0\xe5\0", 16)}},
        {"exif",
         {true, false, false, false, false},
         "Exif.Image.Artist",
         {"Portr\xe4tt p\xe5 Eva", "G\xf6teborg", "\xa9 2004 Nobody", "\xc3\x85sa Str\xc3\xb6m"}},
    };
    // The state before is read from the fixture itself, which no case writes to.
    const ImageRecord before = reread(imageFixture("legacy.jpg"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = copyOf("legacy.jpg");
        ASSERT_TRUE(oEXIV2::removeMetadata(c.options, path));
        const QByteArray bytes = fileBytes(path);
        for (const QByteArray& kept : c.keptBytes)
            EXPECT_TRUE(bytes.contains(kept)) << kept.toHex().constData();
        // These are the UTF-8 spellings of text the fixture holds in single-byte form: an ö stored
        // as F6 would turn into C3 B6. Finding one means the text was converted on the way.
        EXPECT_FALSE(bytes.contains("G\xc3\xb6teborg") || bytes.contains("\xc5\xa0\xc3\xa1rka"));
        const ImageRecord after = reread(path);
        EXPECT_FALSE(after.exif.contains(c.gone) || after.iptc.contains(c.gone));
        // Going through the keys that are left catches invented keys as well as changed values. A
        // key that went missing is not noticed here; the byte comparison above looks after that
        // side.
        for (const QString& key : after.exif.keys) {
            ASSERT_TRUE(before.exif.find(key)) << qPrintable(key);
            EXPECT_EQ(*after.exif.find(key), *before.exif.find(key)) << qPrintable(key);
        }
        for (const QString& key : after.iptc.keys) {
            ASSERT_TRUE(before.iptc.find(key)) << qPrintable(key);
            EXPECT_EQ(*after.iptc.find(key), *before.iptc.find(key)) << qPrintable(key);
        }
        // With both families empty the two loops would have compared nothing and still passed.
        EXPECT_FALSE(after.exif.isEmpty() && after.iptc.isEmpty());
    }
}

TEST_F(MetadataRemoval, keepsThePermissionsOfTheRewrittenFile)
{
    const QString path = copyOf("camera.jpg");
    // This differs from the 0600 that copyOf() sets, so group read has to be carried over on
    // purpose.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(oEXIV2::removeMetadata({true, true, true, true, true}, path));
    EXPECT_EQ(modeOf(path), 0640u);
    // Hidden files are counted too, so a forgotten temporary file with a leading dot would show
    // up.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(reread(path).xmp.isEmpty());
}

TEST_F(MetadataRemoval, leavesTheFileUntouchedWhenNothingIsToBeRemoved)
{
    // Either no group is chosen, or the chosen one does not occur in the file. Both count as
    // success, and the bytes must be identical, so a harmless-looking rewrite with the same
    // content but another layout would fail.
    const std::pair<const char*, Options> cases[] = {
        {"camera.jpg", {false, false, false, false, false}},
        {"plain.png", {false, false, false, true, false}},
        {"plain.png", {false, false, false, false, true}},
    };
    for (const auto& [fixture, options] : cases) {
        const QString path = copyOf(fixture);
        const QByteArray before = fileBytes(path);
        EXPECT_TRUE(oEXIV2::removeMetadata(options, path)) << fixture;
        EXPECT_EQ(fileBytes(path), before) << fixture;
    }
}

TEST_F(MetadataRemoval, refusesAReadOnlyFileAndLeavesItByteForByte)
{
    const QString path = copyOf("camera.jpg");
    const QByteArray before = fileBytes(path);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0440), 0);
    // The capture has to exist before the call whose message it is meant to collect.
    LogCapture log;
    EXPECT_FALSE(oEXIV2::removeMetadata({true, false, true, true, true}, path));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(modeOf(path), 0440u);
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().startsWith("exception in removeMetadata(): "));
    // The message ends in the bare file name, without the folder.
    EXPECT_TRUE(log.lines().last().endsWith(", file: camera.jpg"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(MetadataRemoval, leavesADamagedFileByteForByte)
{
    // The metadata segments are there, the frame header is cut short.
    const QString path = m_dir.filePath("damaged.jpg");
    const QByteArray whole = fileBytes(imageFixture("camera.jpg"));
    // The embedded thumbnail is a JPEG with a start-of-scan marker of its own, so the search runs
    // from the end to find that of the main picture.
    const qsizetype scan = whole.lastIndexOf(QByteArray("\xFF\xDA", 2));
    // A missing marker gives -1. The check also keeps the length passed to left() above zero.
    ASSERT_GT(scan, 10);
    ASSERT_TRUE(writeBytes(path, whole.left(scan - 10)));
    const QByteArray before = fileBytes(path);
    LogCapture log;
    EXPECT_FALSE(oEXIV2::removeMetadata({true, true, true, true, true}, path));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(!log.lines().isEmpty() && log.lines().last().startsWith("exception in removeMetadata(): "));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"damaged.jpg"});
}

TEST_F(MetadataRemoval, leavesTheFileByteForByteWhenTheDiskFillsUp)
{
    const QString path = copyOf("camera.jpg");
    const QByteArray before = fileBytes(path);
    // A file size limit below the file's size stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write beyond the limit fails with an error. Its default action
    // would end the whole test process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, which allows an ordinary process to
    // raise the soft one again afterwards.
    small.rlim_cur = rlim_t(before.size() / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    // The result is stored first so that the old limit is back before any check runs or writes
    // output.
    const bool removed = oEXIV2::removeMetadata({false, false, false, true, false}, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(removed);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(!log.lines().isEmpty() && log.lines().last().startsWith("exception in removeMetadata(): "));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"camera.jpg"});
}

TEST_F(MetadataRemoval, answersFalseForAFileThatIsNoImage)
{
    const QString path = m_dir.filePath("notes.txt");
    ASSERT_TRUE(writeBytes(path, "plain words"));
    LogCapture log;
    EXPECT_FALSE(oEXIV2::removeMetadata({true, true, true, true, true}, path));
    EXPECT_EQ(fileBytes(path), QByteArray("plain words"));
    // One failure gives exactly one line, so the error is not reported again on its way up.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("exception in removeMetadata(): "));
    EXPECT_TRUE(log.lines().first().endsWith(", file: notes.txt")) << qPrintable(log.lines().first());
}

TEST_F(MetadataRemoval, rewritesTheSameFileSoEveryNameSeesItAndItsAttributesStay)
{
    // In a folder nobody may write to: the rewrite makes no file beside the image.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Anything the call may store under the user's data folder goes into the temporary folder
    // instead, outside the locked one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/camera.jpg");
    const QString other = folder + QStringLiteral("/same photo.jpg");
    ASSERT_TRUE(QFile::copy(imageFixture("camera.jpg"), path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // A hard link gives the same file a second name; both names lead to one inode.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray comment = "holiday, do not share";
    // Not every file system takes user attributes. If setting one fails, the check further down is
    // left out rather than failed.
    const bool xattrs = ::setxattr(QFile::encodeName(path).constData(), "user.xdg.comment", comment.constData(),
                                   static_cast<size_t>(comment.size()), 0) == 0;
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(reread(other).exif.contains(QStringLiteral("Exif.GPSInfo.GPSLatitude")));
    // Without write permission on the folder no file in it can be created, renamed or deleted,
    // while the image itself stays writable. Only a rewrite in place can succeed.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    QString reason;
    // The result is kept until the folder is writable again. An assertion that left the test
    // earlier would leave a folder that cannot be cleaned up.
    const bool removed = oEXIV2::removeMetadata({false, false, true, false, false}, path, &reason);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    qputenv("XDG_DATA_HOME", savedDataHome);
    ASSERT_TRUE(removed) << reason.toStdString();

    EXPECT_FALSE(reread(other).exif.contains(QStringLiteral("Exif.GPSInfo.GPSLatitude")))
        << "the other name of the file shows no position either";
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &after), 0);
    // Writing a new file and renaming it over the old one would give this name another inode and
    // lower the link count to 1, leaving the position readable under the second name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (xattrs) {
        char value[64] = {};
        const ssize_t size = ::getxattr(QFile::encodeName(other).constData(), "user.xdg.comment", value, sizeof value);
        // A failed read returns -1, which becomes an empty array here and so fails the comparison.
        EXPECT_EQ(QByteArray(value, size > 0 ? int(size) : 0), comment);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left beside it";
}

TEST_F(MetadataRemoval, followsASymbolicLinkAndKeepsIt)
{
    const QString target = copyOf("camera.jpg");
    const QString link = m_dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(oEXIV2::removeMetadata({false, false, false, true, false}, link));
    // Replacing the file at the link's path would have turned the link into an ordinary file and
    // left the target as it was. The next check shows that the target is what changed.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(reread(target).iptc.isEmpty());
}

} // namespace
