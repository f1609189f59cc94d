#pragma once

#include "app/panes/OutlineDelegate.h"

// The delegate of a details tree whose rows stay expanded: every collapse is refused.
// Ownership, threads and failures as OutlineDelegate.
class QuickInfoDetailsOutlineDelegate : public OutlineDelegate {
    Q_OBJECT
public:
    using OutlineDelegate::OutlineDelegate;

    bool mayCollapse(ExtendedOutline*, const QModelIndex&, bool) override { return false; }
};
