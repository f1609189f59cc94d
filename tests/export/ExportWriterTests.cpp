/*
 * Checks the export writers for every format, the streamed export and the JSON and property list
 * serializers. Whole outputs are compared with golden files or literals, and structured ones are
 * also parsed back to show that values, order and nesting survive. Most tests go through render,
 * which fixes the version text so that output does not depend on the application. The shared
 * samples supply private rows, repeated groups and characters that need coding, and entries
 * without a record cover results with nothing to show.
 */
#include "ExportTestSupport.h"

#include "core/NativePath.h"
#include "export/ExportValue.h"
#include "export/ExportWriter.h"
#include "export/JsonExportWriter.h"
#include "export/PlistExportWriter.h"
#include "export/StreamedExport.h"
#include "tests/core/LogCapture.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace exporttest;

namespace {

// The text export prints the version in its first line, so the golden files hold only while this
// string stays the same.
const QString kVersion = QStringLiteral("v0.1.0 (42)");

// Keeps two failures apart: an unknown format gives empty bytes, while a writer that returns no
// value gives a marker that matches no real output.
QByteArray render(const QString& format, const ExportEntryList& entries, bool skipFilePrivate)
{
    const auto writer = ExportWriter::writerForFormat(format, skipFilePrivate, kVersion);
    if (!writer)
        return {};
    return writer->write(entries).value_or(QByteArray("<absent>"));
}

// Returns the keys in the order the dictionary yields them, which lets the tests compare display
// order.
QStringList plistKeys(plist_t dict)
{
    QStringList keys;
    plist_dict_iter raw = nullptr;
    plist_dict_new_iter(dict, &raw);
    // The iterator is a plain heap block that the caller must release, so free is its deleter.
    const std::unique_ptr<void, decltype(&std::free)> iter(raw, &std::free);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, raw, &key, &value);
        // Each key is a copy owned by the caller and is released on every turn. The value still
        // belongs to the dictionary and must not be freed. A null value marks the end.
        const std::unique_ptr<char, decltype(&std::free)> owned(key, &std::free);
        if (!value)
            break;
        keys.append(QString::fromUtf8(key));
    }
    return keys;
}

QString plistString(plist_t node)
{
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    // The library hands out a copy that has to be freed. For a node that is not a string the
    // pointer stays null and the answer is a null QString.
    const std::unique_ptr<char, decltype(&std::free)> owned(raw, &std::free);
    return raw ? QString::fromUtf8(raw) : QString();
}

QStringList jsonKeys(const nlohmann::ordered_json& object)
{
    QStringList keys;
    // Iterators are used because a range-based loop over the object would give the values without
    // their keys.
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// The structured export is a sequence of "file" elements, so a reader takes it as the content
// of an element of its own.
struct XmlItem {
    // The stream member is the type of the enclosing stream element; option and name are the
    // item's own attributes.
    QString stream, option, name, value;
};
QList<XmlItem> readXml(const QByteArray& bytes, QString* error)
{
    QList<XmlItem> items;
    QXmlStreamReader reader(QByteArray("<export>") + bytes + QByteArray("</export>"));
    // Remembers the latest stream start and is not cleared at its end, so each item is credited to
    // the stream opened most recently before it.
    QString stream;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("stream"))
            stream = reader.attributes().value(QLatin1String("type")).toString();
        if (reader.name() == QLatin1String("item")) {
            // The attributes must be taken first: reading the element text moves the reader on to
            // the end tag, where they are no longer available.
            XmlItem item{stream,
                         reader.attributes().value(QLatin1String("option")).toString(),
                         reader.attributes().value(QLatin1String("name")).toString(),
                         {}};
            item.value = reader.readElementText();
            items.append(item);
        }
    }
    // The error text is written only on failure, so the caller has to pass in an empty string to
    // recognise success.
    if (reader.hasError())
        *error = reader.errorString();
    return items;
}

} // namespace

TEST(TheExportWriters, renderTheSampleExactlyAsTheGoldenFiles)
{
    struct Case {
        const char* name;
        ExportEntryList entries;
        bool skipFilePrivate;
    };
    // Each name combines with each format into a file name such as compound.csv. The first two
    // cases differ only in the private rows.
    const Case cases[] = {
        {"sample", {sampleEntry()}, false},
        {"sample-without-private", {sampleEntry()}, true},
        {"compound", {sampleEntry(), secondEntry()}, false},
    };
    for (const Case& c : cases)
        for (const QString& format : ExportWriter::exportFormats()) {
            SCOPED_TRACE(qPrintable(format));
            expectGolden(QStringLiteral("%1.%2").arg(QLatin1String(c.name), format),
                         render(format, c.entries, c.skipFilePrivate));
        }
}

