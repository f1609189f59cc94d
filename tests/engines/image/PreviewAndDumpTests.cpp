/*
 * Checks what oEXIV2 extracts from a file as separate output: preview files, the metadata listing,
 * the structure print and the raw XMP packet. The text calls share one convention, an empty text
 * for an image with nothing to show and no value for a file that cannot be read. Files that the
 * tests create go into the fixture's temporary directory.
 */
#include "ImageTestSupport.h"

#include <QTemporaryDir>

namespace {

class PreviewsAndDumps : public ImageEngineTest {
protected:
    // googletest builds a new fixture object for each test, so each one starts with an empty
    // directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

TEST_F(PreviewsAndDumps, writeEachPreviewNumberedWithItsOwnExtension)
{
    // The old entry shows that the list is replaced, not appended to.
    QStringList written{"stale"};
    EXPECT_TRUE(oEXIV2::savePreviewsOfFile(imageFixture("camera.jpg"), m_dir.path(), &written));
    // The name is built from the source's base name, a number starting at 1 and the extension of
    // the preview.
    ASSERT_EQ(written, QStringList{m_dir.filePath("camera #1.jpg")});
    // FF D8 opens a JPEG stream, so the content agrees with the extension.
    EXPECT_TRUE(fileBytes(written.first()).startsWith("\xFF\xD8"));
}

TEST_F(PreviewsAndDumps, handBackAnEmptyListForFilesWithoutPreviews)
{
    const QString text = m_dir.filePath("notes.txt");
    ASSERT_TRUE(writeBytes(text, "no image here"));
    QStringList written{"stale"};
    // Even a failed call clears the list, so callers never see old names.
    EXPECT_FALSE(oEXIV2::savePreviewsOfFile(text, m_dir.path(), &written));
    EXPECT_TRUE(written.isEmpty());
    written = {"stale"};
    // An image without previews is a success with nothing written, unlike the text file above.
    EXPECT_TRUE(oEXIV2::savePreviewsOfFile(imageFixture("plain.png"), m_dir.path(), &written));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"notes.txt"});
}

TEST_F(PreviewsAndDumps, listEveryEntryUnderItsFamilyHeading)
{
    const std::optional<QString> listing = oEXIV2::outputOnFile(imageFixture("camera.jpg"));
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->startsWith("Exif\n================\n[IFD0] Exif.Image.Make (Manufacturer): Veltrix Optics\n"));
    EXPECT_TRUE(listing->contains("\n[GPSInfo] Exif.GPSInfo.GPSLatitudeRef (GPS Latitude Reference): North\n"));
    // Three line breaks end the last Exif line and leave two empty lines before the next heading.
    EXPECT_TRUE(listing->contains("\n\n\nIPTC\n================\nKeywords (Iptc.Application2.Keywords) : alpha\n"));
    EXPECT_TRUE(listing->contains("\n\n\nXMP\n================\n"));
    EXPECT_TRUE(listing->contains("\ndc: Creator (Xmp.dc.creator) : Ada Example"));
    EXPECT_FALSE(listing->endsWith("\n"));

    // Exif and XMP without IPTC: two empty lines, then the XMP heading.
    const std::optional<QString> heic = oEXIV2::outputOnFile(imageFixture("photo.heic"));
    ASSERT_TRUE(heic);
    EXPECT_FALSE(heic->contains("IPTC"));
    // No metadata gives an empty text, while the refused container below gives no value.
    EXPECT_EQ(oEXIV2::outputOnFile(imageFixture("bare.jpg")), QString(""));
    EXPECT_FALSE(oEXIV2::outputOnFile(imageFixture("tiny.mkv")));
}

TEST_F(PreviewsAndDumps, printTheStructureOrTheLibrarysComplaint)
{
    const std::optional<QString> structure = oEXIV2::structureOfFile(imageFixture("camera.jpg"));
    ASSERT_TRUE(structure);
    EXPECT_TRUE(structure->contains("STRUCTURE OF JPEG FILE"));

    const QString damaged = m_dir.filePath("damaged.jpg");
    QByteArray bytes = fileBytes(imageFixture("camera.jpg"));
    // Cuts 40 bytes before the first FF DA, the marker that opens a JPEG scan, so the file ends
    // within its header segments.
    ASSERT_TRUE(writeBytes(damaged, bytes.left(bytes.indexOf(QByteArray("\xFF\xDA", 2)) - 40)));
    const std::optional<QString> complaint = oEXIV2::structureOfFile(damaged);
    ASSERT_TRUE(complaint);
    // The library's exception comes back as the text itself, so a set result does not mean that
    // the structure could be read.
    EXPECT_TRUE(complaint->startsWith("Exiv2 exception: ")) << qPrintable(*complaint);
}

TEST_F(PreviewsAndDumps, giveTheRawXmpPacketOrEmptyText)
{
    const std::optional<QString> xmp = oEXIV2::rawXmpOfFile(imageFixture("camera.jpg"));
    ASSERT_TRUE(xmp);
    EXPECT_TRUE(xmp->contains("<x:xmpmeta"));
    EXPECT_TRUE(xmp->contains("Ada Example"));
    // An image without XMP gives an empty text; a missing file gives no value.
    EXPECT_EQ(oEXIV2::rawXmpOfFile(imageFixture("bare.jpg")), QString(""));
    EXPECT_FALSE(oEXIV2::rawXmpOfFile(m_dir.filePath("missing.jpg")));
}

} // namespace
