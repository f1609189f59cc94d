#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// Parameter keys and labels come from small vocabularies ("Format", "Bit rate", "Exif.Photo.FNumber")
// but every result would otherwise hold its own copies. interned() answers one shared copy of
// each distinct text, so thousands of results in a list share them. Thread-safe.
//
// The pool holds its texts weakly: a text that only the pool still holds (the results that used it
// are gone) is released at the next sweep. A sweep runs when the pool has doubled since the last
// one, so its cost spreads over the insertions and the pool stays within twice the texts in use.
QString interned(const QString& text);

// The same for whole lists of texts, such as a stream's export keys: files of one kind from one
// camera or encoder list the same keys in the same order. Held weakly as well.
QStringList interned(const QStringList& texts);

// Releases now every text and list only the pools hold; answers how many texts they still hold.
std::size_t releaseUnusedInternedTexts();
// The number of texts the pool holds, in use or not yet swept.
std::size_t internedTextCount();
