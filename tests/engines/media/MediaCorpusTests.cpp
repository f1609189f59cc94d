// The engine on real-world audio and video files, when the shared sample folder is there.
#include "MediaReportParsing.h"
#include "MediaTestSupport.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <cstdio>

namespace {

bool isAudioOrVideoContainer(const QMimeType& type)
{
    static const QStringList containers{"application/mxf", "application/vnd.rn-realmedia", "application/ogg"};
    const QString name = type.name();
    return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")) ||
           containers.contains(name);
}

// Samples whose audio was stripped down to their tags or headers: the library, like the
// mediainfo program, finds no stream in them.
const QStringList kStubsWithoutStreams{"APE.mpc", "Audible.aa", "M2TS.mts", "MP3.mp3", "Real.ra"};

QList<QFileInfo> audioAndVideoSamples()
{
    const QDir folder(QStringLiteral(VELTRIX_CORPUS_DIR "/camera-and-media"));
    const QMimeDatabase types;
    QList<QFileInfo> samples;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files, QDir::Name)) {
        // Known to hang the library forever; it is not an audio or video file either.
        if (entry.fileName() == QLatin1String("tiny-tiff-media-engine-hang.tif"))
            continue;
        if (isAudioOrVideoContainer(types.mimeTypeForFile(entry)))
            samples.append(entry);
    }
    return samples;
}

bool haveCorpus()
{
    return QDir(QStringLiteral(VELTRIX_CORPUS_DIR "/camera-and-media")).exists();
}

} // namespace

TEST(TheMediaEngineOnTheCorpus, findsStreamsInEveryAudioAndVideoContainer)
{
    if (!haveCorpus())
        GTEST_SKIP() << "no sample folder at " VELTRIX_CORPUS_DIR;
    oMediaInfo::setupLibrary();

    int checked = 0;
    for (const QFileInfo& entry : audioAndVideoSamples()) {
        // Named before opening, so a file that hangs the library can be told from the log.
        std::fprintf(stderr, "opening %s\n", qPrintable(entry.fileName()));
        oMediaInfo info;
        ASSERT_TRUE(info.Open(entry.absoluteFilePath())) << entry.fileName().toStdString();
        ++checked;
        if (kStubsWithoutStreams.contains(entry.fileName()))
            continue;
        int streams = 0;
        for (int kind : {oMediaInfo::StreamVideo, oMediaInfo::StreamAudio, oMediaInfo::StreamText,
                         oMediaInfo::StreamImage, oMediaInfo::StreamOther})
            streams += info.numberOfStreams(kind);
        EXPECT_GT(streams, 0) << entry.fileName().toStdString() << " (" << info.GetGeneral(0, "Format").toStdString()
                              << ")";
        EXPECT_FALSE(info.GetGeneral(0, "Format").isEmpty()) << entry.fileName().toStdString();
    }
    EXPECT_GE(checked, 20);
}

TEST(TheMediaEngineOnTheCorpus, reportsWhatTheMediainfoProgramReports)
{
    if (!haveCorpus())
        GTEST_SKIP() << "no sample folder at " VELTRIX_CORPUS_DIR;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    if (program.isEmpty())
        GTEST_SKIP() << "the mediainfo program (Debian package mediainfo) is not installed";
    oMediaInfo::setupLibrary();

    for (const QFileInfo& entry : audioAndVideoSamples()) {
        const QString theirs = peerReport(program, entry.absoluteFilePath());
        ASSERT_FALSE(theirs.isEmpty()) << entry.fileName().toStdString();
        const auto ours = oMediaInfo::InformOnFile(entry.absoluteFilePath());
        ASSERT_TRUE(ours) << entry.fileName().toStdString();
        expectReportsAgree(*ours, theirs, entry.fileName().toStdString());
    }
}
