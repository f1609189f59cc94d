// veltrix-cli as a user runs it: arguments in, report and exit status out.

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The status is -1 when the process crashed or was killed, which keeps that apart from the
// statuses 0, 1 and 2 that the tests expect.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Blocks until the CLI has ended, for 60 seconds at most. A test that has to act while the CLI is
// still running must start its own QProcess, as the one that kills it does.
CliRun cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELTRIX_CLI), arguments);
    // Closes the child's standard input, so that a read from it meets end of file and does not
    // wait for the whole time limit.
    process.closeWriteChannel();
    // EXPECT and not ASSERT, because the fatal form returns without a value and so cannot be used
    // in a function that returns one. After a timeout the test goes on, already marked as failed.
    EXPECT_TRUE(process.waitForFinished(60000));
    // The exit code means something only after a normal exit, hence the check of exitStatus()
    // first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

QString imageFixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/image/") + QString::fromUtf8(name);
}

// Live (not yet reaped-and-gone, not zombie) processes started from Tagrelay's bundle.
QStringList liveBundleProcesses()
{
    QStringList found;
    // The names are not filtered for numbers. Directories without these two files, and processes
    // that ended after the listing was made, fail to open and are skipped.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // The arguments in cmdline are separated by NUL bytes. The match is on the whole command
        // line, so it also finds an interpreter that was given a script from the bundle as an
        // argument.
        const QByteArray command = cmdline.readAll();
        // In a stat line such as "12 (perl) S 1" the field at index 2 is the state, and Z marks a
        // zombie: a process that has ended but has not been reaped by its parent.
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (command.contains("libexec/tagrelay") && fields.size() > 2 && fields[2] != "Z")
            found.append(pid + QLatin1Char(' ') + QString::fromLocal8Bit(command).replace(QChar(0), QLatin1Char(' ')));
    }
    return found;
}

