// The MP4/QuickTime metadata box reader over any bytes: bounded items and values, and a dump.

#include "engines/media/Mp4MetadataReader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>

// Wraps the bytes in a read-only in-memory device for the reader; input that yields no metadata
// ends the run quietly, and the rest is held to the reader's own limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzzInput(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<Mp4Metadata> metadata = Mp4MetadataReader::readDevice(buffer);
    if (!metadata)
        return 0;
    FUZZ_CHECK(metadata->items.size() <= Mp4MetadataReader::kMaxItems);
    for (const Mp4MetadataItem& item : metadata->items) {
        // data may hold fewer bytes than length states, but never more.
        FUZZ_CHECK(item.length >= 0 && item.data.size() <= item.length);
        FUZZ_CHECK(item.data.size() <= Mp4MetadataReader::kMaxValueBytes);
    }
    (void)Mp4MetadataReader::dumpText(*metadata);
    return 0;
}
