#include "analysis/VeltrixData.h"

#include "core/Utilities.h"

namespace {

bool leafMatches(const ExtTreeItem& node, const QString& text)
{
    const std::optional<QString> value = node.stringValue();
    if (!value || node.name().isNull())
        return false;
    return node.name().contains(text, Qt::CaseInsensitive) || value->contains(text, Qt::CaseInsensitive);
}

// The media engine's name for stream kind 0, where QuickTime files keep their location.
const QString kContainerGroup = QStringLiteral("Container");

const QString kLocationPattern = QStringLiteral("^([+-]{1})([0-9\\.]+)([+-]{1})([0-9\\.]+)(([+-]{1})([0-9\\.]+))?");

} // namespace

ExtTreeItemList VeltrixData::extTree(const ExtTreeItemList& nodes, const QString& text)
{
    ExtTreeItemList result;
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children()) {
            ExtTreeItemList filtered = extTree(*node->children(), text);
            if (filtered.isEmpty())
                continue;
            ExtTreeItemPtr copy = node->newInstanceWithSameProperties();
            copy->setChildren(std::make_shared<ExtTreeItemList>(std::move(filtered)));
            result.append(copy);
        } else if (leafMatches(*node, text)) {
            result.append(node->newInstanceWithSameProperties());
        }
    }
    return result;
}

bool VeltrixData::isContentArray(const ExtTreeItemList& nodes, const QString& text)
{
    for (const ExtTreeItemPtr& node : nodes) {
        if (node->children() ? isContentArray(*node->children(), text) : leafMatches(*node, text))
            return true;
    }
    return false;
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
    if (!parts || parts->size() < 8)
        return std::nullopt;
    bool latOk = false;
    bool lonOk = false;
    double latitude = parts->at(2).toDouble(&latOk);
    double longitude = parts->at(4).toDouble(&lonOk);
    if (!latOk || !lonOk)
        return std::nullopt;
    if (parts->at(1) == QLatin1String("-"))
        latitude = -latitude;
    if (parts->at(3) == QLatin1String("-"))
        longitude = -longitude;
    return MapLocation{latitude, longitude};
}
