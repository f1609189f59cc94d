/*
 * Runs oEXIV2 over sample files from the corpus directory and checks the records it builds, the
 * containers it refuses, maker-note titles, raw and HEIF sizes, and metadata removal. The tests
 * share the TheCorpus fixture, whose base classes set the library up once and skip a test when the
 * directory is absent. Samples are read in place through corpusPath, while the test that expects a
 * removal to succeed works on copies in a temporary directory.
 */
#include "ImageTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

class TheCorpus : public CorpusTest {};

// An unset MIME type compares unequal to each of these names, so such a record counts as not HEIF.
bool isHeifMime(const std::optional<QString>& mime)
{
    return mime == "image/heic" || mime == "image/heif" || mime == "image/avif";
}

// As the analysis reads a file: the image engine first, the HEIF reader for HEIF types.
std::unique_ptr<oEXIV2> readLikeTheAnalysis(const QString& path)
{
    std::unique_ptr<oEXIV2> image = oEXIV2::initWithFilename(path);
    // The first read serves a HEIF file only to learn its MIME type. Its record is then replaced
    // by that of the second reader, so a file the first reader accepted can still end as null.
    if (image && isHeifMime(image->data().mimeType))
        image = oEXIV2::initWithHeifFilePath(path);
    return image;
}

TEST_F(TheCorpus, isReadWithoutACrashFileByFile)
{
    QStringList files = QDir(corpusPath("camera-and-media")).entryList(QDir::Files, QDir::Name);
    // Guards against an incomplete corpus; sorting by name above keeps the order of the traces
    // stable between runs.
    ASSERT_GT(files.size(), 100);
    int images = 0;
    int unnamedTags = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(qPrintable(name));
        const auto image = readLikeTheAnalysis(corpusPath("camera-and-media/" + name));
        // A null result is allowed here, since the folder also holds video and audio files. The
        // totals after the loop make sure that not too many files take this way out.
        if (!image)
            continue;
        ++images;
        const ImageRecord& r = image->data();
        EXPECT_TRUE(image->isImage());
        // These check that the fields are set, not what they hold: a thumbnail count of "0" also
        // passes the next check.
        EXPECT_TRUE(r.imageWidth && r.imageHeight);
        EXPECT_TRUE(r.thumbCount);
        // Exif keys pass through a set, so a key listed twice counts once against the entries. The
        // IPTC key list is compared by its full length.
        EXPECT_EQ(QSet<QString>(r.exif.keys.begin(), r.exif.keys.end()).size(), r.exif.entries.size());
        EXPECT_EQ(r.iptc.keys.size(), r.iptc.entries.size());
        // Tags the library has no label for show their tag name instead.
        for (const QString& key : r.exif.keys) {
            // The entry is used without a null check, so this relies on each listed key having
            // one.
            const ExifEntry* entry = r.exif.find(key);
            EXPECT_FALSE(entry->label.isEmpty() || entry->value.isEmpty() || entry->ifd.isEmpty()) << qPrintable(key);
            // Takes everything from the third dot-separated part on: "Exif.Image.0x9999" gives
            // "0x9999".
            const QString tag = key.section(QLatin1Char('.'), 2);
            if (tag.startsWith(QLatin1String("0x"))) {
                ++unnamedTags;
                EXPECT_EQ(entry->label, tag) << qPrintable(key);
            }
        }
    }
    // Without these two totals the test would pass if each file were declined, or if no tag ever
    // reached the check for unnamed labels.
    EXPECT_GT(images, 60);
    EXPECT_GT(unnamedTags, 0);
}

TEST_F(TheCorpus, declinesItsVideoAndAudioContainers)
{
    for (const char* name : {"Matroska.mkv", "RIFF.avi", "ASF.wmv", "QuickTime.mov", "QuickTime.m4a", "Pentax.avi",
                             "RIFF.wav", "MP3.mp3"}) {
        const QString path = corpusPath(QStringLiteral("camera-and-media/") + QString::fromLatin1(name));
        // A null for a missing file could otherwise pass for a refusal.
        ASSERT_TRUE(QFileInfo::exists(path)) << name;
        EXPECT_FALSE(oEXIV2::initWithFilename(path)) << name;
    }
}

