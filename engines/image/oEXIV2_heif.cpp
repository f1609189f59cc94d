// HEIF, HEIC and AVIF containers through libheif; the container brands; plain file access.
#include "core/NativePath.h"
#include "engines/image/HeifSupport.h"
#include "engines/image/ImageRules.h"
#include "engines/image/oEXIV2Private.h"

#include "core/AnalysisProgress.h"
#include "core/FileWriting.h"
#include "core/Log.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Owns one file descriptor.
class FileDescriptor {
public:
    // Takes over fd. The -1 of a failed open is accepted too: the destructor skips it, and the
    // caller tests get().
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, the second time perhaps after another open has
    // reused it.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString brandText(heif_brand2 brand)
{
    // Four characters without a terminator, hence the explicit length below; a brand padded with
    // spaces keeps them.
    char fourcc[4] = {};
    heif_brand_to_fourcc(brand, fourcc);
    return QString::fromLatin1(fourcc, 4);
}

// The HEIF reader's intermediate values, before they become the record.
struct HeifDictionary {
    QString format;
    int imageCount = 0;
    int width = 0;
    int height = 0;
    int thumbCount = 0;
    // Absent when the image has no thumbnails; prepareData then leaves the record's own value
    // alone.
    std::optional<QStringList> previews;
    // Filled directly by the Exif, XMP and colour profile steps, while the fields above hold what
    // the container itself says.
    ImageRecord result;
};

// Starts from what the metadata steps wrote, so the container's type, size and counts replace
// whatever Exif or XMP put into those fields.
ImageRecord prepareData(const HeifDictionary& dictionary)
{
    ImageRecord record = dictionary.result;
    record.imageType = dictionary.format;
    record.imageWidth = QString::number(dictionary.width);
    record.imageHeight = QString::number(dictionary.height);
    record.thumbCount = QString::number(dictionary.thumbCount);
    if (dictionary.previews)
        record.previews = dictionary.previews;
    record.imageCount = QString::number(dictionary.imageCount);
    return record;
}

// Offset of the TIFF header ("MM\0*" or "II*\0") in an Exif block, or -1.
qsizetype tiffHeaderOffset(const QByteArray& block)
{
    // A block shorter than four bytes makes no pass and gives -1. For a block of a four-byte
    // offset, "Exif\0\0" and then "MM\0*", the match is at 4 + 6 = 10.
    for (qsizetype i = 0; i + 4 <= block.size(); ++i) {
        const QByteArrayView four(block.constData() + i, 4);
        // The explicit length is needed because both signatures contain a zero byte, where a plain
        // C string would end.
        if (four == QByteArrayView("MM\0*", 4) || four == QByteArrayView("II*\0", 4))
            return i;
    }
    return -1;
}

// The message of the last libheif error on this thread, for initWithHeifFilePath's caller.
thread_local std::string t_heifFailure;

// Tests and records in one step: each error overwrites t_heifFailure, so the last one is what
// initWithHeifFilePath passes on. Where an error is acceptable, test error.code directly instead,
// as the colour profile fetch does.
bool failed(const heif_error& error)
{
    if (error.code == heif_error_Ok)
        return false;
    VLOG("libheif: %s", error.message ? error.message : "");
    t_heifFailure = error.message ? error.message : "unknown error";
    return true;
}

} // namespace

