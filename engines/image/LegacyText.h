#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Metadata text written before UTF-8 was the rule: IPTC datasets and Exif strings in a code page
// the file does not name. The user chooses which one to assume (the setting
// "legacyTextEncoding"); these functions decode with it. Stateless; any thread.
namespace LegacyText {

struct Encoding {
    QString name;      // the setting's value and the name shown with a decoded value
    const char* title; // for the list a user picks from; translate in context "LegacyText"
};

// The encodings offered for choice, the default first.
const QList<Encoding>& encodings();
// "windows-1252": a superset of Latin-1 for printable text.
QString defaultEncoding();

// The standard name of an encoding a user named ("latin1" → "ISO-8859-1", "MacRoman" →
// "macintosh"), case and aliases aside; null when no decoder knows it.
std::optional<QString> canonicalName(const QString& name);

// The bytes as text in the encoding (the default one when the name is unknown). Bytes that do not
// decode become U+FFFD: a value is never lost to a bad byte.
QString decode(QByteArrayView bytes, const QString& encoding);

// The bytes as UTF-8 text; null when they are not valid UTF-8.
std::optional<QString> utf8(QByteArrayView bytes);

// The text without trailing NULs and spaces (the padding of fixed-size fields).
QString withoutPadding(QString text);

} // namespace LegacyText