TEST(TheStreamedExport, writesEntryByEntryWhatTheWriterMakesOfTheWholeList)
{
    // The lengths matter because separators and the outer JSON form depend on them: none, one,
    // two, and three with a repeated entry.
    const ExportEntryList lists[] = {
        {},
        {sampleEntry()},
        {sampleEntry(), secondEntry()},
        {secondEntry(), sampleEntry(), secondEntry()},
    };
    for (const char* format : {"txt", "csv", "json"})
        for (const ExportEntryList& entries : lists)
            for (const bool skipFilePrivate : {false, true}) {
                SCOPED_TRACE(testing::Message() << format << ", " << entries.size() << " entries, private "
                                                << (skipFilePrivate ? "left out" : "kept"));
                ASSERT_TRUE(StreamedExport::supports(QLatin1String(format)));
                QByteArray streamed;
                int writes = 0;
                // The callback receives each piece in order, and returning true lets the export go
                // on. Joining the pieces must give the same bytes as a single write.
                StreamedExport exporter(QLatin1String(format), skipFilePrivate, [&](const QByteArray& bytes) {
                    streamed += bytes;
                    ++writes;
                    return true;
                });
                // The calls have to come in this order: begin once, add for each entry, then
                // finish, which is also needed for an empty list.
                ASSERT_TRUE(exporter.begin());
                for (const ExportEntry& entry : entries)
                    ASSERT_TRUE(exporter.add(entry));
                ASSERT_TRUE(exporter.finish());
                // No version is passed to the streamed export, so the writer gets an empty one.
                // Using kVersion here would make the first line of the text format differ.
                const auto writer = ExportWriter::writerForFormat(QLatin1String(format), skipFilePrivate, {});
                EXPECT_EQ(streamed, writer->write(entries).value_or(QByteArray("<absent>")));
                if (entries.size() >= 3) {
                    EXPECT_GE(writes, 3) << "written piece by piece, not at the end";
                }
            }
    EXPECT_FALSE(StreamedExport::supports(QStringLiteral("html")));
}

TEST(TheStreamedExport, stopsAtTheFirstWriteThatFails)
{
    int writes = 0;
    // The callback accepts the first write and refuses the second. The refusal surfaces in the
    // second add, and the count of 2 shows that no further write was tried after it.
    StreamedExport exporter(QStringLiteral("csv"), false, [&](const QByteArray&) { return ++writes < 2; });
    EXPECT_TRUE(exporter.begin());
    EXPECT_TRUE(exporter.add(sampleEntry())); // held back until it is known whether more follow
    EXPECT_FALSE(exporter.add(secondEntry()));
    EXPECT_EQ(writes, 2);
}

TEST(TheExportWriters, answerNullForAnUnknownFormat)
{
    EXPECT_EQ(ExportWriter::writerForFormat(QStringLiteral("pdf"), false), nullptr);
    for (const QString& format : ExportWriter::exportFormats())
        EXPECT_EQ(ExportWriter::writerForFormat(format, false)->format(), format);
}

