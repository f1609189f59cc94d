// Our text report against the mediainfo command-line program, which runs the same library with
// its default options. They differ only where our start-up options ask for it.
#include "MediaTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

struct Section {
    QString heading;
    QList<QPair<QString, QString>> rows;  // label, value
};

QList<Section> parseReport(const QString& report)
{
    QList<Section> sections;
    for (const QString& line : report.split(QRegularExpression("[\r\n]"))) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype colon = line.indexOf(QLatin1String(" : "));
        if (colon < 0) {
            sections.append({line.trimmed(), {}});
            continue;
        }
        if (sections.isEmpty())
            sections.append({QString(), {}});
        sections.last().rows.append({line.left(colon).trimmed(), line.mid(colon + 3)});
    }
    return sections;
}

// Labels our start-up options hide ("hideparameter") or show ("showparameter"), by section kind.
bool isIntendedDifference(const QString& heading, const QString& label)
{
    const QString kind = heading.section(QLatin1Char(' '), 0, 0);
    if (kind == QLatin1String("General"))
        return label == QLatin1String("Complete name") || label == QLatin1String("File size") ||
               label == QLatin1String("Frame count");
    if (kind == QLatin1String("Video"))
        return label == QLatin1String("Frame count") || label == QLatin1String("Pixel aspect ratio");
    if (kind == QLatin1String("Audio"))
        return label == QLatin1String("Frame count");
    if (kind == QLatin1String("Image"))
        return label == QLatin1String("Pixel aspect ratio");
    return false;
}

QList<Section> withoutIntendedDifferences(QList<Section> sections)
{
    QList<Section> kept;
    for (Section& section : sections) {
        section.rows.removeIf([&](const auto& row) { return isIntendedDifference(section.heading, row.first); });
        if (!section.rows.isEmpty())
            kept.append(section);
    }
    return kept;
}

QString describe(const Section& section)
{
    QString text = section.heading + QLatin1Char('\n');
    for (const auto& row : section.rows)
        text += QStringLiteral("  %1 : %2\n").arg(row.first, row.second);
    return text;
}

} // namespace

TEST(TheTextReport, saysWhatTheMediainfoProgramSaysForEveryFixture)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
    if (program.isEmpty())
        GTEST_SKIP() << "the mediainfo program (Debian package mediainfo) is not installed";

    for (const char* file : {"video.mp4", "multi.mkv", "cover.mp3", "covers2.mp3", "mono.wav", "notes.txt"}) {
        const QString path = mediaFixture(file);
        QProcess peer;
        peer.start(program, {path});
        ASSERT_TRUE(peer.waitForFinished(30000)) << file;
        ASSERT_EQ(peer.exitCode(), 0) << file;
        const QList<Section> theirs = parseReport(QString::fromUtf8(peer.readAllStandardOutput()));
        const auto ourReport = oMediaInfo::InformOnFile(path);
        ASSERT_TRUE(ourReport) << file;
        const QList<Section> ours = parseReport(*ourReport);

        // The differences we ask for are really there.
        ASSERT_FALSE(theirs.isEmpty()) << file;
        EXPECT_EQ(theirs.first().heading, "General");
        for (const Section& section : ours) {
            if (section.heading == QLatin1String("General")) {
                for (const auto& row : section.rows)
                    EXPECT_TRUE(row.first != "Complete name" && row.first != "File size") << file;
            }
        }

        const QList<Section> expected = withoutIntendedDifferences(theirs);
        const QList<Section> actual = withoutIntendedDifferences(ours);
        ASSERT_EQ(actual.size(), expected.size()) << file;
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_EQ(describe(actual[i]), describe(expected[i])) << file;
    }
}
