#pragma once

#include "export/ComparisonContent.h"

#include <QAbstractTableModel>

// The comparison as a table: column 0 the parameter labels, column i the value of compared file i
// (titled with its file name). Group rows hold their title in column 0 and cannot be selected.
// With differencesOnly, the parameter rows whose values are all equal are left out, and so are
// group rows left without parameters.
//
// Ownership: holds a copy of the content. Threads: main thread only. Failures: none; rows with
// fewer values than columns read as empty cells.
class ComparisonTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        AllEqualRole = Qt::UserRole + 1, // bool
        IsGroupRole,                     // bool
    };

    explicit ComparisonTableModel(QObject* parent = nullptr);

    void setComparison(ComparisonContent content, QStringList description);
    void clear();
    const ComparisonContent& content() const { return m_content; }
    const QStringList& description() const { return m_description; }

    bool differencesOnly() const { return m_differencesOnly; }
    void setDifferencesOnly(bool on);

    // The content row shown at a table row; null outside the table.
    const ComparisonRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuildShownRows();

    ComparisonContent m_content;
    QStringList m_description;
    QList<qsizetype> m_shown; // content positions of the table's rows
    bool m_differencesOnly = false;
};
