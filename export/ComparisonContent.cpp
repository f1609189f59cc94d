/*
 * Merges the result trees of several files into one table with a column per file.
 * comparisonForResults picks the files and feeds their trees one after another to a Collector,
 * which finds or creates groups by path and parameters by key and fills the slot of the current
 * file. Only when all trees are in does rows() flatten this into group and parameter rows. The
 * hashes have no order of their own, so separate lists keep the first-seen order.
 */
#include "export/ComparisonContent.h"

#include "export/ExportWriter.h"

#include <QHash>

#include <optional>

namespace {

// An absent value differs from an empty one: both show as an empty cell, but an absent one makes
// the row unequal.
struct Parameter {
    QString label;
    QList<std::optional<QString>> values; // per file; absent where the file lacks it
};

struct Group {
    QString title;
    bool hasRow = true;
    QStringList keyOrder;
    QHash<QString, Parameter> parameters;
};

bool skippedInComparison(const ExtTreeItem& node)
{
    return node.skipInComparison();
}

class Collector {
public:
    // Leaves outside any group go first, under no group row.
    Collector(qsizetype files, bool skipPrivate) : m_files(files), m_skipPrivate(skipPrivate)
    {
        // Created first, under the empty path that top-level collecting starts with, so its rows
        // lead the table.
        group(QString(), QString(), false);
    }

    // Groups of one file at one level; path identifies the enclosing group.
    void collect(const ExtTreeItemList& nodes, const QString& path, qsizetype file)
    {
        for (const ExtTreeItemPtr& node : nodes) {
            if (node->children()) {
                // Titles joined by a character no title holds keep same-titled subgroups of
                // different parents apart.
                const QString childPath = path + QChar(0x1F) + node->extValue();
                // Registered before its children, so a parent's row precedes those of its
                // subgroups, and a group without usable leaves still gets a row.
                group(childPath, node->extValue(), true);
                collect(*node->children(), childPath, file);
                continue;
            }
            if (skippedInComparison(*node) || (m_skipPrivate && ExportWriter::isPrivateLeaf(*node)))
                continue;
            // The group exists by now, from the constructor or from the enclosing call, so the
            // title and flag passed here have no effect.
            Group& g = group(path, QString(), false);
            const QString key = node->key().value_or(node->name());
            auto it = g.parameters.find(key);
            if (it == g.parameters.end()) {
                g.keyOrder.append(key);
                // All slots start absent. With three files and a key first met in the second, only
                // slot 1 is filled, and a later file can still fill its own.
                it = g.parameters.insert(key, Parameter{node->name(), QList<std::optional<QString>>(m_files)});
            }
            // A key shown twice in one group of one file keeps its first value.
            if (!it->values[file])
                it->values[file] = node->stringValue().value_or(QString());
        }
    }

    ComparisonContent rows() const
    {
        ComparisonContent content;
        for (const QString& path : m_groupOrder) {
            const Group& g = m_groups[path];
            if (g.hasRow)
                content.append(ComparisonRow{{g.title}, false});
            for (const QString& key : g.keyOrder) {
                const Parameter& p = g.parameters[key];
                ComparisonRow row{{p.label}, true};
                for (const std::optional<QString>& value : p.values) {
                    row.values.append(value.value_or(QString()));
                    // Compares the optionals and not the cell texts: "" in one file and no value
                    // in another look the same but are not equal.
                    if (!value || value != p.values.front())
                        row.allEqual = false;
                }
                content.append(row);
            }
        }
        return content;
    }

private:
    // The title and flag count only on creation. The reference holds until the next insertion into
    // m_groups.
    Group& group(const QString& path, const QString& title, bool hasRow)
    {
        auto it = m_groups.find(path);
        if (it == m_groups.end()) {
            m_groupOrder.append(path);
            it = m_groups.insert(path, Group{title, hasRow, {}, {}});
        }
        return *it;
    }

    qsizetype m_files;
    bool m_skipPrivate;
    QStringList m_groupOrder;
    QHash<QString, Group> m_groups;
};

} // namespace

Comparison ComparisonContentBuilder::comparisonForResults(const QList<VeltrixDataPtr>& results, qsizetype limit,
                                                          bool skipPrivate)
{
    // Nulls are dropped before the columns are numbered, so an index here is both column and value
    // slot. A limit of 2 on null, A, B, C compares A and B.
    QList<VeltrixDataPtr> compared;
    for (const VeltrixDataPtr& result : results) {
        if (compared.size() >= limit)
            break;
        if (result)
            compared.append(result);
    }
    Comparison comparison;
    Collector collector(compared.size(), skipPrivate);
    for (qsizetype i = 0; i < compared.size(); ++i) {
        comparison.description.append(compared[i]->filename());
        // A result without a tree keeps its column, with every value absent.
        if (const ExtTreeItemList* tree = compared[i]->extendedContent())
            collector.collect(*tree, QString(), i);
    }
    comparison.content = collector.rows();
    return comparison;
}
