// veltrix-cli --sheet: the values it writes are those the analysis shows in its extended view.

#include "CliRun.h"

#include "analysis/VeltrixData.h"
#include "pipeline/AnalysisSeam.h"
#include "pipeline/Settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rows of CSV text; quoted cells may hold commas and doubled quotes.
QList<QStringList> csvRows(const QString& text)
{
    // Walks the text once. A comma or newline ends a cell only while quoted is false, so a quoted
    // cell may also hold line breaks.
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A doubled quote inside a quoted cell stands for one quote character, and the extra ++i
        // skips its twin. This has to be tested before the plain quote below, which would end the
        // quoted part: "a""b" must give a"b, not ab.
        if (quoted && c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            cell += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            // A lone quote only switches the mode and is not part of the value, so an empty quoted
            // cell comes out as an empty string.
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(',')) {
            row.append(cell);
            cell.clear();
        } else if (!quoted && c == QLatin1Char('\n')) {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // Takes in a last row that lacks its newline: for a,b the row holds a and the cell holds b
    // when the loop ends. Text that ends in a newline leaves both empty, so no blank row is added.
    if (!cell.isEmpty() || !row.isEmpty())
        rows.append(row << cell);
    return rows;
}

// The value the extended view shows: the first group titled so or, for a stream kind, the first
// group of that kind, and in it the leaf with that label.
QString shownValue(const VeltrixData& data, const QString& group, const QString& label)
{
    // No extended content, no such group, no such label and a leaf without a value all give an
    // empty string, which is what the sheet is expected to write for an unknown value.
    const ExtTreeItemList* extended = data.extendedContent();
    if (!extended)
        return QString();
    for (const ExtTreeItemPtr& node : *extended) {
        // A group matches by its displayed name or by its key. A node without children is passed
        // over even if its name fits.
        if (!node->children() || (node->name() != group && node->key() != group))
            continue;
        for (const ExtTreeItemPtr& leaf : *node->children())
            if (leaf->name() == label)
                return leaf->stringValue().value_or(QString());
        // The search ends with the first matching group, even when the label is not in it. A file
        // with two audio streams is thus compared by its first stream alone, and a value found
        // only in the second does not stand in.
        return QString();
    }
    return QString();
}

} // namespace

// Runs the CLI once over the whole folder, then analyses each file again in this process and
// compares cell by cell. The expected values are computed, not written down, so a new fixture
// needs no change here.
TEST(TheCommandLineSheet, givesTheValuesOfTheExtendedViewOfEveryMediaFixture)
{
    const QString folder = QStringLiteral(VELTRIX_FIXTURES_DIR "/media");
    const CliRun run = cli({QStringLiteral("--quiet"), QStringLiteral("--sheet"),
                            QStringLiteral("Container:Format,Video:Width,Audio:Sampling rate"), folder});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QList<QStringList> rows = csvRows(run.out);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front(), (QStringList{"File", "Container:Format", "Video:Width", "Audio:Sampling rate"}));

    // The CLI did its analysis in a process of its own, so this one sets up its engines before its
    // first call to dataAboutFileWithOptions().
    setUpEnginesOnce();
    Settings settings(Settings::Source::DefaultsOnly);
    settings.setValue(QStringLiteral("useSlowThumbProcessing"), false);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // One header row plus one row per file. This must hold before the loop, which pairs row i with
    // files.at(i - 1) and would otherwise run past the end of the list.
    ASSERT_EQ(rows.size(), files.size() + 1) << run.out.toStdString();
    int withVideo = 0;
    int withAudio = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        // The path and the three requested columns. The checks below index up to row[3], so a
        // short row has to stop the test here.
        ASSERT_EQ(row.size(), 4) << row.join(QLatin1Char('|')).toStdString();
        // In list order, each under its full path.
        EXPECT_EQ(row[0], QDir(folder).absoluteFilePath(files.at(i - 1)));
        const auto data = VeltrixData::dataAboutFileWithOptions(row[0], settings.analysisOptions());
        // A file that gives no analysis still has its row: the path, then three empty cells.
        if (!data) {
            EXPECT_EQ(row.mid(1), (QStringList{"", "", ""})) << row[0].toStdString();
            continue;
        }
        EXPECT_EQ(row[1], shownValue(*data, QStringLiteral("Container"), QStringLiteral("Format")))
            << row[0].toStdString();
        EXPECT_EQ(row[2], shownValue(*data, QStringLiteral("Video"), QStringLiteral("Width"))) << row[0].toStdString();
        EXPECT_EQ(row[3], shownValue(*data, QStringLiteral("Audio"), QStringLiteral("Sampling rate")))
            << row[0].toStdString();
        // Two empty strings also compare equal, so the loop alone would pass if neither side found
        // anything. Counting the filled cells lets the lower bounds after the loop rule that out.
        withVideo += !row[2].isEmpty();
        withAudio += !row[3].isEmpty();
    }
    EXPECT_GE(withVideo, 2) << "the fixtures hold videos";
    EXPECT_GE(withAudio, 3) << "and sounds, one with two audio streams";
}

