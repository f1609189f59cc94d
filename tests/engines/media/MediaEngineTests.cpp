// The engine on the real library and the small fixtures.
#include "MediaTestSupport.h"

#include "core/Utilities.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <clocale>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs the engine on real files and compares stream counts, parameter values, reports and the
// parameter dictionary with what the fixtures are known to hold. The environment is registered
// during static initialisation, before the tests run, and GoogleTest owns the object from then on.
// Queries follow a successful Open and name a stream by kind and index;
// numberOfOptionsInStreamAtIndex takes the index first, while the GetI calls take the kind first.
// The library's options are shared by the whole process, so several tests repeat an analysis after
// a trace, a complete report or a listing to show that nothing carried over.
static ::testing::Environment* const kMediaLibrary = ::testing::AddGlobalTestEnvironment(new MediaLibraryEnvironment);

namespace {

// Opens the path on another thread, so that a blocking open fails the test instead of hanging it.
// A reader stuck on a FIFO is released by opening the FIFO's write end.
bool openWithin(const QString& path, std::chrono::seconds limit, bool* blocked)
{
    // The async policy is needed: a deferred task would not start until get(), and the open would
    // then block the test's own thread.
    auto opened = std::async(std::launch::async, [path] {
        oMediaInfo info;
        return info.Open(path);
    });
    *blocked = opened.wait_for(limit) == std::future_status::timeout;
    if (*blocked) {
        // With O_NONBLOCK, opening the write end fails at once if no reader is waiting, so the
        // rescue itself cannot hang. If a reader is waiting, its open returns, and closing the
        // writer gives it end of file.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // get() waits for the thread to finish, so it has to come after the reader has been released.
    return opened.get();
}

// The expected number of streams of each kind in one fixture. The initialisers below rely on this
// field order, which puts menu before other and image, unlike the numbering of the kinds.
struct StreamCounts {
    const char* file;
    int container, video, audio, subtitles, menu, other, image;
};

} // namespace

TEST(TheMediaEngine, refusesAFifoWithoutBlocking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.mp4");
    // Nobody holds the write end of this FIFO, so a plain open for reading would wait without end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    bool blocked = false;
    // The flag is checked as well as the answer, because an open that blocked and was then
    // released can also end in false.
    EXPECT_FALSE(openWithin(fifo, std::chrono::seconds(5), &blocked));
    EXPECT_FALSE(blocked);

    // The chain reaches its end only if each call gives an empty or false answer; the first one
    // that returns something stops it and makes the result false.
    auto reports = std::async(std::launch::async, [fifo] {
        return !oMediaInfo::InformOnFile(fifo) && !oMediaInfo::InformCompleteOnFile(fifo) &&
               !oMediaInfo::InformTraceOnFile(fifo) && !oMediaInfo::coverOrThumbnailAtFile(fifo) &&
               !oMediaInfo::saveCoversOfFile(fifo, QDir::tempPath());
    });
    ASSERT_EQ(reports.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "a report blocked on the FIFO";
    EXPECT_TRUE(reports.get());
}

TEST(TheMediaEngine, opensRegularFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("link.mp3");
    ASSERT_TRUE(QFile::link(mediaFixture("cover.mp3"), link));
    // The file type is judged after following links, so a link to a regular file opens, while a
    // folder, a device, a missing name and an empty path are refused. Reading /dev/zero would
    // never reach an end. A text file opens too: success says nothing about finding streams.
    const struct {
        QString path;
        bool opens;
    } cases[] = {
        {mediaFixture("video.mp4"), true},
        {mediaFixture("notes.txt"), true},
        {link, true},
        {dir.path(), false},
        {"/dev/zero", false},
        {dir.filePath("missing.mp4"), false},
        {"", false},
    };
    for (const auto& c : cases) {
        oMediaInfo info;
        EXPECT_EQ(info.Open(c.path), c.opens) << c.path.toStdString();
    }
}

TEST(TheMediaEngine, opensAPathWithCharactersBeyondAscii)
{
    // With a null second argument setlocale only reports the current locale. Standard conversions
    // from wide to narrow text follow LC_CTYPE, so a locale without UTF-8 could not carry the name
    // used below.
    EXPECT_NE(QString::fromLatin1(std::setlocale(LC_CTYPE, nullptr)).indexOf("UTF-8", 0, Qt::CaseInsensitive), -1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The last character before the extension lies beyond U+FFFF and takes two units in a QString,
    // so copying the name unit by unit would break it.
    const QString copy = dir.filePath(QStringLiteral("Caf\u00e9 \u00fc \U0001F3AC.mp3"));
    ASSERT_TRUE(QFile::copy(mediaFixture("cover.mp3"), copy));
    oMediaInfo info;
    ASSERT_TRUE(info.Open(copy));
    EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamAudio), 1);
}

TEST(TheMediaEngine, countsTheStreamsOfEveryKind)
{
    // The second row reads: one container, one video, two audio, one subtitle and one menu stream.
    // An embedded cover counts as an image stream, and a text file still has its container.
    const StreamCounts files[] = {
        {"video.mp4", 1, 1, 1, 0, 0, 0, 0}, {"multi.mkv", 1, 1, 2, 1, 1, 0, 0}, {"cover.mp3", 1, 0, 1, 0, 0, 0, 1},
        {"mono.wav", 1, 0, 1, 0, 0, 0, 0},  {"notes.txt", 1, 0, 0, 0, 0, 0, 0},
    };
    for (const StreamCounts& f : files) {
        oMediaInfo info;
        ASSERT_TRUE(info.Open(mediaFixture(f.file))) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamGeneral), f.container) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamVideo), f.video) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamAudio), f.audio) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamText), f.subtitles) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamMenu), f.menu) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamOther), f.other) << f.file;
        EXPECT_EQ(info.numberOfStreams(oMediaInfo::StreamImage), f.image) << f.file;
    }
}

