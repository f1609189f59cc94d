// The shared thumbnail cache (names, freshness, safe writing, failures) and the video pictures
// read from it or decoded by the VideoFrame command.
#include "pipeline/ThumbnailCache.h"
#include "pipeline/VideoPicture.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerProcess.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"
#include "pipeline/analyzer/HelperCommandRunners.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);

// Follows symbolic links. If the call fails, the expectation records it and the zeroed struct is
// returned, so the test goes on with a mode and inode of 0.
struct stat statOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// Sets access and modification time alike, in whole seconds, so tests know the exact number that
// Thumb::MTime must hold.
void touch(const QString& path, time_t mtime)
{
    const struct utimbuf times {
        mtime, mtime
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// One plain colour without transparency: any pixel can stand for the whole picture, and scaling
// does not change it.
QImage picture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every test works in a cache of its own: the user's cache is never written.
class SharedThumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = qgetenv("XDG_CACHE_HOME");
        // Kept apart from the value because qgetenv gives an empty array both for an unset
        // variable and for an empty one, and TearDown must tell them apart.
        m_hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        // The folder is only named here, not made, so writing a thumbnail has to create the whole
        // tree itself.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        m_video = m_dir.filePath(QStringLiteral("a film \u00e9t\u00e9.mkv"));
        ASSERT_TRUE(QFile::copy(kFixtures + QStringLiteral("/media/multi.mkv"), m_video));
        // A fixed time in place of the moment of copying. The tests compare against it and move it
        // to make thumbnails stale.
        touch(m_video, 1700000000);
    }
    void TearDown() override
    {
        if (m_hadCache)
            qputenv("XDG_CACHE_HOME", m_saved);
        else
            qunsetenv("XDG_CACHE_HOME");
    }
    QString root() const { return m_dir.filePath(QStringLiteral("cache/thumbnails")); }

    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_hadCache = false;
    QString m_video;
};

TEST_F(SharedThumbnails, NamesFilesAsTheDesktopDoes)
{
    EXPECT_EQ(ThumbnailCache::root(), root());
    // Letters outside ASCII are escaped byte by byte in UTF-8, so one accented letter becomes
    // %C3%A9. A space, semicolon, hash, percent sign and question mark are escaped, whereas the
    // punctuation in the last row stays as it is. Any difference here would change the md5 and so
    // the file name that other programs look for.
    const struct {
        const char* path;
        const char* uri;
    } uris[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/tmp/a b/\u00e9t\u00e9.mkv", "file:///tmp/a%20b/%C3%A9t%C3%A9.mkv"},
        {"/x/semi;hash#per%cent?.mkv", "file:///x/semi%3Bhash%23per%25cent%3F.mkv"},
        {"/x/kept!$&'()*+,-.:=@_~", "file:///x/kept!$&'()*+,-.:=@_~"},
    };
    for (const auto& u : uris)
        EXPECT_EQ(ThumbnailCache::uriOf(QString::fromUtf8(u.path)), QString::fromUtf8(u.uri)) << u.path;

    // The standard's own example, and the md5 of the escaped URI above.
    EXPECT_EQ(ThumbnailCache::thumbnailPath(QStringLiteral("/home/jens/photos/me.png"), ThumbnailCache::Size::Normal),
              root() + QStringLiteral("/normal/c6ee772d9e49320e97ec29a7eb5b1697.png"));
    // The digest comes from the URI alone. The size, or a failure, selects only the folder, which
    // is why one name appears in all three paths below.
    const QString ete = QStringLiteral("/tmp/a b/\u00e9t\u00e9.mkv");
    EXPECT_EQ(ThumbnailCache::thumbnailPath(ete, ThumbnailCache::Size::Large),
              root() + QStringLiteral("/large/d196f9a459cda1dcde4ca3ad34ee507f.png"));
    EXPECT_EQ(ThumbnailCache::thumbnailPath(ete, ThumbnailCache::Size::XLarge),
              root() + QStringLiteral("/x-large/d196f9a459cda1dcde4ca3ad34ee507f.png"));
    EXPECT_EQ(ThumbnailCache::failurePath(ete),
              root() + QStringLiteral("/fail/veltrix/d196f9a459cda1dcde4ca3ad34ee507f.png"));
}