// The answer holds only for the moment of the call, which is why readHead checks again on the
// descriptor it has opened.
bool oEXIV2Private::isRegularFile(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<QByteArray> oEXIV2Private::readHead(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    // Non-blocking, so that a FIFO swapped in after a check still cannot hold us; fstat decides.
    const FileDescriptor fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    // Asked of the descriptor rather than the path, so the file judged is the very file read.
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    QByteArray bytes(maxBytes, '\0');
    qsizetype filled = 0;
    // One read may deliver less than asked, so this goes on until the buffer is full, the file
    // ends or a real error occurs. With maxBytes 50 and a file of 20 bytes, the first read gives
    // 20, the second 0, and 20 bytes are returned.
    while (filled < maxBytes) {
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, size_t(maxBytes - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        filled += count;
    }
    // An empty file therefore yields an empty array, not null, and callers must check the size
    // before they look at positions.
    bytes.truncate(filled);
    return bytes;
}

bool oEXIV2::passesContainerBrandCheck(const QString& path)
{
    const std::optional<QByteArray> head = oEXIV2Private::readHead(path, 50);
    // Only a file with "ftyp" at bytes 4 to 7 can be refused. One that is unreadable, too short or
    // of another format passes, as it has no brand to judge.
    if (!head || head->size() < 12 || head->mid(4, 4) != "ftyp")
        return true;
    return ImageRules::isStillImageBrand(head->mid(8, 4));
}

std::optional<QStringList> oEXIV2::compatibleBrandsInFile(const QString& path)
{
    const std::optional<QByteArray> head = oEXIV2Private::readHead(path, 50);
    // The main brand ends at byte 12: four bytes of box size, four of "ftyp", four of brand.
    if (!head || head->size() < 12)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(head->constData());
    const int length = int(head->size());
    // The main brand comes first in the list, and alone when the compatible brands cannot be read.
    QStringList brands{brandText(heif_read_main_brand(data, length))};
    heif_brand2* list = nullptr;
    int count = 0;
    const heif_error error = heif_list_compatible_brands(data, length, &list, &count);
    if (error.code != heif_error_Ok) {
        VLOG("HEIF: error reading brands: %s", error.message ? error.message : "");
        return brands;
    }
    for (int i = 0; i < count; ++i)
        brands.append(brandText(list[i]));
    // libheif allocated the list, so its own function must free it; brandText has already copied
    // the characters.
    heif_free_list_of_compatible_brands(list);
    return brands;
}

// Only AVIF is told apart here, by the main or a compatible brand. For the rest the result is
// absent and readHeifFile falls back to "HEIF".
std::optional<QString> oEXIV2::imageFormatInFile(const QString& path)
{
    const std::optional<QStringList> brands = compatibleBrandsInFile(path);
    if (brands && brands->contains(QLatin1String("avif")))
        return QStringLiteral("AVIF");
    return std::nullopt;
}

std::unique_ptr<oEXIV2> oEXIV2::initWithHeifFilePath(const QString& path, const QString& legacyEncoding,
                                                     QString* failure)
{
    const AnalysisProgress::ScopedEngineCall call;
    // The message outlives a call on the same thread. Without this, a file refused before libheif
    // reports anything would get the message of an earlier file.
    t_heifFailure.clear();
    std::unique_ptr<oEXIV2> object = oEXIV2Private::readHeifFile(path, legacyEncoding);
    // failure stays untouched on success, and also when no libheif error was recorded, as for a
    // path that is not a regular file.
    if (!object && failure && !t_heifFailure.empty())
        *failure = QString::fromStdString(t_heifFailure);
    return object;
}

// Null as soon as the container, the primary image, a metadata block or a thumbnail handle cannot
// be read. A missing TIFF header or an unusable colour profile only leaves its values out.
std::unique_ptr<oEXIV2> oEXIV2Private::readHeifFile(const QString& path, const QString& legacyEncoding)
{
    if (!oEXIV2Private::isRegularFile(path))
        return nullptr;
    std::unique_ptr<oEXIV2> object = oEXIV2Private::create();
    object->m_filepath = path;
    const std::optional<QString> format = oEXIV2::imageFormatInFile(path);

    // Declared before the image handles, so it is destroyed after them.
    const HeifContext context(heif_context_alloc());
    if (!context)
        return nullptr;
    if (failed(heif_context_read_from_file(context.get(), nativePath(path).constData(), nullptr)))
        return nullptr;

    HeifDictionary dictionary;
    dictionary.format = format.value_or(QStringLiteral("HEIF"));
    object->m_isImage = true;
    dictionary.imageCount = heif_context_get_number_of_top_level_images(context.get());

    heif_image_handle* rawPrimary = nullptr;
    if (failed(heif_context_get_primary_image_handle(context.get(), &rawPrimary)))
        return nullptr;
    const HeifHandle primary(rawPrimary);
    dictionary.width = heif_image_handle_get_width(primary.get());
    dictionary.height = heif_image_handle_get_height(primary.get());
    dictionary.thumbCount = heif_image_handle_get_number_of_thumbnails(primary.get());

    const int blockCount = heif_image_handle_get_number_of_metadata_blocks(primary.get(), nullptr);
    // A negative count converted to size_t would become a huge size, so it is raised to 0 first.
    std::vector<heif_item_id> blocks(size_t(std::max(blockCount, 0)));
    if (blockCount > 0)
        heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), nullptr, blocks.data(), blockCount);

    for (const heif_item_id block : blocks) {
        const char* typeText = heif_image_handle_get_metadata_type(primary.get(), block);
        const QByteArray type(typeText ? typeText : "");
        // XMP arrives under the type "mime". A null type has become an empty string above and is
        // passed over here.
        if (type != "Exif" && type != "mime")
            continue;
        QByteArray bytes(qsizetype(heif_image_handle_get_metadata_size(primary.get(), block)), '\0');
        // A block that cannot be fetched ends the whole reading, while an Exif block without a
        // TIFF header is merely skipped.
        if (failed(heif_image_handle_get_metadata(primary.get(), block, bytes.data())))
            return nullptr;
        if (type == "Exif") {
            // The block starts with an offset and usually "Exif\0\0"; Exiv2 wants the TIFF part.
            const qsizetype offset = tiffHeaderOffset(bytes);
            if (offset < 0) {
                VLOG("HEIF: Could not find location of TIFF header in Exif metadata");
                continue;
            }
            // Offsets inside a TIFF structure count from its header, so the bytes before it must
            // go: with the header at 10, the first 10 bytes are dropped.
            oEXIV2Private::runStepOnMemory(*object, dictionary.result, bytes.mid(offset),
                                           oEXIV2Private::MemoryStep::Exif, legacyEncoding);
        } else {
            oEXIV2Private::runStepOnMemory(*object, dictionary.result, bytes, oEXIV2Private::MemoryStep::Xmp,
                                           legacyEncoding);
        }
    }

    if (dictionary.thumbCount > 0) {
        std::vector<heif_item_id> thumbnails(size_t(dictionary.thumbCount));
        const int listed =
            heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), thumbnails.data(), dictionary.thumbCount);
        QStringList previews;
        // Runs to listed, not thumbCount: only that many entries of the vector were filled in.
        for (int i = 0; i < listed; ++i) {
            heif_image_handle* rawThumbnail = nullptr;
            if (failed(heif_image_handle_get_thumbnail(primary.get(), thumbnails[size_t(i)], &rawThumbnail)))
                return nullptr;
            const HeifHandle thumbnail(rawThumbnail);
            // Only the size is read here, giving text such as "320 x 240"; the pixels are decoded
            // in encodedThumbnail.
            previews.append(QString::asprintf("%u x %u", unsigned(heif_image_handle_get_width(thumbnail.get())),
                                              unsigned(heif_image_handle_get_height(thumbnail.get()))));
        }
        dictionary.previews = previews;
    }

    if (heif_image_handle_get_color_profile_type(primary.get()) != heif_color_profile_type_not_present) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(primary.get())), '\0');
        // An nclx description has no raw profile: the fetch fails and nothing is added.
        if (!icc.isEmpty() && heif_image_handle_get_raw_color_profile(primary.get(), icc.data()).code == heif_error_Ok)
            oEXIV2::_prepareColorProfileWithData(icc, dictionary.result);
    }

    // The record is attached last, so the early returns above discard a half-read object together
    // with its values.
    object->m_data = prepareData(dictionary);
    return object;
}

