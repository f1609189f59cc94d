#include "analysis/VeltrixData.h"

namespace {

// Settings hand booleans over as bools, numbers or their text forms; any of them counts.
bool truthValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || s.toDouble() != 0;
    }
    default:
        return v.toDouble() != 0;
    }
}

}  // namespace

VeltrixData::VeltrixData(QString path) : m_filename(std::move(path)) {}

void VeltrixData::setInitOptions(const std::optional<QVariantMap>& options)
{
    if (!options)
        return;
    const auto apply = [&](const char* key, bool& field) {
        if (const auto it = options->constFind(QLatin1String(key)); it != options->cend())
            field = truthValue(*it);
    };
    apply("useSIUnits", m_useSIUnits);
    apply("useSlowThumbProcessing", m_useSlowThumbProcessing);
    apply("displayOtherTracksInGeneral", m_otherTracksInGeneral);
    apply("computeFileHashes", m_computeFileHashes);
    apply("skipExtAttributes", m_skipExtAttributes);
    if (const auto it = options->constFind(QStringLiteral("videoUtility")); it != options->cend())
        m_useExiftoolForVideo = it->toString() == QLatin1String("exiftool");
}

void VeltrixData::release()
{
    m_dict.reset();
    m_filename.clear();
}