TEST_F(SharedThumbnails, WritesPrivateFilesWithTheKeysByRenaming)
{
    ASSERT_TRUE(ThumbnailCache::write(m_video, picture({800, 600}, Qt::red)));
    // One write makes both sizes, fitted into a square with the proportions kept: 800x600 times
    // 256/800 is 256x192, and times 512/800 is 512x384.
    const struct {
        ThumbnailCache::Size size;
        QSize pixels;
    } sizes[] = {{ThumbnailCache::Size::Large, {256, 192}}, {ThumbnailCache::Size::XLarge, {512, 384}}};
    for (const auto& s : sizes) {
        const QString file = ThumbnailCache::thumbnailPath(m_video, s.size);
        const QImage written(file);
        EXPECT_EQ(written.size(), s.pixels) << file.toStdString();
        EXPECT_EQ(written.text(QStringLiteral("Thumb::URI")), ThumbnailCache::uriOf(m_video));
        EXPECT_EQ(written.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));
        EXPECT_EQ(written.text(QStringLiteral("Software")), QStringLiteral("Veltrix"));
        // The mask strips the file type bits from st_mode and leaves the permissions. Only the
        // owner may read the thumbnail or, below, enter its folder.
        EXPECT_EQ(statOf(file).st_mode & 0777, 0600u);
        EXPECT_EQ(statOf(QFileInfo(file).absolutePath()).st_mode & 0777, 0700u);
        // Nothing but the thumbnail: no temporary file left beside it.
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(file).fileName()});
    }
    EXPECT_EQ(statOf(root()).st_mode & 0777, 0700u);
    EXPECT_EQ(ThumbnailCache::read(m_video).size(), QSize(512, 384)) << "the largest is read";

    // A new picture replaces the old file by renaming a new one over it, never rewriting it.
    const QString large = ThumbnailCache::thumbnailPath(m_video, ThumbnailCache::Size::Large);
    // Rewriting a file in place keeps its inode, while renaming another file over it brings a new
    // one. The old file still exists while the new one is written, so its number cannot be reused.
    const ino_t before = statOf(large).st_ino;
    ASSERT_TRUE(ThumbnailCache::write(m_video, picture({100, 50}, Qt::blue)));
    EXPECT_NE(statOf(large).st_ino, before);
    EXPECT_EQ(QImage(large).size(), QSize(100, 50)) << "never scaled up";
}

TEST_F(SharedThumbnails, ReadsOnlyFreshThumbnailsOfTheSameFile)
{
    // One made by a file manager, in the normal size only.
    const QString normal = ThumbnailCache::thumbnailPath(m_video, ThumbnailCache::Size::Normal);
    // Nothing has been written through the cache yet, so the folder for this size must be made by
    // hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(normal).absolutePath()));
    QImage made = picture({128, 96}, Qt::green);
    made.setText(QStringLiteral("Thumb::URI"), ThumbnailCache::uriOf(m_video));
    made.setText(QStringLiteral("Thumb::MTime"), QStringLiteral("1700000000"));
    ASSERT_TRUE(made.save(normal, "PNG"));
    // No larger size exists, so reading falls back to the normal one.
    EXPECT_EQ(ThumbnailCache::read(m_video).pixel(0, 0), QColor(Qt::green).rgb());

    // The same picture under another file's name, or without the keys: not this file's.
    const QString other = m_dir.filePath(QStringLiteral("other.mkv"));
    ASSERT_TRUE(QFile::copy(m_video, other));
    // The same time as the first video, which leaves the URI inside the thumbnail as the only
    // thing that does not match.
    touch(other, 1700000000);
    ASSERT_TRUE(QFile::copy(normal, ThumbnailCache::thumbnailPath(other, ThumbnailCache::Size::Normal)));
    EXPECT_TRUE(ThumbnailCache::read(other).isNull());
    // Saves over the good thumbnail with a picture that lacks both text keys; the right file name
    // alone is not enough.
    ASSERT_TRUE(picture({128, 96}, Qt::green).save(normal, "PNG"));
    EXPECT_TRUE(ThumbnailCache::read(m_video).isNull());

    // Written for the file as it was: stale once it changes, for pictures and failures alike.
    ASSERT_TRUE(ThumbnailCache::write(m_video, picture({64, 48}, Qt::red)));
    ASSERT_TRUE(ThumbnailCache::writeFailure(m_video));
    // A picture and a failure can exist for the same file at once, and the picture is still read.
    EXPECT_FALSE(ThumbnailCache::read(m_video).isNull());
    EXPECT_TRUE(ThumbnailCache::hasFailure(m_video));
    // One second is enough, since the stored time must equal the file's time and not merely be
    // older or newer.
    touch(m_video, 1700000001);
    EXPECT_TRUE(ThumbnailCache::read(m_video).isNull());
    EXPECT_FALSE(ThumbnailCache::hasFailure(m_video));
}

