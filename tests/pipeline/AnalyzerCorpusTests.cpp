// The analyzer helper on files that make the engine libraries misbehave.

#include "EventLoop.h"
#include "HelperProcesses.h"

#include "pipeline/DataCacher.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/AnalyzerCommand.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the analyzer over a directory of hostile files and checks that the damage stays with the
// file that causes it. One test sends the whole corpus plus a good WAV through a DataCacher and
// counts its notices. The other bypasses the cacher and runs two engine commands in turn, a
// hanging one and then a healthy one. The fixture skips both when the corpus directory is absent.
const QString kHostile = QStringLiteral(VELTRIX_CORPUS_DIR "/hostile");
const QString kGood = QStringLiteral(VELTRIX_FIXTURES_DIR "/media/mono.wav");

class TheHostileCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(kHostile).isDir())
            GTEST_SKIP() << "no corpus at " << kHostile.toStdString();
        markHelperRun();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip in SetUp, so this check also runs when the
        // corpus is missing.
        EXPECT_TRUE(noHelperProcessWithin(2000ms)) << liveHelperProcesses().join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace

TEST_F(TheHostileCorpus, dropsInARunThatCompletesWithEveryOtherFileAnalysed)
{
    Settings settings(Settings::Source::DefaultsOnly);
    settings.setValue(QStringLiteral("analyzerTimeLimit"), 2.0);
    // The good file is listed last on purpose: the check on items.back() relies on the filler
    // keeping this order.
    const QList<FilelistItemPtr> items = FilelistFiller::fillerWithSourceArray(QStringList{kHostile, kGood}).filelist();
    ASSERT_GE(items.size(), 3);
    DataCacher cacher(settings);
    qsizetype notices = 0;
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady, [&](const DataCacherNotice&) { ++notices; });
    cacher.processFiles(items);
    ASSERT_TRUE(processEventsUntil([&] { return notices == items.size(); }, 120000));
    for (const FilelistItemPtr& item : items) {
        SCOPED_TRACE(qPrintable(item->filename()));
        EXPECT_TRUE(item->isDone());
        // Failure and data exclude each other: a failed item has no data, and an item that did not
        // fail must have some.
        EXPECT_EQ(item->isFailed(), item->veltrixData() == nullptr);
    }
    EXPECT_FALSE(items.back()->isFailed()) << "the good file after the hostile ones";
}

TEST_F(TheHostileCorpus, costsTheMediaEngineReportOnlyTheFileItHangsOn)
{
    const QString tiff = kHostile + QStringLiteral("/tiny-tiff-media-engine-hang.tif");
    AnalyzerCommand::Options options;
    options.timeLimit = 2000ms;
    // With no context object and an empty callback, the result comes only from waitForResult(),
    // which also ensures that the second command starts after the first has ended.
    const EngineCommand::Result hung =
        AnalyzerCommand::start({EngineCommand::Kind::Dump, tiff, QStringLiteral("mediainfo")}, nullptr, {}, options)
            ->waitForResult();
    EXPECT_FALSE(hung.ok);
    EXPECT_EQ(hung.failureReason, QStringLiteral("the media engine stopped responding"));

    const EngineCommand::Result next =
        AnalyzerCommand::start({EngineCommand::Kind::Dump, kGood, QStringLiteral("mediainfo")}, nullptr, {}, options)
            ->waitForResult();
    EXPECT_TRUE(next.ok) << next.failureReason.toStdString();
}
