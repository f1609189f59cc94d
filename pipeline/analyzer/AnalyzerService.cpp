#include "pipeline/analyzer/AnalyzerService.h"

#include "analysis/VeltrixData.h"
#include "analysis/VeltrixDataCodec.h"
#include "core/AnalysisProgress.h"
#include "core/NativePath.h"
#include "core/Translations.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerProcess.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// The requests read ahead of their turn, in the order sent, so that a Withdraw sent after the
// next request is seen before that request begins.
struct Inbox {
    std::deque<AnalyzerProtocol::Message> messages;
    bool closed = false; // the worker closed its end: nothing more will come

    // Whatever whole frames the worker has sent by now, without waiting for more.
    void takeWhatHasArrived()
    {
        pollfd ready{g_channel, POLLIN, 0};
        while (!closed && ::poll(&ready, 1, 0) > 0) {
            std::optional<AnalyzerProtocol::Message> message = readMessage();
            if (message)
                messages.push_back(std::move(*message));
            else
                closed = true;
        }
    }
    std::optional<AnalyzerProtocol::Message> next()
    {
        if (messages.empty() && !closed) {
            if (std::optional<AnalyzerProtocol::Message> message = readMessage())
                return message;
            closed = true;
        }
        if (messages.empty())
            return std::nullopt;
        AnalyzerProtocol::Message message = std::move(messages.front());
        messages.pop_front();
        return message;
    }
    // True, consuming it, when the request about to begin is withdrawn: a Withdraw follows it.
    bool withdrawsTheNext()
    {
        takeWhatHasArrived();
        if (messages.empty() || messages.front().type != Type::Withdraw)
            return false;
        messages.pop_front();
        return true;
    }
};

// A beat: the stage, whether the engine has read to the end of the file, and why an earlier engine
// turned the file down (for the worker's reason should it give this one up).
void reportStage(AnalysisProgress::Stage stage, bool atEnd = false)
{
    QByteArray payload(1, static_cast<char>(stage));
    payload.append(static_cast<char>(atEnd ? 1 : 0));
    payload.append(QByteArray::fromStdString(AnalysisProgress::priorRejection()));
    writeFrame(Type::Progress, payload);
}

// The file being analysed, by device and inode: the engines reach it by any name.
struct Subject {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    quint64 generation = 0; // changes with every analysis
};
std::mutex g_subjectLock;
Subject g_subject; // guarded by g_subjectLock; inode 0 while nothing is analysed

void setSubject(const QString& path)
{
    struct stat info {};
    const bool known = !path.isEmpty() && ::stat(nativePath(path).constData(), &info) == 0;
    std::lock_guard lock(g_subjectLock);
    g_subject = {known ? info.st_dev : 0, known ? info.st_ino : 0, known ? info.st_size : 0, g_subject.generation + 1};
}

Subject subject()
{
    std::lock_guard lock(g_subjectLock);
    return g_subject;
}