TEST_F(SharedThumbnails, RecordsAFailureAsAnEmptyPictureWithTheKeys)
{
    EXPECT_FALSE(ThumbnailCache::hasFailure(m_video));
    ASSERT_TRUE(ThumbnailCache::writeFailure(m_video));
    const QString file = ThumbnailCache::failurePath(m_video);
    // The record is itself an image file, which lets the same URI and time keys mark it as fresh
    // or stale.
    const QImage written(file);
    EXPECT_EQ(written.text(QStringLiteral("Thumb::URI")), ThumbnailCache::uriOf(m_video));
    EXPECT_EQ(written.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));
    EXPECT_EQ(statOf(file).st_mode & 0777, 0600u);
    for (const QString& folder : {root() + QStringLiteral("/fail"), root() + QStringLiteral("/fail/veltrix")})
        EXPECT_EQ(statOf(folder).st_mode & 0777, 0700u) << folder.toStdString();
    EXPECT_TRUE(ThumbnailCache::hasFailure(m_video));
    EXPECT_TRUE(ThumbnailCache::read(m_video).isNull()) << "a failure is no picture";
}

// A runner standing in for the helper: counts its calls and answers a picture or a failure.
struct FakeRunner {
    int calls = 0;
    QImage answer;
    QString reason;

    // The returned function holds a pointer to this object, so the object must outlive it. In
    // return, a test can change the answer later and read the call count while the options stay
    // the same.
    EngineCommand::Runner runner()
    {
        return [this](const EngineCommand::Request& request) {
            ++calls;
            EXPECT_EQ(request.kind, EngineCommand::Kind::VideoFrame);
            EngineCommand::Result result;
            // A null picture stands for failure: the reason is filled in and no file is written.
            if (answer.isNull()) {
                result.failureReason = reason;
                return result;
            }
            // The request's argument is the folder for the output, and the result lists the files
            // put there. The caller finds the picture through that list.
            const QString file = QDir(request.argument).filePath(QStringLiteral("frame.png"));
            result.ok = answer.save(file, "PNG");
            result.written.append(file);
            return result;
        };
    }
};

// Follows pictureOf through its order of sources: a fresh thumbnail first, and the decoder only
// when there is none.
TEST_F(SharedThumbnails, DecodesAVideoOnceAndThenReadsTheCache)
{
    FakeRunner fake{0, picture({320, 240}, Qt::cyan), {}};
    // The fields are whether thumbnails may be written, the runner that decodes, and an optional
    // flag to stop the work; null means that nobody will stop it.
    const VideoPicture::Options options{true, fake.runner(), nullptr};
    EXPECT_EQ(VideoPicture::pictureOf(m_video, options).size(), QSize(320, 240));
    EXPECT_EQ(fake.calls, 1);
    EXPECT_TRUE(QFileInfo::exists(ThumbnailCache::thumbnailPath(m_video, ThumbnailCache::Size::Large)));
    EXPECT_EQ(VideoPicture::pictureOf(m_video, options).pixel(0, 0), QColor(Qt::cyan).rgb());
    EXPECT_EQ(fake.calls, 1) << "the second picture comes from the cache";

    // The file changed: decoded again.
    touch(m_video, 1700000100);
    // The new time makes the stored thumbnails stale, so the runner is called a second time.
    EXPECT_FALSE(VideoPicture::pictureOf(m_video, options).isNull());
    EXPECT_EQ(fake.calls, 2);
}

