/*
 * Searches the extended tree and finds the place a file was recorded. Filtering and the yes/no
 * test walk the tree separately but share leafMatches, so both agree on what a hit is. The filter
 * builds new nodes, while the test stops at the first hit. The location comes from the general
 * info for images and from the first container stream for other files.
 */
#include "analysis/VeltrixData.h"

#include "core/Utilities.h"

#include <QStringMatcher>

namespace {

// One matcher for a whole tree: a search runs over every leaf of every result in the list.
bool leafMatches(const ExtTreeItem& node, const QStringMatcher& text)
{
    if (!node.hasValue() || node.name().isNull())
        return false;
    // The value is searched as plain text, so its styling cannot split or hide a match.
    return text.indexIn(node.name()) >= 0 || text.indexIn(node.styledValue().plainText()) >= 0;
}

bool anyLeafMatches(const ExtTreeItemList& nodes, const QStringMatcher& text)
{
    for (const ExtTreeItemPtr& node : nodes) {
        // A group counts through its leaves alone; its own heading is not compared with the text.
        if (node->children() ? anyLeafMatches(*node->children(), text) : leafMatches(*node, text))
            return true;
    }
    return false;
}

ExtTreeItemList matchingTree(const ExtTreeItemList& nodes, const QStringMatcher& text)
{
    ExtTreeItemList result;
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children()) {
            ExtTreeItemList filtered = matchingTree(*node->children(), text);
            if (filtered.isEmpty())
                continue;
            // The filtered children go on a copy, because the source node belongs to the full tree
            // that later searches start from.
            ExtTreeItemPtr copy = node->newInstanceWithSameProperties();
            copy->setChildren(std::make_shared<ExtTreeItemList>(std::move(filtered)));
            result.append(copy);
        } else if (leafMatches(*node, text)) {
            result.append(node->newInstanceWithSameProperties());
        }
    }
    return result;
}

// The media engine's name for stream kind 0, where QuickTime files keep their location.
const QString kContainerGroup = QStringLiteral("Container");

// Captures sign and digits separately: "+52.52+013.40+034.0/" gives "+", "52.52", "+", "013.40",
// then "+034.0" with its own two parts. The end is not anchored, so the closing slash is ignored.
const QString kLocationPattern = QStringLiteral("^([+-]{1})([0-9\\.]+)([+-]{1})([0-9\\.]+)(([+-]{1})([0-9\\.]+))?");

} // namespace

ExtTreeItemList VeltrixData::extTree(const ExtTreeItemList& nodes, const QString& text)
{
    return matchingTree(nodes, QStringMatcher(text, Qt::CaseInsensitive));
}

bool VeltrixData::isContentArray(const ExtTreeItemList& nodes, const QString& text)
{
    return anyLeafMatches(nodes, QStringMatcher(text, Qt::CaseInsensitive));
}

std::optional<ExtTreeItemList> VeltrixData::extendedContentHaving(const std::optional<QString>& text) const
{
    if (!m_dict)
        return std::nullopt;
    if (!text || text->isEmpty())
        return m_dict->extended;
    return extTree(m_dict->extended, *text);
}

bool VeltrixData::isContentHas(const std::optional<QString>& text) const
{
    // Empty text is no hit here, although extendedContentHaving answers it with the whole tree.
    if (!m_dict || !text || text->isEmpty())
        return false;
    return isContentArray(m_dict->extended, *text);
}

std::optional<MapLocation> VeltrixData::findMapLocation() const
{
    if (!m_dict)
        return std::nullopt;
    if (m_isImage) {
        const GeneralInfo& g = m_dict->general;
        if (g.latitude && g.longitude)
            return MapLocation{*g.latitude, *g.longitude};
        return std::nullopt;
    }
    const QList<StreamDict> containers = m_dict->data.value(kContainerGroup);
    if (containers.isEmpty())
        return std::nullopt;
    const StreamDict& stream = containers.front();
    auto entry = stream.constFind(QStringLiteral("com.apple.quicktime.location.ISO6709"));
    if (entry == stream.cend())
        entry = stream.constFind(QStringLiteral("xyz"));
    if (entry == stream.cend())
        return std::nullopt;
    const auto parts = Utilities::captureFirstComponentsMatchedByRegex(kLocationPattern, entry->value.plainText());
    // Eight entries are the whole match at 0 and the pattern's seven groups.
    if (!parts || parts->size() < 8)
        return std::nullopt;
    bool latOk = false;
    bool lonOk = false;
    double latitude = parts->at(2).toDouble(&latOk);
    double longitude = parts->at(4).toDouble(&lonOk);
    // The pattern lets through digits such as "1.2.3", which fail to convert here.
    if (!latOk || !lonOk)
        return std::nullopt;
    // The signs are applied after conversion: "-33.86+151.20" gives latitude -33.86 and longitude
    // 151.20.
    if (parts->at(1) == QLatin1String("-"))
        latitude = -latitude;
    if (parts->at(3) == QLatin1String("-"))
        longitude = -longitude;
    return MapLocation{latitude, longitude};
}
