#include "app/panes/QuickInfoViewScrollView.h"

#include <QWheelEvent>

void QuickInfoViewScrollView::wheelEvent(QWheelEvent* event)
{
    // Ignored, the event travels up to the enclosing scroll area.
    event->ignore();
}
