// A project document from any bytes: refused with a message, or entries that are absolute, unique,
// and read back the same once saved.

#include "pipeline/ProjectDocument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString base = QStringLiteral("/nonexistent-veltrix-fuzz/projects");
    const ProjectDocument::ReadResult read = ProjectDocument::readFromJson(fuzzInput(data, size), base);
    if (!read.document) {
        FUZZ_CHECK(!read.error.isEmpty());
        return 0;
    }
    QSet<QString> paths;
    for (const ProjectDocument::Entry& entry : read.document->entries) {
        FUZZ_CHECK(QDir::isAbsolutePath(entry.path));
        FUZZ_CHECK(!paths.contains(entry.path));
        paths.insert(entry.path);
    }
    const ProjectDocument::ReadResult again = ProjectDocument::readFromJson(read.document->toJson(), base);
    FUZZ_CHECK(again.document && again.document->entries == read.document->entries);
    return 0;
}
