/*
 * Checks that thumbnails come out upright and within the asked size, and that kept pictures are
 * shrunk only when they are too large. The main input is a small two-coloured JPEG built in memory
 * with an orientation tag, so a missed rotation shows both in the size and in where the colours
 * lie. The same helper judges results from raw data and from a file path.
 */
#include "core/Utilities.h"
#include "engines/image/ImageThumbnails.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 40x20 JPEG, red on the left and blue on the right, whose Exif orientation is 6: shown
// turned a quarter clockwise, so red ends on top of a 20x40 picture.
QByteArray jpegWithOrientation6()
{
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    const QByteArray jpeg = buffer.data();

    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray::fromHex("4d4d002a00000008"
                                                                            "0001"
                                                                            "011200030000000100060000"
                                                                            "00000000");
    QByteArray app1 = QByteArray::fromHex("ffe1");
    // The segment length counts its own two bytes but not the marker before it: 6 + 26 bytes of
    // payload give 34, written high byte first as 00 22.
    const int length = 2 + static_cast<int>(exif.size());
    app1.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xff)).append(exif);
    // The segment goes right behind the two-byte start marker, ahead of everything the encoder
    // wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

void expectUprightRedOverBlue(const QImage& image, QSize size)
{
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), size);
    // The samples lie well away from the edge between the colours, which JPEG blurs: in a 20x40
    // picture at (10, 5) and (10, 35). The loose limits below allow for compression losses.
    const QColor top = image.pixelColor(size.width() / 2, size.height() / 8);
    const QColor bottom = image.pixelColor(size.width() / 2, size.height() * 7 / 8);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

} // namespace

TEST(Thumbnails, applyTheExifOrientation)
{
    const QByteArray jpeg = jpegWithOrientation6();
    // 400 is far more than the picture measures, and it keeps its 20x40: the size is an upper
    // bound and nothing is enlarged.
    expectUprightRedOverBlue(ImageThumbnails::thumbnailedImageFromData(jpeg, 400), QSize(20, 40));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rotated.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    // Closing flushes the buffered bytes; the next line opens the file by its path.
    file.close();
    expectUprightRedOverBlue(ImageThumbnails::thumbnailedImageFromURL(path, 400), QSize(20, 40));
}

TEST(Thumbnails, fitTheLongerSideIntoTheSize)
{
    // The longer side after turning is 40. Bringing it to 16 is a factor of 0.4, which takes 20 to
    // 8.
    expectUprightRedOverBlue(ImageThumbnails::thumbnailedImageFromData(jpegWithOrientation6(), 16), QSize(8, 16));
}

TEST(Thumbnails, areNullForWhatIsNoPicture)
{
    EXPECT_TRUE(ImageThumbnails::thumbnailedImageFromData(QByteArray("not a picture at all"), 64).isNull());
    EXPECT_TRUE(ImageThumbnails::thumbnailedImageFromData({}, 64).isNull());
    EXPECT_TRUE(ImageThumbnails::thumbnailedImageFromURL(QStringLiteral("/nonexistent/x.jpg"), 64).isNull());
    // A size of 0 gives a null image even though the data is a good picture.
    EXPECT_TRUE(ImageThumbnails::thumbnailedImageFromData(jpegWithOrientation6(), 0).isNull());
}

TEST(KeptPictures, areBoundedAndEncoded)
{
    QImage big(1000, 500, QImage::Format_RGB32);
    big.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    const QByteArray bounded = ImageThumbnails::boundedPictureData(buffer.data(), 512);
    // The longer side goes from 1000 to 512 and the other follows from 500 to 256.
    EXPECT_EQ(QImage::fromData(bounded).size(), QSize(512, 256));

    const QByteArray small = jpegWithOrientation6();
    EXPECT_EQ(ImageThumbnails::boundedPictureData(small, 512), small) << "small enough: kept as it is";
    // Data that cannot be decoded is handed back unchanged, not emptied.
    EXPECT_EQ(ImageThumbnails::boundedPictureData("garbage", 512), QByteArray("garbage"));

    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The encoder has to pick a format with an alpha channel here; JPEG would lose it.
    EXPECT_TRUE(QImage::fromData(Utilities::encodedPicture(clear)).hasAlphaChannel()) << "transparency survives";
}
