#pragma once

#include "analysis/VeltrixData.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the comparison table. A group row holds one value (its title); a parameter row
// holds the label and then one value per compared file, in description order.
struct ComparisonRow {
    QStringList values;
    bool allEqual = false;

    bool isGroupRow() const { return values.size() < 2; }
    bool operator==(const ComparisonRow&) const = default;
};

using ComparisonContent = QList<ComparisonRow>;

// The compared files (full paths, column order) and their rows.
struct Comparison {
    ComparisonContent content;
    QStringList description;
};

// Builds the comparison of finished results. Stateless; reads the results only.
class ComparisonContentBuilder {
public:
    // The first `limit` results that are not null, in order. Every group of their extended
    // views, at any depth, becomes a group row titled as the view titles it ("Video",
    // "Audio #2", a maker-note subgroup); groups are matched by their titles from the top and
    // come in first-seen order across the files. Inside a group, one row per parameter key any
    // file shows directly in it, in first-seen order, labelled as the first file that has it
    // labels it, with each file's plain value ("" where it lacks it). Parameters marked
    // skipInComparison stay out. allEqual: every file has the parameter, all with the same text.
    // Leaves outside any group come first, without a group row. With skipPrivate, the private
    // file information (the exports' rule, ExportWriter::isPrivateLeaf) stays out too.
    static Comparison comparisonForResults(const QList<VeltrixDataPtr>& results, qsizetype limit,
                                           bool skipPrivate = false);
};
