#pragma once

#include "export/ComparisonContent.h"

#include <QTableView>

class ComparisonTableModel;
class CopyCommand;
class QAction;

// The comparison table view: one column per compared file after the label column, group rows
// spanning the table, wrapped or cut text, rows whose values are all equal drawn faded (the
// palette's text colour with less opacity, so light and dark themes both work), and Copy as an
// HTML table of the chosen rows.
//
// Ownership: owns its model. Threads: main thread only. Failures: none.
class ComparisonTable : public QTableView {
    Q_OBJECT
public:
    explicit ComparisonTable(QWidget* parent = nullptr);
    ~ComparisonTable() override;

    ComparisonTableModel* comparisonModel() const { return m_model; }

    bool highlightDifferences() const { return m_highlightDifferences; }
    void setHighlightDifferences(bool on);
    // Fading strength in tenths, 0 to 9.
    int highlightValue() const { return m_highlightValue; }
    void setHighlightValue(int value);
    // The palette's text colour with opacity 1 − highlightValue / 10.
    QColor reducedColor() const;
    // The colour a row's unselected text is drawn in.
    QColor textColorForRow(int row) const;

    // Wrapping on: words wrap and rows grow; off: one line, cut at the end.
    void setWrappingAsNeeded(bool wrap);
    bool wrapsLongLines() const { return wordWrap(); }
    // Row heights again (after a column resize or a change of font or wrapping).
    void updateRowHeights();
    // Group rows span the whole table; call after the model's rows changed.
    void updateSpans();

    bool canCopy() const;
    // The table rows Copy takes, ascending.
    QList<int> rowsToCopy() const;
    QAction* copyAction() const;

public slots:
    // The chosen rows as an HTML table on the clipboard.
    void copy();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ComparisonTableModel* m_model = nullptr;
    CopyCommand* m_copyCommand = nullptr;
    bool m_highlightDifferences = false;
    int m_highlightValue = 7;
};
