/*
 * Checks the analysis options and how a finished result is built from its findings. The options
 * are turned into bytes and read back, and cut, lengthened or wrongly flagged bytes must be
 * refused. A result takes its kinds and its map location from the findings given to its
 * constructor, so those tests fill the findings, move them in and then read only the result.
 */
#include "analysis/VeltrixData.h"

#include <gtest/gtest.h>

TEST(AnalysisOptions, useExiftoolOnlyWhenTheVideoUtilityIsExiftool)
{
    const struct {
        const char* utility;
        bool expected;
    } cases[] = {{"exiftool", true}, {"mediainfo", false}, {"ExifTool", false}, {"", false}};
    // The match is exact and minds case: "ExifTool" and the empty text both count as not ExifTool.
    for (const auto& c : cases) {
        AnalysisOptions options;
        options.videoUtility = QString::fromLatin1(c.utility);
        EXPECT_EQ(options.useExiftoolForVideo(), c.expected) << c.utility;
    }
}

TEST(AnalysisOptions, travelToTheHelperWholeAndRefuseAnythingElse)
{
    AnalysisOptions changed;
    changed.useSIUnits = false;
    changed.useSlowThumbProcessing = true;
    changed.displayOtherTracksInGeneral = true;
    changed.computeFileHashes = true;
    changed.skipExtAttributes = true;
    changed.videoUtility = QStringLiteral("exiftool");
    // A single changed flag next to the all-changed set shows flags that trade places, which the
    // full set can't.
    AnalysisOptions onlySI;
    onlySI.useSIUnits = false;
    for (const AnalysisOptions& options : {AnalysisOptions{}, changed, onlySI}) {
        const QByteArray bytes = options.encode();
        EXPECT_EQ(AnalysisOptions::decode(bytes), options);
        for (qsizetype size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(AnalysisOptions::decode(bytes.left(size))) << size;
        EXPECT_FALSE(AnalysisOptions::decode(bytes + '\0'));
        QByteArray unknownFlag = bytes;
        // Sets only the top bit of the first byte, which stands for no option, so the decoder must
        // refuse it instead of ignoring it.
        unknownFlag[0] = static_cast<char>(0x80);
        EXPECT_FALSE(AnalysisOptions::decode(unknownFlag));
    }
}

TEST(FinishedResults, areOfUnknownKindOnlyWhenNoEngineFoundOne)
{
    const struct {
        bool image, video, audio, unknown;
    } cases[] = {{false, false, false, true},
                 {true, false, false, false},
                 {false, true, false, false},
                 {false, false, true, false},
                 {false, true, true, false}};
    for (const auto& c : cases) {
        AnalysisFindings findings;
        findings.isImage = c.image;
        findings.isVideo = c.video;
        findings.isAudio = c.audio;
        const VeltrixData data(QStringLiteral("/x"), {}, std::move(findings));
        EXPECT_EQ(data.isUnknown(), c.unknown) << c.image << c.video << c.audio;
        EXPECT_EQ(data.isImage(), c.image);
        EXPECT_EQ(data.isVideo(), c.video);
        EXPECT_EQ(data.isAudio(), c.audio);
    }
}

TEST(FinishedResults, deriveTheirMapLocationFromTheRecord)
{
    AnalysisFindings findings;
    findings.isImage = true;
    // The record is optional and starts out absent, so it has to be created before its coordinates
    // can be set.
    findings.record.emplace();
    findings.record->general.latitude = 48.8577;
    findings.record->general.longitude = 2.295;
    const VeltrixData photo(QStringLiteral("/p.jpg"), {}, std::move(findings));
    EXPECT_EQ(photo.mapLocation(), (MapLocation{48.8577, 2.295}));
    // Without findings there is no record, and so no location.
    EXPECT_FALSE(VeltrixData(QStringLiteral("/q.jpg")).mapLocation());
}
