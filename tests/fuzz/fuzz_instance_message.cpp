// A message on the single-instance socket, which any process of the user can write: refused, or
// absolute paths that survive being sent again.

#include "app/InstanceMessage.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QStringList> paths = InstanceMessage::decode(fuzzInput(data, size));
    if (!paths)
        return 0;
    for (const QString& path : *paths)
        FUZZ_CHECK(QDir::isAbsolutePath(path));
    FUZZ_CHECK(InstanceMessage::decode(InstanceMessage::encode(*paths)) == paths);
    return 0;
}
