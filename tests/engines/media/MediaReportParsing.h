#pragma once

// Reads the library's text report (ours, or the mediainfo program's) into sections of rows, and
// leaves out the rows in which the two differ on purpose: our start-up options hide the file's
// name and size and show frame counts and pixel aspect ratios.
#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct Section {
    QString heading;
    QList<QPair<QString, QString>> rows; // label, value
};

inline QList<Section> parseReport(const QString& report)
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
inline bool isIntendedDifference(const QString& heading, const QString& label)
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

inline QList<Section> withoutIntendedDifferences(QList<Section> sections)
{
    QList<Section> kept;
    for (Section& section : sections) {
        section.rows.removeIf([&](const auto& row) { return isIntendedDifference(section.heading, row.first); });
        if (!section.rows.isEmpty())
            kept.append(section);
    }
    return kept;
}

inline QString describe(const Section& section)
{
    QString text = section.heading + QLatin1Char('\n');
    for (const auto& row : section.rows)
        text += QStringLiteral("  %1 : %2\n").arg(row.first, row.second);
    return text;
}

// The mediainfo program's report of the file, or "" when it did not run to its end.
inline QString peerReport(const QString& program, const QString& path)
{
    QProcess peer;
    peer.start(program, {path});
    if (!peer.waitForFinished(60000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return QString();
    return QString::fromUtf8(peer.readAllStandardOutput());
}

inline void expectReportsAgree(const QString& ourReport, const QString& peerText, const std::string& file)
{
    const QList<Section> theirs = parseReport(peerText);
    const QList<Section> ours = parseReport(ourReport);
    ASSERT_FALSE(theirs.isEmpty()) << file;
    EXPECT_EQ(theirs.first().heading, "General") << file;
    // The rows we hide are really gone.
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