// The file crashes the library's QuickTime reader: the brand must keep it away from the library.
TEST_F(TheCorpus, keepsTheHostileQuickTimeFileAwayFromTheLibrary)
{
    const QString path = corpusPath("hostile/qt-brand-image-engine-crash.mp4");
    ASSERT_TRUE(QFileInfo::exists(path));
    // The brand check is asked directly first. Each entry point below takes a path of its own, so
    // each has to refuse the file by itself before the library opens it.
    EXPECT_FALSE(oEXIV2::passesContainerBrandCheck(path));
    EXPECT_FALSE(oEXIV2::initWithFilename(path));
    EXPECT_FALSE(oEXIV2::outputOnFile(path));
    EXPECT_FALSE(oEXIV2::structureOfFile(path));
    // All five removal flags are set, so the refusal cannot come from a request that asks for
    // nothing.
    EXPECT_FALSE(oEXIV2::removeMetadata({true, true, true, true, true}, path));
}

TEST_F(TheCorpus, showsTheMakerNotesOfTheCameraMakers)
{
    // Sample file and the group title that must appear among its maker-note entries.
    const std::pair<const char*, const char*> cases[] = {
        {"Canon.jpg", "Canon Tags"},   {"Nikon.jpg", "Nikon Tags"}, {"Olympus.jpg", "Olympus Tags"},
        {"Pentax.jpg", "Pentax Tags"}, {"Sony.jpg", "Sony Tags"},   {"FujiFilm.jpg", "Fujifilm Tags"},
    };
    for (const auto& [name, title] : cases) {
        SCOPED_TRACE(name);
        const auto image = oEXIV2::initWithFilename(corpusPath(QStringLiteral("camera-and-media/") + name));
        ASSERT_TRUE(image);
        QStringList titles;
        for (const QString& key : image->data().exif.keys) {
            // Only entries filed under "Makernote" count. The middle part of the key is the group
            // name that gets translated into a title, as "Image" is in "Exif.Image.Make".
            if (image->data().exif.find(key)->ifd == "Makernote")
                titles.append(oEXIV2::makernoteGroupName(key.section(QLatin1Char('.'), 1, 1)));
        }
        // At least six entries are needed, so a maker note that was found but hardly decoded does
        // not pass.
        EXPECT_GT(titles.size(), 5);
        // One matching title is enough, because a maker note may be spread over several groups.
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << qPrintable(titles.join(", "));
        EXPECT_FALSE(image->data().exif.contains("Exif.MakerNote.Offset"));
    }
}

// Sizes of the main image as these (partly stripped) samples describe it: NEF and DNG from their
// full-size sub-image, RW2 and RAF from the library's own pixel size.
TEST_F(TheCorpus, givesRawFilesTheirFormatAndMainImageSize)
{
    struct Case {
        const char* name;
        const char* type;
        const char* width;
        const char* height;
        // Group that holds the main image, or null where the engine must name none, as for the RAF
        // sample.
        const char* group;
    };
    const Case cases[] = {
        {"CanonRaw.cr2", "CR2", "1536", "1024", "Image"},  {"Nikon.nef", "NEF", "3040", "2014", "SubImage2"},
        {"Panasonic.rw2", "RW2", "3724", "2754", "Image"}, {"DNG.dng", "DNG", "3516", "2328", "SubImage1"},
        {"FujiFilm.raf", "RAF", "1440", "960", nullptr},   {"Minolta.mrw", "MRW", "3264", "2448", "Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = oEXIV2::initWithFilename(corpusPath(QStringLiteral("camera-and-media/") + c.name));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isRaw());
        EXPECT_EQ(image->data().imageType, QString::fromLatin1(c.type));
        EXPECT_EQ(image->data().imageWidth, QString::fromLatin1(c.width));
        EXPECT_EQ(image->data().imageHeight, QString::fromLatin1(c.height));
        // Ties the size to its source: the NEF reports 3040 x 2014 and must name SubImage2, not
        // the first group, as its primary one.
        if (c.group)
            EXPECT_EQ(image->tiffPrimaryGroup(), QString::fromLatin1(c.group));
        else
            EXPECT_FALSE(image->tiffPrimaryGroup());
    }
}

TEST_F(TheCorpus, readsTheHeifSamplesThroughLibheif)
{
    struct Case {
        const char* name;
        const char* type;
        const char* width;
        // Main images and thumbnails are counted apart: the HEIC sample has two images and one
        // thumbnail.
        const char* imageCount;
        const char* thumbCount;
    };
    const Case cases[] = {{"example.heic", "HEIF", "1280", "2", "1"}, {"example.avif", "AVIF", "800", "1", "0"}};
    for (const auto& [name, type, width, imageCount, thumbCount] : cases) {
        SCOPED_TRACE(name);
        const QString path = corpusPath(QStringLiteral("heif/") + name);
        const auto first = oEXIV2::initWithFilename(path);
        ASSERT_TRUE(first);
        // This MIME type is what sends a file on to the HEIF reader in readLikeTheAnalysis, so the
        // first reader must accept the file and report it.
        EXPECT_TRUE(isHeifMime(first->data().mimeType));
        const auto image = oEXIV2::initWithHeifFilePath(path);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->data().imageType, QString::fromLatin1(type));
        EXPECT_EQ(image->data().imageWidth, QString::fromLatin1(width));
        EXPECT_EQ(image->data().imageCount, QString::fromLatin1(imageCount));
        EXPECT_EQ(image->data().thumbCount, QString::fromLatin1(thumbCount));
    }
}

