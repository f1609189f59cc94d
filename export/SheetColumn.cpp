/*
 * Names a sheet column by group title and label, and resolves it against the extended trees of
 * results. parseList() splits the text form and hands each element to parseColumn(); formatList()
 * writes the same notation. Cells, sort values, the private check and the default columns all
 * resolve through findParameter(), which picks a group with findGroup() and then a leaf in it, so
 * they agree on the node. SheetParameterCatalog goes the other way and collects the columns that
 * results show.
 */
#include "export/SheetColumn.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SheetColumns", text);
}

bool sameTitle(const QString& a, const QString& b)
{
    // Case is ignored here just as the catalog folds it, so spellings that differ only in case
    // count as one title in both places.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isPrivateNode(const ExtTreeItem& node)
{
    return node.isPrivateInfo();
}

// "Audio #2" → ("Audio", 2); a title without a stream number gives 0.
std::pair<QString, uint64_t> splitStreamNumber(const QString& title)
{
    const qsizetype hash = title.lastIndexOf(QLatin1String(" #"));
    // Rejects a missing mark, a mark with no kind before it, and a mark with nothing after it. In
    // "Audio #2" the mark is at 5, so the digits start at 7, inside the length of 8.
    if (hash <= 0 || hash + 2 >= title.size())
        return {title, 0};
    bool ok = false;
    const qulonglong n = QStringView(title).mid(hash + 2).toULongLong(&ok);
    // Text after the mark that is not wholly a number, or is zero, leaves the title unsplit. Zero
    // thus stays free to mean "no number".
    if (!ok || n == 0)
        return {title, 0};
    return {title.left(hash), n};
}

const ExtTreeItem* findNestedGroup(const ExtTreeItemList& nodes, const QString& title)
{
    // Depth first: a group's own name is tested before its children, and those before the next
    // sibling. Leaves are passed over even when their name fits.
    for (const ExtTreeItemPtr& node : nodes) {
        if (!node->children())
            continue;
        if (sameTitle(node->name(), title))
            return node.get();
        if (const ExtTreeItem* found = findNestedGroup(*node->children(), title))
            return found;
    }
    return nullptr;
}

const ExtTreeItem* findGroup(const ExtTreeItemList& extended, const QString& title)
{
    // Exactly as shown first: the common case, and the cheapest.
    for (const ExtTreeItemPtr& node : extended)
        if (node->children() && node->name() == title)
            return node.get();
    // A separate pass, so that an exact match later in the list wins over an earlier title that
    // differs in case.
    for (const ExtTreeItemPtr& node : extended)
        if (node->children() && sameTitle(node->name(), title))
            return node.get();
    // No title fitted, so the kind is compared with the group keys. With groups shown as "Audio
    // #1" and "Audio #2", a column for "Audio" gets the first of them. "Audio #1" also finds a
    // lone group shown as "Audio" if its key is that kind and it has no stream index, since its
    // position is 1.
    const auto [kind, number] = splitStreamNumber(title);
    // Groups of one kind share the kind as their key; numbered streams carry their number, other
    // groups count by position.
    qsizetype position = 0;
    for (const ExtTreeItemPtr& node : extended) {
        if (!node->children() || !node->key() || !sameTitle(*node->key(), kind))
            continue;
        // Counts each group of the kind, also those that carry their own stream index, so that a
        // position fits the displayed order.
        ++position;
        if (number == 0)
            return node.get();
        const uint64_t index = node->mediaStreamIndex() != 0 ? node->mediaStreamIndex() : uint64_t(position);
        if (index == number)
            return node.get();
    }
    // Last resort, for groups below the top level; it compares the full title, with any number
    // still in it.
    return findNestedGroup(extended, title);
}

// Reads one escaped part up to an unescaped stop character; false on a trailing lone backslash.
bool readPart(const QString& text, qsizetype& pos, QChar stop, QString& out)
{
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\\')) {
            // A backslash needs a character to protect; at the very end there is none.
            if (pos + 1 >= text.size())
                return false;
            out.append(text.at(pos + 1));
            pos += 2;
            continue;
        }
        // pos is left on the stop character and not after it. Reaching the end of the text also
        // returns true, so the caller tells the two apart by comparing pos with the size. A null
        // stop reads to the end.
        if (!stop.isNull() && c == stop)
            return true;
        out.append(c);
        ++pos;
    }
    return true;
}

} // namespace

