#pragma once

#include "analysis/VeltrixData.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One column of the sheet: a parameter named as the extended view names it, by the title of its
// group and its label ("Video:Width", "Audio #2:Language", "EXIF:Model", "File:Size").
struct SheetColumn {
    QString group;
    QString label;

    // "Group:Label", unescaped: how a header shows it.
    QString title() const { return group + QLatin1Char(':') + label; }
    bool operator==(const SheetColumn&) const = default;
};

using SheetColumnList = QList<SheetColumn>;

// The column model of the sheet, shared by the window and the command line. Stateless class
// operations; results are only read.
class SheetColumns {
public:
    // Parses one column, "Group:Label": split at the first colon not escaped; a backslash takes the
    // next character literally ("\," a comma, "\:" a colon, "\\" a backslash); group and label
    // are trimmed and must not be empty. Absent with a message in error when malformed.
    static std::optional<SheetColumn> parseColumn(const QString& text, QString* error = nullptr);
    // A comma-separated list of columns; "\," is a comma inside a group or label. An empty list,
    // an empty element or a malformed column makes the whole list malformed.
    static std::optional<SheetColumnList> parseList(const QString& text, QString* error = nullptr);
    // The column as parseColumn reads it back: commas, colons in the group and backslashes escaped.
    static QString formatColumn(const SheetColumn& column);
    static QString formatList(const SheetColumnList& columns);

    // The node that shows the column's parameter in an extended view, or null. The group is the
    // first top-level group titled so; a title "Kind #N" not shown as such is the stream N of that
    // kind ("Audio #1" is the only audio stream, titled "Audio"), and a bare kind is the first group
    // of that kind ("Audio" when the streams are "Audio #1" and "Audio #2"); otherwise the first
    // group at any depth with that title (maker-note subgroups). The parameter is the first leaf
    // directly in the group with that label. Titles and labels match regardless of case.
    static const ExtTreeItem* findParameter(const ExtTreeItemList& extended, const SheetColumn& column);
    // The parameter's plain value for the result; "" when it has none.
    static QString cellValue(const VeltrixData* data, const SheetColumn& column);
    // What the cell sorts by: the cell, or where the view shows a parameter in words that a
    // sibling holds in a sortable form (the file's localised dates, its size with the byte count),
    // that sibling's value.
    static QString sortValue(const VeltrixData* data, const SheetColumn& column);
    // True when the parameter is personal file information in any of the results (left out of
    // exports made without private items).
    static bool isPrivateColumn(const QList<VeltrixDataPtr>& results, const SheetColumn& column);

    // Every parameter the results show in their extended views, in first-seen order (see
    // SheetParameterCatalog).
    static SheetColumnList parametersIn(const QList<VeltrixDataPtr>& results);

    // The default columns for the results at hand: of name, kind, format, duration, size, overall
    // bit rate, video codec, width and height, frame rate, audio codec, channels, sampling rate,
    // image size, camera model and date taken, those that at least one result shows. With no result
    // shown yet, the name alone.
    static SheetColumnList defaultColumns(const QList<VeltrixDataPtr>& results);
    // The full list defaultColumns chooses from, in order.
    static const SheetColumnList& defaultColumnCandidates();
};

// The parameters seen in results, gathered as results arrive: the leaves of each group at any
// depth, named by the group that holds them directly, in first-seen order, each once (regardless
// of case, as findParameter matches). Main thread or any single thread.
class SheetParameterCatalog {
public:
    void add(const VeltrixData* data);
    void clear();
    const SheetColumnList& columns() const { return m_columns; }

private:
    void addNodes(const ExtTreeItemList& nodes, const QString& group);

    SheetColumnList m_columns;
    QHash<QString, QSet<QString>> m_seen; // case-folded group → case-folded labels
};
