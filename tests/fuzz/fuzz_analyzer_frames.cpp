// The bytes a helper sends its worker (and a worker its helper): frames cut off a stream, and the
// payloads of each kind decoded as their receiver does. QDataStream's encodings are not canonical
// (any non-zero byte reads as true), so only safety is checked here, not a round trip.

#include "analysis/VeltrixDataCodec.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerProcess.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzSilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using AnalyzerProtocol::Type;
    QByteArray buffer = fuzzInput(data, size);
    for (;;) {
        const qsizetype before = buffer.size();
        std::optional<AnalyzerProtocol::Message> message;
        if (!AnalyzerProtocol::takeFrame(buffer, message) || !message)
            break;
        FUZZ_CHECK(buffer.size() < before);
        switch (message->type) {
        case Type::Analyse: {
            QString path;
            AnalysisOptions options;
            (void)AnalyzerProtocol::decodeAnalyse(message->payload, path, options);
            break;
        }
        case Type::Result:
            (void)VeltrixDataCodec::decode(message->payload);
            break;
        case Type::CommandDone:
            (void)AnalyzerCommand::decodeResult(message->payload);
            break;
        default:
            break;
        }
    }
    return 0;
}
