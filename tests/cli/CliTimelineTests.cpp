// veltrix-cli --timeline and --timeline-summary: the stream timeline from a terminal.

#include "CliRun.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString timelineFixture(const QString& name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/timeline/") + name;
}

// The zero defaults matter: found[stream] starts adding from them, and found.value() returns them
// for a stream the CLI did not list, so a missing stream shows up as a wrong sum.
struct Sums {
    qulonglong bytes = 0;
    qulonglong packets = 0;
    bool operator==(const Sums&) const = default;
};

} // namespace

// The sums per stream that ffprobe gave for each fixture when it was made (expected-packets.csv).
TEST(TheTimelineOption, countsEveryByteAndPacketFfprobeCountsPerStream)
{
    QFile expected(timelineFixture(QStringLiteral("expected-packets.csv")));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QMap<QString, QMap<int, Sums>> files; // file → stream → sums
    // Trimming removes the final newline, which would otherwise give an empty last line and fail
    // the column count. mid(1) below skips the header.
    const QList<QByteArray> lines = expected.readAll().trimmed().split('\n');
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> f = line.split(',');
        // The columns are file, stream, bytes and packets. A line with fewer would be indexed out
        // of range below.
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        files[QString::fromUtf8(f[0])][f[1].toInt()] = {f[2].toULongLong(), f[3].toULongLong()};
    }
    // MKV, MP4, AVI, MPEG-TS, WebM and FLAC at least.
    for (const char* suffix : {".mkv", ".mp4", ".avi", ".ts", ".webm", ".flac"})
        EXPECT_TRUE(std::any_of(files.keyBegin(), files.keyEnd(), [suffix](const QString& f) {
            return f.endsWith(suffix);
        })) << suffix;

    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        SCOPED_TRACE(file.key().toStdString());
        // One file per run, so the CSV starts at the first line. With several files each one gets
        // a heading with its name, as the next test checks.
        const CliRun run = cli({QStringLiteral("--timeline"), timelineFixture(file.key())});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QStringList rows = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0], QStringLiteral("stream,second,bytes,packets,keyframes"));
        QMap<int, Sums> found;
        // Starting at -1 lets stream 0 pass as greater than the last stream, so the first row
        // needs no case of its own.
        int lastStream = -1, lastSecond = -1;
        for (const QString& row : rows.mid(1)) {
            const QStringList f = row.split(QLatin1Char(','));
            ASSERT_EQ(f.size(), 5) << row.toStdString();
            const int stream = f[0].toInt(), second = f[1].toInt();
            // Streams in order, and within each its seconds one after the other from 0.
            if (stream != lastStream) {
                EXPECT_GT(stream, lastStream);
                EXPECT_EQ(second, 0);
            } else {
                // A second without packets must have its row too. For one stream the seconds 0, 1,
                // 2 pass, while 0, 2 fails, as does a repeated second.
                EXPECT_EQ(second, lastSecond + 1);
            }
            lastStream = stream;
            lastSecond = second;
            // The CLI counts per second and the expected file per stream, so the rows of a stream
            // are added up before they are compared.
            found[stream].bytes += f[2].toULongLong();
            found[stream].packets += f[3].toULongLong();
            // Key frames are counted among the packets of the same second, so they cannot
            // outnumber them.
            EXPECT_LE(f[4].toULongLong(), f[3].toULongLong());
        }
        // Goes through the expected streams, so one that the CLI left out is noticed: its sums
        // read as 0.
        for (auto s = file.value().cbegin(); s != file.value().cend(); ++s) {
            EXPECT_EQ(found.value(s.key()).bytes, s.value().bytes) << "stream " << s.key();
            EXPECT_EQ(found.value(s.key()).packets, s.value().packets) << "stream " << s.key();
        }
    }
}

