/*
 * Decides which items a filtered list shows. A rule tests one file's analysis result, either by
 * its kind or by searching the leaves of its extended content, and the rule set combines the
 * answers as All or Any. Incomplete rules are skipped throughout, so a half-entered rule does not
 * change the list. The title functions supply translated text for display, while comparisons use
 * the untranslated values.
 */
#include "pipeline/FilelistFilterRules.h"

#include "pipeline/FilelistItem.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// These serve as stored rule values as well as results of kindOf, so they stay untranslated.
const QString kVideo = QStringLiteral("Video");
const QString kAudio = QStringLiteral("Audio");
const QString kImage = QStringLiteral("Image");
const QString kUnknown = QStringLiteral("Unknown");

// One kind per file, as a user sorts files: a movie with sound is a video, not also an audio file.
QString kindOf(const VeltrixData& data)
{
    // The order decides for files with several traits: image wins over video, and video over
    // audio.
    if (data.isImage())
        return kImage;
    if (data.isVideo())
        return kVideo;
    if (data.isAudio())
        return kAudio;
    return kUnknown;
}

// Whether any leaf of the tree has a name (or value) that satisfies the test.
template <typename Test> bool anyLeaf(const ExtTreeItemList& nodes, const Test& test)
{
    for (const ExtTreeItemPtr& node : nodes) {
        if (!node)
            continue;
        // A group's own name is not tested, only the leaves below it; a group without children
        // matches nothing.
        if (node->isGroupTree()) {
            if (node->children() && anyLeaf(*node->children(), test))
                return true;
        } else if (test(*node)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool FilelistFilterRule::isComplete() const
{
    // A file type is compared as a whole, so Contains is refused, as is a value outside the fixed
    // list.
    if (attribute == Attribute::FileType)
        return op != Operator::Contains && fileTypes().contains(value);
    return !value.isEmpty();
}

bool FilelistFilterRule::matches(const VeltrixData& data) const
{
    if (attribute == Attribute::FileType) {
        const bool same = kindOf(data) == value;
        return op == Operator::IsNot ? !same : same;
    }
    const ExtTreeItemList* tree = data.extendedContent();
    const auto textOf = [this](const ExtTreeItem& node) -> QString {
        // A leaf without a value is tested as empty text.
        return attribute == Attribute::ParameterName ? node.name() : node.stringValue().value_or(QString());
    };
    // Without a tree nothing is found, so Is and Contains fail while IsNot succeeds.
    const bool found = tree && anyLeaf(*tree, [&](const ExtTreeItem& node) {
                           const QString text = textOf(node);
                           return op == Operator::Contains ? text.contains(value, Qt::CaseInsensitive)
                                                           : text.compare(value, Qt::CaseInsensitive) == 0;
                       });
    // IsNot negates the search over the whole tree, not each leaf: with the values AVC and AAC,
    // "is not AVC" is false although AAC differs.
    return op == Operator::IsNot ? !found : found;
}

QList<FilelistFilterRule::Operator> FilelistFilterRule::operatorsFor(Attribute attribute)
{
    // Offers the same operators that isComplete accepts for a file type.
    if (attribute == Attribute::FileType)
        return {Operator::Is, Operator::IsNot};
    return {Operator::Contains, Operator::Is, Operator::IsNot};
}

const QStringList& FilelistFilterRule::fileTypes()
{
    static const QStringList types{kVideo, kAudio, kImage, kUnknown};
    return types;
}

QString FilelistFilterRule::fileTypeTitle(const QString& type)
{
    if (type == kVideo)
        return QCoreApplication::translate("FilelistFilterRule", "Video");
    if (type == kAudio)
        return QCoreApplication::translate("FilelistFilterRule", "Audio");
    if (type == kImage)
        return QCoreApplication::translate("FilelistFilterRule", "Image");
    if (type == kUnknown)
        return QCoreApplication::translate("FilelistFilterRule", "Unknown");
    // An unlisted type is shown as it stands.
    return type;
}

QString FilelistFilterRule::attributeTitle(Attribute attribute)
{
    switch (attribute) {
    case Attribute::FileType:
        return QCoreApplication::translate("FilelistFilterRule", "File Type");
    case Attribute::ParameterName:
        return QCoreApplication::translate("FilelistFilterRule", "Parameter Name");
    case Attribute::ParameterValue:
        return QCoreApplication::translate("FilelistFilterRule", "Parameter Value");
    }
    return {};
}

QString FilelistFilterRule::operatorTitle(Operator op)
{
    switch (op) {
    case Operator::Is:
        return QCoreApplication::translate("FilelistFilterRule", "is");
    case Operator::IsNot:
        return QCoreApplication::translate("FilelistFilterRule", "is not");
    case Operator::Contains:
        return QCoreApplication::translate("FilelistFilterRule", "contains");
    }
    return {};
}

bool FilelistFilterRules::isActive() const
{
    return std::any_of(rules.cbegin(), rules.cend(), [](const FilelistFilterRule& rule) { return rule.isComplete(); });
}

bool FilelistFilterRules::accepts(const FilelistItem& item) const
{
    // Comes before the data is fetched, so without a complete rule even items not yet analysed are
    // shown; with one, they are hidden.
    if (!isActive())
        return true;
    const VeltrixDataPtr data = item.veltrixData();
    if (!data)
        return false;
    bool anyMatched = false;
    for (const FilelistFilterRule& rule : rules) {
        if (!rule.isComplete())
            continue;
        const bool matched = rule.matches(*data);
        // All stops at the first failure. Any runs through the rules and remembers a success, so
        // false, true, false is accepted.
        if (match == Match::All && !matched)
            return false;
        anyMatched = anyMatched || matched;
    }
    // isActive made sure that at least one rule was tested, so reaching this point under All means
    // every complete rule matched.
    return match == Match::All || anyMatched;
}

QString FilelistFilterRules::matchTitle(Match match)
{
    return match == Match::Any ? QCoreApplication::translate("FilelistFilterRules", "Any")
                               : QCoreApplication::translate("FilelistFilterRules", "All");
}
