/*
 * Builds small analysis results in memory and reads exported bytes back, so that the export tests
 * can compare both ends. Items are gathered into groups, groups into a record, and the record is
 * moved into a result that an export entry then shares. The sample entries are the input of the
 * golden files, so changing a value here changes what those files must contain. The CSV and
 * property list readers turn output back into cells and nodes, and the golden helper either
 * compares bytes or rewrites the stored file.
 */
#include "ExportTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace exporttest {

SourceItem item(const QString& key, const QString& label, const QString& value, bool isPrivate, bool skipInComparison)
{
    SourceItem s{key, label, value};
    s.isPrivateInfo = isPrivate;
    s.skipInComparison = skipInComparison;
    return s;
}

void addGroup(ResultRecord& record, const QString& group, const QString& title, const QList<SourceItem>& items)
{
    // The record is filled in two places: appendStream gets it together with the group key, and
    // its return value becomes the children of a titled tree node. Two calls with one key, such as
    // Video, give two streams under that key in JSON but two separate titles in CSV.
    record.extended.append(
        ExtTreeItem::groupTreeWithKey(group, title, appendStream(record, group, assembleStream(items)), 0));
}

std::shared_ptr<const VeltrixData> result(const QString& path, ResultRecord record)
{
    // FinishedAnalysis makes setDict callable. The result is handed out as const, so the record
    // has to be set before returning.
    auto data = std::make_shared<FinishedAnalysis>(path);
    data->setDict(std::move(record));
    return data;
}

std::shared_ptr<const VeltrixData> sampleMovie()
{
    ResultRecord record;
    // FileName is the one row here that is not private, so an export without private rows keeps a
    // single item in this group.
    addGroup(record, QStringLiteral("File"), QStringLiteral("File"),
             {item(QStringLiteral("FileName"), QStringLiteral("Name"), QStringLiteral("clip & \"co\".mov")),
              item(QStringLiteral("FileKind"), QStringLiteral("Kind"), QStringLiteral("QuickTime movie"), true),
              item(QStringLiteral("FileLocation"), QStringLiteral("Location"), QStringLiteral("/films"), true)});
    addGroup(
        record, QStringLiteral("Video"), QStringLiteral("Video #1"),
        {item(QStringLiteral("Format"), QStringLiteral("Format"), QStringLiteral("AVC")),
         item(QStringLiteral("Title"), QStringLiteral("Title"), QString::fromUtf8("Caf\u00e9 \u2013 <1> 10\u20ac")),
         item(QStringLiteral("Comment"), QStringLiteral("Comment"), QStringLiteral("line one\r\nline two"))});
    // Same group key as the stream above but another title. The leading equals sign exercises the
    // apostrophe that the CSV export puts before such a value.
    addGroup(record, QStringLiteral("Video"), QStringLiteral("Video #2"),
             {item(QStringLiteral("Format"), QStringLiteral("Format"), QStringLiteral("=HEVC"))});
    // Leaving out private rows empties this group completely, which tests whether its title and
    // its empty stream survive.
    addGroup(record, QStringLiteral("Audio"), QStringLiteral("Audio"),
             {item(QStringLiteral("Encoder"), QStringLiteral("Encoder"), QStringLiteral("me\\laptop"), true)});
    return result(QStringLiteral("/films/clip & \"co\".mov"), std::move(record));
}

// The data must not be null, since the file name is read from it. Tests that need an entry without
// data build the ExportEntry directly.
ExportEntry entry(const std::shared_ptr<const VeltrixData>& data, const QString& pathPrefix)
{
    return ExportEntry{data->filename(), pathPrefix, data};
}

ExportEntry sampleEntry()
{
    return entry(sampleMovie(), QStringLiteral("films/clip & \"co\".mov"));
}

ExportEntry secondEntry()
{
    ResultRecord record;
    addGroup(record, QStringLiteral("File"), QStringLiteral("File"),
             {item(QStringLiteral("FileName"), QStringLiteral("Name"), QStringLiteral("song.mp3"))});
    addGroup(record, QStringLiteral("Audio"), QStringLiteral("Audio"),
             {item(QStringLiteral("Format"), QStringLiteral("Format"), QStringLiteral("MPEG Audio"))});
    return entry(result(QStringLiteral("/music/song.mp3"), std::move(record)), QStringLiteral("music/song.mp3"));
}

// Walks the text once with a single state, inside or outside quotes. Commas and line breaks
// separate only outside, so "a,b" in quotes stays one cell.
QList<QStringList> readCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted cell stand for one: the pair is consumed together, and
            // "a""b" reads as a"b. The length check keeps a quote at the very end from reading
            // past the text.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(cell);
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last row needs no closing line break. As a result, text that does end in one gives an
    // extra row with one empty cell, and so does empty text.
    row.append(cell);
    rows.append(row);
    return rows;
}

PlistNode readPlist(const QByteArray& bytes)
{
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    return PlistNode(root);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give empty bytes, so callers that care must check
    // for existence first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString goldenPath(const QString& name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/export/") + name;
}

void expectGolden(const QString& name, const QByteArray& actual)
{
    // In this mode nothing is compared and the test passes as long as the file can be opened.
    if (qEnvironmentVariableIntValue("VELTRIX_WRITE_GOLDEN") == 1) {
        QFile file(goldenPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual);
        return;
    }
    // A missing golden file fails here under its own name instead of as a difference from empty
    // bytes. ASSERT leaves only this function, so the calling test goes on with its next format.
    ASSERT_TRUE(QFile::exists(goldenPath(name))) << qPrintable(name);
    EXPECT_EQ(readFile(goldenPath(name)), actual) << "differs from " << qPrintable(goldenPath(name));
}

} // namespace exporttest