namespace {

// One thumbnail decoded to 8-bit RGB(A) and encoded as JPEG, or PNG when it has alpha; absent on
// any failure.
std::optional<std::pair<QByteArray, const char*>> encodedThumbnail(heif_image_handle* thumbnail)
{
    // Decides three things that must agree: the layout asked of libheif, the QImage format and the
    // file type. With alpha a pixel has four bytes, without it three, and JPEG cannot store alpha.
    const bool alpha = heif_image_handle_has_alpha_channel(thumbnail) != 0;
    heif_image* raw = nullptr;
    if (failed(heif_decode_image(thumbnail, &raw, heif_colorspace_RGB,
                                 alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)))
        return std::nullopt;
    const HeifImage image(raw);
    // Bytes from one row to the next, which padding can make larger than width times bytes per
    // pixel. A row of 100 RGB pixels needs 300 bytes but may take more; without the stride the
    // rows would be read shifted.
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    // Wraps libheif's buffer, which outlives the encoding below.
    const QImage picture(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    const char* format = alpha ? "png" : "jpg";
    // JPEG is written with quality 90; -1 leaves PNG at Qt's default.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, alpha ? "PNG" : "JPG", alpha ? -1 : 90))
        return std::nullopt;
    return std::pair<QByteArray, const char*>(bytes, format);
}

} // namespace

std::optional<bool> oEXIV2Private::saveHeifThumbnails(const QString& path, const QString& base, QStringList& files)
{
    if (!isRegularFile(path))
        return std::nullopt;
    const HeifContext context(heif_context_alloc());
    if (!context || failed(heif_context_read_from_file(context.get(), nativePath(path).constData(), nullptr)))
        return std::nullopt;
    heif_image_handle* rawPrimary = nullptr;
    if (failed(heif_context_get_primary_image_handle(context.get(), &rawPrimary)))
        return std::nullopt;
    const HeifHandle primary(rawPrimary);
    const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
    std::vector<heif_item_id> thumbnails(size_t(std::max(count, 0)));
    if (count > 0)
        heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), thumbnails.data(), count);
    // Counts on only when a file name is built, and a failed thumbnail ends the loop, so the
    // numbers run from 1 without gaps and the log below names the current one.
    long number = 1;
    for (const heif_item_id id : thumbnails) {
        heif_image_handle* rawThumbnail = nullptr;
        if (failed(heif_image_handle_get_thumbnail(primary.get(), id, &rawThumbnail)))
            return false;
        const HeifHandle thumbnail(rawThumbnail);
        const auto encoded = encodedThumbnail(thumbnail.get());
        if (!encoded) {
            VLOG("HEIF: thumbnail %ld of %s could not be decoded", number, qUtf8Printable(path));
            return false;
        }
        // arg() works on the literal only and base is joined afterwards, so a "%1" in the user's
        // file name is not taken for a placeholder.
        const QString file = base + QStringLiteral(" #%1.%2").arg(number++).arg(QLatin1String(encoded->second));
        int error = 0;
        const std::optional<QString> target = FileWriting::createUnderUniqueName(file, encoded->first, &error);
        if (!target) {
            VLOG("The preview %s could not be written: %s", qUtf8Printable(file),
                 qUtf8Printable(FileWriting::describe(error)));
            return false;
        }
        // Records the path really created, which can differ from the name asked for.
        files.append(*target);
    }
    // An image without thumbnails also ends here: true, with files unchanged.
    return true;
}

QString oEXIV2::heifVersion()
{
    return QString::fromLatin1(heif_get_version());
}
