#pragma once

#include "pipeline/FilelistFilterRules.h"

#include <QFrame>
#include <QList>

class QComboBox;
class QPushButton;
class QVBoxLayout;
class FilterRuleRow;

// The file list's rule editor: a popup frame with "Any"/"All", one row per rule (attribute,
// operator, kind or text, remove button), "Add Rule" and "Clear".
//
// The window keeps one editor per window, shows it with popup(anchor) under the filter button,
// and on rulesChanged() puts rules() into its FilelistItemFilter and re-arranges the list. The
// rules take effect as they are edited; rows whose text is still empty decide nothing
// (FilelistFilterRule::isComplete). Closing the popup keeps the rules.
//
// Ownership: a QWidget like any other (parent or the caller owns it); it owns its rows.
// Threads: main thread. Never fails.
class FilterRuleEditor : public QFrame {
    Q_OBJECT
public:
    explicit FilterRuleEditor(QWidget* parent = nullptr);

    FilelistFilterRules rules() const;
    // Replaces the rows; emits nothing (the caller knows what it set).
    void setRules(const FilelistFilterRules& rules);

    // Shows the editor as a popup below the anchor's bottom edge, or closes it when shown.
    void popup(QWidget* anchor);

public slots:
    // A new row "File Type is Video", as the add button does.
    void addRule();
    void clearRules();

signals:
    void rulesChanged();

private:
    FilterRuleRow* appendRow(const FilelistFilterRule& rule);
    void removeRow(FilterRuleRow* row);
    void updateEmptyState();

    QComboBox* m_match = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<FilterRuleRow*> m_rows;
    QWidget* m_emptyNote = nullptr;
    QPushButton* m_clear = nullptr;
};
