// A property list read from an extended attribute (the tags a file carries), from any bytes.

#include "core/Utilities.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)Utilities::propertyListValue(fuzzInput(data, size));
    return 0;
}
