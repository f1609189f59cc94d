// Our text report against the mediainfo command-line program, which runs the same library with
// its default options. They differ only where our start-up options ask for it.
#include "MediaReportParsing.h"
#include "MediaTestSupport.h"

#include <QStandardPaths>

TEST(TheTextReport, saysWhatTheMediainfoProgramSaysForEveryFixture)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    if (program.isEmpty())
        GTEST_SKIP() << "the mediainfo program (Debian package mediainfo) is not installed";

    for (const char* file : {"video.mp4", "multi.mkv", "cover.mp3", "covers2.mp3", "mono.wav", "notes.txt"}) {
        const QString path = mediaFixture(file);
        const QString theirs = peerReport(program, path);
        ASSERT_FALSE(theirs.isEmpty()) << file;
        const auto ours = oMediaInfo::InformOnFile(path);
        ASSERT_TRUE(ours) << file;
        expectReportsAgree(*ours, theirs, file);
    }
}
