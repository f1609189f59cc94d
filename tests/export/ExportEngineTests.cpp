/*
 * Real fixture files are analysed by the engines and the results are passed to every export writer
 * and to the comparison builder. Each output is then read by a parser for its format, so these
 * tests check structure and a few known values instead of exact bytes. The engine libraries are
 * set up once for the suite, before the first analysis. The order of the entries matters, because
 * later checks address files by position.
 */
#include "ExportTestSupport.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "export/ComparisonContent.h"
#include "export/ExportWriter.h"

#include <QXmlStreamReader>

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <gtest/gtest.h>

using namespace exporttest;

// The image engine registers an XMP namespace at set-up and has no tear-down that unregisters it;
// the library's registry then drops the strings at exit. Not ours to free, so not ours to report.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name, hence the C linkage. Each line it returns is a
    // pattern matched against the frames of a leak's stack.
    return "leak:Exiv2::XmpProperties::registerNs\n";
}

namespace {

class RealResults : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each test, so the libraries are set
    // up a single time for both tests.
    static void SetUpTestSuite()
    {
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
    }

    static ExportEntry analysed(const char* fixture)
    {
        const QString path = QStringLiteral(VELTRIX_FIXTURES_DIR "/") + QLatin1String(fixture);
        const auto data = VeltrixData::dataAboutFileWithOptions(path, {});
        // EXPECT records a failure but does not stop the test. The entry returned afterwards keeps
        // its path and has null data, so callers still get one entry per fixture.
        EXPECT_TRUE(data) << fixture;
        return data ? ExportEntry{path, QLatin1String(fixture), data} : ExportEntry{path, QLatin1String(fixture), {}};
    }
};

} // namespace

TEST_F(RealResults, exportInEveryFormatToOutputTheFormatsParsersRead)
{
    const ExportEntryList entries{analysed("media/multi.mkv"), analysed("media/video.mp4"),
                                  analysed("image/camera.jpg")};
    for (const bool skipFilePrivate : {false, true}) {
        for (const QString& format : ExportWriter::exportFormats()) {
            SCOPED_TRACE(qPrintable(format));
            const std::optional<QByteArray> bytes =
                ExportWriter::writerForFormat(format, skipFilePrivate)->write(entries);
            ASSERT_TRUE(bytes.has_value());
            if (format == QLatin1String("json")) {
                // The last argument turns exceptions off: malformed text gives a discarded value,
                // which the next check turns into an ordinary failure that names the format.
                const auto json = nlohmann::ordered_json::parse(bytes->toStdString(), nullptr, false);
                ASSERT_FALSE(json.is_discarded());
                ASSERT_EQ(json.size(), 3u);
                EXPECT_EQ(json[2]["_FileName"], entries[2].filename.toStdString());
                // The ordered variant keeps keys as they were written, so the first key tells the
                // display order. The plain json type would sort them.
                EXPECT_EQ(json[0].begin().key(), "File");
            } else if (format == QLatin1String("plist")) {
                const PlistNode root = readPlist(*bytes);
                ASSERT_TRUE(root);
                EXPECT_EQ(plist_array_get_size(root.get()), 3u);
            } else if (format == QLatin1String("xml")) {
                // The export is a sequence of file elements without a common root, which a parser
                // refuses as a document. The wrapper supplies that root.
                QXmlStreamReader reader(QByteArray("<export>") + *bytes + QByteArray("</export>"));
                int files = 0;
                // The loop also ends on malformed input, so the element count means little until
                // hasError has been checked.
                while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd())
                    files += reader.isStartElement() && reader.name() == QLatin1String("file");
                EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
                EXPECT_EQ(files, 3);
            } else if (format == QLatin1String("csv")) {
                // Skips the three bytes of the UTF-8 byte order mark, which would otherwise become
                // part of the first cell.
                const QList<QStringList> rows = readCsv(QString::fromUtf8(bytes->mid(3)));
                for (const QStringList& row : rows)
                    EXPECT_EQ(row.size(), 2);
                // Row 0 is the column header. With several entries, the next row holds the full
                // path of the first file.
                EXPECT_EQ(rows[1][0], entries[0].filename);
            }
        }
    }
}

TEST_F(RealResults, compareTwoMoviesWithDifferingNamesAndEqualGroups)
{
    const ExportEntry mkv = analysed("media/multi.mkv");
    const ExportEntry mp4 = analysed("media/video.mp4");
    const Comparison c = ComparisonContentBuilder::comparisonForResults({mkv.data, mp4.data}, 70);
    ASSERT_FALSE(c.content.isEmpty());
    EXPECT_EQ(c.content[0], (ComparisonRow{{QStringLiteral("File")}, false}));
    bool sawName = false;
    for (const ComparisonRow& row : c.content) {
        // One value is a heading; three are a label and the values of the two movies. ASSERT also
        // guards the index 0 read below.
        ASSERT_TRUE(row.values.size() == 1 || row.values.size() == 3);
        if (row.values[0] == QLatin1String("Name")) {
            sawName = true;
            EXPECT_EQ(row.values.mid(1), (QStringList{"multi.mkv", "video.mp4"}));
            EXPECT_FALSE(row.allEqual);
        }
    }
    // Without this flag the checks inside the loop would pass unnoticed if no row were labelled
    // Name.
    EXPECT_TRUE(sawName);
}
