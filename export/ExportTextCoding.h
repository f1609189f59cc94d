#pragma once

#include <QString>

// The text transforms of the HTML and XML outputs. Stateless, reentrant.
class ExportTextCoding {
public:
    // The 33 characters of the XHTML 1.0 special-character set become their named entities
    // ("&lt;", "&ndash;", "&euro;" ...); everything else is copied unchanged.
    static QString htmlEntities(const QString& text);

    // XML knows only five named entities: those stay named, the other 28 characters of the HTML
    // set become numeric references ("&#x2013;"), so the file parses. Characters that XML 1.0
    // cannot carry at all (C0 controls other than tab, line feed and carriage return, U+FFFE,
    // U+FFFF, unpaired surrogates) become U+FFFD.
    static QString xmlEntities(const QString& text);
    // xmlEntities for an attribute value: tab, line feed and carriage return also become
    // character references, since a parser turns them into spaces in an attribute.
    static QString xmlAttribute(const QString& text);

    // Line breaks (LF, CR, NEL, FF, LS, PS) to "<br />": a CR LF pair gives one, any other run
    // of breaks gives one per character.
    static QString htmlLineBreaks(const QString& text);
};
