#pragma once

#include "core/StyledText.h"

#include <QString>

// One parameter as the file information and the engine assemblies describe it before it enters
// the result record; assembleStream turns a list of them into one stream.
struct SourceItem {
    QString key;
    QString label;
    StyledText value;
    bool skipInExtended = false;
    bool skipInExport = false;
    bool skipInComparison = false;
    bool isPrivateInfo = false;
    // The legacy encoding the engine decoded the value from ("windows-1252"); empty when the file
    // held the text as Unicode.
    QString decodedFrom = {};

    bool operator==(const SourceItem&) const = default;
};
