#include "engines/media/oMediaInfo.h"
#include "engines/media/oMediaInfo_p.h"

#include "core/NativePath.h"

using namespace mediainfo_detail;

std::optional<QString> oMediaInfo::InformOnFile(const QString& path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    ensureSetUp();
    Handle handle(MediaInfo_New());
    if (!handle)
        return std::nullopt;
    QString openedAs;
    if (!openHandle(handle.get(), path, &openedAs))
        return std::nullopt;
    QString report = stringFromWChar(MediaInfo_Inform(handle.get(), 0));
    MediaInfo_Close(handle.get());
    return openedAs.isEmpty() ? report : PathStandIn::restored(report, openedAs, path);
}

std::optional<QString> oMediaInfo::InformCompleteOnFile(const QString& path)
{
    oMediaInfo info;
    if (!info.Open(path))
        return std::nullopt;
    return info.InformComplete();
}

std::optional<QString> oMediaInfo::InformTraceOnFile(const QString& path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    oMediaInfo info;
    // "Inform" is process-wide in the library despite being set through a handle: left at the
    // trace, every later report would be a trace and every later file would be parsed with
    // tracing on. So the standard report comes back however this one ends.
    info.OptionSet(QStringLiteral("Inform"), QStringLiteral("Details;1"));
    struct RestoreReport {
        ~RestoreReport() { globalOption(QStringLiteral("Inform"), QStringLiteral("Details;0")); }
    } restore;
    if (!info.Open(path))
        return std::nullopt;
    return info.Inform();
}
