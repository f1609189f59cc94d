// The compact form of a result, as a worker decodes what its helper sent: refused or a whole
// result that reads, exports and encodes again to the same bytes.

#include "analysis/VeltrixDataCodec.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const std::shared_ptr<VeltrixData> decoded = VeltrixDataCodec::decode(fuzzInput(data, size), &error);
    if (!decoded) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    (void)decoded->stringForExportText();
    const QByteArray again = VeltrixDataCodec::encode(*decoded);
    const std::shared_ptr<VeltrixData> redecoded = VeltrixDataCodec::decode(again);
    FUZZ_CHECK(redecoded != nullptr);
    FUZZ_CHECK(VeltrixDataCodec::encode(*redecoded) == again);
    return 0;
}
