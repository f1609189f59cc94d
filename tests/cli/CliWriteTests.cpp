// Every write of the command line tells the truth: a write that fails is a failure named on
// standard error, with exit status 1 and no partial file; extractions never overwrite.

#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Runs veltrix-cli like cli(), with a step run in the child before the program starts (a limit,
// a descriptor) and standard output optionally sent to a file.
CliRun cliWith(const QStringList& arguments, std::function<void()> inChild, const QString& outputFile = {})
{
    // A timeout is recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value, so a result is built even then.
    QProcess process;
    process.setProcessEnvironment(markedEnvironment());
    // The step runs in the child between fork and exec, after QProcess has set up the standard
    // descriptors. Limits and descriptors changed there leave the test process as it was.
    process.setChildProcessModifier(std::move(inChild));
    // Once standard output goes to a file, QProcess has nothing to read back, so the result's
    // output is empty and only the status and standard error can be checked.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(VELTRIX_CLI), arguments);
    // The program sees end of file on standard input instead of waiting for text that never comes.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    // A child ended by a signal has no exit code of its own; -1 keeps it apart from the statuses
    // 0, 1 and 2 that the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Files may grow to this many bytes in the child: less than any export of the fixtures below.
std::function<void()> fileSizeLimit(rlim_t bytes)
{
    // The size is captured by value because the step runs after this function has returned.
    return [bytes] {
        // Soft and hard limit are equal. A write past them raises SIGXFSZ, which by default kills
        // the process; the tests that expect status 1 therefore need a program that survives the
        // signal and sees the write fail.
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

QByteArray bytesIn(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened looks like an empty one here, so a caller that must tell them
    // apart lists the folder first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    // Hidden files count too, so a temporary file left behind under a dotted name shows up.
    // Sorting by name gives lists that can be compared directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The base names differ as well as the types, which lets the folder test expect one export for
// each image.
const QStringList kImages = {imageFixture("camera.jpg"), imageFixture("plain.png"), imageFixture("plain.tif")};

} // namespace

// Opening /dev/full succeeds and writing to it fails with ENOSPC, so the error appears only when
// output is written or flushed.
TEST(TheCommandLineWrites, failWhenStandardOutputIsFull)
{
    // JSON is written whole at the end; text and summaries as each result comes.
    for (const char* format : {"json", "txt", "summary"}) {
        const CliRun run =
            cliWith({QStringLiteral("-f"), QLatin1String(format), imageFixture("camera.jpg"), fixture("mono.wav")}, {},
                    QStringLiteral("/dev/full"));
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_TRUE(run.err.contains(QStringLiteral("standard output"))) << format << ": " << run.err.toStdString();
    }
}

TEST(TheCommandLineWrites, giveStandardOutputWhatTheyWriteIntoAFile)
{
    // Standard output gets text, summaries, CSV and JSON result by result while later files are analysed
    // (two workers finish out of order), an output file gets them whole: the same bytes.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("out"));
    // A folder, two single files and a missing one: the run has to mix results with an error.
    const QStringList files = {QStringLiteral(VELTRIX_FIXTURES_DIR "/media"), imageFixture("camera.jpg"),
                               imageFixture("photo.heic"), fixture("no-such-file.mov")};
    const struct {
        QStringList options;
        int status; // the missing file fails, unless the search leaves it out
        const char* listed;
    } cases[] = {
        {{QStringLiteral("-f"), QStringLiteral("txt")}, 1, "camera.jpg\n"},
        {{QStringLiteral("-f"), QStringLiteral("summary")}, 1, "photo.heic\n"},
        {{QStringLiteral("-f"), QStringLiteral("csv"), QStringLiteral("--no-private")}, 1, "camera.jpg"},
        {{QStringLiteral("-f"), QStringLiteral("json")}, 1, "photo.heic"},
        {{QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--search"), QStringLiteral("AAC")},
         0,
         "song.m4a\n"},
    };
    for (const auto& c : cases) {
        const QStringList arguments = c.options + QStringList{QStringLiteral("--threads"), QStringLiteral("2")} + files;
        SCOPED_TRACE(qPrintable(arguments.join(QLatin1Char(' '))));
        const CliRun streamed = cli(arguments);
        // Both runs share their arguments and differ only in the destination. Each case writes to
        // the same path, so -o must also replace what the case before left there.
        const CliRun whole = cli(QStringList{QStringLiteral("-o"), file} + arguments);
        EXPECT_EQ(streamed.status, c.status) << streamed.err.toStdString();
        EXPECT_EQ(whole.status, streamed.status);
        // The complaint about the missing file must not depend on where the results go.
        EXPECT_EQ(streamed.err, whole.err);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(streamed.out, QString::fromUtf8(written.readAll()));
        // Two empty outputs would be equal as well, so each case also names something that must be
        // listed, such as song.m4a for the AAC search.
        EXPECT_TRUE(streamed.out.contains(QLatin1String(c.listed)));
    }
}

TEST(TheCommandLineWrites, endQuietlyWhenTheReaderCloses)
{
    int ends[2];
    // Close-on-exec keeps stray copies of the pipe out of the program. The descriptor made by dup2
    // below does not inherit the flag, so standard output alone stays open across exec.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]); // a reader that went away, as `| head` does after its lines
    const int writeEnd = ends[1];
    // This replaces the pipe QProcess made for standard output. The read end was closed before the
    // child started, so no reader exists anywhere and the first write already fails.
    const CliRun run = cliWith(kImages, [writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    ::close(writeEnd);
    // Either ending is accepted: death by SIGPIPE, which cliWith reports as -1, or an exit with an
    // error code. What matters is that no message is printed.
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(TheCommandLineWrites, leaveTheEarlierOutputFileAloneWhenTheNewOneDoesNotFit)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.json"));
    {
        // The scope closes the file, so its seven bytes are on disk before the program starts.
        QFile earlier(output);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // The export is larger than 2048 bytes, so writing it fails part of the way through.
    const CliRun run = cliWith(
        {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-o"), output, imageFixture("camera.jpg")},
        fileSizeLimit(2048));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(output)) << run.err.toStdString();
    EXPECT_EQ(bytesIn(output), QByteArray("earlier"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("out.json")}) << "no temporary file left";

    // The same command without the limit succeeds and replaces the file, which shows that the
    // limit alone caused the failure above.
    const CliRun whole =
        cli({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-o"), output, imageFixture("camera.jpg")});
    EXPECT_EQ(whole.status, 0) << whole.err.toStdString();
    EXPECT_TRUE(bytesIn(output).startsWith('{'));
}

TEST(TheCommandLineWrites, leaveNoPartialFileInTheOutputFolder)
{
    QTemporaryDir limited;
    QTemporaryDir complete;
    // The list ends with -d, so the folder must be the next argument appended, before the images.
    QStringList arguments = {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("-d")};
    const CliRun cut = cliWith(arguments + QStringList{limited.path()} + kImages, fileSizeLimit(2048));
    // The unlimited run is the reference: it gives the names and the full content that the limited
    // run is measured against.
    const CliRun whole = cli(arguments + QStringList{complete.path()} + kImages);
    ASSERT_EQ(whole.status, 0) << whole.err.toStdString();
    ASSERT_EQ(filesIn(complete.path()).size(), kImages.size());
    EXPECT_EQ(cut.status, 1);
    int named = 0;
    for (const QString& name : filesIn(complete.path())) {
        // Only exports over the limit are bound to fail; a smaller one may be written in the
        // limited run without an error.
        if (bytesIn(complete.filePath(name)).size() > 2048)
            named += cut.err.contains(limited.filePath(name)) ? 1 : 0;
    }
    EXPECT_GT(named, 0) << cut.err.toStdString();
    // An export cut at 2048 bytes would differ from its reference, while one that was never
    // created is not listed. This needs exports that are identical from run to run.
    for (const QString& name : filesIn(limited.path()))
        EXPECT_EQ(bytesIn(limited.filePath(name)), bytesIn(complete.filePath(name)))
            << "whole or absent: " << name.toStdString();
}

TEST(TheCommandLineWrites, extractPreviewsTwiceWithoutReplacingTheFirstAndNameEachFile)
{
    QTemporaryDir dir;
    const QString camera = imageFixture("camera.jpg");
    const QStringList arguments = {QStringLiteral("-f"), QStringLiteral("summary"),
                                   QStringLiteral("--extract-previews"), dir.path(), camera};
    const CliRun first = cli(arguments);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // Names and contents are recorded before the second run and share their order, so index i
    // means the same file in both lists.
    const QStringList written = filesIn(dir.path());
    ASSERT_FALSE(written.isEmpty());
    QList<QByteArray> contents;
    for (const QString& name : written) {
        EXPECT_TRUE(first.out.contains(camera + QStringLiteral(" -> ") + dir.filePath(name) + QLatin1Char('\n')))
            << first.out.toStdString();
        contents.append(bytesIn(dir.filePath(name)));
    }

    const CliRun second = cli(arguments);
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    // The second run must add as many files as the first: two previews become four files.
    EXPECT_EQ(filesIn(dir.path()).size(), 2 * written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        EXPECT_EQ(bytesIn(dir.filePath(written[i])), contents[i]) << "the first extraction stays";
        // The closing newline makes this match a whole name, so a new name that merely begins like
        // an old one does not count.
        EXPECT_FALSE(second.out.contains(QStringLiteral(" -> ") + dir.filePath(written[i]) + QLatin1Char('\n')));
    }
}

TEST(TheCommandLineWrites, extractTheThumbnailsOfAHeifFile)
{
    for (const char* name : {"photo.heic"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const CliRun run = cli({QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--extract-previews"),
                                dir.path(), imageFixture(name)});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QStringList written = filesIn(dir.path());
        ASSERT_EQ(written.size(), 2) << run.out.toStdString();
        for (const QString& file : written) {
            // The name is built from the source's base name, with " #" before what tells the
            // previews apart.
            EXPECT_TRUE(file.startsWith(QStringLiteral("photo #"))) << file.toStdString();
            EXPECT_TRUE(file.endsWith(QStringLiteral(".jpg")) || file.endsWith(QStringLiteral(".png")));
            // A file with the right name could still hold broken data, so each one has to decode
            // as an image.
            EXPECT_FALSE(QImage(dir.filePath(file)).isNull()) << file.toStdString();
            EXPECT_TRUE(run.out.contains(QStringLiteral(" -> ") + dir.filePath(file)));
        }
    }
}

TEST(TheCommandLineWrites, leaveThePrivateRowsOutOfAComparisonAndRefuseFormatsItCannotWrite)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.png"));
    const QString second = dir.filePath(QStringLiteral("b.png"));
    // Both files start with the same bytes; the comment is then attached to the first one alone,
    // as an extended attribute outside the image data.
    ASSERT_TRUE(QFile::copy(imageFixture("plain.png"), first));
    ASSERT_TRUE(QFile::copy(imageFixture("plain.png"), second));
    const QByteArray comment = "a comment nobody else may read";
    if (::setxattr(QFile::encodeName(first).constData(), "user.xdg.comment", comment.constData(),
                   static_cast<size_t>(comment.size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes";

    // The comment must be visible without --no-private, or its absence below would prove nothing.
    const CliRun open = cli({QStringLiteral("--compare"), first, second});
    ASSERT_EQ(open.status, 0) << open.err.toStdString();
    EXPECT_TRUE(open.out.contains(QString::fromUtf8(comment))) << "the comparison shows the comment";
    for (const char* format : {"csv", "html"}) {
        const CliRun closed = cli({QStringLiteral("--compare"), QStringLiteral("--no-private"), QStringLiteral("-f"),
                                   QString::fromLatin1(format), first, second});
        ASSERT_EQ(closed.status, 0) << closed.err.toStdString();
        EXPECT_FALSE(closed.out.contains(QString::fromUtf8(comment))) << format;
        // Empty output would not contain the comment either, so it must not pass.
        EXPECT_FALSE(closed.out.isEmpty());
    }
    for (const char* format : {"json", "txt", "plist"}) {
        const CliRun refused =
            cli({QStringLiteral("--compare"), QStringLiteral("-f"), QString::fromLatin1(format), first, second});
        // Status 2 marks a request that is refused, apart from the 1 of a failed write, and
        // nothing may reach standard output before the refusal.
        EXPECT_EQ(refused.status, 2) << format;
        EXPECT_TRUE(refused.out.isEmpty());
    }
}
