#pragma once

#include "app/panes/OutlineDelegate.h"

// The delegate of the general tab's summary tree. Same drawing, measuring and alignment rule as
// every parameter tree; it remembers nothing. Ownership, threads and failures as OutlineDelegate.
class GeneralOutlineDelegate : public OutlineDelegate {
    Q_OBJECT
public:
    using OutlineDelegate::OutlineDelegate;
};
