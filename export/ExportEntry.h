#pragma once

#include "analysis/VeltrixData.h"

#include <QList>
#include <QString>

// One analysed file to export, in file-list order. data may lack a record (or be null): such an
// entry still gets its place in every format, with no parameters.
struct ExportEntry {
    QString filename;   // full path of the analysed file
    QString pathPrefix; // the path as the file list shows it
    VeltrixDataPtr data;
};

using ExportEntryList = QList<ExportEntry>;