// The furthest position of the process's open descriptors on the subject: how far its engine has
// read. Reading the same bytes again moves nothing; 0 when it has none open.
off_t furthestPosition(int pid, const Subject& file)
{
    off_t furthest = 0;
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    QDir fds(folder + QStringLiteral("fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::stat(nativePath(fds.filePath(fd)).constData(), &info) != 0 || info.st_ino != file.inode ||
            info.st_dev != file.device)
            continue;
        QFile fdinfo(folder + QStringLiteral("fdinfo/") + fd);
        if (!fdinfo.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = fdinfo.read(256);
        const qsizetype at = text.indexOf("pos:");
        if (at >= 0)
            furthest =
                std::max<off_t>(furthest, text.mid(at + 4, text.indexOf('\n', at) - at - 4).trimmed().toLongLong());
    }
    return furthest;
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

// Bytes a process has read and written so far ("rchar" and "wchar"); 0 when it cannot be told.
unsigned long long bytesMoved(int pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (pid <= 0 || !io.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = io.readAll();
    unsigned long long total = 0;
    for (const char* field : {"rchar: ", "wchar: "}) {
        const qsizetype at = text.indexOf(field);
        if (at >= 0)
            total += text.mid(at + 7, text.indexOf('\n', at) - at - 7).toULongLong();
    }
    return total;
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

// Beats only while the analysis gets new data, so that a stuck engine falls silent. Progress is a
// mark of the analysis (a digest's block, a stage, a rise of the media library's own figure), the
// furthest position read in the file growing (an engine scanning gigabytes of unknown data moves
// on, one reading the same bytes again does not), or, for ExifTool, its reading and writing. Processor
// time is no progress: an engine spinning on a damaged file burns it too.
// Each beat also says whether an engine call has read to the end of the file; the worker then
// allows only its short grace of silence.
[[noreturn]] void heartbeat(std::chrono::milliseconds interval)
{
    AnalysisProgress::Snapshot last = AnalysisProgress::snapshot();
    unsigned long long lastBytesRead = bytesRead();
    unsigned long long readAtStart = lastBytesRead;
    unsigned long long lastExifToolOutput = 0;
    quint64 generation = 0;
    off_t furthest = 0;
    bool wasAtEnd = false;
    for (;;) {
        std::this_thread::sleep_for(interval);
        const AnalysisProgress::Snapshot now = AnalysisProgress::snapshot();
        const Subject file = subject();
        if (file.generation != generation) {
            generation = file.generation;
            furthest = 0;
            readAtStart = lastBytesRead;
        }
        off_t reach = furthest;
        if (file.inode != 0) {
            reach = std::max(reach, furthestPosition(::getpid(), file));
            if (now.stage == AnalysisProgress::Stage::TagTool && g_exiftoolPid.load() > 0)
                reach = std::max(reach, furthestPosition(g_exiftoolPid.load(), file));
        }
        bool moved = now.ticks != last.ticks || reach > furthest;
        furthest = reach;
        const unsigned long long read = bytesRead();
        lastBytesRead = read;
        if (now.stage == AnalysisProgress::Stage::TagTool) {
            // ExifTool reading (its modules when it starts, then the file) and writing its answer,
            // which the bridge reads on a thread of its own.
            const unsigned long long output = bytesMoved(g_exiftoolPid.load());
            moved = moved || output > lastExifToolOutput;
            lastExifToolOutput = output;
        }
        // The whole file is read once the furthest position is its end, or once as many bytes as it
        // holds have been read (a position sampled between reads may miss the end).
        const bool atEnd = now.inEngineCall && file.inode != 0 && file.size > 0 &&
                           (furthest >= file.size || read - readAtStart >= static_cast<unsigned long long>(file.size));
        if (moved || atEnd != wasAtEnd)
            reportStage(now.stage, atEnd);
        wasAtEnd = atEnd;
        last = now;
    }
}

#ifdef VELTRIX_ANALYZER_TEST_REQUESTS
// The tests' helper only: reads FILE as an engine call would, slowly to its end (a slow disk), to
// its end and then again and again (an engine spinning at the end of a damaged file), or its first
// block again and again. Answers how it ended when it ends.
QByteArray testRead(const QString& kind, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArrayLiteral("cannot open the test file");
    setSubject(path);
    const AnalysisProgress::ScopedEngineCall call;
    const bool slowly = kind == QLatin1String("slow");
    char block[4096];
    for (;;) {
        if (kind == QLatin1String("reread"))
            file.seek(0);
        if (file.read(block, sizeof block) <= 0) {
            if (slowly)
                break;
            file.seek(0);
        }
        if (slowly)
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    setSubject({});
    return QByteArrayLiteral("read slowly to the end");
}

// The tests' helper only: an analysis of "/veltrix-test/KIND/N" or "/veltrix-test/KIND/N/FILE..." sets
// the stage N first, as an engine would, then misbehaves: "hang" never returns, "crash" crashes, and
// "slow", "spin" and "reread" read FILE (testRead); only "slow" returns, with its reply. False for
// every other path.
bool misbehaveOn(const QString& path, QByteArray& reply)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 4 || !parts[0].isEmpty() || parts[1] != QLatin1String("veltrix-test"))
        return false;
    const uint stage = parts[3].toUInt();
    AnalysisProgress::setStage(AnalysisProgress::isStage(stage) ? static_cast<AnalysisProgress::Stage>(stage)
                                                                : AnalysisProgress::Stage::Idle);
    if (parts.size() > 4) {
        reply = testRead(parts[2], QLatin1Char('/') + parts.mid(4).join(QLatin1Char('/')));
        if (parts[2] == QLatin1String("slow"))
            return true;
    }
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
    if (QByteArray reply; misbehaveOn(path, reply))
        return reply;
#endif
    if (!bridge && options.useExiftoolForVideo()) {
        bridge = TagrelayStayOpenProcess::init();
        g_exiftoolPid.store(bridge ? bridge->processId() : 0);
    }
    setSubject(path);
    const struct SubjectEnd {
        ~SubjectEnd() { setSubject({}); }
    } subjectEnd;
    try {
        const std::shared_ptr<VeltrixData> data =
            VeltrixData::dataAboutFileWithOptionsAndExifTool(path, options, bridge.get());
        if (!data)
            return QByteArray::fromStdString(AnalysisProgress::priorRejection());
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
    Inbox inbox;
    while (const std::optional<AnalyzerProtocol::Message> message = inbox.next()) {
        AnalysisProgress::setStage(AnalysisProgress::Stage::Idle);
        switch (message->type) {
        case Type::Analyse: {
            if (inbox.withdrawsTheNext()) {
                if (!writeFrame(Type::Withdrawn, {}))
                    return 1;
                break;
            }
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
        case Type::Withdraw:
            // It came after its request had begun: that request is answered already.
            if (!writeFrame(Type::NothingWithdrawn, {}))
                return 1;
            break;
        default:
            return 1;
        }
    }
    if (bridge)
        bridge->stopProcess();
    return 0;
}
