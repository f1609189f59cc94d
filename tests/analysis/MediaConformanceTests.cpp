// The record's media groups against the `mediainfo` program, which reports through the same
// library: every parameter it prints must be in our group with the same label and value, and
// we print nothing it does not, apart from the parameters we show or hide on purpose.

#include "analysis/VeltrixData.h"
#include "engines/media/oMediaInfo.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct Section {
    QString title;
    QList<QPair<QString, QString>> rows;
};

QList<Section> parseReport(const QString& report)
{
    QList<Section> sections;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype colon = line.indexOf(QStringLiteral(" : "));
        if (colon < 0) {
            sections.append({line.trimmed(), {}});
        } else if (!sections.isEmpty()) {
            sections.last().rows.append({line.left(colon).trimmed(), line.mid(colon + 3).trimmed()});
        }
    }
    return sections;
}

// Our group titles for the program's section titles.
QString groupTitle(QString title)
{
    if (title == QLatin1String("General"))
        return QStringLiteral("Container");
    if (title.startsWith(QLatin1String("Text")))
        return title.replace(0, 4, QStringLiteral("Subtitles"));
    if (title.startsWith(QLatin1String("Menu")))
        return title.replace(0, 4, QStringLiteral("Menu/Chapters"));
    return title;
}

const QStringList kHiddenOnPurpose = {QStringLiteral("Complete name"), QStringLiteral("File size")};
const QStringList kShownOnPurpose = {QStringLiteral("Frame count"), QStringLiteral("Pixel aspect ratio")};

} // namespace

class MediaConformance : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { oMediaInfo::setupLibrary(); }
};

TEST_P(MediaConformance, showsWhatTheMediainfoProgramShows)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    if (program.isEmpty())
        GTEST_SKIP() << "the mediainfo program is not installed";
    const QString path = QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(GetParam());

    QProcess peer;
    peer.start(program, {path});
    ASSERT_TRUE(peer.waitForFinished(30000));
    QList<Section> expected;
    for (Section section : parseReport(QString::fromUtf8(peer.readAllStandardOutput()))) {
        if (section.title == QLatin1String("General"))
            section.rows.removeIf([](const auto& row) { return kHiddenOnPurpose.contains(row.first); });
        // A stream without any parameter left is not shown at all.
        if (!section.rows.isEmpty())
            expected.append(section);
    }

    // Base-2 sizes, so that stream sizes are the library's own text as the program prints it.
    AnalysisOptions base2;
    base2.useSIUnits = false;
    const auto data = VeltrixData::dataAboutFileWithMediaEngine(path, base2);
    ASSERT_TRUE(data);
    ExtTreeItemList groups = *data->extendedContent();
    groups.removeFirst(); // "File" is ours
    ASSERT_EQ(groups.size(), expected.size());

    for (qsizetype i = 0; i < groups.size(); ++i) {
        const ExtTreeItem& group = *groups[i];
        const Section& section = expected[i];
        EXPECT_EQ(group.name(), groupTitle(section.title));
        QList<QPair<QString, QString>> ours;
        for (const auto& node : *group.children())
            if (!kShownOnPurpose.contains(node->name()))
                ours.append({node->name(), *node->stringValue()});
        EXPECT_EQ(ours, section.rows) << group.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMediaFixture, MediaConformance,
                         ::testing::Values("video.mp4", "multi.mkv", "cover.mp3", "covers2.mp3", "mono.wav",
                                           "notes.txt"));