// Covers column lists and sorting first, then the bytes written to a file, then the argument lists
// that must be refused.
TEST(TheCommandLineSheet, sortsByAnyColumnLeavesUnknownOnesEmptyAndRefusesMalformedLists)
{
    const QStringList files{fixture("mono.wav"), fixture("multi.mkv"), fixture("cover.mp3")};
    // The CLI receives Title\, long, where the backslash keeps the comma inside the label, so the
    // list makes three columns and not four. The sort column is not among those written: sorting
    // must work on a value the sheet does not show.
    const CliRun sorted =
        cli(QStringList{QStringLiteral("--quiet"), QStringLiteral("--sheet"),
                        QStringLiteral("Audio #2:Language,Nowhere:Nothing,Audio:Title\\, long"),
                        QStringLiteral("--sort"), QStringLiteral("Audio:Sampling rate"), QStringLiteral("--desc")} +
            files);
    ASSERT_EQ(sorted.status, 0) << sorted.err.toStdString();
    const QList<QStringList> rows = csvRows(sorted.out);
    ASSERT_EQ(rows.size(), 4) << sorted.out.toStdString();
    // Unknown columns keep their place in the header, and the escaped label appears without its
    // backslash.
    EXPECT_EQ(rows[0], (QStringList{"File", "Audio #2:Language", "Nowhere:Nothing", "Audio:Title, long"}));
    // 48.0 kHz, 44.1 kHz, 8 000 Hz: by magnitude, not as text.
    EXPECT_EQ(rows[1], (QStringList{fixture("multi.mkv"), "French", "", ""}));
    EXPECT_EQ(rows[2], (QStringList{fixture("cover.mp3"), "", "", ""}));
    // Sorted as text in descending order, "8 000 Hz" would come first, because 8 is greater than
    // 4. Only a comparison by magnitude puts mono.wav last.
    EXPECT_EQ(rows[3], (QStringList{fixture("mono.wav"), "", "", ""}));

    const QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sheet.csv"));
    EXPECT_EQ(cli({QStringLiteral("--quiet"), QStringLiteral("--sheet"), QStringLiteral("File:Name"),
                   QStringLiteral("-o"), out, fixture("mono.wav")})
                  .status,
              0);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark. The literal is split after it because a hex
    // escape takes in every hex digit that follows, and the F of File is one.
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBF"
                                            "File,File:Name\n") +
                                     fixture("mono.wav").toUtf8() + ",mono.wav\n");

    // In turn: a column without a colon, an empty entry between two commas, a sort key without a
    // colon, and --sort without --sheet. Each must end with status 2 and a message, and write
    // nothing to standard output.
    for (const QStringList& bad : {QStringList{QStringLiteral("--sheet"), QStringLiteral("Video")},
                                   QStringList{QStringLiteral("--sheet"), QStringLiteral("Video:Width,,Audio:Format")},
                                   QStringList{QStringLiteral("--sheet"), QStringLiteral("Video:Width"),
                                               QStringLiteral("--sort"), QStringLiteral("Width")},
                                   QStringList{QStringLiteral("--sort"), QStringLiteral("Video:Width")}}) {
        const CliRun run = cli(bad + QStringList{fixture("mono.wav")});
        EXPECT_EQ(run.status, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty());
    }
}
