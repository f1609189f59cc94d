#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

// Stateless helpers shared by the analysis, the exports and the commands. Every operation is
// reentrant and safe on any thread; failures answer absent or false (never throw) and fill the
// error slot only where a function says so.
class Utilities {
public:
    // Value formats: "999 bytes", "1.00 KB", "15.3 KB", "1000 KB"; the unit is picked before rounding.
    static QString filesizeToMacHumanString(int64_t bytes);
    static QString filesizeToBase2HumanString(int64_t bytes);

    // Names and folders.
    static QString uniqueFilename(const QString& path);
    static std::optional<QString> createUniqueFolder(const QString& path);
    static std::optional<QString> createTemporaryFolderWithName(const std::optional<QString>& name);
    static std::optional<QString> createRandomTemporaryFolderInSubfolder(const std::optional<QString>& subfolder);

    // CSV cells, with the guard that keeps a cell from being read as a spreadsheet formula.
    static QString csvEscapeAndQuote(const QString& text);
    static QString csvEscapeAndQuoteArray(const QStringList& texts);
    static QString csvSeparator() { return QStringLiteral(","); }
    static QString csvEscapeFromInjectionsStrong(const QString& text);
    static QString csvEscapeFromInjections(const QString& text);
    // Text for a reader's terminal or plain-text clipboard: C0 and C1 control characters other
    // than tab and line feed become "\x1b"-style escapes, so that a tag cannot drive the terminal.
    static QString escapedControlCharacters(const QString& text);
    static QByteArray UTF8BOMData() { return QByteArrayLiteral("\xEF\xBB\xBF"); }

    static QString sha1String(const QString& text);
    // Whole match first, then each group ("" for a group that took no part); empty without a
    // match; absent when the text is absent or the pattern does not compile.
    static std::optional<QStringList> captureFirstComponentsMatchedByRegex(const QString& pattern,
                                                                           const std::optional<QString>& text);

    // Extended attributes (symbolic links followed).
    static std::optional<QByteArray> extendedAttributeData(const QString& name, const QString& path,
                                                           VeltrixError* error = nullptr);
    // A property list of any format as a QVariant tree (map, list, string, integer, real, bool,
    // date, bytes). The freedesktop "user.xdg.*" attributes are plain UTF-8 and come back as text.
    static std::optional<QVariant> extendedAttribute(const QString& name, const QString& path,
                                                     VeltrixError* error = nullptr);
    // The reading of a property list's bytes (binary, XML, JSON or OpenStep) as above; absent when
    // they are none, or nest deeper than any tag list does.
    static std::optional<QVariant> propertyListValue(const QByteArray& bytes);
    static std::optional<QStringList> listExtendedAttributesOnFileAtPath(const QString& path,
                                                                         VeltrixError* error = nullptr);
    // The macOS tag attribute clears the freedesktop tags ("user.xdg.tags") as well.
    static bool removeExtendedAttribute(const QString& name, const QString& path, VeltrixError* error = nullptr);

    // Sets the modification date from "UTC yyyy-MM-dd HH:mm:ss".
    static bool touchDate(const std::optional<QString>& dateText, const std::optional<QString>& path,
                          VeltrixError* error = nullptr);

    static std::optional<QString> fileExtensionFromMimeType(const QString& mimeType);

    // A picture as compact encoded bytes for keeping in a result (JPEG, or PNG when it has
    // transparency): a decoded picture costs four bytes a pixel for as long as the list lives.
    static QByteArray encodedPicture(const QImage& image);
};

// Appends text when it is present and not empty.
void addStringIfNotEmpty(QStringList& list, const std::optional<QString>& text);

// Durations in milliseconds as "%02ld:%02ld:%02ld", rounded up to the second; "" for m <= 0.
QString formatDurationUpToSeconds(int64_t milliseconds);
