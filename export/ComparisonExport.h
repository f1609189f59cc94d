#pragma once

#include "export/ComparisonContent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Renderings of comparison content: the HTML page, the CSV text and the HTML rows the table
// copies. Stateless class operations; text is entity-coded, values also get "<br />" breaks.
class ComparisonExport {
public:
    // description: the compared files' paths, one column each.
    static QString htmlExportStringForContent(const ComparisonContent& content, const QStringList& description);
    // Without byte order mark (the writer of the file adds it). No header line: the description
    // only gives the number of files, which pads group rows.
    static QString csvExportStringForContent(const ComparisonContent& content, const QStringList& description);
    // The bytes of a comparison file: the HTML page for "html", otherwise the CSV text after the
    // UTF-8 byte order mark that spreadsheet programs need.
    static QByteArray exportDataForFormat(const QString& format, const ComparisonContent& content,
                                          const QStringList& description);
    // One row's values as a table row for the clipboard.
    static QString pboardHtmlLineForItems(const QStringList& values);
    // The clipboard's HTML for several rows: "<table cellspacing=0>" around their lines.
    static QString pboardHtmlForRows(const ComparisonContent& rows);

private:
    static QString _htmlLineForColumns(const QStringList& fileNames);
    static QString _htmlLineForItems(const QStringList& values, qsizetype totalColumns);
};
