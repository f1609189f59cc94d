#pragma once

#include <QScrollArea>

// A scroll area inside a summary section that never keeps the scroll wheel: wheel events go on to
// the view that encloses it, so scrolling over a section scrolls the whole list.
// Ownership and threads as QScrollArea; no failures.
class QuickInfoViewScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
