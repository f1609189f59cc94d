#pragma once

#include <QPointer>
#include <QSplitter>

class QVariantAnimation;

// The main window's two panes: the sidebar (the file list) and the content, the sidebar first
// (left) or second (right). The sidebar is never narrower than 160 while open and the content never
// narrower than 350; only the sidebar collapses (double-click on the divider, or the toggles,
// animated over 0.25 s); it comes back at the width it last had while open. When the window
// grows or shrinks, the content absorbs the change down to its minimum, then the sidebar gives up
// the rest.
//
// Threads: main thread only. Never fails.
class SidebarSplitView : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kSidebarViewMinWidth = 160;
    static constexpr int kContentViewMinWidth = 350;
    static constexpr int kAnimationMs = 250;

    explicit SidebarSplitView(QWidget* parent = nullptr);

    QWidget* sidebarView() const { return widget(m_sidebarViewIndex); }
    QWidget* contentView() const { return widget(1 - m_sidebarViewIndex); }
    int sidebarPosition() const { return m_sidebarViewIndex; }
    // Exchanges the panes when p is 0 or 1 and differs from the current side.
    void setSidebarPosition(int p);

    bool isCollapsed() const;
    bool isAnimating() const { return m_collapsing; }
    int sidebarMaxWidth() const;
    // While open, the sidebar's width; while collapsed, the width it returns to.
    double sidebarWidth() const;
    double lastSidebarWidth() const { return m_lastSidebarWidth; }
    // Limited to [160, sidebarMaxWidth()]; remembered; applied when the sidebar is open.
    void setSidebarWidth(double width);

    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled) { m_animationEnabled = enabled; }

    void toggleSidebar();
    void showSidebar();
    void hideSidebar();
    void showSidebarWithoutAnimation();
    void hideSidebarWithoutAnimation();
    void showSidebarAnimated();
    void hideSidebarAnimated();

signals:
    void sidebarCollapsedChanged(bool collapsed);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void applyPaneLimits();
    void setSidebarPaneWidth(int width);
    void animateTo(int width, bool collapse);
    void paneMoved();

    int m_sidebarViewIndex = 0;
    double m_lastSidebarWidth = kSidebarViewMinWidth;
    bool m_animationEnabled = true;
    bool m_collapsing = false;
    bool m_laidOut = false; // shown once: widths before that are not the user's
    QPointer<QVariantAnimation> m_animation;
};