TEST_F(SharedThumbnails, WritesNothingWhenTheSettingIsOff)
{
    FakeRunner fake{0, picture({32, 24}, Qt::cyan), {}};
    const VideoPicture::Options options{false, fake.runner(), nullptr};
    EXPECT_FALSE(VideoPicture::pictureOf(m_video, options).isNull());
    EXPECT_FALSE(VideoPicture::pictureOf(m_video, options).isNull());
    // With nothing stored, each request has to decode again: two pictures, two calls.
    EXPECT_EQ(fake.calls, 2);
    // The runner reads this member on each call, so the third request fails although the options
    // are unchanged.
    fake.answer = QImage();
    EXPECT_TRUE(VideoPicture::pictureOf(m_video, options).isNull());
    EXPECT_FALSE(QFileInfo::exists(root())) << "neither pictures nor failures";

    // Reading stays on: a picture already there is used without decoding.
    ASSERT_TRUE(ThumbnailCache::write(m_video, picture({32, 24}, Qt::magenta)));
    EXPECT_EQ(VideoPicture::pictureOf(m_video, options).pixel(0, 0), QColor(Qt::magenta).rgb());
    // Still the three calls from before, so the magenta picture came from the cache. The setting
    // stops writing, not reading.
    EXPECT_EQ(fake.calls, 3);
}

TEST_F(SharedThumbnails, RecordsADecoderThatFailedOrCrashedAndDoesNotRetry)
{
    // No process crashes here. The fake only passes on the text that the helper seam would give
    // for a crash in the video decoder.
    FakeRunner fake{0, {}, HelperAnalysisSeam::crashedReason(AnalysisProgress::Stage::VideoDecoder, 11, 0)};
    EXPECT_EQ(fake.reason, QStringLiteral("the video decoder crashed"));
    const VideoPicture::Options options{true, fake.runner(), nullptr};
    EXPECT_TRUE(VideoPicture::pictureOf(m_video, options).isNull());
    EXPECT_TRUE(ThumbnailCache::hasFailure(m_video));
    EXPECT_TRUE(VideoPicture::pictureOf(m_video, options).isNull());
    // The second request meets the recorded failure and returns a null picture without calling the
    // runner.
    EXPECT_EQ(fake.calls, 1) << "an unchanged file is not decoded again";

    // Stopped by its owner: neither a picture nor a failure is recorded.
    const QString other = m_dir.filePath(QStringLiteral("other.mkv"));
    ASSERT_TRUE(QFile::copy(m_video, other));
    // Already true before the request starts. The second file has neither a thumbnail nor a
    // failure on record, so nothing stored can answer for it.
    auto stop = std::make_shared<std::atomic<bool>>(true);
    EXPECT_TRUE(VideoPicture::pictureOf(other, {true, fake.runner(), stop}).isNull());
    // Being stopped says nothing about the file. A failure recorded here would keep it from being
    // decoded until it changed.
    EXPECT_FALSE(ThumbnailCache::hasFailure(other));
}

// The real engine in the real helper: a picture of a video, and a damaged video that fails with
// a reason while this process goes on.
TEST_F(SharedThumbnails, TheHelperDecodesAPictureOrTellsWhyNot)
{
    // An assertion, because without the helper program the rest of the test could not decode
    // anything.
    ASSERT_FALSE(AnalyzerProcess::helperProgram().isEmpty()) << "veltrix-analyzer not built";
    const VideoPicture::Options options{true, HelperCommandRunners::commandRunner({}), nullptr};
    const QImage frame = VideoPicture::pictureOf(m_video, options);
    EXPECT_EQ(frame.size(), QSize(160, 120));
    // 160x120 already fits into 256x256, so the stored size equals the decoded one.
    EXPECT_EQ(QImage(ThumbnailCache::thumbnailPath(m_video, ThumbnailCache::Size::Large)).size(), QSize(160, 120));

    const QString damaged = m_dir.filePath(QStringLiteral("damaged.mkv"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QFile source(m_video);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // Keeps just the first 700 bytes of the video. The scope then closes the file, which
        // flushes it before the helper process opens it.
        file.write(source.read(700));
    }
    // Calls the runner directly, since pictureOf returns only an image and the reason would not be
    // seen.
    const EngineCommand::Result result =
        HelperCommandRunners::commandRunner({})({EngineCommand::Kind::VideoFrame, damaged, m_dir.path()});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.failureReason.isEmpty());
    EXPECT_TRUE(VideoPicture::pictureOf(damaged, options).isNull());
    // A failure from the real helper is recorded in the same way as one from the fake runner.
    EXPECT_TRUE(ThumbnailCache::hasFailure(damaged));
}

} // namespace