TEST(TheMediaEngine, readsTheValuesOfEachStream)
{
    oMediaInfo info;
    ASSERT_TRUE(info.Open(mediaFixture("multi.mkv")));
    EXPECT_EQ(info.GetGeneral(0, "Format"), "Matroska");
    EXPECT_EQ(info.GetVideo(0, "Format"), "AVC");
    EXPECT_EQ(info.GetAudio(0, "Language/String"), "English");
    EXPECT_EQ(info.GetAudio(1, "Language/String"), "French");
    EXPECT_EQ(info.GetAudio(1, "Title"), "Director's cut");
    EXPECT_EQ(info.GetText(0, "Title"), "Commentary");
    EXPECT_EQ(info.GetMenu(0, "Chapters_Pos_Begin").isEmpty(), false);
    // Four ways to ask for something absent: a track without a title, a third audio track where
    // there are two, an unknown parameter and a kind outside 0 to 6. They all answer an empty
    // string, so a caller cannot tell them apart.
    EXPECT_EQ(info.GetAudio(0, "Title"), "");
    EXPECT_EQ(info.GetAudio(2, "Format"), "");
    EXPECT_EQ(info.GetVideo(0, "NoSuchParameter"), "");
    EXPECT_EQ(info.GetFromStream(9, 0, "Format"), "");

    oMediaInfo mp4;
    ASSERT_TRUE(mp4.Open(mediaFixture("video.mp4")));
    // A key taken from the file's own metadata can be asked for by its full name, and its value
    // comes back unformatted.
    EXPECT_EQ(mp4.GetGeneral(0, "com.apple.quicktime.location.ISO6709"), "+48.8577+002.295/");
}

TEST(TheMediaEngine, answersTheDurationTextOfEveryStream)
{
    oMediaInfo info;
    ASSERT_TRUE(info.Open(mediaFixture("video.mp4")));
    // The milliseconds are shown even when they are zero.
    for (int kind : {oMediaInfo::StreamGeneral, oMediaInfo::StreamVideo, oMediaInfo::StreamAudio})
        EXPECT_EQ(info.GetFromStream(kind, 0, "Duration/String1"), "2 s 0 ms") << kind;
}