TEST(TheTextExport, namesTheApplicationsVersionUnlessAVersionIsGiven)
{
    // The application version is shared by the whole process, so it is put back before the checks
    // and later tests see the old value.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("7.8.9"));
    const QString text = QString::fromUtf8(*ExportWriter::writerForFormat(QStringLiteral("txt"), false)->write({}));
    QCoreApplication::setApplicationVersion(before);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Generated by Veltrix v7.8.9 ("))) << qPrintable(text);
    // The text in the brackets is not fixed here; it only must not be empty.
    EXPECT_TRUE(text.endsWith(QLatin1Char(')')) && !text.endsWith(QStringLiteral("()"))) << qPrintable(text);
    // A given version wins over the application's. With no entries the output is that one line,
    // without a line break at the end.
    EXPECT_EQ(render(QStringLiteral("txt"), {}, false), QByteArray("Generated by Veltrix v0.1.0 (42)"));
}

TEST(TheJsonExport, givesOneEntryAsATopLevelObjectInDisplayOrderAndSeveralAsAList)
{
    // Invalid JSON throws here and fails the test. Below a group key comes a list of streams, and
    // each stream is a list of items, so File, 0, 0 is the first item of the only File stream.
    const auto one =
        nlohmann::ordered_json::parse(render(QStringLiteral("json"), {sampleEntry()}, false).toStdString());
    ASSERT_TRUE(one.is_object());
    EXPECT_EQ(jsonKeys(one), (QStringList{"File", "Video", "Audio", "_FileName"}));
    EXPECT_EQ(jsonKeys(one["File"][0][0]), (QStringList{"option", "name", "value"}));
    EXPECT_EQ(one["Video"].size(), 2u);
    // Stream 0 is Video #1 and item 2 its Comment row. The CR LF comes back unchanged, unlike in
    // the XML export.
    EXPECT_EQ(one["Video"][0][2]["value"], "line one\r\nline two");
    EXPECT_EQ(one["Audio"][0][0]["value"], "me\\laptop");
    EXPECT_EQ(one["_FileName"], "/films/clip & \"co\".mov");

    const auto open =
        nlohmann::ordered_json::parse(render(QStringLiteral("json"), {sampleEntry()}, true).toStdString());
    // Of the three File rows, two are private and just the name remains.
    EXPECT_EQ(open["File"][0].size(), 1u);
    // The Audio stream loses its only row but keeps its place as an empty list, so the key and the
    // number of streams do not depend on the private setting.
    EXPECT_TRUE(open["Audio"][0].is_array() && open["Audio"][0].empty());

    const auto two = nlohmann::ordered_json::parse(
        render(QStringLiteral("json"), {sampleEntry(), secondEntry()}, false).toStdString());
    // A second entry changes the outermost type from object to list, and each object then carries
    // its own _FileName.
    ASSERT_TRUE(two.is_array());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1]["_FileName"], "/music/song.mp3");
}

TEST(TheJsonExport, escapesOnlyQuotesBackslashesAndControlCharacters)
{
    const ExportValue value = ExportValue::string(QString::fromUtf16(u"\"\\/\b\t\n\f\r\u001b\u0001 caf\u00e9 \u2013"));
    EXPECT_EQ(JsonExportWriter::serialize(value),
              QString::fromUtf16(u"\"\\\"\\\\/\\b\\t\\n\\f\\r\\u001b\\u0001 caf\u00e9 \u2013\"").toUtf8());
}

TEST(TheJsonExport, laysOutEmptyContainersScalarsAndNesting)
{
    // The default ExportValue stands for null. The number 0.1 is written with 17 significant
    // digits, enough to read back the identical double.
    const ExportValue value = ExportValue::object({
        {QStringLiteral("empty list"), ExportValue::list()},
        {QStringLiteral("empty object"), ExportValue::object()},
        {QStringLiteral("list"),
         ExportValue::list({ExportValue::integer(-3), ExportValue::real(0.1), ExportValue::boolean(true), ExportValue(),
                            ExportValue::list({ExportValue::boolean(false)})})},
    });
    EXPECT_EQ(*JsonExportWriter::serialize(value), QByteArray("{\n"
                                                              "  \"empty list\": [\n"
                                                              "  ],\n"
                                                              "  \"empty object\": {\n"
                                                              "  },\n"
                                                              "  \"list\": [\n"
                                                              "    -3,\n"
                                                              "    0.10000000000000001,\n"
                                                              "    true,\n"
                                                              "    null,\n"
                                                              "    [\n"
                                                              "      false\n"
                                                              "    ]\n"
                                                              "  ]\n"
                                                              "}"));
    // An empty container takes two lines at the top level as well, not the compact [].
    EXPECT_EQ(JsonExportWriter::serialize(ExportValue::list()), QByteArray("[\n]"));
}

TEST(TheJsonExport, failsBeyondOneHundredNestedContainers)
{
    // Wraps one string in the given number of lists, so depth counts containers and not the string
    // inside.
    const auto nested = [](int depth) {
        ExportValue v = ExportValue::string(QStringLiteral("x"));
        for (int i = 0; i < depth; ++i)
            v = ExportValue::list({v});
        return v;
    };
    // The limit is inclusive: 100 containers are written, and one more gives no output at all
    // instead of a cut one.
    EXPECT_TRUE(JsonExportWriter::serialize(nested(100)).has_value());
    EXPECT_FALSE(JsonExportWriter::serialize(nested(101)).has_value());
}

