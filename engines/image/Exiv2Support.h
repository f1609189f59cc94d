#pragma once

// Internal to the image engine, and only for the translation units that talk to Exiv2.

#include "core/NativePath.h"
#include "engines/image/LegacyText.h"
#include "engines/image/oEXIV2Private.h"

#include <QFile>

// Exiv2 0.27 hands images out as std::auto_ptr; its headers and our uses of them would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <exiv2/matroskavideo.hpp>
#include <exiv2/quicktimevideo.hpp>
#include <exiv2/riffvideo.hpp>
#pragma GCC diagnostic pop

#include <string>

namespace exiv2support {

// Library text as UTF-8; null when it is not valid UTF-8.
inline std::optional<QString> utf8(const std::string& text)
{
    return LegacyText::utf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Files the image engine leaves to the media engine, by the MIME type the library reports once it
// has read them.
inline bool isDeclinedMimeType(const std::string& mime)
{
    return mime == "image/generic" || mime.rfind("video/", 0) == 0 || mime.rfind("audio/", 0) == 0;
}

// The library's video readers, which report video MIME types once they have read the file. The
// type is asked before opening: asking an image for its MIME type before it is read would fix a
// TIFF's answer too early (it depends on the compression of the main image).
inline bool isVideoType(int type)
{
    // asfvideo.hpp does not compile on its own in 0.27.6; its type number is 24.
    constexpr int asf = 24;
    return type == Exiv2::ImageType::riff || type == Exiv2::ImageType::mkv || type == Exiv2::ImageType::qtime ||
           type == asf;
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
    const std::string name = nativePath(path).toStdString();
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(name));
    const int type = Exiv2::ImageFactory::getType(*io);
    if (isVideoType(type))
        return Exiv2::Image::AutoPtr();
    // open() asks every format again, a read and a seek or two each: not for a file none took.
    Exiv2::Image::AutoPtr image =
        type == Exiv2::ImageType::none ? Exiv2::Image::AutoPtr() : Exiv2::ImageFactory::open(io);
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, name);
    return image;
}
#pragma GCC diagnostic pop

} // namespace exiv2support
