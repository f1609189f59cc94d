#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FilelistItem;
class VeltrixData;

// One row of the file list's rule editor: the file's kind, or any parameter's name or value,
// compared with a text.
struct FilelistFilterRule {
    enum class Attribute { FileType, ParameterName, ParameterValue };
    enum class Operator { Is, IsNot, Contains };

    Attribute attribute = Attribute::FileType;
    Operator op = Operator::Is;
    // For FileType one of "Video", "Audio", "Image", "Unknown" (each file has one: an image, else
    // a video when it has a video stream, else audio when it has sound); otherwise the text looked
    // for, letter case ignored.
    QString value = QStringLiteral("Video");

    bool operator==(const FilelistFilterRule&) const = default;

    // False while the row cannot decide anything: an empty text, a file type outside the four
    // kinds, or "contains" on the file type. Such a row is left out of the test rather than
    // letting it hide or show everything.
    bool isComplete() const;

    // The row's test on a finished result. Parameters are the leaves of the extended tree;
    // "is not" is the negation of "is": no parameter has that name (value).
    bool matches(const VeltrixData& data) const;

    // The operators the editor offers for an attribute, in menu order.
    static QList<Operator> operatorsFor(Attribute attribute);
    static const QStringList& fileTypes();              // "Video", "Audio", "Image", "Unknown"
    static QString fileTypeTitle(const QString& type);  // one of fileTypes(), in the user's language
    static QString attributeTitle(Attribute attribute); // "File Type", "Parameter Name", "Parameter Value"
    static QString operatorTitle(Operator op);          // "is", "is not", "contains"
};

// The rule set of a window's file list: its rows joined by "Any" or "All".
//
// A plain value; main thread (it reads finished results). Never fails.
struct FilelistFilterRules {
    enum class Match { Any, All };

    Match match = Match::All;
    QList<FilelistFilterRule> rules;

    bool operator==(const FilelistFilterRules&) const = default;

    // True when at least one row is complete, that is when the rules narrow the list at all.
    bool isActive() const;

    // Every item passes inactive rules. Otherwise an item without a result (not analysed yet,
    // or failed) passes none, since every row asks about the analysis; with a result, "All"
    // needs every complete row to match and "Any" one of them.
    bool accepts(const FilelistItem& item) const;

    static QString matchTitle(Match match); // "Any", "All"
};