TEST(TheMediaEngine, answersSizesInDecimalUnitsWithTheShareOfTheFile)
{
    oMediaInfo wav;
    ASSERT_TRUE(wav.Open(mediaFixture("mono.wav")));
    const qint64 fileSize = QFileInfo(mediaFixture("mono.wav")).size();
    // The expected text is worked out from the size on disk, so it follows the fixture.
    EXPECT_EQ(wav.GetGeneral(0, "FileSize/String/SI"), Utilities::filesizeToMacHumanString(fileSize));
    // 8000 two-byte samples: 16000 bytes of the file's 16078.
    EXPECT_EQ(wav.GetAudio(0, "StreamSize/String/SI"), "16.0 KB (99.5%)");
    // This stream has no separate source size, and the file size belongs to the container alone;
    // both answer an empty string instead of a size of zero.
    EXPECT_EQ(wav.GetAudio(0, "Source_StreamSize/String/SI"), "");
    EXPECT_EQ(wav.GetAudio(0, "FileSize/String/SI"), "");

    oMediaInfo mp4;
    ASSERT_TRUE(mp4.Open(mediaFixture("video.mp4")));
    // Only the form is checked here: a number, a unit and a share with exactly one decimal, as in
    // "16.0 KB (99.5%)".
    const QRegularExpression sizeWithShare(R"(^\d+(\.\d+)? (bytes|KB|MB) \(\d+\.\d%\)$)");
    EXPECT_TRUE(sizeWithShare.match(mp4.GetAudio(0, "Source_StreamSize/String/SI")).hasMatch())
        << mp4.GetAudio(0, "Source_StreamSize/String/SI").toStdString();
    EXPECT_TRUE(sizeWithShare.match(mp4.GetVideo(0, "StreamSize/String/SI")).hasMatch());
}

TEST(TheMediaEngine, givesTheShortCodecNameOfListedCodecsOnly)
{
    oMediaInfo mp3;
    ASSERT_TRUE(mp3.Open(mediaFixture("cover.mp3")));
    EXPECT_EQ(mp3.myCodecHint(oMediaInfo::StreamAudio, 0), "MP3");
    oMediaInfo mp4;
    ASSERT_TRUE(mp4.Open(mediaFixture("video.mp4")));
    // Empty means that the codec is not in the table, not that the stream is missing: this file
    // has one audio and one video stream.
    EXPECT_EQ(mp4.myCodecHint(oMediaInfo::StreamAudio, 0), "");
    EXPECT_EQ(mp4.myCodecHint(oMediaInfo::StreamVideo, 0), "");
}

TEST(TheMediaEngine, marksTheParametersToShowAsSetUpAtStart)
{
    oMediaInfo info;
    ASSERT_TRUE(info.Open(mediaFixture("video.mp4")));
    // Searches the stream's parameters by index for the name and returns its options text. The
    // fallback starts with neither Y nor N, so a parameter that is not there fails every check
    // below.
    const auto optionsOf = [&](int kind, const QString& name) {
        for (int i = 0; i < info.numberOfOptionsInStreamAtIndex(0, kind); ++i) {
            if (info.GetI_Name(kind, 0, i) == name)
                return info.GetI(kind, 0, i, oMediaInfo::InfoOptions);
        }
        return QStringLiteral("(absent)");
    };
    // The first character of the options text says whether the parameter appears in the text
    // report: Y for shown, N for hidden.
    EXPECT_TRUE(optionsOf(oMediaInfo::StreamVideo, "FrameCount").startsWith('Y'));
    EXPECT_TRUE(optionsOf(oMediaInfo::StreamAudio, "FrameCount").startsWith('Y'));
    EXPECT_TRUE(optionsOf(oMediaInfo::StreamVideo, "PixelAspectRatio").startsWith('Y'));
    EXPECT_TRUE(optionsOf(oMediaInfo::StreamGeneral, "CompleteName").startsWith('N'));
    EXPECT_TRUE(optionsOf(oMediaInfo::StreamGeneral, "FileSize/String").startsWith('N'));
    EXPECT_TRUE(optionsOf(oMediaInfo::StreamGeneral, "Format/String").startsWith('Y'));
    // The same mark can be had by name, without walking the indexes.
    EXPECT_TRUE(info.GetParameterOptions(oMediaInfo::StreamGeneral, "CompleteName").startsWith('N'));
    // The display name may differ from the parameter's own name; Format shows one that stays the
    // same.
    EXPECT_EQ(info.GetParameterName(oMediaInfo::StreamGeneral, "IsStreamable"), "Is Streamable");
    EXPECT_EQ(info.GetParameterName(oMediaInfo::StreamVideo, "Format"), "Format");
}

TEST(TheMediaEngine, listsEveryParameterOfAStreamByIndex)
{
    oMediaInfo info;
    ASSERT_TRUE(info.Open(mediaFixture("multi.mkv")));
    // Index 1 is the second audio track, the one titled "Director's cut".
    const int count = info.numberOfOptionsInStreamAtIndex(1, oMediaInfo::StreamAudio);
    ASSERT_GT(count, 10);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << info.GetI_Name(oMediaInfo::StreamAudio, 1, i);
    const int title = names.indexOf("Title");
    // A name that is not found gives -1, which must not go on as an index into the calls below.
    // The loop added one name per index, so a position in the list is also the library's index.
    ASSERT_GE(title, 0);
    EXPECT_EQ(info.GetI_Text(oMediaInfo::StreamAudio, 1, title), "Director's cut");
    EXPECT_EQ(info.GetI(oMediaInfo::StreamAudio, 1, title, oMediaInfo::InfoNameText), "Title");
    // An index past the end gives an empty name, and a track that does not exist has no
    // parameters; neither is an error.
    EXPECT_EQ(info.GetI_Name(oMediaInfo::StreamAudio, 1, count + 5), "");
    EXPECT_EQ(info.numberOfOptionsInStreamAtIndex(3, oMediaInfo::StreamAudio), 0);
}