std::optional<SheetColumn> SheetColumns::parseColumn(const QString& text, QString* error)
{
    const auto fail = [&](const QString& why) -> std::optional<SheetColumn> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    qsizetype pos = 0;
    QString group;
    if (!readPart(text, pos, QLatin1Char(':'), group))
        return fail(tr("the column '%1' ends with a lone backslash").arg(text));
    // The group part ran to the end without meeting an unescaped colon. For "File\:x:Size" it
    // stops at index 7 instead, with the group "File:x".
    if (pos >= text.size())
        return fail(tr("the column '%1' has no colon between group and label").arg(text));
    ++pos;
    QString label;
    // No stop character here: further colons belong to the label, so "Video:a:b" has the label
    // "a:b".
    if (!readPart(text, pos, QChar(), label))
        return fail(tr("the column '%1' ends with a lone backslash").arg(text));
    // Trimming comes after unescaping, so spaces at either end are dropped even when they were
    // escaped.
    group = group.trimmed();
    label = label.trimmed();
    if (group.isEmpty())
        return fail(tr("the column '%1' names no group").arg(text));
    if (label.isEmpty())
        return fail(tr("the column '%1' names no label").arg(text));
    return SheetColumn{group, label};
}

std::optional<SheetColumnList> SheetColumns::parseList(const QString& text, QString* error)
{
    // Split at unescaped commas, keeping every escape for parseColumn.
    QStringList elements;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An escaped pair is copied whole, so its comma does not split: "Video:a\,b,File:Size"
        // gives two elements. A backslash at the very end falls to the last branch and is then
        // reported by parseColumn().
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current.append(c).append(text.at(i + 1));
            ++i;
        } else if (c == QLatin1Char(',')) {
            elements.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last element has no comma after it. Adding it unconditionally also makes a trailing
    // comma show up as an empty element.
    elements.append(current);
    // Blank text gets its own message; a lone comma makes two elements and is reported below as
    // column 1 being empty.
    if (elements.size() == 1 && elements.front().trimmed().isEmpty()) {
        if (error)
            *error = tr("the column list is empty");
        return std::nullopt;
    }
    SheetColumnList columns;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (elements.at(i).trimmed().isEmpty()) {
            if (error)
                *error = tr("column %1 of the list is empty").arg(i + 1);
            return std::nullopt;
        }
        // One bad element fails the whole list, with the error text that parseColumn() has set.
        std::optional<SheetColumn> column = parseColumn(elements.at(i), error);
        if (!column)
            return std::nullopt;
        columns.append(*column);
    }
    return columns;
}

QString SheetColumns::formatColumn(const SheetColumn& column)
{
    const auto escaped = [](const QString& part, bool colon) {
        QString out;
        for (const QChar c : part) {
            // A colon needs its escape only in the group, because the parser reads the label to
            // the end. Group "A:B" with label "C,D" becomes "A\:B:C\,D", which parses back to the
            // same pair.
            if (c == QLatin1Char('\\') || c == QLatin1Char(',') || (colon && c == QLatin1Char(':')))
                out.append(QLatin1Char('\\'));
            out.append(c);
        }
        return out;
    };
    return escaped(column.group, true) + QLatin1Char(':') + escaped(column.label, false);
}

QString SheetColumns::formatList(const SheetColumnList& columns)
{
    QStringList parts;
    for (const SheetColumn& column : columns)
        parts.append(formatColumn(column));
    return parts.join(QLatin1Char(','));
}

