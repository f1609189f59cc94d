#pragma once

// Internal to the image engine, and only for the translation units that talk to Exiv2.

#include "engines/image/oEXIV2Private.h"

#include <QFile>
#include <QStringDecoder>

// Exiv2 0.27 hands images out as std::auto_ptr; its headers and our uses of them would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <string>

namespace exiv2support {

// Library text as UTF-8; null when it is not valid UTF-8, which leaves the entry out.
inline std::optional<QString> utf8(const std::string& text)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString result = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

inline bool isDeclinedMimeType(const std::string& mime, bool declineGeneric)
{
    return (declineGeneric && mime == "image/generic") || mime.rfind("video/", 0) == 0 ||
           mime.rfind("audio/", 0) == 0;
}

// The file as a library image, local access only (a path that looks like an address is still a
// file name). Null when the engine declines the file before the library reads it: not a regular
// file, an audio or video ISO base media brand, or a type the library reads as video or audio.
// Those never reach the library's readers, some of which crash on hostile input. An unknown type
// throws, as the library's own open by path does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
inline Exiv2::Image::AutoPtr openGuarded(const QString& path)
{
    if (!oEXIV2Private::isRegularFile(path) || !oEXIV2::passesContainerBrandCheck(path))
        return Exiv2::Image::AutoPtr();
    const std::string name = QFile::encodeName(path).toStdString();
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(name));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, name);
    if (isDeclinedMimeType(image->mimeType(), false))
        return Exiv2::Image::AutoPtr();
    return image;
}
#pragma GCC diagnostic pop

} // namespace exiv2support
