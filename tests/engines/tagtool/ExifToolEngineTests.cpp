/*
 * Runs the ExifTool wrappers on small media fixtures against a real exiftool process and checks
 * what comes back: ordered tag entries, embedded pictures, text and JSON dumps, and saved
 * attachments. The suite starts one stay-open process and owns it; the tests borrow it as a raw
 * pointer, so each must leave it running for the next. Where a test passes null or a stopped
 * process instead, reading a file must fail with a log line, while saving attachments must still
 * work by a one-shot run.
 */
#include "../../core/LogCapture.h"

#include "engines/tagtool/ExifToolImageInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"
#include "engines/tagtool/Json5ParserHandler.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

QString media(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

// Gives a marker text instead of an empty array when the file cannot be opened, so a missing file
// cannot pass for an empty one and the failed comparison shows the cause.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// One exiftool child for the whole suite: starting Perl is what costs.
class TheExifToolEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_bridge = TagrelayStayOpenProcess::init(); }
    // Destroys the process here, after the last test has given up its raw pointer, rather than
    // during static destruction at program exit.
    static void TearDownTestSuite() { s_bridge.reset(); }
    // A fatal assertion in SetUp makes gtest skip the test body, so the tests may use s_bridge
    // without checking it. It runs before each test and so also notices a process that an earlier
    // test brought down.
    void SetUp() override { ASSERT_TRUE(s_bridge && s_bridge->isRunning()) << "exiftool did not start"; }

    // The result is null when the file cannot be read, so callers assert it before they touch
    // data().
    static std::unique_ptr<ExifToolImageInfo> read(const char* name)
    {
        return ExifToolImageInfo::initWithFilename(media(name), s_bridge.get());
    }

    static inline std::unique_ptr<TagrelayStayOpenProcess> s_bridge;
};

} // namespace

TEST_F(TheExifToolEngine, readsAVideoIntoEntriesInThePrintedOrder)
{
    const auto info = read("video.mp4");
    ASSERT_TRUE(info);
    const ExifToolData& data = info->data();

    // A key is the tag's groups and name joined by dots, with an empty part where the last group
    // is empty. Duration is the exception and stands without groups. The ifd is the name shown for
    // the group: Track1 stays as it is, while the File group becomes Container.
    const struct {
        const char* key;
        const char* value;
        const char* label;
        const char* ifd;
    } cases[] = {
        {"File.File.Other..FileType", "MP4", "File Type", "Container"},
        {"File.File.Other..MIMEType", "video/mp4", "MIME Type", "Container"},
        {"QuickTime.QuickTime.Video..CompatibleBrands", "isom, iso2, avc1, mp41", "Compatible Brands", "QuickTime"},
        {"QuickTime.Track1.Video..ImageWidth", "160", "Image Width", "Track1"},
        {"Duration", "2.00 s", "Duration", "QuickTime"},
    };
    for (const auto& c : cases) {
        const ExifToolEntry* entry = data.find(c.key);
        ASSERT_NE(entry, nullptr) << c.key;
        // The entry's own numValue and number are put into the expected value, so only the text,
        // label and ifd can make this comparison fail.
        EXPECT_EQ(*entry, (ExifToolEntry{c.value, c.label, c.ifd, entry->numValue, entry->number})) << c.key;
    }
    EXPECT_EQ(data.find("Duration")->numValue, 2.0);
    EXPECT_EQ(data.exifKeys.count("Duration"), 1);

    // The keys follow exiftool's own printing order: compare with where it printed them.
    const auto raw =
        s_bridge->outputWithArguments({media("video.mp4").toStdString(), "-json", "-l", "-G:0:1:2:4", "-D", "-a"});
    ASSERT_TRUE(raw);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(raw->data()), qsizetype(raw->size()));
    // Starts below every valid position, so the first key passes even if it were found at 0.
    qsizetype previous = -1;
    for (const QString& key : data.exifKeys) {
        // Turns a key back into the printed form: QuickTime.Track1.Video..ImageWidth becomes
        // QuickTime:Track1:Video::ImageWidth. The bare Duration has lost its groups, so its
        // printed name is spelled out.
        const QString printed =
            key == "Duration" ? QStringLiteral("QuickTime:QuickTime:Video::Duration") : key.split('.').join(':');
        // The quotes make the match cover a whole name, not a part of a longer one. The search
        // starts at the beginning each time, so a key listed twice would find the same place again
        // and fail the order check below.
        const qsizetype at = text.indexOf('"' + printed + '"');
        ASSERT_GE(at, 0) << qPrintable(key);
        EXPECT_GT(at, previous) << qPrintable(key) << " is out of order";
        previous = at;
    }
    // Keeps the loop above from passing on a nearly empty list.
    EXPECT_GT(data.exifKeys.size(), 40);
}