const ExtTreeItem* SheetColumns::findParameter(const ExtTreeItemList& extended, const SheetColumn& column)
{
    const ExtTreeItem* group = findGroup(extended, column.group);
    if (!group)
        return nullptr;
    // findGroup() returns only nodes that have children, so the dereference holds. Only direct
    // leaves count, and if the label is absent from this group no other group is tried.
    for (const ExtTreeItemPtr& node : *group->children())
        if (!node->children() && node->name() == column.label)
            return node.get();
    // The second pass ignores case, again only after no exact match was found. The returned
    // pointer refers into the caller's tree and is valid only as long as that tree.
    for (const ExtTreeItemPtr& node : *group->children())
        if (!node->children() && sameTitle(node->name(), column.label))
            return node.get();
    return nullptr;
}

QString SheetColumns::cellValue(const VeltrixData* data, const SheetColumn& column)
{
    const ExtTreeItemList* extended = data ? data->extendedContent() : nullptr;
    if (!extended)
        return QString();
    const ExtTreeItem* node = findParameter(*extended, column);
    // A missing parameter and a parameter without a value both give a null string, so the cell
    // stays empty in either case.
    return node ? node->stringValue().value_or(QString()) : QString();
}

QString SheetColumns::sortValue(const VeltrixData* data, const SheetColumn& column)
{
    const ExtTreeItemList* extended = data ? data->extendedContent() : nullptr;
    const ExtTreeItem* node = extended ? findParameter(*extended, column) : nullptr;
    if (!node)
        return QString();
    // Maps the key of a displayed parameter to the key under which the "File" data holds the value
    // to sort by.
    static const QHash<QString, QString> sortable = {
        {QStringLiteral("LocalizedCreationDate"), QStringLiteral("CreationDate")},
        {QStringLiteral("LocalizedModificationDate"), QStringLiteral("ModificationDate")},
        {QStringLiteral("FileSizeAndBytes"), QStringLiteral("FileSizeInBytes")},
    };
    const auto it = node->key() ? sortable.constFind(*node->key()) : sortable.constEnd();
    if (it != sortable.constEnd()) {
        // The list is kept in a local because the iterator below points into it.
        const QList<StreamDict> files = data->data()->value(QStringLiteral("File"));
        if (!files.isEmpty()) {
            const auto entry = files.front().constFind(*it);
            // When the mapped key is missing or its value is empty, control falls through to the
            // displayed text.
            if (entry != files.front().constEnd() && !entry->value.isEmpty())
                return entry->value.plainText();
        }
    }
    return node->stringValue().value_or(QString());
}

bool SheetColumns::isPrivateColumn(const QList<VeltrixDataPtr>& results, const SheetColumn& column)
{
    for (const VeltrixDataPtr& data : results) {
        const ExtTreeItemList* extended = data ? data->extendedContent() : nullptr;
        const ExtTreeItem* node = extended ? findParameter(*extended, column) : nullptr;
        // One result that marks the parameter private is enough for the whole column. Results
        // without data or without the parameter have no say, and an empty list gives false.
        if (node && isPrivateNode(*node))
            return true;
    }
    return false;
}

SheetColumnList SheetColumns::parametersIn(const QList<VeltrixDataPtr>& results)
{
    SheetParameterCatalog catalog;
    for (const VeltrixDataPtr& data : results)
        catalog.add(data.get());
    return catalog.columns();
}

void SheetParameterCatalog::add(const VeltrixData* data)
{
    if (const ExtTreeItemList* extended = data ? data->extendedContent() : nullptr)
        addNodes(*extended, QString());
}

void SheetParameterCatalog::clear()
{
    // Both are cleared together: a label left in the seen set would keep its column from being
    // listed again.
    m_columns.clear();
    m_seen.clear();
}

