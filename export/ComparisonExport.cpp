/*
 * Renders finished comparison rows as an HTML page, as CSV and as an HTML fragment for the
 * clipboard. Each renderer works row by row and tells the two kinds apart by size: a single value
 * is a group title, more are a label and its values. exportDataForFormat sits on top and turns the
 * page or the CSV text into the bytes of a file.
 */
#include "export/ComparisonExport.h"

#include "core/NativePath.h"

#include "core/Utilities.h"
#include "export/ExportTextCoding.h"

#include <QFileInfo>

namespace {

// The entities must come first; the other way round, the angle brackets of the inserted breaks
// would be coded too.
QString codedValue(const QString& value)
{
    return ExportTextCoding::htmlLineBreaks(ExportTextCoding::htmlEntities(value));
}

// The classes belong to the cells written below: h for file names, g for group titles, f for
// parameter labels.
const char* const kPageHead =
    "<html>\n<head><title>Veltrix Comparison</title>\n<meta charset=\"utf-8\" /><meta http-equiv=\"Content-Type\" "
    "content=\"text/html; charset=utf-8\" />\n<style type=\"text/css\">\ntable { border-collapse:collapse; } "
    "\ntable,th,td { border:1px solid #ccc; font-family:sans-serif; font-size:13px; }\nth,td { padding:3px; } "
    "\n.h { font-style:italic; } \n.g { background-color:#f2f2f2; } \n.f { font-weight:bold; } "
    "\n</style>\n</head>\n";

} // namespace

// The blank first cell stands above the label column, so each name lines up with its file's
// values.
QString ComparisonExport::_htmlLineForColumns(const QStringList& fileNames)
{
    QString cells;
    for (const QString& name : fileNames)
        cells += QStringLiteral("<td class=h>") + ExportTextCoding::htmlEntities(name) + QStringLiteral("</td>");
    return QStringLiteral("<tr><td>&nbsp;</td>") + cells + QStringLiteral("</tr>");
}

QString ComparisonExport::_htmlLineForItems(const QStringList& values, qsizetype totalColumns)
{
    // Both arguments go into one arg call, which replaces them in a single pass, so a title that
    // contains "%1" stays as it is.
    if (values.size() == 1)
        return QStringLiteral("<tr><td colspan=%1 class='g'><b>%2</b></td></tr>")
            .arg(QString::number(totalColumns), ExportTextCoding::htmlEntities(values.front()));
    QString cells;
    for (qsizetype i = 0; i < values.size(); ++i)
        cells += (i == 0 ? QStringLiteral("<td class=f>") : QStringLiteral("<td class=o>")) + codedValue(values[i]) +
                 QStringLiteral("</td>");
    return QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
}

QString ComparisonExport::htmlExportStringForContent(const ComparisonContent& content, const QStringList& description)
{
    QStringList names;
    // Only the file name is shown, without its folder.
    for (const QString& path : description)
        names.append(QFileInfo(path).fileName());
    QStringList lines{_htmlLineForColumns(names)};
    // One column for the labels plus one per file: with three files a group title spans four.
    for (const ComparisonRow& row : content)
        lines.append(_htmlLineForItems(row.values, description.size() + 1));
    return QString::fromUtf8(kPageHead) + QStringLiteral("<table>") + lines.join(QLatin1Char('\n')) +
           QStringLiteral("</table>\n</body>\n</html>\n");
}

QString ComparisonExport::csvExportStringForContent(const ComparisonContent& content, const QStringList& description)
{
    QStringList lines;
    for (const ComparisonRow& row : content) {
        QStringList cells = row.values;
        // Pads a group title with one empty cell per file, so that it has as many cells as a
        // parameter row: with three files, the title and three empty cells.
        if (cells.size() == 1)
            for (qsizetype i = 0; i < description.size(); ++i)
                cells.append(QString());
        lines.append(Utilities::csvEscapeAndQuoteArray(cells));
    }
    // Line breaks stand only between lines, so the last line has none and empty content gives an
    // empty text.
    return lines.join(QLatin1Char('\n'));
}

QByteArray ComparisonExport::exportDataForFormat(const QString& format, const ComparisonContent& content,
                                                 const QStringList& description)
{
    // The comparison is exact and case-sensitive; any other format name gives CSV.
    if (format == QLatin1String("html"))
        return NativePath::escapedBytes(htmlExportStringForContent(content, description)).toUtf8();
    // The mark is joined on as bytes, after the text has been escaped and encoded, so it stays at
    // the very start.
    return Utilities::UTF8BOMData() +
           NativePath::escapedBytes(csvExportStringForContent(content, description)).toUtf8();
}

// Uses no classes, since the fragment carries no style sheet, and a group title takes a single
// cell without spanning the others.
QString ComparisonExport::pboardHtmlLineForItems(const QStringList& values)
{
    if (values.size() == 1)
        return QStringLiteral("<tr><td><b>") + ExportTextCoding::htmlEntities(values.front()) +
               QStringLiteral("</b></td></tr>");
    QString cells;
    for (const QString& value : values)
        cells += QStringLiteral("<td>") + codedValue(value) + QStringLiteral("</td>");
    return QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
}

// Without rows this still gives an empty table element.
QString ComparisonExport::pboardHtmlForRows(const ComparisonContent& rows)
{
    QStringList lines;
    for (const ComparisonRow& row : rows)
        lines.append(pboardHtmlLineForItems(row.values));
    return QStringLiteral("<table cellspacing=0>") + lines.join(QLatin1Char('\n')) + QStringLiteral("</table>");
}
