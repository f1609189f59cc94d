// The video frame engine on the small fixtures and on damaged bytes.
#include "engines/videoframe/VideoFrameDecoder.h"

#include "../../ScratchFolder.h"
#include "core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(VELTRIX_FIXTURES_DIR "/media")).filePath(name);
}

QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(VideoFrameDecoder, DecodesAPictureOfTheVideoAtItsDisplaySize)
{
    struct Case {
        const char* file;
        QSize size;
        bool black;
    };
    const Case cases[] = {
        {"multi.mkv", {160, 120}, false},
        // The attached cover (64x64) is not the video.
        {"video.mp4", {160, 120}, false},
        // Black for two seconds, non-square pixels: the black is skipped and the pixels widened.
        {"fadein.mkv", {160, 60}, false},
        // One black frame and nothing else: black is better than nothing.
        {"quicktime.mov", {16, 16}, true},
    };
    for (const Case& c : cases) {
        const VideoFrameDecoder::Frame frame = VideoFrameDecoder::frameOfFile(fixture(c.file), 1024);
        ASSERT_FALSE(frame.image.isNull()) << c.file << ": " << frame.failureReason.toStdString();
        EXPECT_EQ(frame.image.size(), c.size) << c.file;
        EXPECT_EQ(VideoFrameDecoder::isNearlyBlack(frame.image), c.black) << c.file;
        EXPECT_TRUE(frame.failureReason.isEmpty()) << c.file;
    }
}

TEST(VideoFrameDecoder, ReadsFilesWhateverTheirNames)
{
    const ScratchFolder dir;
    const QByteArray bytes = fixtureBytes(QStringLiteral("video.mp4"));
    for (const QByteArray& name : {QByteArray("odd\xffname.mp4"), QByteArray("line\nbreak \"q\".mp4"),
                                   QByteArray("-dash.mp4"), QByteArray("caf\xc3\xa9 \xe6\x97\xa5.mp4")}) {
        const QString path = dir.path() + QLatin1Char('/') + pathFromNative(name);
        const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        const VideoFrameDecoder::Frame frame = VideoFrameDecoder::frameOfFile(path, 1024);
        EXPECT_EQ(frame.image.size(), QSize(160, 120)) << name.toStdString() << frame.failureReason.toStdString();
    }
}

TEST(VideoFrameDecoder, ScalesDownToTheLongestSide)
{
    const VideoFrameDecoder::Frame frame = VideoFrameDecoder::frameOfFile(fixture("multi.mkv"), 80);
    EXPECT_EQ(frame.image.size(), QSize(80, 60));
}

TEST(VideoFrameDecoder, TellsBlackFromAPicture)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::black);
    EXPECT_TRUE(VideoFrameDecoder::isNearlyBlack(picture));
    // A credit line of a few bright pixels is still a black frame; a dim scene is not.
    for (int x = 0; x < 50; ++x)
        picture.setPixel(x, 25, qRgb(255, 255, 255));
    EXPECT_TRUE(VideoFrameDecoder::isNearlyBlack(picture));
    picture.fill(qRgb(60, 60, 60));
    EXPECT_FALSE(VideoFrameDecoder::isNearlyBlack(picture));
}

// Files that give no picture fail with a reason; none of them may crash or hang the engine.
TEST(VideoFrameDecoder, FailsWithAReasonOnFilesWithoutAPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray video = fixtureBytes(QStringLiteral("multi.mkv"));
    ASSERT_FALSE(video.isEmpty());
    QByteArray scrambled = video;
    // Everything after the header overwritten: the container opens, its frames are garbage.
    for (qsizetype i = 2048; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>((i * 131) ^ 0x5a);
    struct Case {
        QString name;
        QByteArray bytes; // written to the file unless the name is a fixture's path
        bool mayDecode;
    };
    const Case cases[] = {
        {fixture("mono.wav"), {}, false},
        {fixture("notes.txt"), {}, false},
        {dir.filePath("missing.mkv"), {}, false},
        {dir.filePath("cut.mkv"), video.left(600), false},
        {dir.filePath("noise.mp4"), QByteArray(5000, '\x47'), false},
        {dir.filePath("empty.mov"), QByteArray(""), false},
        {dir.filePath("scrambled.mkv"), scrambled, true},
    };
    for (const Case& c : cases) {
        if (!c.bytes.isNull()) {
            QFile file(c.name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const VideoFrameDecoder::Frame frame = VideoFrameDecoder::frameOfFile(c.name, 1024);
        // Exactly one of a picture and a reason.
        EXPECT_NE(frame.image.isNull(), frame.failureReason.isEmpty()) << c.name.toStdString();
        if (!c.mayDecode) {
            EXPECT_TRUE(frame.image.isNull()) << c.name.toStdString();
        }
    }
    EXPECT_EQ(VideoFrameDecoder::frameOfFile(fixture("mono.wav"), 1024).failureReason,
              QStringLiteral("no video stream"));
}
