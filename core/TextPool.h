#pragma once

#include <QString>

// Parameter keys and labels come from small vocabularies ("Format", "Bit rate", "Exif.Photo.FNumber")
// but every result would otherwise hold its own copies. interned() answers one shared copy of
// each distinct text, so thousands of results in a list share them. Thread-safe; the pool lives
// until the process ends.
QString interned(const QString& text);
