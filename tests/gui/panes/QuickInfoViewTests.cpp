/*
 * Checks how collapsible sections share a container inside a scroll area, and which widget a turn
 * of the wheel scrolls. The sections place themselves and size the container, so the tests read
 * plain geometry after each change. This relies on the test main having switched animations off;
 * otherwise a click would leave the frames half way.
 */
#include "PanesTestSupport.h"

#include "app/panes/QuickInfoView.h"
#include "app/panes/QuickInfoViewScrollView.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace panestest;

namespace {

// Geometry is relative to the container, so y is the section's place in the stack.
QList<QRect> frames(const QList<QuickInfoView*>& sections)
{
    QList<QRect> result;
    for (const QuickInfoView* section : sections)
        result.append(section->geometry());
    return result;
}

} // namespace

TEST(TheQuickInfoViews, stackWithoutGapsAndMoveUpAndBackWhenOneCollapses)
{
    QScrollArea area;
    area.resize(300, 200);
    auto* container = new QWidget;
    container->resize(300, 200);
    area.setWidget(container);
    area.show();
    QList<QuickInfoView*> sections;
    for (const int content : {100, 50, 80}) {
        auto* section = new QuickInfoView(QStringLiteral("Section"), container);
        section->setContentView(new QLabel(QStringLiteral("content")));
        section->setContentHeight(content);
        section->show();
        sections.append(section);
    }
    settle();

    const QList<QRect> expanded = frames(sections);
    // Each section is 38 taller than its content: 100 gives 138, 50 gives 88 and 80 gives 118.
    // Each starts where the one above ends, at 0, 138 and 226, and the stack ends at 344.
    EXPECT_EQ(expanded, (QList<QRect>{{0, 0, 300, 138}, {0, 138, 300, 88}, {0, 226, 300, 118}}));
    EXPECT_EQ(container->height(), std::max(344, area.viewport()->height()));

    sections[0]->disclosureButton()->click();
    EXPECT_FALSE(sections[0]->isExpanded());
    EXPECT_EQ(sections[0]->height(), QuickInfoView::kHeaderHeight);
    // The full height is remembered while collapsed, since opening again has to bring back the
    // same frame.
    EXPECT_EQ(sections[0]->heightBeforeCollapse(), 138);
    EXPECT_FALSE(sections[0]->contentView()->isVisible());
    EXPECT_TRUE(sections[1]->contentView()->isVisible());
    // The sections below move up by exactly the height that the first one lost.
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(sections[i]->y(), expanded[i].y() - (138 - QuickInfoView::kHeaderHeight)) << i;

    sections[0]->disclosureButton()->click();
    EXPECT_EQ(frames(sections), expanded);
    EXPECT_EQ(sections[0]->disclosureButton()->arrowType(), Qt::DownArrow);
    EXPECT_TRUE(sections[0]->contentView()->isVisible());
}

TEST(TheQuickInfoViews, keepTheContainerAsTallAsTheVisibleArea)
{
    QScrollArea area;
    area.resize(300, 400);
    auto* container = new QWidget;
    area.setWidget(container);
    area.show();
    auto* section = new QuickInfoView(QStringLiteral("Only"), container);
    section->setContentHeight(20);
    EXPECT_EQ(section->height(), 58);
    // The section takes only 58 of the visible height, so here the viewport decides, not the
    // content.
    EXPECT_EQ(container->height(), area.viewport()->height());
}

TEST(TheQuickInfoViewScrollView, leavesTheScrollWheelToTheEnclosingView)
{
    // Qt hands a wheel event the receiver leaves unaccepted on to the parent widgets; a plain
    // scroll area keeps it and scrolls itself.
    struct Case {
        const char* description;
        bool passesOn;
    };
    for (const Case c : {Case{"section scroll view", true}, Case{"plain scroll area", false}}) {
        SCOPED_TRACE(c.description);
        QWidget list;
        list.resize(280, 400);
        std::unique_ptr<QScrollArea> inner =
            c.passesOn ? std::make_unique<QuickInfoViewScrollView>(&list) : std::make_unique<QScrollArea>(&list);
        inner->setGeometry(0, 0, 280, 150);
        auto* content = new QWidget;
        // Far taller than the 150 of the scroll area; without room to scroll, the bar would stay
        // at 0 in both cases and prove nothing.
        content->resize(260, 1000);
        inner->setWidget(content);
        list.show();
        settle();

        const QPointF pos(50, 50);
        QWheelEvent wheel(pos, inner->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(inner->viewport(), &wheel);
        EXPECT_EQ(wheel.isAccepted(), !c.passesOn);
        EXPECT_EQ(inner->verticalScrollBar()->value() == 0, c.passesOn);
        // The list is also the parent and would delete the scroll area too. Deleting the child
        // first takes it out of the list.
        inner.reset();
    }
}
