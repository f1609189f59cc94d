#pragma once

#include "app/panes/OutlineDelegate.h"
#include "app/panes/ParameterTreeModel.h"

// The delegate of the general tab's summary tree. Same drawing, measuring and alignment rule as
// every parameter tree, with the lines' titles ("Video", "Audio #1") in bold; it remembers
// nothing. Ownership, threads and failures as OutlineDelegate.
class GeneralOutlineDelegate : public OutlineDelegate {
    Q_OBJECT
public:
    using OutlineDelegate::OutlineDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        OutlineDelegate::initStyleOption(option, index);
        if (index.column() == ParameterTreeModel::NameColumn)
            option->font.setBold(true);
    }
};
