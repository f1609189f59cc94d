#include "pipeline/analyzer/AnalyzerService.h"

#include "analysis/VeltrixData.h"
#include "analysis/VeltrixDataCodec.h"
#include "core/AnalysisProgress.h"
#include "core/Translations.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerProcess.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include <signal.h>
#include <unistd.h>

using AnalyzerProtocol::Type;

namespace {

int g_channel = -1;
std::mutex g_writeLock;
std::atomic<int> g_exiftoolPid{0}; // the stay-open ExifTool child, once there is one
quint8* g_stagePage = nullptr;     // shared with the worker

bool writeFrame(Type type, const QByteArray& payload)
{
    const QByteArray bytes = AnalyzerProtocol::frame(type, payload);
    std::lock_guard lock(g_writeLock);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(g_channel, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool readExactly(char* into, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(g_channel, into, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<AnalyzerProtocol::Message> readMessage()
{
    unsigned char header[4];
    if (!readExactly(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    const quint32 length = header[0] | header[1] << 8 | header[2] << 16 | static_cast<quint32>(header[3]) << 24;
    if (length == 0 || length > AnalyzerProtocol::kLargestFrame)
        return std::nullopt;
    QByteArray body(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!readExactly(body.data(), length))
        return std::nullopt;
    return AnalyzerProtocol::Message{static_cast<Type>(body[0]), body.mid(1)};
}

void reportStage(AnalysisProgress::Stage stage)
{
    writeFrame(Type::Progress, QByteArray(1, static_cast<char>(stage)));
}

// Every change of stage, for the worker to read should this process die or hang in it.
void markStage(AnalysisProgress::Stage stage)
{
    std::atomic_ref<quint8>(*g_stagePage).store(static_cast<quint8>(stage), std::memory_order_relaxed);
}

// How far a command has come, for the worker to pass on to whoever waits for it.
void markPermille(int permille)
{
    auto* figure = reinterpret_cast<quint16*>(g_stagePage + AnalyzerProtocol::kPermilleOffset);
    std::atomic_ref<quint16>(*figure).store(static_cast<quint16>(std::clamp(permille, -1, 1000) + 1),
                                            std::memory_order_relaxed);
}

// Processor time used by a process so far, in clock ticks; 0 when it cannot be read.
unsigned long long processorTime(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces and parentheses: the fields start after the last ")".
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toULongLong() + fields[12].toULongLong() : 0;
}

// Bytes the analysing thread (the main one) has read so far; 0 when it cannot be told. Only that
// thread counts: the heartbeat's own reading of this figure must not look like progress.
unsigned long long bytesRead()
{
    QFile io(QStringLiteral("/proc/self/task/%1/io").arg(::getpid()));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar: ");
    return at < 0 ? 0 : text.mid(at + 7, text.indexOf('\n', at) - at - 7).toULongLong();
}

// Beats only while the analysis moves on, so that a stuck engine falls silent. Besides the marks of
// the analysis, reading counts: an engine that scans a long file without telling its progress
// (the media library looking for a known format in gigabytes of unknown data) still reads it, while
// an engine caught in a loop reads nothing. ExifTool answers a request only at its end, so while it
// works, the processor time it spends is its progress.
[[noreturn]] void heartbeat(std::chrono::milliseconds interval)
{
    AnalysisProgress::Snapshot last = AnalysisProgress::snapshot();
    unsigned long long lastExifToolTime = 0;
    unsigned long long lastBytesRead = bytesRead();
    for (;;) {
        std::this_thread::sleep_for(interval);
        const AnalysisProgress::Snapshot now = AnalysisProgress::snapshot();
        const unsigned long long read = bytesRead();
        bool moved = now.ticks != last.ticks || read > lastBytesRead;
        lastBytesRead = read;
        if (now.stage == AnalysisProgress::Stage::TagTool) {
            const unsigned long long exifToolTime = processorTime(g_exiftoolPid.load());
            moved = moved || exifToolTime > lastExifToolTime;
            lastExifToolTime = exifToolTime;
        }
        if (moved)
            reportStage(now.stage);
        last = now;
    }
}

#ifdef VELTRIX_ANALYZER_TEST_REQUESTS
// The tests' helper only: an analysis of "/veltrix-test/hang/N" or "/veltrix-test/crash/N" sets the
// stage N first, as an engine would, then never returns or crashes there.
void misbehaveOn(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4 || !parts[0].isEmpty() || parts[1] != QLatin1String("veltrix-test"))
        return;
    const uint stage = parts[3].toUInt();
    AnalysisProgress::setStage(stage <= static_cast<uint>(AnalysisProgress::kLastStage)
                                   ? static_cast<AnalysisProgress::Stage>(stage)
                                   : AnalysisProgress::Stage::Idle);
    if (parts[2] == QLatin1String("crash")) {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    }
    for (;;)
        ::pause();
}
#endif

QByteArray analyse(const QByteArray& payload, std::unique_ptr<TagrelayStayOpenProcess>& bridge, Type& answer)
{
    QString path;
    AnalysisOptions options;
    answer = Type::Failed;
    if (!AnalyzerProtocol::decodeAnalyse(payload, path, options))
        return QByteArrayLiteral("the analyzer received a broken request");
#ifdef VELTRIX_ANALYZER_TEST_REQUESTS
    misbehaveOn(path);
#endif
    if (!bridge && options.useExiftoolForVideo()) {
        bridge = TagrelayStayOpenProcess::init();
        g_exiftoolPid.store(bridge ? bridge->processId() : 0);
    }
    try {
        const std::shared_ptr<VeltrixData> data =
            VeltrixData::dataAboutFileWithOptionsAndExifTool(path, options, bridge.get());
        if (!data)
            return {};
        answer = Type::Result;
        return VeltrixDataCodec::encode(*data);
    } catch (const std::exception& error) {
        return QByteArray(error.what());
    } catch (...) {
        return QByteArrayLiteral("unknown failure");
    }
}

} // namespace

int AnalyzerService::run(int channel, void* stagePage, std::chrono::milliseconds heartbeatInterval)
{
    g_channel = channel;
    g_stagePage = static_cast<quint8*>(stagePage);
    // A write beyond a file-size limit fails with EFBIG, and the command that made it undoes it.
    ::signal(SIGXFSZ, SIG_IGN);
    // The reasons an engine gives reach the user as they are: in the user's language.
    Translations::install();
    AnalysisProgress::setStageListener(&markStage);
    AnalysisProgress::setPermilleListener(&markPermille);
    std::thread(heartbeat, heartbeatInterval).detach();
    // Ready: from here on the worker's time limit applies; start-up itself may be slow on a busy machine.
    if (!writeFrame(Type::Progress, QByteArray(1, static_cast<char>(AnalysisProgress::Stage::Idle))))
        return 1;

    std::unique_ptr<TagrelayStayOpenProcess> bridge;
    while (const std::optional<AnalyzerProtocol::Message> message = readMessage()) {
        AnalysisProgress::setStage(AnalysisProgress::Stage::Idle);
        switch (message->type) {
        case Type::Analyse: {
            Type answer = Type::Failed;
            const QByteArray reply = analyse(message->payload, bridge, answer);
            AnalysisProgress::setStage(AnalysisProgress::Stage::Idle);
            if (!writeFrame(answer, reply))
                return 1;
            break;
        }
        case Type::Command: {
            const QByteArray reply = AnalyzerCommand::runEncodedRequest(message->payload);
            AnalysisProgress::setStage(AnalysisProgress::Stage::Idle);
            if (!writeFrame(Type::CommandDone, reply))
                return 1;
            break;
        }
        default:
            return 1;
        }
    }
    if (bridge)
        bridge->stopProcess();
    return 0;
}