TEST(TheMediaReports, holdASectionPerStream)
{
    const auto report = oMediaInfo::InformOnFile(mediaFixture("multi.mkv"));
    ASSERT_TRUE(report);
    // Splitting first makes each heading match a whole line, so the word "Video" inside a value
    // does not count. Headings carry a number only where a kind has several streams, as audio does
    // here.
    const QStringList lines = report->split('\n');
    for (const char* heading : {"General", "Video", "Audio #1", "Audio #2", "Text", "Menu"})
        EXPECT_TRUE(lines.contains(heading)) << heading;
    EXPECT_TRUE(report->contains("Director's cut"));

    oMediaInfo info;
    ASSERT_TRUE(info.Open(mediaFixture("multi.mkv")));
    // The order matters: the standard report is taken before and after the complete one, on the
    // same open file, to show that the request for completeness does not stick.
    const QString standard = info.Inform();
    const QString complete = info.InformComplete();
    EXPECT_EQ(standard, *report);
    EXPECT_GT(complete.size(), standard.size());
    EXPECT_TRUE(complete.contains("Count of stream of this kind"));
    EXPECT_EQ(info.Inform(), standard) << "the complete report stays a one-off";
    EXPECT_EQ(oMediaInfo::InformCompleteOnFile(mediaFixture("multi.mkv")), complete);
}

TEST(TheMediaReports, leaveTheStandardReportAfterATrace)
{
    const auto standard = oMediaInfo::InformOnFile(mediaFixture("cover.mp3"));
    const auto trace = oMediaInfo::InformTraceOnFile(mediaFixture("cover.mp3"));
    // Both reports must be there before the checks below dereference them.
    ASSERT_TRUE(standard && trace);
    EXPECT_TRUE(standard->startsWith("General"));
    EXPECT_FALSE(trace->startsWith("General"));
    EXPECT_TRUE(trace->contains("Id3v2")) << trace->left(200).toStdString();
    // Repeating the first call after the trace shows that the trace setting was put back.
    EXPECT_EQ(oMediaInfo::InformOnFile(mediaFixture("cover.mp3")), standard);
    EXPECT_EQ(oMediaInfo::InformOnFile(mediaFixture("notes.missing")), std::nullopt);
}

TEST(TheMediaReports, nameTheLibraryAndItsVersion)
{
    // The pattern has no end anchor, so further parts of the version number are accepted.
    EXPECT_TRUE(QRegularExpression(R"(^MediaInfoLib - v\d+\.\d+)").match(oMediaInfo::libVersion()).hasMatch())
        << oMediaInfo::libVersion().toStdString();
    oMediaInfo info;
    EXPECT_EQ(info.OptionGet("Info_Version"), oMediaInfo::libVersion());
    // An accepted option answers with an empty string and an unknown one with a message, so an
    // empty answer here means success.
    EXPECT_EQ(info.OptionSet("File_TestContinuousFileNames", "0"), "");
    EXPECT_FALSE(info.OptionSet("NoSuchOption", "1").isEmpty());
}

TEST(TheParameterDictionary, listsEveryKindUnderItsDisplayName)
{
    // QMap keeps its keys sorted, which is why the expected names are in alphabetical order and
    // not in the order of the kinds.
    const QMap<QString, QStringList> parameters = oMediaInfo::dictionaryOfParameters();
    EXPECT_EQ(parameters.keys(),
              (QStringList{"Audio", "Container", "Image", "Menu/Chapters", "Other", "Subtitles", "Video"}));
    // value() returns a copy; binding it to a const reference keeps that copy alive to the end of
    // the test.
    const QStringList& container = parameters.value("Container");
    EXPECT_TRUE(container.contains("CompleteName"));
    EXPECT_FALSE(container.contains("Chapters_Pos_Begin")) << "a later section replaced the container's list";
    EXPECT_TRUE(parameters.value("Menu/Chapters").contains("Chapters_Pos_Begin"));
    EXPECT_TRUE(parameters.value("Subtitles").contains("Language/String"));
    // A semicolon or a line break left in a name would mean that the library's listing was split
    // in the wrong place.
    for (const QString& name : parameters.value("Video"))
        EXPECT_FALSE(name.contains(';') || name.contains('\n') || name.isEmpty()) << name.toStdString();
}