TEST_F(TheCorpus, removesMakerNotesFromJpegsButNotFromRawFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath("Canon.jpg");
    ASSERT_TRUE(QFile::copy(corpusPath("camera-and-media/Canon.jpg"), jpeg));
    // QFile::copy carries the permissions over, so a copy of a read-only sample could not be
    // rewritten without this.
    QFile::setPermissions(jpeg, QFile::ReadOwner | QFile::WriteOwner);
    // Only the second flag is set. It takes the maker notes and leaves the other Exif entries, as
    // the check for Exif.Image.Make shows.
    ASSERT_TRUE(oEXIV2::removeMetadata({false, true, false, false, false}, jpeg));
    const auto stripped = oEXIV2::initWithFilename(jpeg);
    ASSERT_TRUE(stripped);
    for (const QString& key : stripped->data().exif.keys)
        EXPECT_NE(stripped->data().exif.find(key)->ifd, "Makernote") << qPrintable(key);
    EXPECT_TRUE(stripped->data().exif.contains("Exif.Image.Make"));

    for (const char* name : {"CanonRaw.cr2", "Nikon.nef"}) {
        const QString raw = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(corpusPath(QStringLiteral("camera-and-media/") + name), raw));
        QFile::setPermissions(raw, QFile::ReadOwner | QFile::WriteOwner);
        // Taken after the permissions are changed and before the removal, so the comparison covers
        // the whole content of the file.
        const QByteArray before = fileBytes(raw);
        // For raw files the call reports success although it leaves each byte as it was, so
        // callers cannot take true to mean that maker notes are gone.
        EXPECT_TRUE(oEXIV2::removeMetadata({false, true, false, false, false}, raw)) << name;
        EXPECT_EQ(fileBytes(raw), before) << name;
    }

    // Nikon raw files keep make and model when the Exif data goes.
    const QString nef = dir.filePath("Nikon.nef");
    // Reuses the copy from the loop, which still equals the sample. The first flag stands for the
    // Exif data.
    ASSERT_TRUE(oEXIV2::removeMetadata({true, false, false, false, false}, nef));
    const auto nikon = oEXIV2::initWithFilename(nef);
    ASSERT_TRUE(nikon);
    EXPECT_TRUE(nikon->data().exif.contains("Exif.Image.Make"));
    EXPECT_TRUE(nikon->data().exif.contains("Exif.Image.Model"));
    // Software and exposure time have to go, which shows that the removal really ran and that make
    // and model were kept on purpose.
    EXPECT_FALSE(nikon->data().exif.contains("Exif.Image.Software"));
    EXPECT_FALSE(nikon->data().exif.contains("Exif.Photo.ExposureTime"));
}

} // namespace
