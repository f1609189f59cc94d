// veltrix-cli on files that make the engine libraries misbehave: the run completes, names the
// file and why on standard error, and leaves no process behind.

#include "CliRun.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The command line names files by their absolute, cleaned paths.
const QString kHostile = QDir::cleanPath(QStringLiteral(VELTRIX_CORPUS_DIR "/hostile"));

} // namespace

TEST(TheCommandLineOnHostileFiles, namesTheFileAnEngineHangsOnAndReportsTheOthers)
{
    if (!QFileInfo(kHostile).isDir())
        GTEST_SKIP() << "no corpus at " << kHostile.toStdString();
    const QString tiff = kHostile + QStringLiteral("/tiny-tiff-media-engine-hang.tif");
    // The media library never returns from opening this TIFF.
    const CliRun dump = cli({QStringLiteral("--time-limit"), QStringLiteral("2"), QStringLiteral("--dump"),
                             QStringLiteral("mediainfo"), tiff, fixture("mono.wav")});
    EXPECT_EQ(dump.status, 1);
    EXPECT_TRUE(dump.err.contains(tiff + QStringLiteral(": the media engine stopped responding")))
        << dump.err.toStdString();
    EXPECT_TRUE(dump.out.contains(QStringLiteral("Sampling rate"))) << "the next file is still reported";
    EXPECT_TRUE(noBundleProcessWithin(1000)) << liveBundleProcesses().join(QLatin1Char('\n')).toStdString();

    // The whole folder dropped with a good file: every file is accounted for.
    const CliRun run = cli({QStringLiteral("--time-limit"), QStringLiteral("2"), QStringLiteral("-f"),
                            QStringLiteral("summary"), kHostile, fixture("mono.wav")});
    EXPECT_NE(run.status, 2);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Container: Wave"))) << run.err.toStdString();
    for (const QString& name : QDir(kHostile).entryList(QDir::Files)) {
        const bool reported = run.out.contains(QStringLiteral("hostile/") + name + QLatin1Char('\n'));
        const bool named = run.err.contains(name + QStringLiteral(": "));
        EXPECT_TRUE(reported || named) << name.toStdString();
    }
    EXPECT_TRUE(noBundleProcessWithin(1000)) << liveBundleProcesses().join(QLatin1Char('\n')).toStdString();
}

TEST(TheCommandLineOnTheCorpus, keepsTheEnginesMessagesOffStandardErrorUnlessVerbose)
{
    const QString corpus = QStringLiteral(VELTRIX_CORPUS_DIR);
    const QStringList folders{corpus + QStringLiteral("/camera-and-media"), corpus + QStringLiteral("/heif")};
    if (!QFileInfo(folders.first()).isDir())
        GTEST_SKIP() << "no corpus at " << corpus.toStdString();

    const QStringList arguments = QStringList{QStringLiteral("--threads"), QStringLiteral("auto"), QStringLiteral("-f"),
                                              QStringLiteral("summary")} +
                                  folders;
    const CliRun quiet = cli(arguments);
    EXPECT_NE(quiet.status, 2);
    // Not a terminal, so no progress: only the lines naming a file that failed, and why.
    for (const QString& line : quiet.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("veltrix-cli: ") + corpus + QLatin1Char('/'))) << line.toStdString();

    const CliRun verbose = cli(QStringList{QStringLiteral("--verbose")} + arguments);
    EXPECT_EQ(verbose.status, quiet.status);
    EXPECT_EQ(verbose.out, quiet.out);
    EXPECT_TRUE(verbose.err.contains(QStringLiteral("veltrix.engine.exiv2: "))) << verbose.err.left(2000).toStdString();
}