TEST(ThePlistExport, isABinaryListThatKeepsTheDisplayOrder)
{
    const QByteArray bytes = render(QStringLiteral("plist"), {sampleEntry()}, false);
    // These eight bytes are the signature of a binary property list. The XML form would not have
    // them.
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const PlistNode root = readPlist(bytes);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_get_node_type(root.get()), PLIST_DICT);
    EXPECT_EQ(plistKeys(root.get()), (QStringList{"File", "Video", "Audio", "_FileName"}));
    // Follows Video, stream 0, item 1, which is the Title row. The nodes are borrowed from root,
    // so none of them is freed separately.
    plist_t title = plist_array_get_item(plist_array_get_item(plist_dict_get_item(root.get(), "Video"), 0), 1);
    EXPECT_EQ(plistKeys(title), (QStringList{"option", "name", "value"}));
    EXPECT_EQ(plistString(plist_dict_get_item(title, "value")), QString::fromUtf8("Caf\u00e9 \u2013 <1> 10\u20ac"));
    EXPECT_EQ(plistString(plist_dict_get_item(root.get(), "_FileName")), QStringLiteral("/films/clip & \"co\".mov"));

    const PlistNode two = readPlist(render(QStringLiteral("plist"), {sampleEntry(), secondEntry()}, false));
    ASSERT_TRUE(two);
    // As in JSON, two entries make the top level an array instead of a dictionary.
    ASSERT_EQ(plist_get_node_type(two.get()), PLIST_ARRAY);
    EXPECT_EQ(plist_array_get_size(two.get()), 2u);
}

TEST(ThePlistExport, givesNoBytesForWhatAPropertyListCannotHold)
{
    // A property list has no null, and a single one anywhere makes the whole serialization fail
    // instead of being dropped.
    EXPECT_FALSE(PlistExportWriter::serialize(ExportValue::list({ExportValue()})).has_value());
}

