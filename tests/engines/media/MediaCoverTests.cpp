// Covers and thumbnails written from the fixtures.
#include "MediaTestSupport.h"

#include "core/Utilities.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Saves the pictures embedded in fixtures into temporary folders and checks three things together:
// the answer, the list of written paths and the files that really appear. The helpers reduce a
// path to its bytes or its bare name, so that expectations need not know the temporary folder. The
// list argument has three outcomes that the tests keep apart: filled on success, emptied when
// there is nothing to write or a write fails, and left alone when the media file cannot be opened.
// The in-memory cover is then held against the first file written.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

TEST(TheCoverExtraction, savesEachPictureUnderItsTypeAndExtension)
{
    const struct {
        const char* file;
        QStringList names;
        QSize size;
    } cases[] = {
        {"cover.mp3", {"Cover (front).png"}, QSize(64, 64)},
        {"covers2.mp3", {"Cover (front).jpg", "Cover (front) (1).jpg"}, QSize(48, 48)},
        // The MP4 cover box gives neither a type nor a MIME type.
        {"video.mp4", {"Cover.jpg"}, QSize(64, 64)},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList written;
        ASSERT_TRUE(oMediaInfo::saveCoversOfFile(mediaFixture(c.file), dir.path(), &written)) << c.file;
        EXPECT_EQ(namesOf(written), c.names) << c.file;
        // Counting the folder's files as well catches a picture that was written but not listed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.names.size()) << c.file;
        for (const QString& path : written) {
            EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            // A file that cannot be read or decoded gives a null image of size 0 x 0, which fails
            // here too.
            EXPECT_EQ(QImage::fromData(contentsOf(path)).size(), c.size) << c.file;
        }
    }
}

TEST(TheCoverExtraction, neverOverwritesAnEarlierPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString earlier = dir.filePath("Cover (front).png");
    {
        // The inner block closes the file, so its bytes are on disk before the extraction looks
        // for a free name.
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QStringList first, second;
    ASSERT_TRUE(oMediaInfo::saveCoversOfFile(mediaFixture("cover.mp3"), dir.path(), &first));
    ASSERT_TRUE(oMediaInfo::saveCoversOfFile(mediaFixture("cover.mp3"), dir.path(), &second));
    // The plain name is taken, so the first run gets (1); the second run finds both names taken
    // and gets (2).
    EXPECT_EQ(namesOf(first), QStringList{"Cover (front) (1).png"});
    EXPECT_EQ(namesOf(second), QStringList{"Cover (front) (2).png"});
    EXPECT_EQ(contentsOf(earlier), "keep me");
    EXPECT_EQ(contentsOf(first.first()), contentsOf(second.first()));
}

TEST(TheCoverExtraction, answersTrueWithNothingWrittenForAFileWithoutPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* file : {"mono.wav", "notes.txt", "multi.mkv"}) {
        // The stale entry shows that the list is cleared even when no picture is found.
        QStringList written{"stale"};
        EXPECT_TRUE(oMediaInfo::saveCoversOfFile(mediaFixture(file), dir.path(), &written)) << file;
        EXPECT_TRUE(written.isEmpty()) << file;
    }
    // The list may be left out. The three files above used this same folder, so finding one PNG
    // also proves that they left nothing behind.
    EXPECT_TRUE(oMediaInfo::saveCoversOfFile(mediaFixture("cover.mp3"), dir.path()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Cover (front).png"});
}

TEST(TheCoverExtraction, answersFalseForAFileItCannotOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList written{"untouched"};
    EXPECT_FALSE(oMediaInfo::saveCoversOfFile(mediaFixture("missing.mp3"), dir.path(), &written));
    EXPECT_EQ(written, QStringList{"untouched"});
}

TEST(TheCoverExtraction, failsWhenAPictureCannotBeWritten)
{
    QStringList written{"stale"};
    // Here the media file opens and has a cover, but the target folder does not exist. Unlike the
    // missing file above, this clears the list.
    EXPECT_FALSE(oMediaInfo::saveCoversOfFile(mediaFixture("cover.mp3"), "/nonexistent-folder/covers", &written));
    EXPECT_TRUE(written.isEmpty());
}

TEST(TheFirstCover, isTheBytesOfTheFirstPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList written;
    ASSERT_TRUE(oMediaInfo::saveCoversOfFile(mediaFixture("covers2.mp3"), dir.path(), &written));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(oMediaInfo::coverOrThumbnailAtFile(mediaFixture("covers2.mp3")), contentsOf(written.first()));

    const auto png = oMediaInfo::coverOrThumbnailAtFile(mediaFixture("cover.mp3"));
    ASSERT_TRUE(png);
    // These are the eight signature bytes of a PNG, so the picture comes back as raw image data
    // and not as Base64 text.
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
}

TEST(TheFirstCover, isAbsentWithoutAPicture)
{
    // A file that cannot be opened gives the same empty answer as one without a picture.
    for (const char* file : {"mono.wav", "notes.txt", "multi.mkv", "missing.mp3"})
        EXPECT_EQ(oMediaInfo::coverOrThumbnailAtFile(mediaFixture(file)), std::nullopt) << file;
}
