/*
 * Implements a titled section that folds down to its header and stacks with its siblings in one
 * container. m_targetHeight is the height a section is heading for; stacking adds up these values
 * rather than current heights, which may be in mid-animation. toggleContent and setContentHeight
 * update it and call stackSections, which gives the siblings their places, and the resulting
 * resizeEvent fits button, label and content.
 */
#include "app/panes/QuickInfoView.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace {

bool g_animationsEnabled = true;
constexpr int kAnimationMs = 200;

} // namespace

QuickInfoView::QuickInfoView(const QString& title, QWidget* parent)
    : QWidget(parent), m_disclosureButton(new QToolButton(this)), m_label(new QLabel(title, this))
{
    m_disclosureButton->setCheckable(true);
    // Set before the connection below, so toggleContent does not run during construction.
    m_disclosureButton->setChecked(true);
    m_disclosureButton->setAutoRaise(true);
    m_disclosureButton->setArrowType(Qt::DownArrow);
    m_disclosureButton->setAccessibleName(tr("Show or hide the section"));
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    connect(m_disclosureButton, &QToolButton::toggled, this, &QuickInfoView::toggleContent);
    // A new section goes under the ones already in the container.
    int bottom = 0;
    if (parent) {
        for (const QuickInfoView* sibling : parent->findChildren<QuickInfoView*>(Qt::FindDirectChildrenOnly)) {
            // The search also returns this section, as its parent was set in the initialiser list.
            if (sibling != this)
                bottom = std::max(bottom, sibling->y() + sibling->m_targetHeight);
        }
    }
    setGeometry(0, bottom, parent ? parent->width() : width(), m_targetHeight);
}

QuickInfoView::~QuickInfoView() = default;

void QuickInfoView::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

void QuickInfoView::setContentView(QWidget* content)
{
    // Without this, passing the current content again would schedule it for deletion.
    if (m_contentView == content)
        return;
    if (m_contentView)
        m_contentView->deleteLater();
    m_contentView = content;
    if (content) {
        content->setParent(this);
        // Changing the parent hides a widget, so it has to be shown again.
        content->show();
    }
    layoutChildren();
}

bool QuickInfoView::isExpanded() const
{
    return m_disclosureButton->isChecked();
}

void QuickInfoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void QuickInfoView::layoutChildren()
{
    const int buttonSize = kHeaderHeight - 8;
    m_disclosureButton->setGeometry(4, 4, buttonSize, buttonSize);
    m_label->setGeometry(kHeaderHeight, 0, std::max(0, width() - kHeaderHeight - 4), kHeaderHeight);
    if (!m_contentView)
        return;
    const int contentHeight = height() - kHeaderHeight - kBottomMargin;
    m_contentView->setGeometry(0, kHeaderHeight, width(), std::max(0, contentHeight));
    // Hidden when no room is left below the header and above the bottom margin.
    m_contentView->setVisible(contentHeight > 0);
}

void QuickInfoView::setContentHeight(qreal h)
{
    // A collapsed section keeps its header height and opens to the new height.
    const int full = static_cast<int>(h) + kHeaderHeight + kBottomMargin;
    if (isExpanded())
        m_targetHeight = full;
    else
        m_heightBeforeCollapse = full;
    QWidget* container = parentWidget();
    if (!container) {
        resize(width(), m_targetHeight);
        return;
    }
    int total = 0;
    for (const QuickInfoView* section : container->findChildren<QuickInfoView*>(Qt::FindDirectChildrenOnly))
        total += section->m_targetHeight;
    const QWidget* visibleArea = container->parentWidget();
    // The container fills at least the visible area: sections of 100 and 150 give 250, but 400 if
    // the visible area is 400 high.
    container->resize(container->width(), std::max(total, visibleArea ? visibleArea->height() : 0));
    stackSections(container, false);
}

void QuickInfoView::toggleContent()
{
    // The button has already changed state, so this is the branch for closing. A section 120 high
    // stores 120, goes to the header height, and gets 120 back on opening.
    if (!isExpanded()) {
        m_heightBeforeCollapse = m_targetHeight;
        m_targetHeight = kHeaderHeight;
        m_disclosureButton->setArrowType(Qt::RightArrow);
    } else {
        m_targetHeight = static_cast<int>(m_heightBeforeCollapse);
        m_disclosureButton->setArrowType(Qt::DownArrow);
    }
    m_isToggling = g_animationsEnabled;
    if (parentWidget())
        stackSections(parentWidget(), g_animationsEnabled);
    else
        resize(width(), m_targetHeight);
}

void QuickInfoView::stackSections(QWidget* container, bool animated)
{
    if (!container)
        return;
    QList<QuickInfoView*> sections = container->findChildren<QuickInfoView*>(Qt::FindDirectChildrenOnly);
    // Animations in flight move sections, never past each other, so the order by top edge holds.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const QuickInfoView* a, const QuickInfoView* b) { return a->y() < b->y(); });
    int top = 0;
    for (QuickInfoView* section : sections) {
        // Target heights of 120, 30 and 80 get tops at 0, 120 and 150.
        const QRect target(0, top, container->width(), section->m_targetHeight);
        top += section->m_targetHeight;
        // A running animation would keep overwriting the geometry set below. Stopping it midway
        // does not emit finished, so m_isToggling is left to the direct branch or the new
        // animation to clear.
        if (section->m_animation)
            section->m_animation->stop();
        if (!animated || section->geometry() == target) {
            section->setGeometry(target);
            section->m_isToggling = false;
            continue;
        }
        // No start value is set, so the motion begins at the current geometry and a section
        // reversed midway does not jump.
        auto* animation = new QPropertyAnimation(section, "geometry", section);
        animation->setDuration(kAnimationMs);
        animation->setEndValue(target);
        connect(animation, &QPropertyAnimation::finished, section, [section] { section->m_isToggling = false; });
        section->m_animation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}
