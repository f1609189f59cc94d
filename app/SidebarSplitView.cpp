/*
 * Keeps a sidebar at the width the user gave it while the content pane beside it absorbs changes
 * of the view's size. m_lastSidebarWidth carries that width through hiding, showing, swapping
 * sides and the time before the first show; drags and resizes update it. Showing and hiding run
 * either at once or as an animation, and m_collapsing marks a running animation in both
 * directions, so that its passing widths are not remembered. The pane operations do nothing unless
 * there are exactly two panes.
 */
#include "app/SidebarSplitView.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// A double-click on the divider collapses the sidebar.
class SidebarSplitHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (auto* view = qobject_cast<SidebarSplitView*>(splitter()))
            view->hideSidebar();
        event->accept();
    }
};

} // namespace

SidebarSplitView::SidebarSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] { paneMoved(); });
}

QSplitterHandle* SidebarSplitView::createHandle()
{
    return new SidebarSplitHandle(orientation(), this);
}

void SidebarSplitView::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    if (event->type() == QEvent::ChildAdded && count() == 2)
        applyPaneLimits();
}

void SidebarSplitView::applyPaneLimits()
{
    if (count() != 2)
        return;
    // During an animation the minimum must stay 0, or the sidebar would stop shrinking at its
    // usual minimum.
    if (!m_collapsing)
        sidebarView()->setMinimumWidth(kSidebarViewMinWidth);
    contentView()->setMinimumWidth(kContentViewMinWidth);
    setStretchFactor(m_sidebarViewIndex, 0);
    // Only the content stretches; 1 - index is the other pane (0 gives 1, 1 gives 0).
    setStretchFactor(1 - m_sidebarViewIndex, 1);
}

bool SidebarSplitView::isCollapsed() const
{
    // isHidden() and not !isVisible(): a pane whose window is not on screen yet does not count as
    // collapsed.
    return count() == 2 && sidebarView()->isHidden();
}

int SidebarSplitView::sidebarMaxWidth() const
{
    // Can fall below the sidebar's minimum, even below zero, in a narrow view, so callers raise
    // the result to that minimum.
    return width() - kContentViewMinWidth - handleWidth();
}

double SidebarSplitView::sidebarWidth() const
{
    // While the sidebar has no width of its own, the remembered one is reported, so a collapsed
    // sidebar still yields a width worth saving.
    if (count() != 2 || isCollapsed() || sizes().value(m_sidebarViewIndex) <= 0)
        return m_lastSidebarWidth;
    return sizes().value(m_sidebarViewIndex);
}

void SidebarSplitView::setSidebarWidth(double width)
{
    const int maxWidth = sidebarMaxWidth();
    double limited = std::max(width, double(kSidebarViewMinWidth));
    // A view not laid out yet has no maximum to speak of; its first resize limits the width.
    if (isVisible() && width > maxWidth)
        limited = std::max(maxWidth, kSidebarViewMinWidth);
    // Remembered even while collapsed; the next show then uses it.
    m_lastSidebarWidth = limited;
    if (!isCollapsed())
        setSidebarPaneWidth(static_cast<int>(limited));
}

void SidebarSplitView::setSidebarPaneWidth(int width)
{
    if (count() != 2)
        return;
    // The handle takes its share first: in a view 1000 wide with a handle of 5, a sidebar of 250
    // leaves 745 for the content.
    const int total = std::max(this->width() - handleWidth(), 0);
    QList<int> paneSizes(2);
    paneSizes[m_sidebarViewIndex] = width;
    paneSizes[1 - m_sidebarViewIndex] = std::max(total - width, 0);
    setSizes(paneSizes);
}

void SidebarSplitView::setSidebarPosition(int p)
{
    if (orientation() != Qt::Horizontal || p < 0 || p > 1 || p == m_sidebarViewIndex || count() != 2)
        return;
    // Read before the swap, while the index still points at the sidebar's size.
    const double keep = sidebarWidth();
    // Moving the second pane to the front swaps the two, whichever side the sidebar was on.
    insertWidget(0, widget(1));
    m_sidebarViewIndex = p;
    applyPaneLimits();
    if (!isCollapsed())
        setSidebarPaneWidth(static_cast<int>(keep));
}

void SidebarSplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (count() != 2 || m_collapsing || isCollapsed() || !m_laidOut)
        return;
    // The content absorbs the change: the sidebar keeps the width it had (the splitter alone would
    // share the change out) unless the content would go below its minimum; then the sidebar gives
    // way, and a narrower view limits the remembered width with it.
    const int target =
        std::max(std::min(static_cast<int>(m_lastSidebarWidth), sidebarMaxWidth()), kSidebarViewMinWidth);
    // With 300 remembered and room for only 260, the sidebar becomes 260 and, by the lines below,
    // stays 260 when the view widens again.
    if (sizes().value(m_sidebarViewIndex) != target)
        setSidebarPaneWidth(target);
    // A view too narrow for both minimums and the handle gives a width that says nothing about the
    // user's choice, so the remembered one is kept.
    if (width() >= kSidebarViewMinWidth + kContentViewMinWidth + handleWidth())
        m_lastSidebarWidth = sizes().value(m_sidebarViewIndex);
}

void SidebarSplitView::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    // The width set before the first show had no upper limit; now that the view is visible,
    // setting it again applies one.
    if (!m_laidOut && count() == 2 && !isCollapsed())
        setSidebarWidth(m_lastSidebarWidth);
    m_laidOut = true;
}

void SidebarSplitView::paneMoved()
{
    // Called for moves of the divider; setSizes() does not emit splitterMoved, so widths set by
    // this class do not come through here.
    if (m_laidOut && !m_collapsing && !isCollapsed())
        m_lastSidebarWidth = sizes().value(m_sidebarViewIndex);
}

void SidebarSplitView::toggleSidebar()
{
    if (isCollapsed())
        showSidebar();
    else
        hideSidebar();
}

void SidebarSplitView::showSidebar()
{
    if (m_animationEnabled)
        showSidebarAnimated();
    else
        showSidebarWithoutAnimation();
}

void SidebarSplitView::hideSidebar()
{
    if (m_animationEnabled)
        hideSidebarAnimated();
    else
        hideSidebarWithoutAnimation();
}

void SidebarSplitView::hideSidebarWithoutAnimation()
{
    // A hidden sidebar still passes while an animation runs, so this can cut the animation short.
    if (count() != 2 || (isCollapsed() && !m_collapsing))
        return;
    if (m_animation)
        m_animation->stop();
    // An animation stopped before its end does not emit finished, so its handler never clears the
    // flag. It must be cleared here, before applyPaneLimits, or the sidebar's minimum would not
    // come back.
    m_collapsing = false;
    sidebarView()->hide();
    applyPaneLimits();
    emit sidebarCollapsedChanged(true);
}

void SidebarSplitView::showSidebarWithoutAnimation()
{
    if (count() != 2 || (!isCollapsed() && !m_collapsing))
        return;
    if (m_animation)
        m_animation->stop();
    m_collapsing = false;
    if (isVisible())
        m_lastSidebarWidth = std::min(m_lastSidebarWidth, double(std::max(sidebarMaxWidth(), kSidebarViewMinWidth)));
    sidebarView()->show();
    applyPaneLimits();
    // Set after show(), since a hidden pane is given no space.
    setSidebarPaneWidth(static_cast<int>(m_lastSidebarWidth));
    emit sidebarCollapsedChanged(false);
}

void SidebarSplitView::hideSidebarAnimated()
{
    // A request made while an animation runs, in either direction, is ignored.
    if (count() != 2 || isCollapsed() || m_collapsing)
        return;
    // Nothing would be seen moving in a view that is not on screen, so the change is made at once.
    if (!isVisible()) {
        hideSidebarWithoutAnimation();
        return;
    }
    animateTo(0, true);
}

void SidebarSplitView::showSidebarAnimated()
{
    if (count() != 2 || !isCollapsed() || m_collapsing)
        return;
    if (!isVisible()) {
        showSidebarWithoutAnimation();
        return;
    }
    m_lastSidebarWidth = std::min(m_lastSidebarWidth, double(std::max(sidebarMaxWidth(), kSidebarViewMinWidth)));
    // The minimum is lifted first so that the pane can start at width 0 and grow, and does not
    // appear at full width for a moment.
    sidebarView()->setMinimumWidth(0);
    sidebarView()->show();
    setSidebarPaneWidth(0);
    animateTo(static_cast<int>(m_lastSidebarWidth), false);
}

void SidebarSplitView::animateTo(int width, bool collapse)
{
    m_collapsing = true;
    sidebarView()->setMinimumWidth(0);
    auto* animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(kAnimationMs);
    // Collapsing starts from the width on screen; showing starts from 0.
    animation->setStartValue(collapse ? sizes().value(m_sidebarViewIndex) : 0);
    animation->setEndValue(width);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setSidebarPaneWidth(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, collapse, width] {
        // Cleared before applyPaneLimits, which restores the sidebar's minimum only when no
        // animation is running. The signal goes out last, when the panes are in their final state.
        m_collapsing = false;
        if (collapse) {
            sidebarView()->hide();
        } else {
            setSidebarPaneWidth(width);
        }
        applyPaneLimits();
        emit sidebarCollapsedChanged(collapse);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
