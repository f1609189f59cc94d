// Colour profiles through Little CMS: the model and the description of an ICC profile.
#include "engines/image/oEXIV2.h"

#include <lcms2.h>

#include <memory>
#include <vector>

namespace {

// unique_ptr calls this only for a non-null handle, so a profile that failed to open needs no
// special case.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
// Owns one Little CMS profile handle.
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// Absent for any other colour space, such as XYZ; the caller then leaves the model in the record
// as it was.
std::optional<QString> modelName(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigGrayData:
        return QStringLiteral("Gray");
    case cmsSigRgbData:
        return QStringLiteral("RGB");
    case cmsSigCmykData:
        return QStringLiteral("CMYK");
    case cmsSigLabData:
        return QStringLiteral("LAB");
    default:
        return std::nullopt;
    }
}

} // namespace

void oEXIV2::_prepareColorProfileWithData(const QByteArray& icc, ImageRecord& record)
{
    if (icc.isEmpty())
        return;
    const ProfileHandle profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!profile)
        return;
    if (std::optional<QString> model = modelName(cmsGetColorSpace(profile.get())))
        record.ICCProfileColorSpaceModel = model;
    // A null buffer asks only for the size needed; 0 means there is no description, and a model
    // set above still stays.
    const cmsUInt32Number length = cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", nullptr, 0);
    if (length == 0)
        return;
    // One byte more than the reported length and zero-filled, so fromLatin1 meets a terminator in
    // any case.
    std::vector<char> text(length + 1, '\0');
    cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", text.data(), length);
    const QString description = QString::fromLatin1(text.data()).trimmed();
    if (!description.isEmpty())
        record.ICCProfileColorSpace = description;
}
