/*
 * Makes a text report of one file with a chosen engine, and maps the kinds of report to their
 * names. A name becomes a kind through kindNamed, dumpOfFile sends that kind to its engine, and a
 * caller left without a report shows fallbackText. Two reports get their final form here: the
 * system image listing is joined from key and value rows, and the formatted XMP is parsed and
 * written anew. The media engine's parameter list is reformatted here as well, without a file.
 */
#include "analysis/EngineDumps.h"

#include "analysis/SystemImageAssembly.h"
#include "core/FlatInfo.h"
#include "core/Log.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/Mp4MetadataReader.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

struct Entry {
    EngineDumps::Kind kind;
    const char* name;
};

// Serves both directions, name and kindNamed. The last two rows are missing from commandLineKinds,
// yet kindNamed accepts their names like the others.
constexpr Entry kEntries[] = {
    {EngineDumps::Kind::MediaInfo, "mediainfo"},
    {EngineDumps::Kind::MediaInfoComplete, "mediainfo-complete"},
    {EngineDumps::Kind::MediaInfoTrace, "mediainfo-trace"},
    {EngineDumps::Kind::Exiv2, "exiv2"},
    {EngineDumps::Kind::Exiv2Structure, "exiv2-structure"},
    {EngineDumps::Kind::Xmp, "xmp"},
    {EngineDumps::Kind::ExifTool, "exiftool"},
    {EngineDumps::Kind::Mp4, "mp4"},
    {EngineDumps::Kind::FormattedXmp, "xmp-formatted"},
    {EngineDumps::Kind::SystemImage, "system-image"},
};

// One top-level node written back as text; elements through a writer that indents them.
QString writeNode(QXmlStreamReader& reader, bool indent)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(indent);
    writer.setAutoFormattingIndent(2);
    // Counts the open elements. An element a holding an empty element b takes it through 1, 2, 1,
    // 0, and the node ends at 0. A comment or processing instruction leaves it at 0 and ends after
    // its single token.
    int depth = 0;
    do {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            writer.writeStartElement(reader.qualifiedName().toString());
            writer.writeAttributes(reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // When indenting, whitespace between elements is dropped, because the writer adds its
            // own and the old line breaks would pile up on top of it.
            if (!(indent && reader.isWhitespace()))
                writer.writeCurrentToken(reader);
            break;
        default:
            writer.writeCurrentToken(reader);
            break;
        }
        // Stops with the reader still on the node's last token, so that the caller's next readNext
        // lands on what follows and skips nothing.
        if (depth == 0)
            break;
        reader.readNext();
    } while (!reader.atEnd() && !reader.hasError());
    return text.trimmed();
}

} // namespace

// Built on the first call and kept, so the returned reference stays valid.
const QList<EngineDumps::Kind>& EngineDumps::commandLineKinds()
{
    static const QList<Kind> kinds = {Kind::MediaInfo,      Kind::MediaInfoComplete,
                                      Kind::MediaInfoTrace, Kind::Exiv2,
                                      Kind::Exiv2Structure, Kind::Xmp,
                                      Kind::ExifTool,       Kind::Mp4};
    return kinds;
}

QString EngineDumps::name(Kind kind)
{
    for (const Entry& entry : kEntries)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    return {};
}

// The comparison is exact and minds the case: "exiv2" is found, "Exiv2" is not.
std::optional<EngineDumps::Kind> EngineDumps::kindNamed(const QString& name)
{
    for (const Entry& entry : kEntries)
        if (name == QLatin1String(entry.name))
            return entry.kind;
    return std::nullopt;
}

std::optional<QString> EngineDumps::dumpOfFile(Kind kind, const QString& path)
{
    switch (kind) {
    case Kind::MediaInfo:
        return oMediaInfo::InformOnFile(path);
    case Kind::MediaInfoComplete:
        return oMediaInfo::InformCompleteOnFile(path);
    case Kind::MediaInfoTrace:
        return oMediaInfo::InformTraceOnFile(path);
    case Kind::Exiv2:
        return oEXIV2::outputOnFile(path);
    case Kind::Exiv2Structure:
        return oEXIV2::structureOfFile(path);
    case Kind::Xmp:
        return oEXIV2::rawXmpOfFile(path);
    case Kind::FormattedXmp:
        // Absent in two cases: the file yields no packet, or the packet does not have the expected
        // three nodes.
        if (const std::optional<QString> packet = oEXIV2::rawXmpOfFile(path))
            return _formattedXmp(*packet);
        return std::nullopt;
    case Kind::ExifTool:
        return ExifToolUtilities::exiftoolOutputForFile(path);
    case Kind::SystemImage:
        if (const std::shared_ptr<FlatInfo> info = SystemImageAssembly::imageioInfoFromFile(path)) {
            QStringList lines;
            for (const FlatItemPtr& item : info->items())
                lines.append(QStringLiteral("%1 = %2").arg(item->key, item->value));
            // The path shares its line with the first property: "/a.jpg Width = 4", then "Height =
            // 3" on the next. Both texts go into one arg call, so a "%2" within the path is not
            // taken for a placeholder.
            return QStringLiteral("%1 %2").arg(path, lines.join(QLatin1Char('\n')));
        }
        return std::nullopt;
    case Kind::Mp4:
        if (std::optional<QString> dump = Mp4MetadataReader::metadataDumpOfFile(path))
            return dump;
        VLOG("Failed to create AVAsset or is not readable - %s", qUtf8Printable(path));
        return std::nullopt;
    }
    return std::nullopt;
}

QString EngineDumps::fallbackText(Kind kind)
{
    return kind == Kind::ExifTool || kind == Kind::Mp4 || kind == Kind::SystemImage ? QStringLiteral("<No output>")
                                                                                    : QStringLiteral("no output");
}

std::optional<QString> EngineDumps::_formattedXmp(const QString& packet)
{
    QXmlStreamReader reader(packet);
    // Prefixes and xmlns attributes as written; the writer would otherwise invent its own.
    reader.setNamespaceProcessing(false);
    QStringList nodes;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            return std::nullopt;
        // The document's start and end and a DTD do not count as nodes, nor does whitespace
        // between nodes; other loose text refuses the packet.
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::DTD:
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                return std::nullopt;
            break;
        default:
            // One node is stored when the second begins, so the size test picks the middle node
            // for indenting. In an XMP packet that is the element between the two xpacket
            // instructions.
            nodes.append(writeNode(reader, nodes.size() == 1));
            break;
        }
    }
    // An error within a node ends writeNode early and then this loop, past the check at its top,
    // so it has to be tested once more here.
    if (reader.hasError() || nodes.size() != 3)
        return std::nullopt;
    return nodes.join(QLatin1Char('\n'));
}

QString EngineDumps::mediaInfoParameterList()
{
    oMediaInfo info;
    return _formatParameterList(info.OptionGet(QStringLiteral("Info_Parameters_CSV")));
}

QString EngineDumps::_formatParameterList(const QString& csv)
{
    // The library ends its lines with the platform's line break ("\n" here, "\r" elsewhere).
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    // "General\r\nCount;x" becomes an empty line, "General", the rule and "Count;x". The pair
    // "\r\n" splits into an extra empty part, which is skipped.
    QStringList lines;
    for (const QString& line : csv.split(lineBreak, Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1Char(';'))) {
            lines.append(line);
        } else {
            lines.append(QString());
            lines.append(line);
            lines.append(QStringLiteral("----------------------"));
        }
    }
    return lines.join(QLatin1Char('\n'));
}
