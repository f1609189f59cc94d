/*
 * Feeds fixture files and small files built on the spot to the image engine and compares what
 * comes back with exact expected strings. Tests that expect a picture mostly load it through the
 * fixture's read(), stop if the pointer is null, and then look at the ImageRecord behind data().
 * Tests of input that has to be declined call the static entry points directly and expect null or
 * false. The last few cover blocking files, reads on several threads at once, and reading from
 * memory instead of a path.
 */
#include "ImageTestSupport.h"

#include "tests/core/LogCapture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

namespace {

class TheImageEngine : public ImageEngineTest {
protected:
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is only
    // recorded here and the null pointer is still returned. Callers have to assert on the result
    // before they dereference it.
    static std::unique_ptr<oEXIV2> read(const char* fixture)
    {
        std::unique_ptr<oEXIV2> image = oEXIV2::initWithFilename(imageFixture(fixture));
        EXPECT_TRUE(image) << fixture;
        return image;
    }
};

TEST_F(TheImageEngine, condensesACameraJpegIntoTheRecord)
{
    const auto image = read("camera.jpg");
    ASSERT_TRUE(image);
    const ImageRecord& r = image->data();
    EXPECT_TRUE(image->isImage());
    EXPECT_FALSE(image->isRaw());
    EXPECT_FALSE(image->tiffPrimaryGroup());
    EXPECT_EQ(image->filepath(), imageFixture("camera.jpg"));
    EXPECT_EQ(r.mimeType, "image/jpeg");
    EXPECT_EQ(r.imageType, "JPEG");
    EXPECT_EQ(r.imageWidth, "320");
    EXPECT_EQ(r.imageHeight, "240");
    EXPECT_EQ(r.imageOrientationDegrees, QStringLiteral("270° CW"));
    EXPECT_FALSE(r.imageCount);

    ASSERT_FALSE(r.exif.isEmpty());
    // The key list has an order of its own, apart from the entries found through find(), and this
    // tag has to lead it.
    EXPECT_EQ(r.exif.keys.first(), "Exif.Image.Make");
    EXPECT_EQ(*r.exif.find("Exif.Image.Make"), (ExifEntry{"Veltrix Optics", "Manufacturer", "IFD0"}));
    EXPECT_EQ(*r.exif.find("Exif.Photo.FNumber"), (ExifEntry{"F2.8", "FNumber", "Exif"}));
    // 65535 is the largest value a 16-bit tag can hold. It is reported as it stands and not
    // replaced by the 25600 of the sensitivity tag, which stays a separate entry.
    EXPECT_EQ(r.exif.find("Exif.Photo.ISOSpeedRatings")->value, "65535");
    EXPECT_EQ(r.exif.find("Exif.Photo.StandardOutputSensitivity")->value, "25600");
    EXPECT_EQ(r.exif.find("Exif.Photo.ExposureTime")->value, "1/250 s");
    EXPECT_EQ(r.exif.find("Exif.Photo.Flash")->value, "Fired");
    EXPECT_EQ(*r.exif.find("Exif.GPSInfo.GPSLatitudeRef"), (ExifEntry{"North", "GPS Latitude Reference", "GPSInfo"}));
    EXPECT_EQ(r.exif.find("Exif.Thumbnail.Compression")->ifd, "IFD1");
    // Pointers, offsets and blobs stay out; offsets that are not in the filter stay in.
    for (const char* key : {"Exif.Image.ExifTag", "Exif.Image.GPSTag"})
        EXPECT_FALSE(r.exif.contains(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(r.exif.contains("Exif.Thumbnail.JPEGInterchangeFormat"));
    // At 64 bytes the value is replaced by a summary, while the 32 bytes of the same tag in
    // plain.tif are still written out byte by byte. The switch therefore lies somewhere above 32
    // and no higher than 64.
    EXPECT_EQ(r.exif.find("Exif.Image.OriginalRawFileData")->value, "(Binary data, 64 bytes)");
    // A key listed twice, or an entry stored without its key, would make these two sizes differ.
    EXPECT_EQ(r.exif.keys.size(), r.exif.entries.size());

    EXPECT_EQ(r.easyAccess.lensName, "VX 24-70mm F2.8");
    // The text form and the numbers describe one position: 55 + 45/60 + 21/3600 gives 55.755833,
    // and 37 + 37/60 + 3/3600 gives 37.6175. West is a letter in the text but a minus sign in the
    // number.
    EXPECT_EQ(r.easyAccess.GPS, QStringLiteral("55°45'21\"N 37°37'3\"W"));
    ASSERT_TRUE(r.easyAccess.GPS_Latitude && r.easyAccess.GPS_Longitude);
    EXPECT_NEAR(*r.easyAccess.GPS_Latitude, 55.755833, 1e-5);
    EXPECT_NEAR(*r.easyAccess.GPS_Longitude, -37.6175, 1e-5);
}

TEST_F(TheImageEngine, joinsRepeatedIptcDatasetsUnderOneKey)
{
    const auto image = read("camera.jpg");
    ASSERT_TRUE(image);
    const auto& iptc = image->data().iptc;
    // The file has two keyword datasets, yet the key may be listed once; the values are joined
    // with a comma and a space in a single entry.
    EXPECT_EQ(iptc.keys.count("Iptc.Application2.Keywords"), 1);
    ASSERT_TRUE(iptc.find("Iptc.Application2.Keywords"));
    EXPECT_EQ(*iptc.find("Iptc.Application2.Keywords"), (IptcEntry{"Keywords", "alpha, beta"}));
}

TEST_F(TheImageEngine, keepsXmpPropertiesWithTheirNamespaceGroups)
{
    const auto image = read("camera.jpg");
    ASSERT_TRUE(image);
    const auto& xmp = image->data().xmp;
    // find() gives null for an absent key, so the pointers are checked before the lines below
    // dereference them.
    ASSERT_TRUE(xmp.find("Xmp.dc.creator") && xmp.find("Xmp.crs.Exposure2012") && xmp.find("Xmp.GPano.ProjectionType"));
    EXPECT_EQ(*xmp.find("Xmp.dc.creator"), (XmpEntry{"Ada Example", "Creator", "dc"}));
    EXPECT_EQ(xmp.find("Xmp.crs.Exposure2012")->group, "crs");
    EXPECT_EQ(*xmp.find("Xmp.GPano.ProjectionType"), (XmpEntry{"equirectangular", "Projection Type", "GPano"}));
    // The flash structure: its header and its fields with the labels the assembly rewrites.
    ASSERT_TRUE(xmp.find("Xmp.exif.Flash") && xmp.find("Xmp.exif.Flash/exif:Fired"));
    EXPECT_EQ(xmp.find("Xmp.exif.Flash")->label, "Flash");
    EXPECT_EQ(*xmp.find("Xmp.exif.Flash/exif:Fired"), (XmpEntry{"True", "Flash/exif:Fired", "exif"}));
    EXPECT_FALSE(image->someVideoData());
}

TEST_F(TheImageEngine, describesTheEmbeddedColourProfile)
{
    const auto image = read("camera.jpg");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data().ICCProfileColorSpaceModel, "RGB");
    EXPECT_EQ(image->data().ICCProfileColorSpace, "Veltrix Fixture sRGB");

    ImageRecord record;
    // 200 bytes are more than the 128-byte header of an ICC profile, so length alone does not rule
    // this data out. Content that cannot be parsed has to leave both fields unset rather than
    // filled with rubbish.
    oEXIV2::_prepareColorProfileWithData(QByteArray(200, 'x'), record);
    EXPECT_FALSE(record.ICCProfileColorSpaceModel || record.ICCProfileColorSpace);
}

TEST_F(TheImageEngine, listsThePreviewsAndKeepsTheChosenOnesBytes)
{
    const auto image = read("camera.jpg");
    ASSERT_TRUE(image);
    const ImageRecord& r = image->data();
    EXPECT_EQ(r.thumbCount, "1");
    ASSERT_TRUE(r.previews);
    ASSERT_EQ(r.previews->size(), 1);
    // The byte count is left open in the pattern because it depends on how the fixture was
    // encoded. The width comes first: the second number, 160, is the one thumbHeight repeats
    // below.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^120 x 160 \\(image/jpeg, \\d+ bytes\\)$"))
                    .match(r.previews->first())
                    .hasMatch())
        << qPrintable(r.previews->first());
    ASSERT_TRUE(r.thumb);
    // FF D8 opens every JPEG stream, so the record holds the encoded preview itself and not
    // decoded pixels.
    EXPECT_TRUE(r.thumb->startsWith("\xFF\xD8"));
    EXPECT_EQ(r.thumbHeight, 160);
}

TEST_F(TheImageEngine, readsAPngWithoutExifAsAnUntypedImage)
{
    const auto image = read("plain.png");
    ASSERT_TRUE(image);
    const ImageRecord& r = image->data();
    EXPECT_EQ(r.mimeType, "image/png");
    // The format table knows image/png as PNG, but a file without Exif data leaves the type unset
    // here even though the mime type is filled in.
    EXPECT_FALSE(r.imageType);
    EXPECT_TRUE(r.exif.isEmpty());
    EXPECT_TRUE(r.easyAccess.isEmpty());
    EXPECT_EQ(r.imageWidth, "64");
    EXPECT_EQ(r.imageHeight, "48");
    EXPECT_FALSE(r.ICCProfileColorSpaceModel);
    // No previews means a count that is set to "0", while the list and the kept bytes stay unset.
    EXPECT_EQ(r.thumbCount, "0");
    EXPECT_FALSE(r.previews || r.thumb);
}

TEST_F(TheImageEngine, takesTheSizeOfATiffFromItsPrimaryGroup)
{
    const auto image = read("plain.tif");
    ASSERT_TRUE(image);
    const ImageRecord& r = image->data();
    EXPECT_EQ(r.imageType, "TIFF");
    EXPECT_FALSE(image->isRaw());
    // The JPEG above has no primary group. For a TIFF it names the Exif group that describes the
    // main picture, and the width and height are expected to match that picture.
    EXPECT_EQ(image->tiffPrimaryGroup(), "Image");
    EXPECT_EQ(r.imageWidth, "64");
    EXPECT_EQ(r.imageHeight, "48");
    EXPECT_EQ(r.imageOrientationDegrees, QStringLiteral("0°"));
    EXPECT_FALSE(r.exif.contains("Exif.Image.StripOffsets"));
    // 32 bytes are not enough for a summary.
    ASSERT_TRUE(r.exif.find("Exif.Image.OriginalRawFileData"));
    EXPECT_TRUE(r.exif.find("Exif.Image.OriginalRawFileData")->value.startsWith("66 66 66"));
}

TEST_F(TheImageEngine, declinesMediaAndUnknownFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath("notes.txt");
    ASSERT_TRUE(writeBytes(text, "just some words, no picture at all\n"));
    const QString missing = dir.filePath("missing.jpg");
    // Video containers, plain text, a path that does not exist and an empty path all have to end
    // in a null pointer, not in an exception that reaches the caller.
    for (const QString& path : {imageFixture("tiny.mkv"), imageFixture("tiny.avi"), text, missing, QString()})
        EXPECT_FALSE(oEXIV2::initWithFilename(path)) << qPrintable(path);
}

// Files whose head says ISO base media: the brand alone decides, before the library sees them.
TEST_F(TheImageEngine, letsOnlyStillImageBrandsOfIsoBaseMediaFilesThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A brand is exactly four characters, so the trailing blanks in "qt  " and "M4A " are part of
    // it.
    const std::pair<const char*, bool> cases[] = {{"isom", false}, {"qt  ", false}, {"mp42", false}, {"M4A ", false},
                                                  {"heic", true},  {"avif", true},  {"crx ", true},  {"mif1", true}};
    for (const auto& [brand, passes] : cases) {
        const QString path = dir.filePath(QStringLiteral("brand.bin"));
        // The length 8 is given because the literal starts with zero bytes, which would otherwise
        // end it at once. It is split after \x18 because the f of ftyp is a hex digit and would be
        // read into the escape. The box size adds up: 8 bytes of header, 4 of brand and 12 zeros
        // make 24, which is 0x18.
        ASSERT_TRUE(writeBytes(path, QByteArray("\0\0\0\x18"
                                                "ftyp",
                                                8) +
                                         brand + QByteArray(12, '\0')));
        EXPECT_EQ(oEXIV2::passesContainerBrandCheck(path), passes) << brand;
    }
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    // Ten bytes end in the middle of the brand. With only "qt" to go by the check lets the file
    // through, just as it does for a JPEG, which has no such box at all.
    ASSERT_TRUE(writeBytes(shortFile, QByteArray("\0\0\0\x18"
                                                 "ftypqt",
                                                 10)));
    EXPECT_TRUE(oEXIV2::passesContainerBrandCheck(shortFile));
    EXPECT_TRUE(oEXIV2::passesContainerBrandCheck(imageFixture("camera.jpg")));
}

TEST_F(TheImageEngine, neverOpensAFifoOrADevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading blocks until somebody opens the writing end, so the calls run on
    // a thread of their own and the test can give up waiting. The chain stops at the first call
    // that does not decline.
    auto attempt = std::async(std::launch::async, [&] {
        return oEXIV2::initWithFilename(fifo) == nullptr && !oEXIV2::compatibleBrandsInFile(fifo) &&
               !oEXIV2::initWithHeifFilePath(fifo) && !oEXIV2::outputOnFile(fifo) &&
               !oEXIV2::removeMetadata({true, true, true, true, true}, fifo);
    });
    if (attempt.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked reader so that the test can end, then report.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        ADD_FAILURE() << "the engine blocked on a FIFO";
    }
    EXPECT_TRUE(attempt.get());
    // This device delivers zeros without end, so a read up to the end of the file would not
    // return.
    EXPECT_FALSE(oEXIV2::initWithFilename(QStringLiteral("/dev/zero")));
}

TEST_F(TheImageEngine, readsOnSeveralWorkersAtOnceWithTheSameResult)
{
    const auto reference = read("camera.jpg");
    ASSERT_TRUE(reference);
    auto work = [&] {
        int same = 0;
        for (int i = 0; i < 15; ++i) {
            // Of the 15 rounds, those with i = 0, 3, 6, 9 and 12 read the TIFF and are not
            // counted. The other 10 read the JPEG and must match the reference, hence the 10
            // expected from each worker. The mix makes different formats overlap between threads.
            const auto image = oEXIV2::initWithFilename(imageFixture(i % 3 ? "camera.jpg" : "plain.tif"));
            const auto heif = oEXIV2::initWithHeifFilePath(imageFixture("photo.heic"));
            if (i % 3 && image && heif && image->data().xmp.keys == reference->data().xmp.keys &&
                image->data().exif.keys == reference->data().exif.keys && !heif->data().xmp.isEmpty())
                ++same;
        }
        return same;
    };
    std::vector<std::future<int>> workers;
    // Without the explicit policy the work could be put off until get() and then run one after the
    // other on this thread.
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::async(std::launch::async, work));
    for (auto& worker : workers)
        EXPECT_EQ(worker.get(), 10);
}

TEST_F(TheImageEngine, readsAnImageFromMemoryWithoutAPath)
{
    const auto image = oEXIV2::initWithMemData(fileBytes(imageFixture("camera.jpg")));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isImage());
    EXPECT_FALSE(image->filepath());
    EXPECT_EQ(image->data().imageType, "JPEG");
    EXPECT_FALSE(oEXIV2::initWithMemData(QByteArray("not an image")));
    // Media is declined by its content here, since there is no file name to judge by.
    EXPECT_FALSE(oEXIV2::initWithMemData(fileBytes(imageFixture("tiny.mkv"))));
}

} // namespace