TEST(TheParameterDictionary, placesTheDecimalSizesBeforeTheLibrarySizes)
{
    const QMap<QString, QStringList> parameters = oMediaInfo::dictionaryOfParameters();
    // True if first stands directly before second. Requiring a position above 0 rules out both a
    // missing second (-1) and one at the head of the list, which has nothing before it.
    const auto precedes = [](const QStringList& list, const QString& first, const QString& second) {
        const qsizetype at = list.indexOf(second);
        return at > 0 && list.at(at - 1) == first;
    };
    const QStringList& container = parameters.value("Container");
    EXPECT_TRUE(precedes(container, "FileSize/String/SI", "FileSize/String"));
    // The decimal file size is added for the container only; streams get the two stream sizes
    // instead.
    EXPECT_EQ(parameters.value("Video").count("FileSize/String/SI"), 0);
    for (const char* kind : {"Video", "Audio"}) {
        const QStringList list = parameters.value(QString::fromLatin1(kind));
        EXPECT_TRUE(precedes(list, "StreamSize/String/SI", "StreamSize/String")) << kind;
        EXPECT_TRUE(precedes(list, "Source_StreamSize/String/SI", "Source_StreamSize/String")) << kind;
    }
}

namespace {

// What an analysis reads of a file: the report and every parameter with its name, value and
// display marks.
QStringList analysisOf(const QString& path)
{
    oMediaInfo info;
    // An opened file gives at least the report's entry, so an empty list can only mean that the
    // file did not open.
    if (!info.Open(path))
        return {};
    // The report has to stay the first entry, because the test below looks into it through
    // first().
    QStringList lines{info.Inform()};
    for (int kind : oMediaInfo::streamKindsInVisitingOrder()) {
        for (int stream = 0; stream < info.numberOfStreams(kind); ++stream) {
            for (int i = 0; i < info.numberOfOptionsInStreamAtIndex(stream, kind); ++i)
                lines.append(info.GetI_Name(kind, stream, i) + '|' + info.GetI_Text(kind, stream, i) + '|' +
                             info.GetI(kind, stream, i, oMediaInfo::InfoOptions));
        }
    }
    return lines;
}

} // namespace

TEST(TheParameterDictionary, leavesTheSetUpOfLaterAnalysesAsItWas)
{
    // Three ways to make the library list its parameters. The lower-case spelling works too, so
    // whatever protects the set-up must not depend on the exact case of the option's name.
    const struct {
        const char* name;
        std::function<void()> list;
    } listings[] = {
        {"dictionaryOfParameters", [] { EXPECT_FALSE(oMediaInfo::dictionaryOfParameters().isEmpty()); }},
        {"Info_Parameters_CSV", [] { EXPECT_FALSE(oMediaInfo().OptionGet("Info_Parameters_CSV").isEmpty()); }},
        {"info_parameters", [] { EXPECT_FALSE(oMediaInfo().OptionGet("info_parameters").isEmpty()); }},
    };
    for (const auto& listing : listings) {
        for (const char* file : {"video.mp4", "multi.mkv"}) {
            // The analysis is taken afresh for each listing and file. The checks on its report
            // make sure that the comparison starts from the set-up in force, not from two results
            // that are wrong in the same way.
            const QStringList before = analysisOf(mediaFixture(file));
            // The set-up is in force: the file name is hidden, frame counts are shown.
            ASSERT_FALSE(before.isEmpty()) << file;
            ASSERT_FALSE(before.first().contains("Complete name")) << listing.name;
            ASSERT_TRUE(before.first().contains("Frame count")) << listing.name;
            listing.list();
            EXPECT_EQ(analysisOf(mediaFixture(file)), before) << listing.name << " on " << file;
        }
    }
    // Display names must also survive the listings, which the analysis above does not cover.
    oMediaInfo info;
    ASSERT_TRUE(info.Open(mediaFixture("video.mp4")));
    EXPECT_EQ(info.GetParameterName(oMediaInfo::StreamGeneral, "IsStreamable"), "Is Streamable");
}
