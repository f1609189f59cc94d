// veltrix-cli as a user runs it: arguments in, report and exit status out.

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELTRIX_CLI), arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

}  // namespace

TEST(TheCommandLine, answersVersionHelpAndBadUsage)
{
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("veltrix-cli "))) << version.out.toStdString();

    EXPECT_EQ(cli({QStringLiteral("--help")}).status, 0);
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
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("multi.mkv\n---------\nFile\nName: multi.mkv\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n\nAudio #2\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Title: Director's cut\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n\n\nmono.wav\n--------\nFile\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Location: ")));
}

TEST(TheCommandLine, honoursItsAnalysisAndOutputOptions)
{
    const CliRun summary = cli({QStringLiteral("-f"), QStringLiteral("summary"), QStringLiteral("--base2"), fixture("mono.wav")});
    EXPECT_EQ(summary.out, QStringLiteral("mono.wav\n--------\nContainer: Wave, 15.7 KiB, 00:00:01, 129 kb/s\n"
                                          "Audio: PCM, 128 kb/s CBR, 8 000 Hz, Mono\n"));

    const CliRun open = cli({QStringLiteral("--no-private"), QStringLiteral("--hashes"), fixture("notes.txt")});
    EXPECT_FALSE(open.out.contains(QStringLiteral("Location: ")));
    EXPECT_FALSE(open.out.contains(QStringLiteral("Kind: ")));
    QFile notes(fixture("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(notes.readAll(), QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(open.out.contains(QStringLiteral("MD5 hash: ") + md5)) << open.out.toStdString();
}

TEST(TheCommandLine, namesEveryFileItCannotReadAndExitsWithOne)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = dir.filePath(QStringLiteral("missing.mp4"));

    QElapsedTimer timer;
    timer.start();
    const CliRun run = cli({missing, fixture("mono.wav"), fifo});
    EXPECT_LT(timer.elapsed(), 30000) << "a FIFO must never be opened";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing + QStringLiteral(": "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(fifo + QStringLiteral(": "))) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("mono.wav\n")));
}

TEST(TheCommandLine, extractsCoversWithoutOverwriting)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("covers"));
    ASSERT_EQ(cli({QStringLiteral("--extract-covers"), out, fixture("cover.mp3")}).status, 0);
    ASSERT_EQ(cli({QStringLiteral("--extract-covers"), out, fixture("cover.mp3")}).status, 0);
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2) << written.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : written)
        EXPECT_EQ(QImage(QDir(out).filePath(name)).size(), QSize(64, 64)) << name.toStdString();
}