// Polls every 20 ms and returns as soon as no such process is left, so the full time is spent only
// on failure. The list is read before the clock is looked at, so even a limit of 0 gets one check.
bool noBundleProcessWithin(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!liveBundleProcesses().isEmpty()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Gives a test its own copy to modify, so the fixture itself stays as it is. QFile::copy() does
// not overwrite, so two sources with the same file name cannot share one directory.
QString copyInto(const QTemporaryDir& dir, const QString& source)
{
    const QString target = dir.filePath(QFileInfo(source).fileName());
    EXPECT_TRUE(QFile::copy(source, target));
    // QFile::copy() carries the permissions over, so the copy of a read-only fixture would be
    // read-only too, and removing metadata from it would fail for the wrong reason.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(TheCommandLine, answersVersionHelpAndBadUsage)
{
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("veltrix-cli "))) << version.out.toStdString();

    EXPECT_EQ(cli({QStringLiteral("--help")}).status, 0);
    // No arguments at all, an unknown option and an unknown format: usage errors give status 2,
    // while a file that cannot be read gives 1.
    for (const QStringList& bad : {QStringList{}, QStringList{QStringLiteral("--no-such-option"), fixture("mono.wav")},
                                   QStringList{QStringLiteral("-f"), QStringLiteral("docx"), fixture("mono.wav")}}) {
        const CliRun run = cli(bad);
        EXPECT_EQ(run.status, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
}

TEST(TheCommandLine, printsTheFullReportOfEachFileUnderItsName)
{
    const CliRun run = cli({fixture("multi.mkv"), fixture("mono.wav")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Listed in file-manager order, whatever the order of the arguments.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("mono.wav\n--------\nFile\nName: mono.wav\n")));
    // Two blank lines part the reports, and the underline is as long as the name: nine dashes for
    // multi.mkv.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n\n\nmulti.mkv\n---------\nFile\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n\nAudio #2\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Title: Director's cut\n")));
    // The line that --no-private takes out in the next test. It has to be present here for its
    // absence there to prove anything.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Location: ")));
}

TEST(TheCommandLine, honoursItsAnalysisAndOutputOptions)
{
    // Compares the whole output, so an extra line fails too. One second at 128 kb/s is about 16
    // 000 bytes: 15.7 fits only when divided by 1024, since units of 1000 would give 16 or more.
    const CliRun summary = cli({QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--base2"), fixture("mono.wav")});
    EXPECT_EQ(summary.out, QStringLiteral("mono.wav\n--------\nContainer: Wave, 15.7 KiB, 00:00:01, 129 kb/s\n"
                                          "Audio: PCM, 128 kb/s CBR, 8 000 Hz, Mono\n"));

    const CliRun open = cli({QStringLiteral("--no-private"), QStringLiteral("--hashes"), fixture("notes.txt")});
    EXPECT_FALSE(open.out.contains(QStringLiteral("Location: ")));
    EXPECT_FALSE(open.out.contains(QStringLiteral("Kind: ")));
    QFile notes(fixture("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    // The expected hash is computed from the fixture, so editing notes.txt does not break the
    // test. toHex() gives lower-case digits, and the CLI must print the same.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(notes.readAll(), QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(open.out.contains(QStringLiteral("MD5 hash: ") + md5)) << open.out.toStdString();
}

TEST(TheCommandLine, namesEveryFileItCannotReadAndExitsWithOne)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // ever does. A CLI that opened it would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = dir.filePath(QStringLiteral("missing.mp4"));

    QElapsedTimer timer;
    timer.start();
    const CliRun run = cli({missing, fixture("mono.wav"), fifo});
    // The bound lies below the 60 seconds that cli() waits, so a hang shows up here with its
    // reason as well as in the timeout.
    EXPECT_LT(timer.elapsed(), 30000) << "a FIFO must never be opened";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing + QStringLiteral(": "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(fifo + QStringLiteral(": "))) << run.err.toStdString();
    // The files that cannot be read do not stop the run: the readable one between them is still
    // reported, although the status is 1.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("mono.wav\n")));
}

TEST(TheCommandLine, extractsCoversWithoutOverwriting)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("covers"));
    ASSERT_EQ(cli({QStringLiteral("--extract-covers"), out, fixture("cover.mp3")}).status, 0);
    // The same command again, into the folder that now holds the first cover. It must succeed and
    // add a second file; overwriting would leave one and skipping would fail, and the count of two
    // below tells both.
    ASSERT_EQ(cli({QStringLiteral("--extract-covers"), out, fixture("cover.mp3")}).status, 0);
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2) << written.join(QLatin1Char(' ')).toStdString();
    // A file that does not decode gives a null image of size 0 x 0, so the size check also proves
    // that both files are whole images.
    for (const QString& name : written)
        EXPECT_EQ(QImage(QDir(out).filePath(name)).size(), QSize(64, 64)) << name.toStdString();
}

TEST(TheCommandLine, analysesThroughExifToolAndLeavesNoProcessBehind)
{
    const CliRun run = cli({QStringLiteral("--engine"), QStringLiteral("exiftool"), QStringLiteral("-f"),
                            QStringLiteral("summary"), fixture("multi.mkv"), fixture("mono.wav"),
                            imageFixture("camera.jpg")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Container: MKV, 21.5 KB")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Container: JPEG, 7.33 KB, 320 x 240"))) << "images stay with Exiv2";
    // A helper may take a moment to disappear after the CLI has exited, so it is given a second.
    // The list in the message is built only if the check fails.
    EXPECT_TRUE(noBundleProcessWithin(1000)) << liveBundleProcesses().join(QLatin1Char('\n')).toStdString();
}

TEST(TheCommandLine, killedMidRunLeavesNoExifToolBehind)
{
    QStringList arguments{QStringLiteral("--engine"), QStringLiteral("exiftool")};
    // Twenty files, video.mp4 at even and multi.mkv at odd positions, make the run long enough for
    // the kill to land in the middle of it.
    for (int i = 0; i < 20; ++i)
        arguments.append(fixture(i % 2 ? "multi.mkv" : "video.mp4"));
    QProcess process;
    process.start(QStringLiteral(VELTRIX_CLI), arguments);
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    // Waits for ExifTool to show up before killing. Without this the CLI could die before it had
    // started a helper, and the test would pass without having tested anything.
    while (liveBundleProcesses().isEmpty() && timer.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_FALSE(liveBundleProcesses().isEmpty()) << "ExifTool never started";
    // On Linux this sends SIGKILL, which a process cannot catch: no destructor or exit handler of
    // the CLI gets to stop ExifTool, so the helper has to go away without its parent's help.
    process.kill();
    process.waitForFinished();
    EXPECT_TRUE(noBundleProcessWithin(1000)) << liveBundleProcesses().join(QLatin1Char('\n')).toStdString();
}

TEST(TheCommandLine, dumpsWhatEachEngineReports)
{
    const struct {
        // The name passed to --dump, the file to dump, and a text that has to occur in that
        // engine's output.
        const char* kind;
        QString file;
        const char* needle;
    } cases[] = {
        {"exiv2", imageFixture("camera.jpg"), "Exif.Image.Make"},
        {"xmp", imageFixture("camera.jpg"), "<x:xmpmeta"},
        {"exiv2-structure", imageFixture("camera.jpg"), "STRUCTURE OF JPEG FILE"},
        {"mediainfo", fixture("mono.wav"), "Sampling rate"},
        {"exiftool", fixture("mono.wav"), "ExifTool Version Number"},
    };
    for (const auto& c : cases) {
        const CliRun run = cli({QStringLiteral("--dump"), QString::fromLatin1(c.kind), c.file});
        EXPECT_EQ(run.status, 0) << c.kind << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.needle))) << c.kind << "\n" << run.out.toStdString();
    }
}