TEST(ThePlistExport, writesANulCharacterAsTheReplacementCharacterAndSaysSoOnce)
{
    // A NUL inside the string would end it for readers of C strings, and plistString would then
    // return just "before".
    const QString cut = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    // The capture must exist before serialize runs, or the log line would be missed.
    LogCapture log;
    const std::optional<QByteArray> bytes = PlistExportWriter::serialize(ExportValue::list(
        {ExportValue::string(cut), ExportValue::string(cut), ExportValue::string(QStringLiteral("ok"))}));
    ASSERT_TRUE(bytes.has_value());
    const PlistNode root = readPlist(*bytes);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_array_get_size(root.get()), 3u);
    EXPECT_EQ(plistString(plist_array_get_item(root.get(), 0)), QStringLiteral("before\uFFFDafter"));
    EXPECT_EQ(plistString(plist_array_get_item(root.get(), 2)), QStringLiteral("ok"));
    // Two of the strings contain a NUL, but one serialize call logs a single line.
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(TheCsvExport, givesTheCellsACsvReaderReadsBack)
{
    const QByteArray one = render(QStringLiteral("csv"), {sampleEntry()}, false);
    ASSERT_TRUE(one.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> cells = readCsv(QString::fromUtf8(one.mid(3)));
    // Groups are separated by a row of two empty cells, with none after the last. The CR LF inside
    // a quoted cell survives, and the apostrophe before =HEVC is part of the cell, so that value
    // does not read back unchanged.
    const QList<QStringList> expected{
        {"Parameter", "Value"},
        {"File", ""},
        {"Name", "clip & \"co\".mov"},
        {"Kind", "QuickTime movie"},
        {"Location", "/films"},
        {"", ""},
        {"Video #1", ""},
        {"Format", "AVC"},
        {"Title", QString::fromUtf8("Caf\u00e9 \u2013 <1> 10\u20ac")},
        {"Comment", "line one\r\nline two"},
        {"", ""},
        {"Video #2", ""},
        {"Format", "'=HEVC"},
        {"", ""},
        {"Audio", ""},
        {"Encoder", "me\\laptop"},
    };
    EXPECT_EQ(cells, expected);
}

TEST(TheCsvExport, startsEachBlockOfSeveralFilesWithItsFullPathAndSeparatesBlocksByOneEmptyRow)
{
    const QByteArray two = render(QStringLiteral("csv"), {secondEntry(), secondEntry()}, false);
    const QList<QStringList> cells = readCsv(QString::fromUtf8(two.mid(3)));
    // With several files each block opens with its full path; a single file, as in the test
    // before, has no such row.
    const QList<QStringList> block{{"/music/song.mp3", ""}, {"File", ""}, {"Name", "song.mp3"}, {"", ""}, {"Audio", ""},
                                   {"Format", "MPEG Audio"}};
    // The column header appears once for the whole output, and the empty row stands between blocks
    // but not at the end.
    QList<QStringList> expected{{"Parameter", "Value"}};
    expected += block;
    expected.append(QStringList{"", ""});
    expected += block;
    EXPECT_EQ(cells, expected);
    // Checks the raw bytes, because the reader cannot tell an unquoted empty cell from a quoted
    // one. An empty row is a lone comma.
    EXPECT_TRUE(two.contains("\"MPEG Audio\"\n,\n\"/music/song.mp3\",\n"));
}

TEST(TheHtmlAndCsvExports, keepTheTitleOfAGroupWhoseChildrenAreAllLeftOut)
{
    const QString html = QString::fromUtf8(render(QStringLiteral("html"), {sampleEntry()}, true));
    // The heading is followed directly by the end of the table, so the Audio title is there but
    // none of its rows.
    EXPECT_TRUE(html.contains(QStringLiteral("padding-top:10px;'>Audio</th></tr>\n</table>")));
    EXPECT_FALSE(html.contains(QStringLiteral("laptop")));
    const QString csv = QString::fromUtf8(render(QStringLiteral("csv"), {sampleEntry()}, true));
    // The title is the last thing written, with its empty value cell and no line break after it.
    EXPECT_TRUE(csv.endsWith(QStringLiteral("\n,\n\"Audio\",")));
}

TEST(TheMarkupExports, codeEntitiesAndLineBreaksSoThatValuesSurvive)
{
    const QString html = QString::fromUtf8(render(QStringLiteral("html"), {sampleEntry()}, false));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>line one<br />line two</td>")));
    // HTML uses named entities for the dash and the euro sign. The XML below writes the same two
    // characters as hexadecimal references, since XML defines just five names.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Caf\u00e9 &ndash; &lt;1&gt; 10&euro;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">films/clip &amp; &quot;co&quot;.mov</p>")));

    const QByteArray xml = render(QStringLiteral("xml"), {sampleEntry(), secondEntry()}, false);
    EXPECT_TRUE(xml.contains("name=\"Title\">Caf\xC3\xA9 &#x2013; &lt;1&gt; 10&#x20AC;</item>"));
    QString error;
    const QList<XmlItem> items = readXml(xml, &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // The sample has 3 File, 4 Video and 1 Audio rows and the second entry 2, which makes 10.
    // Index 4 is the Title, 6 the row of Video #2 and 9 the last row of the second file.
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0].value, QStringLiteral("clip & \"co\".mov"));
    EXPECT_EQ(items[4].value, QString::fromUtf8("Caf\u00e9 \u2013 <1> 10\u20ac"));
    EXPECT_EQ(items[5].value, QStringLiteral("line one\nline two")); // XML reads CR LF as LF
    EXPECT_EQ(items[6].stream, QStringLiteral("Video"));
    EXPECT_EQ(items[9].option, QStringLiteral("Format"));
}

TEST(TheXmlExport, keepsLineBreaksAndTabsOfAFileNameThroughParsing)
{
    const QString name = QStringLiteral("/films/two\nlines\r\tname.mov");
    const auto empty = std::make_shared<FinishedAnalysis>(name);
    const QByteArray xml = render(QStringLiteral("xml"), {{name, name, empty}, sampleEntry()}, false);
    // A parser turns raw line breaks and tabs in an attribute into spaces. Written as character
    // references they come through, which the comparison of paths[0] with the name confirms.
    EXPECT_TRUE(xml.contains("path=\"/films/two&#xA;lines&#xD;&#x9;name.mov\""));
    QXmlStreamReader reader(QByteArray("<export>") + xml + QByteArray("</export>"));
    QStringList paths;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("file"))
            paths.append(reader.attributes().value(QLatin1String("path")).toString());
    }
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    ASSERT_EQ(paths.size(), 2) << "a sequence of file elements";
    EXPECT_EQ(paths[0], name);
}

