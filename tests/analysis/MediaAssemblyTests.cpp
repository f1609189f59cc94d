/*
 * Runs fixture files through VeltrixData::dataAboutFileWithMediaEngine and compares the finished
 * record with literal values: group titles, raw stream data, one-line stream summaries, cover, map
 * location and kind flags. The expectations are tied to the exact content of the fixtures, so
 * replacing a fixture means revisiting its numbers. The media library is set up once for the
 * suite, before the first analysis, and small helpers pull group titles and summary lines out of a
 * record. The last test goes past the record and hands an opened oMediaInfo straight to
 * MediaAssembly.
 */
#include "tests/core/LogCapture.h"

#include "analysis/MediaAssembly.h"
#include "engines/media/oMediaInfo.h"

#include <gtest/gtest.h>

namespace {

// VELTRIX_FIXTURES_DIR has to expand to a string literal, because it is joined to "/media/" at
// compile time.
QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

class MediaAssemblyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { oMediaInfo::setupLibrary(); }

    static std::shared_ptr<VeltrixData> analyse(const char* name, const AnalysisOptions& options = {})
    {
        auto data = VeltrixData::dataAboutFileWithMediaEngine(fixture(name), options);
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // analysis is recorded with the file name and the null pointer still goes back to the
        // caller.
        EXPECT_TRUE(data) << name;
        return data;
    }
};

// Writes each group as "title/index" in display order, so that one list comparison checks titles,
// numbering and order together.
QStringList groupTitles(const VeltrixData& data)
{
    QStringList titles;
    for (const auto& group : *data.extendedContent())
        titles.append(QStringLiteral("%1/%2").arg(group->name()).arg(group->mediaStreamIndex()));
    return titles;
}

// Finds the first summary line with this name, or nullptr. The pointer belongs to the record's
// tree, so the record must outlive it.
const ExtTreeItem* line(const VeltrixData& data, const QString& name)
{
    for (const auto& node : data.generalInfo()->streams->content)
        if (node->name() == name)
            return node.get();
    return nullptr;
}

} // namespace

TEST_F(MediaAssemblyTest, namesAndNumbersEveryShownStream)
{
    const auto mkv = analyse("multi.mkv");
    // Group indexes count from 1 within each kind, while "File" has 0. Only a kind with several
    // streams gets a number in its title: two audio streams become "Audio #1" and "Audio #2", the
    // single video stream stays "Video".
    EXPECT_EQ(groupTitles(*mkv),
              (QStringList{QStringLiteral("File/0"), QStringLiteral("Container/1"), QStringLiteral("Video/1"),
                           QStringLiteral("Audio #1/1"), QStringLiteral("Audio #2/2"), QStringLiteral("Subtitles/1"),
                           QStringLiteral("Menu/Chapters/1")}));
    const auto* data = mkv->data();
    EXPECT_EQ(data->value(QStringLiteral("Audio")).size(), 2);
    EXPECT_EQ(mkv->dict()->exportOptions.value(QStringLiteral("Audio")).size(), 2);
    // A kind of which no stream is shown keeps an empty list in the data but has no entry at all
    // in exportOptions.
    EXPECT_TRUE(data->contains(QStringLiteral("Other")));
    EXPECT_TRUE(data->value(QStringLiteral("Other")).isEmpty());
    EXPECT_FALSE(mkv->dict()->exportOptions.contains(QStringLiteral("Other")));
    EXPECT_TRUE(mkv->isVideo() && mkv->isAudio());
    EXPECT_FALSE(mkv->isUnknown() || mkv->isImage());
}

TEST_F(MediaAssemblyTest, replacesTheSizeAndDurationKeys)
{
    // The default options ask for SI units, so the size is stored under a key of its own ending in
    // "/SI", while its label stays the plain "Stream size".
    const auto si = analyse("multi.mkv");
    const StreamDict audio = si->data()->value(QStringLiteral("Audio")).at(0);
    EXPECT_TRUE(audio.contains(QStringLiteral("Duration/String1")));
    EXPECT_FALSE(audio.contains(QStringLiteral("Duration/String")));
    ASSERT_TRUE(audio.contains(QStringLiteral("StreamSize/String/SI")));
    EXPECT_TRUE(audio.value(QStringLiteral("StreamSize/String/SI")).value.plainText().contains(QStringLiteral(" KB (")))
        << audio.value(QStringLiteral("StreamSize/String/SI")).value.plainText().toStdString();
    EXPECT_EQ(audio.value(QStringLiteral("StreamSize/String/SI")).name, QStringLiteral("Stream size"));

    AnalysisOptions base2Units;
    base2Units.useSIUnits = false;
    // With SI units off, the same stream keeps the size under "StreamSize/String" in KiB, and the
    // "/SI" key must not appear beside it.
    const auto base2 = analyse("multi.mkv", base2Units);
    const StreamDict audio2 = base2->data()->value(QStringLiteral("Audio")).at(0);
    EXPECT_FALSE(audio2.contains(QStringLiteral("StreamSize/String/SI")));
    EXPECT_TRUE(audio2.value(QStringLiteral("StreamSize/String")).value.plainText().contains(QStringLiteral("KiB")));
}

