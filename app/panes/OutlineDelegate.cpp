/*
 * Draws and measures cells through one routine, layoutText, so that the heights from sizeHint
 * agree with the lines paint puts down. Two flags steer it, wrapping and right-aligned names, read
 * from a settings store in setSettings and again on its changed signal. A change of wrapping, or a
 * column resize while wrapping, goes through remeasure, which queues one layout of the attached
 * tree; a change of alignment just repaints. Neither reaches a view before attachTo.
 */
#include "app/panes/OutlineDelegate.h"

#include "app/panes/ParameterTreeModel.h"
#include "pipeline/Settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>

#include <cmath>

namespace {

// Gives the inset on each side of the text. paint and textWidthFor both use it; a difference
// between them would make measured and drawn lines break at different places.
int textMargin(const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

int levelOf(const QModelIndex& index)
{
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

QList<QTextLayout::FormatRange> titleFormats(const QModelIndex& index, const QFont& font, qsizetype textLength)
{
    QList<QTextLayout::FormatRange> formats;
    const QVariantList ranges = index.data(ParameterTreeModel::TitleRangesRole).toList();
    for (const QVariant& r : ranges) {
        const QPoint range = r.toPoint();
        const int start = range.x();
        // Clips the run to the text, which eliding may have shortened: a run of 10 from position 3
        // in 8 characters becomes 5 long, and one starting at 8 or later comes out at zero or less
        // and is skipped.
        const int length = std::min<int>(range.y(), static_cast<int>(textLength) - start);
        if (start < 0 || length <= 0)
            continue;
        QTextLayout::FormatRange format;
        format.start = start;
        format.length = length;
        QFont italic = font;
        italic.setItalic(true);
        format.format.setFont(italic);
        formats.append(format);
    }
    return formats;
}

} // namespace

OutlineDelegate::OutlineDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_defaults(std::make_unique<Settings>(Settings::Source::DefaultsOnly))
{
    // Null selects m_defaults, so the flags have a source from the start.
    setSettings(nullptr);
}

OutlineDelegate::~OutlineDelegate() = default;

void OutlineDelegate::setSettings(Settings* settings)
{
    // Otherwise changes in the former store would still call the handler below.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings ? settings : m_defaults.get();
    // The signal reports later changes alone, so the current values are read once here.
    setWrapLongLines(m_settings->get(SettingKeys::wrapLongLines));
    setRightAlignNames(m_settings->get(SettingKeys::extParameterRightAlign));
    connect(m_settings, &Settings::changed, this, [this](const QString& key) {
        if (key == SettingKeys::wrapLongLines)
            setWrapLongLines(m_settings->get(SettingKeys::wrapLongLines));
        else if (key == SettingKeys::extParameterRightAlign)
            setRightAlignNames(m_settings->get(SettingKeys::extParameterRightAlign));
    });
}

void OutlineDelegate::setWrapLongLines(bool wrap)
{
    if (wrap == m_wrapLongLines)
        return;
    m_wrapLongLines = wrap;
    remeasure();
}

void OutlineDelegate::setRightAlignNames(bool rightAlign)
{
    if (rightAlign == m_rightAlignNames)
        return;
    m_rightAlignNames = rightAlign;
    // Alignment moves text within its line but leaves line breaks and heights alone, so a repaint
    // is enough.
    if (m_tree)
        m_tree->viewport()->update();
}

void OutlineDelegate::attachTo(QTreeView* tree)
{
    // Stops the former tree's column drags from triggering layouts, and keeps a second call with
    // the same tree from connecting twice.
    if (m_tree)
        disconnect(m_tree->header(), nullptr, this, nullptr);
    m_tree = tree;
    if (!tree)
        return;
    tree->setItemDelegate(this);
    connect(tree->header(), &QHeaderView::sectionResized, this, [this] {
        if (m_wrapLongLines)
            remeasure();
    });
    remeasure();
}

void OutlineDelegate::remeasure()
{
    // A column drag resizes many times per second; one new layout per turn of the loop is enough.
    if (m_remeasurePending || !m_tree)
        return;
    m_remeasurePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout so that a request raised during it is queued again rather than
        // lost.
        m_remeasurePending = false;
        if (m_tree) {
            m_tree->doItemsLayout();
            m_tree->viewport()->update();
        }
    });
}

