// The dump table that the debug commands and veltrix-cli share.

#include "analysis/EngineDumps.h"
#include "analysis/EngineVersions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Each name must lead back to the kind it came from. The full list also pins the order, so adding,
// renaming or reordering a command line kind fails here until the list is adapted.
TEST(TheEngineDumps, nameEachCommandLineKindAndFindItAgain)
{
    QStringList names;
    for (EngineDumps::Kind kind : EngineDumps::commandLineKinds()) {
        names.append(EngineDumps::name(kind));
        EXPECT_EQ(EngineDumps::kindNamed(names.back()), kind);
    }
    EXPECT_EQ(names, (QStringList{"mediainfo", "mediainfo-complete", "mediainfo-trace", "exiv2", "exiv2-structure",
                                  "xmp", "exiftool", "mp4"}));
    // The lookup respects case: "mp4" is a name, "MP4" is not.
    EXPECT_FALSE(EngineDumps::kindNamed(QStringLiteral("MP4")));
    // The fallback text depends on the kind, down to the brackets and the capital letter.
    EXPECT_EQ(EngineDumps::fallbackText(EngineDumps::Kind::Mp4), QStringLiteral("<No output>"));
    EXPECT_EQ(EngineDumps::fallbackText(EngineDumps::Kind::Exiv2), QStringLiteral("no output"));
}

TEST(TheEngineDumps, describeWhatTheSystemImageDecoderSees)
{
    const QString photo = QStringLiteral(VELTRIX_FIXTURES_DIR "/image/camera.jpg");
    const std::optional<QString> dump = EngineDumps::dumpOfFile(EngineDumps::Kind::SystemImage, photo);
    ASSERT_TRUE(dump);
    // The path runs into the first entry on the same line, whereas Container.FileFormat starts a
    // line of its own.
    EXPECT_TRUE(dump->startsWith(photo + QStringLiteral(" Container.ColorModel = "))) << dump->toStdString();
    EXPECT_TRUE(dump->contains(QStringLiteral("\nContainer.FileFormat = jpeg"))) << dump->toStdString();
    // A file that is no image gives no dump at all, not an empty one.
    EXPECT_FALSE(EngineDumps::dumpOfFile(EngineDumps::Kind::SystemImage,
                                         QStringLiteral(VELTRIX_FIXTURES_DIR "/media/notes.txt")));
}

TEST(TheEngineDumps, formatXmpAsItsThreeTopLevelNodesWithTheMiddleOneIndented)
{
    // In the first case the blanks before the closing packet line shrink to one line break and
    // each nesting level gains two spaces. A lone node, an unclosed element and empty text give
    // null.
    const struct {
        const char* packet;
        std::optional<QString> expected;
    } cases[] = {
        {"<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\"/></rdf:RDF>"
         "</x:xmpmeta>\n      \n<?xpacket end=\"w\"?>",
         QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                        "    <rdf:Description rdf:about=\"\"/>\n"
                        "  </rdf:RDF>\n"
                        "</x:xmpmeta>\n"
                        "<?xpacket end=\"w\"?>")},
        {"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>", std::nullopt},
        {"<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">", std::nullopt},
        {"", std::nullopt},
    };
    // Both sides become plain strings, with a marker for null, so that a mismatch prints readably.
    for (const auto& c : cases)
        EXPECT_EQ(EngineDumps::_formattedXmp(QString::fromUtf8(c.packet)).value_or("<absent>").toStdString(),
                  c.expected.value_or("<absent>").toStdString());
}

TEST(TheEngineVersions, nameEveryEngineThisBuildRuns)
{
    const EngineVersions versions = EngineVersions::current();
    EXPECT_TRUE(versions.mediaInfo.startsWith(QStringLiteral("MediaInfoLib - v"))) << versions.mediaInfo.toStdString();
    // Two or three numbers pass, such as 1.2 or 1.2.3, but a leading "v" does not: text() puts
    // that in front itself.
    for (const QString& number : {versions.exiv2, versions.libheif, versions.exifTool})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+(\\.\\d+)?$")).match(number).hasMatch())
            << number.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lavf \\d+\\.\\d+\\.\\d+, Lavc \\d+\\.\\d+\\.\\d+$"))
                    .match(versions.ffmpeg)
                    .hasMatch())
        << versions.ffmpeg.toStdString();
    // mediaInfo goes in without a prefix because it already begins with "MediaInfoLib - v".
    EXPECT_EQ(versions.text(),
              QStringLiteral("%1, exiftool - v%2\nExiv2 - v%3, libheif - v%4\nFFmpeg - %5")
                  .arg(versions.mediaInfo, versions.exifTool, versions.exiv2, versions.libheif, versions.ffmpeg));
}

TEST(TheEngineDumps, setTheParameterListSectionTitlesApart)
{
    // The titles General and Video get an empty line above and a rule below, the blank line after
    // General disappears, and both \r and \r\n come out as \n.
    EXPECT_EQ(
        EngineDumps::_formatParameterList(QStringLiteral("General\r\rCount;Number of objects\r\nVideo\rWidth;Width")),
        QStringLiteral("\nGeneral\n----------------------\nCount;Number of objects\n\nVideo\n"
                       "----------------------\nWidth;Width"));
    // The real list has to show the same layout; its opening title and the Audio section stand for
    // the rest.
    const QString list = EngineDumps::mediaInfoParameterList();
    EXPECT_TRUE(list.startsWith(QStringLiteral("\nGeneral\n----------------------\n"))) << list.left(80).toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("\nAudio\n----------------------\n")));
}