TEST_F(MediaAssemblyTest, summarisesEachStreamOnOneLine)
{
    const auto mkv = analyse("multi.mkv");
    const GeneralInfo& g = *mkv->generalInfo();
    EXPECT_EQ(g.format, QStringLiteral("Matroska"));
    EXPECT_EQ(g.duration, QStringLiteral("00:00:03"));
    // The duration is in milliseconds. The 2003 ms show as 00:00:03 above, so a second that has
    // begun counts as a whole one.
    EXPECT_EQ(mkv->duration(), 2003);
    EXPECT_EQ(g.streams->dict->container, QStringLiteral("Matroska, 21.5 KB, 00:00:03, 86.0 kb/s"));

    EXPECT_EQ(line(*mkv, QStringLiteral("Video"))->stringValue(), QStringLiteral("AVC, 160x120, 25.000 fps"));
    const ExtTreeItem* second = line(*mkv, QStringLiteral("Audio #2"));
    ASSERT_NE(second, nullptr);
    // Summary lines count streams from 0, unlike the groups: the second audio stream is 1 here and
    // 2 in its group.
    EXPECT_EQ(second->mediaStreamIndex(), 1u);
    EXPECT_EQ(second->key(), QStringLiteral("Audio"));
    const StyledText& titled = second->styledValue();
    EXPECT_EQ(titled.plainText(), QStringLiteral("Vorbis, 48.0 kb/s VBR, 48.0 kHz, Mono, French - Director's cut"));
    // Only the stream's own title is marked, not the language before it. The range gives start and
    // length within the plain text, which is why mid() can cut the title out.
    ASSERT_EQ(titled.titleRanges().size(), 1);
    const auto range = titled.titleRanges().front();
    EXPECT_EQ(titled.plainText().mid(range.start, range.length), QStringLiteral("Director's cut"));

    EXPECT_EQ(line(*mkv, QStringLiteral("Subtitles"))->stringValue(), QStringLiteral("UTF-8, English - Commentary"));
    EXPECT_EQ(line(*mkv, QStringLiteral("Menu"))->stringValue(), QStringLiteral("2 chapters"));
    // The line is named "Menu", but its key is the title of the group it belongs to.
    EXPECT_EQ(line(*mkv, QStringLiteral("Menu"))->key(), QStringLiteral("Menu/Chapters"));
    // One video, two audio, one subtitle and one menu line; the "File" and "Container" groups have
    // no line in this list.
    EXPECT_EQ(g.streams->content.size(), 5);
}

TEST_F(MediaAssemblyTest, keepsTheFirstCoverAndTheQuickTimeLocation)
{
    const auto mp4 = analyse("video.mp4");
    EXPECT_TRUE(mp4->hasCover());
    ASSERT_TRUE(mp4->mapLocation());
    EXPECT_DOUBLE_EQ(mp4->mapLocation()->latitude, 48.8577);
    EXPECT_DOUBLE_EQ(mp4->mapLocation()->longitude, 2.295);

    const auto two = analyse("covers2.mp3");
    ASSERT_TRUE(two->hasCover());
    // std::get throws if the cover is held in another form, so this also requires encoded bytes.
    // The 48 x 48 size tells which of the file's covers was kept.
    const QImage first = QImage::fromData(std::get<QByteArray>(two->generalInfo()->coverData));
    EXPECT_EQ(first.size(), QSize(48, 48));

    EXPECT_FALSE(analyse("mono.wav")->hasCover());
}

TEST_F(MediaAssemblyTest, marksFilesWithoutStreamsUnknownButStillDescribesThem)
{
    const auto text = analyse("notes.txt");
    EXPECT_TRUE(text->isUnknown());
    EXPECT_EQ(text->generalInfo()->format, QStringLiteral("Unknown Format"));
    EXPECT_EQ(text->extendedContent()->front()->name(), QStringLiteral("File"));
    EXPECT_TRUE(text->generalInfo()->streams->content.isEmpty());

    const auto wav = analyse("mono.wav");
    EXPECT_TRUE(wav->isAudio());
    EXPECT_FALSE(wav->isVideo() || wav->isUnknown());
    // Only the end of the line is pinned, which leaves the codec and rate before it free.
    EXPECT_TRUE(line(*wav, QStringLiteral("Audio"))->stringValue()->endsWith(QStringLiteral("Mono")));
}

TEST_F(MediaAssemblyTest, failsAndLogsForAPathTheLibraryCannotOpen)
{
    // Must exist before the call below, so that it is in place when the failure is logged.
    LogCapture log;
    EXPECT_FALSE(VeltrixData::dataAboutFileWithMediaEngine(fixture("missing.mp4"), {}));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Failed to parse with MI: ") + fixture("missing.mp4")));
}

TEST_F(MediaAssemblyTest, turnsTheTextReportIntoATree)
{
    oMediaInfo mi;
    ASSERT_TRUE(mi.Open(fixture("mono.wav")));
    const ExtTreeItemList tree = MediaAssembly::completeMediaInfo(mi);
    // Fatal, because the lines below index the first two sections.
    ASSERT_GE(tree.size(), 2);
    EXPECT_EQ(tree[0]->name(), QStringLiteral("General"));
    // Section nodes have a name only; the absent key sets them apart from the keyed items in a
    // record's groups.
    EXPECT_FALSE(tree[0]->key().has_value());
    EXPECT_GT(tree[0]->childCount(), 2);
    EXPECT_EQ(tree[1]->name(), QStringLiteral("Audio"));
}