TEST(TheCommandLine, extractsPreviewsAndAttachments)
{
    QTemporaryDir dir;
    const QString previews = dir.filePath(QStringLiteral("previews"));
    const QString attachments = dir.filePath(QStringLiteral("attachments"));
    // Both options in one run over both files: the photo supplies the preview and the MKV the
    // attachment.
    const CliRun run = cli({QStringLiteral("--extract-previews"), previews, QStringLiteral("--extract-attachments"),
                            attachments, imageFixture("camera.jpg"), fixture("multi.mkv")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList written = QDir(previews).entryList(QDir::Files);
    // One file from the two inputs together. It also guards written.front(), which must not be
    // called on an empty list.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(QImage(QDir(previews).filePath(written.front())).size(), QSize(120, 160));
    EXPECT_EQ(bytesOf(QDir(attachments).filePath(QStringLiteral("readme.txt"))), QByteArray("Veltrix attachment\n"));
}

TEST(TheCommandLine, removesMetadataInPlaceOrLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString photo = copyInto(dir, imageFixture("camera.jpg"));
    const CliRun removed = cli({QStringLiteral("--remove-metadata"), QStringLiteral("gps,iptc"), photo});
    EXPECT_EQ(removed.status, 0) << removed.err.toStdString();
    // The output is the report on the photo after the removal, so lines that are absent or present
    // in it show what was taken out and what was kept.
    EXPECT_FALSE(removed.out.contains(QStringLiteral("GPS Latitude"))) << "the position is gone";
    EXPECT_TRUE(removed.out.contains(QStringLiteral("GPS Version ID"))) << "the GPS version stays";
    EXPECT_FALSE(removed.out.contains(QStringLiteral("\nIPTC\n")));
    // Only gps and iptc were named, so the rest of the EXIF data must survive.
    EXPECT_TRUE(removed.out.contains(QStringLiteral("\nEXIF\n")));

    const QString locked = copyInto(dir, imageFixture("plain.tif"));
    // Takes away the write permission that copyInto() gave, so that the removal is refused.
    QFile::setPermissions(locked, QFile::ReadOwner);
    const QByteArray before = bytesOf(locked);
    const CliRun refused = cli({QStringLiteral("--remove-metadata"), QStringLiteral("exif"), locked});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(locked)) << refused.err.toStdString();
    // A refused removal must not leave a half-written file: the bytes are the same as before the
    // run.
    EXPECT_EQ(bytesOf(locked), before);

    // An unknown kind of metadata is a usage error with status 2, unlike the locked file above,
    // which is a failure on one file with status 1.
    EXPECT_EQ(cli({QStringLiteral("--remove-metadata"), QStringLiteral("faces"), photo}).status, 2);
}

TEST(TheCommandLine, expandsFoldersFiltersAndGivesTheSameOutputWithTwoThreads)
{
    const QString folder = QStringLiteral(VELTRIX_FIXTURES_DIR "/media");
    const CliRun one = cli({QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--no-private"), folder});
    const CliRun two = cli({QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--no-private"),
                            QStringLiteral("--threads"), QStringLiteral("2"), folder});
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
    // With two threads the files may finish in another order, but the reports must still be
    // printed in list order, byte for byte the same.
    EXPECT_EQ(one.out, two.out);
    EXPECT_TRUE(one.out.startsWith(QStringLiteral("cover.mp3\n"))) << "a single folder's name is left out";
    EXPECT_TRUE(one.out.contains(QStringLiteral("\n\n\nvideo.mp4\n")));

    const CliRun known = cli({QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--hide-unknown"), folder});
    EXPECT_FALSE(known.out.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(known.out.contains(QStringLiteral("mono.wav")));

    // Both filters have to hold at once. cover.mp3 fits the name as well, yet only covers2.mp3 may
    // remain. The upper-case MP3 also shows that the name is matched without regard to case.
    const CliRun named = cli({QStringLiteral("--name"), QStringLiteral("MP3"), QStringLiteral("--search"),
                              QStringLiteral("one / two"), QStringLiteral("-f"), QStringLiteral("summary"), folder});
    // Each report has one underline of dashes below its name, so this counts the reports.
    EXPECT_EQ(named.out.count(QStringLiteral("\n---")), 1) << named.out.toStdString();
    EXPECT_TRUE(named.out.startsWith(QStringLiteral("covers2.mp3\n"))) << named.out.toStdString();

    // A thread count of 3 is a usage error, while the 2 used above is accepted.
    EXPECT_EQ(cli({QStringLiteral("--threads"), QStringLiteral("3"), folder}).status, 2);
}