TEST(TheExportWriters, giveAnEntryWithoutARecordItsPlaceInEveryFormat)
{
    const auto empty = std::make_shared<FinishedAnalysis>(QStringLiteral("/films/broken.mov"));
    // Covers both ways to have nothing to show: a result without a record, and no result at all.
    // Each entry still gets its place, because its name comes from the entry itself.
    const ExportEntryList entries{{QStringLiteral("/films/broken.mov"), QStringLiteral("films/broken.mov"), empty},
                                  {QStringLiteral("/films/gone.mov"), QStringLiteral("films/gone.mov"), nullptr}};
    // The underline is as long as the name above it, 16 and 14 dashes. The text and HTML outputs
    // show the path prefix, while XML, JSON and CSV show the full file name.
    EXPECT_EQ(render(QStringLiteral("txt"), entries, false),
              QByteArray("Generated by Veltrix v0.1.0 (42)\n\n\nfilms/broken.mov\n----------------\n\n\n\n"
                         "films/gone.mov\n--------------\n"));
    EXPECT_EQ(render(QStringLiteral("xml"), entries, false),
              QByteArray("<file path=\"/films/broken.mov\">\n</file>\n<file path=\"/films/gone.mov\">\n</file>"));
    EXPECT_EQ(render(QStringLiteral("json"), entries, false),
              QByteArray("[\n  {\n    \"_FileName\": \"/films/broken.mov\"\n  },\n"
                         "  {\n    \"_FileName\": \"/films/gone.mov\"\n  }\n]"));
    EXPECT_TRUE(readPlist(render(QStringLiteral("plist"), entries, false)));
    const QByteArray csv = render(QStringLiteral("csv"), entries, false);
    // Each entry shrinks to its path row, and the separating empty row still stands between the
    // two.
    EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBF\"Parameter\",\"Value\"\n\"/films/broken.mov\",\n,\n\"/films/gone.mov\","));
    EXPECT_TRUE(render(QStringLiteral("html"), entries, false)
                    .contains("films/broken.mov</p>\n<table cellpadding=1 cellspacing=0>\n</table>\n<br>\n"));
}

TEST(TheExportWriters, writeANameThatIsNotUtf8EscapedInValidUtf8AndReadableBack)
{
    // The written form: "\xHH" for each byte, a backslash before "x" or "\" doubled.
    const QString path = pathFromNative("/films/odd\xffname \\x41 caf\xe9.mov");
    // The literal backslash is doubled so that it differs from an escaped byte. Left single, \x41
    // would read back as the letter A.
    const QByteArray written = "/films/odd\\xffname \\\\x41 caf\\xe9.mov";
    const auto empty = std::make_shared<FinishedAnalysis>(path);
    const ExportEntryList entries{{path, path, empty}, sampleEntry()};
    const struct {
        const char* format;
        QByteArray expected; // as the format writes the written form
    } cases[] = {
        {"txt", written},
        {"csv", written},
        {"html", written},
        {"xml", "path=\"" + written + "\""},
        {"json", "\"_FileName\": \"" + QByteArray(written).replace("\\", "\\\\") + "\""},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = render(QString::fromLatin1(c.format), entries, false);
        QStringDecoder strict(QStringConverter::Utf8);
        (void)strict.decode(bytes);
        EXPECT_FALSE(strict.hasError()) << c.format;
        EXPECT_TRUE(bytes.contains(c.expected)) << c.format << ": " << bytes.toStdString();
    }
    const PlistNode plist = readPlist(render(QStringLiteral("plist"), entries, false));
    ASSERT_TRUE(plist);
    // The parser undoes the format's own coding and unescapedPath the byte escapes. Equality with
    // the original path shows that no byte of the name was lost.
    EXPECT_EQ(
        NativePath::unescapedPath(plistString(plist_dict_get_item(plist_array_get_item(plist.get(), 0), "_FileName"))),
        path);
    // Here the JSON parser removes the second layer of backslashes first; unescaping the raw
    // output directly would give another name.
    const auto json = nlohmann::json::parse(render(QStringLiteral("json"), entries, false).toStdString());
    EXPECT_EQ(NativePath::unescapedPath(QString::fromStdString(json[0]["_FileName"].get<std::string>())), path);
}