void SheetParameterCatalog::addNodes(const ExtTreeItemList& nodes, const QString& group)
{
    // Caches the label set of the current group, so that the title is folded and hashed once for a
    // run of leaves and not for each of them.
    QSet<QString>* labels = nullptr;
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children()) {
            // Only the nearest group's name is passed on, so parameters of a nested group are
            // listed under that group alone. findNestedGroup() can resolve such a title later.
            addNodes(*node->children(), node->name());
            labels = nullptr; // the hash may have grown under it
            continue;
        }
        // A leaf at the top level has no group title, and a column cannot be named without one.
        if (group.isEmpty())
            continue;
        if (!labels)
            labels = &m_seen[group.toCaseFolded()];
        // Most results repeat parameters already seen: look up before folding.
        if (labels->contains(node->name()))
            continue;
        const QString folded = node->name().toCaseFolded();
        if (labels->contains(folded))
            continue;
        // The folded form catches other spellings, and the form as shown serves the quick test
        // above. After "Format", a later "FORMAT" misses the first test, is caught by the second,
        // and the column keeps its first spelling.
        labels->insert(folded);
        labels->insert(node->name());
        m_columns.append(SheetColumn{group, node->name()});
    }
}

const SheetColumnList& SheetColumns::defaultColumnCandidates()
{
    // The order here is the order of the default columns, and the first one is also the fallback.
    // Built once on first use, so the returned reference stays valid.
    static const SheetColumnList candidates = {
        {QStringLiteral("File"), QStringLiteral("Name")},
        {QStringLiteral("File"), QStringLiteral("Kind")},
        {QStringLiteral("Container"), QStringLiteral("Format")},
        {QStringLiteral("Image"), QStringLiteral("Format")},
        {QStringLiteral("Container"), QStringLiteral("Duration")},
        {QStringLiteral("File"), QStringLiteral("Size")},
        {QStringLiteral("Container"), QStringLiteral("Overall bit rate")},
        {QStringLiteral("Video"), QStringLiteral("Format")},
        {QStringLiteral("Video"), QStringLiteral("Width")},
        {QStringLiteral("Video"), QStringLiteral("Height")},
        {QStringLiteral("Video"), QStringLiteral("Frame rate")},
        {QStringLiteral("Audio"), QStringLiteral("Format")},
        {QStringLiteral("Audio"), QStringLiteral("Channel(s)")},
        {QStringLiteral("Audio"), QStringLiteral("Sampling rate")},
        {QStringLiteral("Image"), QStringLiteral("Image size")},
        {QStringLiteral("Image"), QStringLiteral("Model")},
        {QStringLiteral("EXIF"), QStringLiteral("Date and Time (original)")},
    };
    return candidates;
}

SheetColumnList SheetColumns::defaultColumns(const QList<VeltrixDataPtr>& results)
{
    // Files of one format show the same parameters: a few of each format stand for the rest.
    QList<VeltrixDataPtr> samples;
    QHash<QString, int> perFormat;
    for (const VeltrixDataPtr& data : results) {
        if (!data || !data->extendedContent())
            continue;
        // A new format starts at 0. Results without a format share the empty string as their key.
        int& seen = perFormat[data->format().value_or(QString())];
        // Takes the first four results of each format; a fifth is counted but not sampled.
        if (seen++ < 4)
            samples.append(data);
    }
    SheetColumnList out;
    for (const SheetColumn& column : defaultColumnCandidates()) {
        for (const VeltrixDataPtr& data : samples) {
            const ExtTreeItemList* extended = data ? data->extendedContent() : nullptr;
            if (extended && findParameter(*extended, column)) {
                out.append(column);
                // One sample with the parameter is enough, and stopping here keeps the candidate
                // from being added twice.
                break;
            }
        }
    }
    // With no usable results, or none that show a candidate, the list still holds one column.
    if (out.isEmpty())
        out.append(defaultColumnCandidates().front());
    return out;
}