TEST(TheTimelineOption, summarisesEachFileUnderItsNameAndIsListedInTheHelp)
{
    const CliRun help = cli({QStringLiteral("--help")});
    // The trailing space is needed, because "--timeline" alone would also be found inside
    // "--timeline-summary".
    EXPECT_TRUE(help.out.contains(QStringLiteral("--timeline ")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("--timeline-summary")));

    const CliRun run = cli({QStringLiteral("--timeline-summary"), timelineFixture(QStringLiteral("gop.mkv")),
                            timelineFixture(QStringLiteral("mpeg2.ts"))});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("gop.mkv\n-------\nStream 0: video, h264\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Key-frame interval: min 25, mean 25.00, max 25 frames")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Key-frame interval: min 1.000 s, mean 1.000 s, max 1.000 s")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Frame types: I 4, P 32, B 64, other 0")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n\n\nmpeg2.ts\n--------\nStream 0: video, mpeg2video\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Frame types: I 9, P 25, B 66, other 0")));

    // Several files: each CSV under its name, as the dumps are.
    const CliRun two = cli({QStringLiteral("--timeline"), timelineFixture(QStringLiteral("gop.mkv")),
                            timelineFixture(QStringLiteral("tone.flac"))});
    EXPECT_EQ(two.status, 0);
    EXPECT_TRUE(two.out.startsWith(QStringLiteral("gop.mkv\n-------\nstream,second,bytes,packets,keyframes\n")));
    EXPECT_TRUE(
        two.out.contains(QStringLiteral("\n\n\ntone.flac\n---------\nstream,second,bytes,packets,keyframes\n")));
    // --timeline and --dump exclude each other, so giving both is a usage error.
    EXPECT_EQ(cli({QStringLiteral("--timeline"), QStringLiteral("--dump"), QStringLiteral("exiv2"),
                   timelineFixture(QStringLiteral("gop.mkv"))})
                  .status,
              2);
}

// Mixes three files that must fail with one that must succeed, and repeats the run with
// --in-process: the messages, output and status have to be the same in both modes.
TEST(TheTimelineOption, namesEveryFileWithoutAMediaStreamAndExitsWithOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A container FFmpeg opens that holds metadata and no stream at all.
    QFile metadata(dir.filePath(QStringLiteral("chapters.ffmeta")));
    ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    metadata.write(";FFMETADATA1\ntitle=No streams here\n");
    // QFile buffers what is written. Closing it puts the text on disk before another process reads
    // it; fileName() still works afterwards.
    metadata.close();

    // The empty list stands for the default mode, without --in-process.
    for (const QStringList& mode : {QStringList{}, QStringList{QStringLiteral("--in-process")}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        const CliRun run =
            cli(mode + QStringList{QStringLiteral("--timeline"), metadata.fileName(), fixture("notes.txt"),
                                   timelineFixture(QStringLiteral("truncated.mp4")),
                                   timelineFixture(QStringLiteral("tone.flac"))});
        // One failed file is enough for status 1, although tone.flac is written out in full.
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("chapters.ffmeta: no audio, video or subtitle stream")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("notes.txt: ")));
        EXPECT_TRUE(run.err.contains(QStringLiteral("truncated.mp4: ")));
        // The file that worked must not be named among the errors.
        EXPECT_FALSE(run.err.contains(QStringLiteral("tone.flac")));
        // The name heading stays even though only one file produced rows, and the first row is
        // second 0 of stream 0.
        EXPECT_TRUE(
            run.out.contains(QStringLiteral("tone.flac\n---------\nstream,second,bytes,packets,keyframes\n0,0,")));
    }
}

// The helper reads the file, so the reason comes from it: in the user's language like the rest.
TEST(TheTimelineOption, givesTheReasonOfAFailedFileInTheUsersLanguage)
{
    // Without translations the message could not appear in French, so the test is skipped, not
    // failed.
    if (!VELTRIX_HAS_TRANSLATIONS)
        GTEST_SKIP() << "this build has no translations";
    // Built on the marked environment, so that the processes of this run still carry the run mark
    // that liveBundleProcesses() looks for.
    QProcessEnvironment french = markedEnvironment();
    french.insert(QStringLiteral("LANGUAGE"), QStringLiteral("fr"));
    // LC_ALL takes precedence over LANG and the other LC_ variables of whoever runs the tests. The
    // UTF-8 character set matters because the expected text has an accented letter and cli()
    // decodes the output as UTF-8.
    french.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QStringList& mode : {QStringList{}, QStringList{QStringLiteral("--in-process")}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        const CliRun run = cli(mode + QStringList{QStringLiteral("--timeline"), fixture("notes.txt")}, {}, french);
        EXPECT_EQ(run.status, 1);
        // The text is checked only up to the opening parenthesis, so the detail that follows is
        // left open.
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("notes.txt: pas un fichier multim\u00e9dia que FFmpeg sait lire (")))
            << run.err.toStdString();
    }
}
