/*
 * Checks the record that initWithHeifFilePath builds from small HEIC and AVIF fixtures, the brand
 * helpers that tell the two apart, and the MIME types by which initWithFilename points to this
 * reader. Damaged inputs are made from the HEIC fixture in a temporary directory. Where a message
 * matters, a LogCapture is created before the read so that it sees what the reader logs.
 */
#include "ImageTestSupport.h"

#include "tests/core/LogCapture.h"

#include <QTemporaryDir>

namespace {

class TheHeifReader : public ImageEngineTest {};

TEST_F(TheHeifReader, readsAHeicWithItsExifXmpAndThumbnails)
{
    const auto image = oEXIV2::initWithHeifFilePath(imageFixture("photo.heic"));
    ASSERT_TRUE(image);
    const ImageRecord& r = image->data();
    EXPECT_TRUE(image->isImage());
    EXPECT_EQ(image->filepath(), imageFixture("photo.heic"));
    EXPECT_EQ(r.imageType, "HEIF");
    EXPECT_EQ(r.imageWidth, "320");
    EXPECT_EQ(r.imageHeight, "240");
    EXPECT_EQ(r.imageCount, "1");
    EXPECT_EQ(r.thumbCount, "2");
    // The comparison depends on order: the larger thumbnail comes first, and the two entries agree
    // with the thumbnail count of 2.
    EXPECT_EQ(r.previews, (QStringList{"160 x 120", "80 x 60"}));
    // The HEIF reader leaves the MIME type unset, although initWithFilename reports image/heic for
    // this same file.
    EXPECT_FALSE(r.mimeType || r.thumb || r.thumbHeight);
    ASSERT_TRUE(r.exif.find("Exif.Image.Make"));
    EXPECT_EQ(r.exif.find("Exif.Image.Make")->value, "Veltrix Optics");
    // The text that orientationDegrees gives for orientation 6.
    EXPECT_EQ(r.imageOrientationDegrees, QStringLiteral("270° CW"));
    EXPECT_EQ(r.easyAccess.GPS, QStringLiteral("55°45'21\"N 37°37'3\"W"));
    ASSERT_TRUE(r.xmp.find("Xmp.dc.creator"));
    EXPECT_EQ(r.xmp.find("Xmp.dc.creator")->group, "dc");
    // Only an nclx colour description: no ICC keys.
    EXPECT_FALSE(r.ICCProfileColorSpaceModel || r.ICCProfileColorSpace);
}

TEST_F(TheHeifReader, tellsAvifFromTheOtherFlavoursByItsBrands)
{
    const auto avif = oEXIV2::initWithHeifFilePath(imageFixture("photo.avif"));
    ASSERT_TRUE(avif);
    EXPECT_EQ(avif->data().imageType, "AVIF");
    EXPECT_EQ(avif->data().imageWidth, "64");
    EXPECT_EQ(avif->data().thumbCount, "0");
    // Without thumbnails the list is unset, not empty, while the count is still given as "0".
    EXPECT_FALSE(avif->data().previews);
    EXPECT_EQ(oEXIV2::imageFormatInFile(imageFixture("photo.avif")), "AVIF");
    // Only the AVIF file gets a format name here; for HEIC the answer is unset even though its
    // brands can be read.
    EXPECT_FALSE(oEXIV2::imageFormatInFile(imageFixture("photo.heic")));

    const auto brands = oEXIV2::compatibleBrandsInFile(imageFixture("photo.heic"));
    ASSERT_TRUE(brands);
    EXPECT_EQ(brands->first(), "heic");
    EXPECT_TRUE(brands->contains("mif1"));
    EXPECT_TRUE(oEXIV2::compatibleBrandsInFile(imageFixture("photo.avif"))->contains("avif"));
}

TEST_F(TheHeifReader, answersNullForShortOrUnreadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tiny = dir.filePath("tiny.heic");
    // The explicit length keeps the zero bytes. The literal is split because "f" is a hex digit
    // and would be read as part of \x18. The seven bytes stop one short of a complete size and
    // "ftyp" box header.
    ASSERT_TRUE(writeBytes(tiny, QByteArray("\0\0\0\x18"
                                            "fty",
                                            7)));
    EXPECT_FALSE(oEXIV2::compatibleBrandsInFile(tiny));
    EXPECT_FALSE(oEXIV2::imageFormatInFile(tiny));
    EXPECT_FALSE(oEXIV2::compatibleBrandsInFile(dir.filePath("missing.heic")));

    const QString truncated = dir.filePath("truncated.heic");
    // Keeps the first 300 bytes, so the container begins properly but its content is cut off.
    ASSERT_TRUE(writeBytes(truncated, fileBytes(imageFixture("photo.heic")).left(300)));
    LogCapture log;
    EXPECT_FALSE(oEXIV2::initWithHeifFilePath(truncated));
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().last().startsWith("libheif: ")) << qPrintable(log.lines().last());
    // The last line must carry a message after the prefix, not the prefix alone.
    EXPECT_GT(log.lines().last().size(), QStringLiteral("libheif: ").size());
}

TEST_F(TheHeifReader, skipsAnExifBlockWithoutTiffHeaderAndReadsTheRest)
{
    QByteArray bytes = fileBytes(imageFixture("photo.heic"));
    // The pattern is "Exif" with two zero bytes, then the four-byte big-endian TIFF header, ten
    // bytes in all; the length is given because of the zeros.
    const qsizetype header = bytes.indexOf(QByteArray("Exif\0\0MM\0*", 10));
    ASSERT_GE(header, 0);
    // Offset 6 is the first "M" of the byte-order mark. Overwriting one byte keeps the file size,
    // so the offsets stored in the container still hold.
    bytes[header + 6] = 'X';
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("noheader.heic");
    ASSERT_TRUE(writeBytes(path, bytes));

    LogCapture log;
    const auto image = oEXIV2::initWithHeifFilePath(path);
    ASSERT_TRUE(image);
    EXPECT_TRUE(log.lines().contains("HEIF: Could not find location of TIFF header in Exif metadata"));
    // The bad block costs only the Exif entries; the XMP data and both thumbnails are still read.
    EXPECT_TRUE(image->data().exif.isEmpty());
    EXPECT_TRUE(image->data().xmp.contains("Xmp.dc.creator"));
    EXPECT_EQ(image->data().thumbCount, "2");
}

TEST_F(TheHeifReader, isReachedThroughTheHeicMimeTypeOfTheImageEngine)
{
    const auto first = oEXIV2::initWithFilename(imageFixture("photo.heic"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data().mimeType, "image/heic");
    const auto avif = oEXIV2::initWithFilename(imageFixture("photo.avif"));
    ASSERT_TRUE(avif);
    EXPECT_EQ(avif->data().mimeType, "image/avif");
}

} // namespace
