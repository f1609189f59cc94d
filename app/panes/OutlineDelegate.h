#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

class ExtendedOutline;
class QTreeView;
class Settings;

// The common delegate of the parameter trees. It draws a cell's text itself so that the value's
// title runs come out in italics, long values wrap (or end in an ellipsis), and, while
// "extParameterRightAlign" is on, names in the outline column are right-aligned and group titles
// left-aligned. Row heights are measured with the same text layout as the drawing, for the
// column's width less the indentation of the row's level, and re-measured after a column resize
// while lines wrap.
//
// It also answers whether a row may expand or collapse; the base class always allows, its
// specialisations remember or refuse.
//
// Ownership: the settings and the attached tree are borrowed; the delegate follows the settings'
// changes while both live. Threads: main thread only. Failures: none.
class OutlineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit OutlineDelegate(QObject* parent = nullptr);
    ~OutlineDelegate() override;

    // Reads "wrapLongLines" and "extParameterRightAlign" from the store and follows their changes.
    // Without a store the registered defaults hold.
    void setSettings(Settings* settings);

    bool wrapLongLines() const { return m_wrapLongLines; }
    void setWrapLongLines(bool wrap);
    bool rightAlignNames() const { return m_rightAlignNames; }
    void setRightAlignNames(bool rightAlign);

    // Serves this tree: sets itself as its item delegate and re-measures the rows after a column
    // resize while lines wrap.
    void attachTo(QTreeView* tree);

    // Called by the outline before a row expands or collapses; commandHeld means a Ctrl-click on
    // the row. False refuses the change.
    virtual bool mayExpand(ExtendedOutline* tree, const QModelIndex& index, bool commandHeld);
    virtual bool mayCollapse(ExtendedOutline* tree, const QModelIndex& index, bool commandHeld);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The alignment a cell is drawn with (the rule above; the layout's alignment otherwise).
    Qt::Alignment alignmentFor(const QModelIndex& index, Qt::Alignment layoutAlignment) const;
    // The italic runs a cell's text is drawn with, in the cell's font.
    static QList<QTextLayout::FormatRange> titleFormatsFor(const QModelIndex& index, const QFont& font);

private:
    void remeasure();
    void layoutText(QTextLayout& layout, const QStyleOptionViewItem& option, const QModelIndex& index,
                    qreal width) const;
    int textWidthFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QPointer<QTreeView> m_tree;
    bool m_wrapLongLines = true;
    bool m_rightAlignNames = true;
    bool m_remeasurePending = false;
    std::unique_ptr<Settings> m_defaults; // used while no store is given
    QPointer<Settings> m_settings;
};
