// ExifTool's JSON answer as the tag-tool engine reads it: the tree, the tags of the first file
// object, and their entries.

#include "engines/tagtool/ExifToolImageInfo.h"
#include "engines/tagtool/Json5ParserHandler.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer = fuzzInput(data, size);
    {
        Json5ParserHandler handler;
        if (handler.parseData(answer) && handler.data()) {
            FUZZ_CHECK(handler.level() == -1);
            (void)handler.data()->text();
        }
    }
    const std::optional<std::vector<JsonValue>> tags = ExifToolImageInfo::_tagsFromAnswer(answer);
    if (!tags)
        return 0;
    const ExifToolData entries = ExifToolImageInfo::_dataFromTags(*tags);
    for (const QString& key : entries.exifKeys)
        FUZZ_CHECK(entries.find(key) != nullptr);
    return 0;
}
