#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
class QPropertyAnimation;

// A collapsible section of the summary: a 28-pixel header (disclosure button and title) over a
// content widget. Sections are siblings in one container, stacked from its top without gaps;
// collapsing one shrinks it to its header and moves the ones below up, expanding restores its
// height exactly. The container is kept at least as tall as the visible area around it.
//
// Ownership: the content widget becomes the section's child. Threads: main thread only.
// Failures: none.
class QuickInfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 28;
    static constexpr int kBottomMargin = 10;

    explicit QuickInfoView(const QString& title = {}, QWidget* parent = nullptr);
    ~QuickInfoView() override;

    QToolButton* disclosureButton() const { return m_disclosureButton; }
    QLabel* label() const { return m_label; }
    QWidget* contentView() const { return m_contentView; }
    void setContentView(QWidget* content);

    bool isExpanded() const;
    bool isToggling() const { return m_isToggling; }
    void setIsToggling(bool toggling) { m_isToggling = toggling; }
    qreal heightBeforeCollapse() const { return m_heightBeforeCollapse; }

    // The section's height becomes h plus header and margin; every sibling is placed again.
    void setContentHeight(qreal h);
    // Places all sections of the container from its top, each under the previous.
    static void stackSections(QWidget* container, bool animated);

    // Frame changes animate unless switched off (tests and screenshots).
    static void setAnimationsEnabled(bool enabled);

public slots:
    // The disclosure button's action: collapse when it turned off, expand when it turned on.
    void toggleContent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    QToolButton* m_disclosureButton = nullptr;
    QLabel* m_label = nullptr;
    QPointer<QWidget> m_contentView;
    qreal m_heightBeforeCollapse = 0;
    int m_targetHeight = kHeaderHeight + kBottomMargin;
    bool m_isToggling = false;
    QPointer<QPropertyAnimation> m_animation;
};
