#pragma once

#include "pipeline/FilelistFilterRules.h"
#include "pipeline/FilelistItem.h"

#include <QString>

// The narrowing of a window's file list: the hide-unknown switch, the file-name search, the
// global (content) search and the rule editor's rules. Without any of them there is no filter and
// every item is arranged.
//
// Threads: main thread (it reads finished results). Never fails.
struct FilelistItemFilter {
    bool hideUnknownFiles = false; // snapshot taken when the filter is built
    QString filenameSearch;        // matched anywhere in the prefixed path, case ignored
    QString globalSearch;          // matched by the result's content search
    FilelistFilterRules rules{};   // the rule editor's rows; only complete rows take part

    // False when the switch is off, both texts are empty and no rule is complete: no filter at all.
    bool isActive() const;

    // In this order: with the switch on, the item must be done and its result not of unknown kind
    // (a failed item, having no result, passes); a file-name text must occur in the prefixed path;
    // a global text must be found in the item's result (no result: no match); last, the rules.
    bool accepts(const FilelistItem& item) const;
};