TEST_F(TheExifToolEngine, dropsExifToolAndFileSystemTagsOfEveryFixture)
{
    for (const char* name : {"video.mp4", "multi.mkv", "cover.mp3", "mono.wav", "notes.txt"}) {
        const auto info = read(name);
        ASSERT_TRUE(info) << name;
        const ExifToolData& data = info->data();
        ASSERT_FALSE(data.exifKeys.isEmpty()) << name;
        EXPECT_EQ(data.find("File.File.Other..MIMEType")->ifd, "Container") << name;
        // ExifTool's own File tags appear as Container, as checked above, so File must not turn up
        // as an ifd either.
        for (const QString& key : data.exifKeys) {
            const ExifToolEntry* entry = data.find(key);
            ASSERT_NE(entry, nullptr) << name << " " << qPrintable(key);
            EXPECT_NE(entry->ifd, "ExifTool") << name << " " << qPrintable(key);
            EXPECT_NE(entry->ifd, "System") << name << " " << qPrintable(key);
            EXPECT_NE(entry->ifd, "File") << name << " " << qPrintable(key);
        }
    }
}

TEST_F(TheExifToolEngine, keepsOneDurationEntryWithItsSecondsForEveryKindOfFile)
{
    // A null value marks a file without any duration; listed is how often the key stands in
    // exifKeys, which may hold it more than once.
    const struct {
        const char* name;
        int listed;
        const char* value;
        const char* ifd;
        std::optional<double> seconds;
    } cases[] = {
        // The segment's duration comes first with its number, then four per-track texts.
        {"multi.mkv", 5, "00:00:02.003000000", "Matroska", 2.003},
        {"mono.wav", 1, "1.00 s", "Composite", 1.004875},
        {"cover.mp3", 1, "1.19 s (approx)", "Composite", 1.19028571428571},
        {"notes.txt", 0, nullptr, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto info = read(c.name);
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->data().exifKeys.count("Duration"), c.listed) << c.name;
        // The key is listed five times for multi.mkv, yet find() gives one entry. It must hold
        // 2.003 as its number, so the per-track texts that follow the segment's duration must not
        // clear it.
        const ExifToolEntry* entry = info->data().find("Duration");
        if (!c.value) {
            EXPECT_EQ(entry, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->value, c.value) << c.name;
        EXPECT_EQ(entry->ifd, c.ifd) << c.name;
        ASSERT_TRUE(entry->numValue) << c.name;
        // The number must not come from the rounded text: mono.wav prints 1.00 s but lasts
        // 1.004875 seconds.
        EXPECT_NEAR(*entry->numValue, *c.seconds, 1e-9) << c.name;
    }
}

TEST_F(TheExifToolEngine, keepsNumbersAndFetchesTheFirstEmbeddedPicture)
{
    const auto video = read("video.mp4");
    ASSERT_TRUE(video);
    // A tag with a numeric value carries it in number; a text such as the MIME type leaves number
    // empty.
    EXPECT_EQ(video->data().find("QuickTime.Track1.Video..ImageWidth")->number, 160.0);
    EXPECT_EQ(video->data().find("File.File.Other..MIMEType")->number, std::nullopt);

    // The covers the fixtures were made with: 64x64 PNG pictures, as the files hold them.
    for (const char* name : {"cover.mp3", "song.m4a", "video.mp4"}) {
        const auto info = read(name);
        ASSERT_TRUE(info) << name;
        ASSERT_TRUE(info->picture()) << name;
        // The hex escape ends before the P, which is no hex digit, so the literal is the byte 0x89
        // followed by PNG, the start of a PNG signature.
        EXPECT_TRUE(info->picture()->startsWith("\x89PNG")) << name;
        EXPECT_EQ(QImage::fromData(*info->picture()).size(), QSize(64, 64)) << name;
    }
    for (const char* name : {"mono.wav", "notes.txt", "multi.mkv"}) {
        const auto info = read(name);
        ASSERT_TRUE(info) << name;
        EXPECT_FALSE(info->picture()) << name;
    }
    // Asking directly for a picture tag that the file does not hold must give nothing rather than
    // an empty picture.
    EXPECT_FALSE(ExifToolImageInfo::pictureData(media("mono.wav"), QStringLiteral("ID3.ID3v2_3.Preview..Picture"),
                                                s_bridge.get()));
}

TEST_F(TheExifToolEngine, answersNullWhenExifToolCannotReadThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second name matters because a stay-open exiftool reads one argument per line, so a raw
    // line break would split the path in two and upset the requests after it.
    for (const QString& path : {dir.filePath("missing.mp4"), dir.filePath("line\nbreak.mp4")}) {
        EXPECT_FALSE(ExifToolImageInfo::initWithFilename(path, s_bridge.get())) << qPrintable(path);
        ASSERT_TRUE(s_bridge->isRunning());
    }
    // The bridge stays usable after a failed request.
    EXPECT_TRUE(read("mono.wav"));
}

TEST_F(TheExifToolEngine, answersNullAndSaysSoWithoutARunningProcess)
{
    // Uses a process of its own, since stopping the shared one would fail the tests that follow.
    auto stopped = TagrelayStayOpenProcess::init();
    ASSERT_TRUE(stopped);
    stopped->stopProcess();
    // The process may still count as running just after stopProcess(), so this polls every 10 ms
    // and gives up after ten seconds. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stopped->isRunning() && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(10);
    ASSERT_FALSE(stopped->isRunning());

    // The cast gives both list elements the same type; a plain nullptr beside a pointer would not
    // compile here.
    for (TagrelayStayOpenProcess* bridge : {static_cast<TagrelayStayOpenProcess*>(nullptr), stopped.get()}) {
        LogCapture log;
        EXPECT_FALSE(ExifToolImageInfo::initWithFilename(media("mono.wav"), bridge));
        EXPECT_EQ(log.lines(), QStringList({"No ExifTool process"}));
    }
    // Unlike saveEmbeddedFilesFromFile, this call does not fall back to a one-shot run when it
    // gets no bridge.
    EXPECT_FALSE(ExifToolUtilities::binaryUnparsedInfo(media("multi.mkv"), nullptr));
}

TEST_F(TheExifToolEngine, dumpsEveryTagWithGroupAndHexadecimalId)
{
    const auto dump = ExifToolUtilities::exiftoolOutputForFile(media("video.mp4"));
    ASSERT_TRUE(dump);
    // MultilineOption lets ^ and $ match at each line of the dump instead of only at its two ends.
    const QRegularExpression duration(QStringLiteral(R"(^\[QuickTime\]\s+0x[0-9a-f]{4} Duration\s+: 2\.00 s$)"),
                                      QRegularExpression::MultilineOption);
    EXPECT_TRUE(duration.match(*dump).hasMatch()) << qPrintable(*dump);
    // A tag without a numeric id shows a dash in the id column. The System group, which data()
    // drops, stays in this dump.
    EXPECT_TRUE(dump->contains(
        QRegularExpression(R"(^\[System\]\s+- File Name\s+: video\.mp4$)", QRegularExpression::MultilineOption)));
}

TEST_F(TheExifToolEngine, dumpsBinaryTagsAsJsonOneShotAndThroughTheBridge)
{
    const auto oneShot = ExifToolUtilities::exiftoolBinaryOutputForFile(media("multi.mkv"));
    const auto bridged = ExifToolUtilities::binaryUnparsedInfo(media("multi.mkv"), s_bridge.get());
    ASSERT_TRUE(oneShot);
    ASSERT_TRUE(bridged);
    for (const QByteArray* answer : {&*oneShot, &*bridged}) {
        Json5ParserHandler handler;
        ASSERT_TRUE(handler.parseData(*answer));
        // The answer is an array with one object per file, and only one file was asked for. Its
        // keys keep exiftool's colons, unlike the dotted keys of ExifToolData.
        const JsonValue& file = handler.data()->items().front();
        ASSERT_NE(file.find("Matroska:Matroska:Video::AttachedFileData"), nullptr);
        EXPECT_EQ(file.find("Matroska:Matroska:Video::AttachedFileData")->text(), "Veltrix attachment\n");
    }
    // Only the bridge's request leaves the composite tags out.
    EXPECT_TRUE(oneShot->contains("\"Composite:"));
    EXPECT_FALSE(bridged->contains("\"Composite:"));
}

TEST_F(TheExifToolEngine, savesTheMatroskaAttachmentWithAndWithoutTheBridge)
{
    // A null bridge selects the one-shot route; both routes must name, write and report the files
    // alike.
    for (TagrelayStayOpenProcess* bridge : {s_bridge.get(), static_cast<TagrelayStayOpenProcess*>(nullptr)}) {
        const char* how = bridge ? "bridge" : "one-shot";
        // A new folder for each route, so the files of the first do not change the names the
        // second one picks.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList first;
        QStringList second;
        ASSERT_TRUE(ExifToolUtilities::saveEmbeddedFilesFromFile(media("multi.mkv"), dir.path(), &first, bridge))
            << how;
        // Saving again into the same folder must not overwrite: the second copy gets a number
        // before its extension, and the list names the file really written.
        ASSERT_TRUE(ExifToolUtilities::saveEmbeddedFilesFromFile(media("multi.mkv"), dir.path(), &second, bridge))
            << how;
        EXPECT_EQ(first, QStringList({dir.filePath("readme.txt")})) << how;
        EXPECT_EQ(second, QStringList({dir.filePath("readme (1).txt")})) << how;
        EXPECT_EQ(contents(dir.filePath("readme.txt")), "Veltrix attachment\n") << how;
        EXPECT_EQ(contents(dir.filePath("readme (1).txt")), "Veltrix attachment\n") << how;

        // A file without attachments is a success with nothing to report, so the old content of
        // the list has to go.
        QStringList none = {"stale"};
        EXPECT_TRUE(ExifToolUtilities::saveEmbeddedFilesFromFile(media("video.mp4"), dir.path(), &none, bridge)) << how;
        EXPECT_TRUE(none.isEmpty()) << how;

        // On failure the caller's list stays as it was.
        QStringList untouched = {"untouched"};
        EXPECT_FALSE(
            ExifToolUtilities::saveEmbeddedFilesFromFile(dir.filePath("missing.mkv"), dir.path(), &untouched, bridge))
            << how;
        EXPECT_EQ(untouched, QStringList({"untouched"})) << how;
        // Only the two copies of the attachment are there, so neither of the last two calls left a
        // file behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << how;
    }
}