bool OutlineDelegate::mayExpand(ExtendedOutline*, const QModelIndex&, bool)
{
    return true;
}

bool OutlineDelegate::mayCollapse(ExtendedOutline*, const QModelIndex&, bool)
{
    return true;
}

QList<QTextLayout::FormatRange> OutlineDelegate::titleFormatsFor(const QModelIndex& index, const QFont& font)
{
    return titleFormats(index, font, index.data().toString().size());
}

Qt::Alignment OutlineDelegate::alignmentFor(const QModelIndex& index, Qt::Alignment layoutAlignment) const
{
    if (!m_rightAlignNames)
        return layoutAlignment;
    // The vertical part of the given alignment is kept and the horizontal part replaced. A row
    // with a value gets its name right-aligned, while group titles and cells of other columns go
    // left.
    const Qt::Alignment vertical = layoutAlignment & Qt::AlignVertical_Mask;
    const auto* tree = m_tree ? m_tree.data() : nullptr;
    const int outlineColumn = tree ? tree->treePosition() : 0;
    if (index.column() == outlineColumn && index.data(ParameterTreeModel::HasValueRole).toBool())
        return Qt::AlignRight | vertical;
    return Qt::AlignLeft | vertical;
}

int OutlineDelegate::textWidthFor(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* tree = qobject_cast<const QTreeView*>(option.widget);
    int width = option.rect.width();
    if (tree) {
        // In the outline column the indentation comes off the section width: a 200 pixel section
        // with 20 pixel indentation, level 1 and a decorated root leaves 200 - 20 * 2 = 160,
        // before the margins are taken off.
        width = tree->header()->sectionSize(index.column());
        if (index.column() == tree->treePosition())
            width -= tree->indentation() * (levelOf(index) + (tree->rootIsDecorated() ? 1 : 0));
    }
    // At least 1, since a narrow column with deep nesting could otherwise give a zero or negative
    // line width.
    return std::max(1, width - 2 * textMargin(option.widget));
}

void OutlineDelegate::layoutText(QTextLayout& layout, const QStyleOptionViewItem& option, const QModelIndex& index,
                                 qreal width) const
{
    QString text = option.text;
    if (!m_wrapLongLines) {
        // One line: the text is cut at its end, and runs past the cut are dropped.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text = QFontMetrics(option.font).elidedText(text, Qt::ElideRight, static_cast<int>(width));
    }
    layout.setText(text);
    layout.setFont(option.font);
    QTextOption textOption(alignmentFor(index, option.displayAlignment) & Qt::AlignHorizontal_Mask);
    textOption.setWrapMode(m_wrapLongLines ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(textOption);
    layout.setFormats(titleFormats(index, option.font, text.size()));
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the height is read, as it decides what text falls on the
        // line.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

void OutlineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    // With the text blanked the style draws the rest of the cell, such as background and
    // selection. The text goes back into opt afterwards because layoutText reads it from there.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty())
        return;

    const int margin = textMargin(widget);
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    opt.text = text;
    QTextLayout layout;
    layoutText(layout, opt, index, textRect.width());

    QPalette::ColorGroup group = QPalette::Normal;
    if (!(opt.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Keeps text taller or wider than the cell out of its neighbours.
    painter->setClipRect(opt.rect);
    const qreal height = layout.boundingRect().height();
    // A single line sits in the middle of the row; wrapped lines start at its top.
    const qreal top = height < textRect.height() ? textRect.top() + (textRect.height() - height) / 2 : textRect.top();
    layout.draw(painter, QPointF(textRect.left(), top));
    painter->restore();
}

QSize OutlineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!m_wrapLongLines)
        return size;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return size;
    QTextLayout layout;
    layoutText(layout, opt, index, textWidthFor(opt, index));
    if (layout.lineCount() < 2)
        return size;
    // The lines beyond the first add to the standard height, so a single line never changes it.
    const qreal extra = layout.boundingRect().height() - layout.lineAt(0).height();
    // Rounded up so that a fraction of a pixel does not cut the last line. Three lines of 14 on a
    // standard height of 18 give 18 + 28 = 46.
    size.setHeight(size.height() + static_cast<int>(std::ceil(extra)));
    return size;
}
