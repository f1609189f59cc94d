#include "pipeline/analyzer/AnalyzerProcess.h"

#include "core/AnalysisProgress.h"
#include "core/Log.h"
#include "core/NativePath.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using AnalyzerProtocol::kStagePageSize;

namespace AnalyzerProtocol {

QByteArray frame(Type type, const QByteArray& payload)
{
    const quint32 length = static_cast<quint32>(payload.size()) + 1;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(length) + 4);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((length >> shift) & 0xff));
    bytes.append(static_cast<char>(type));
    bytes.append(payload);
    return bytes;
}

bool takeFrame(QByteArray& buffer, std::optional<Message>& message)
{
    message.reset();
    if (buffer.size() < 4)
        return true;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<quint32>(static_cast<quint8>(buffer[i])) << (8 * i);
    if (length == 0 || length > kLargestFrame)
        return false;
    if (static_cast<quint64>(buffer.size()) < static_cast<quint64>(length) + 4)
        return true;
    message = Message{static_cast<Type>(buffer[4]), buffer.mid(5, static_cast<qsizetype>(length) - 1)};
    buffer.remove(0, static_cast<qsizetype>(length) + 4);
    return true;
}

QByteArray encodeAnalyse(const QString& path, const AnalysisOptions& options)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << path << options.encode();
    return bytes;
}

bool decodeAnalyse(const QByteArray& payload, QString& path, AnalysisOptions& options)
{
    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_6_4);
    QByteArray encoded;
    stream >> path >> encoded;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    const std::optional<AnalysisOptions> decoded = AnalysisOptions::decode(encoded);
    if (decoded)
        options = *decoded;
    return decoded.has_value();
}

posixutil::MappedRegion mapStagePage(posixutil::UniqueFd descriptor)
{
    return posixutil::MappedRegion::shared(descriptor.get(), kStagePageSize);
}

} // namespace AnalyzerProtocol

QString AnalyzerProcess::helperProgram()
{
    static const QString program = [] {
        // Like Tagrelay's bundle: found from where this program lies, in the build tree and installed.
        const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        if (self.isEmpty())
            return QString();
        const QString candidate =
            QFileInfo(self).dir().absoluteFilePath(QStringLiteral("../libexec/veltrix/veltrix-analyzer"));
        const QFileInfo info(candidate);
        return info.isFile() && info.isExecutable() ? info.canonicalFilePath() : QString();
    }();
    return program;
}

std::unique_ptr<AnalyzerProcess> AnalyzerProcess::start(const QString& program, std::chrono::milliseconds heartbeat,
                                                        QString* error)
{
    using posixutil::UniqueFd;
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    const auto systemError = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return failed(QStringLiteral("socketpair: %1").arg(systemError(errno)));
    UniqueFd ours(sockets[0]);
    UniqueFd theirs(sockets[1]);

    const UniqueFd stageFile(::memfd_create("veltrix-analyzer-stage", MFD_CLOEXEC));
    posixutil::MappedRegion stagePage;
    if (stageFile && ::ftruncate(stageFile.get(), kStagePageSize) == 0)
        stagePage = posixutil::MappedRegion::shared(stageFile.get(), kStagePageSize);
    if (!stagePage)
        return failed(QStringLiteral("shared stage page: %1").arg(systemError(errno)));

    if (AnalyzerLauncher::isRunning() && program == helperProgram()) {
        QString why;
        if (auto spawned = AnalyzerLauncher::spawn(theirs.get(), stageFile.get(), heartbeat, &why))
            return std::unique_ptr<AnalyzerProcess>(
                new AnalyzerProcess(AnalyzerChild(spawned->pid, std::move(spawned->statusDescriptor)), std::move(ours),
                                    std::move(stagePage)));
        VLOG("The analyzer launcher could not fork a helper (%s); starting %s instead", qUtf8Printable(why),
             qUtf8Printable(program));
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, stageFile.get(), AnalyzerProtocol::kStageDescriptor);
    // The child's end becomes its standard input and output; dup2 clears close-on-exec there.
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDOUT_FILENO);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const QByteArray path = nativePath(program);
    const QByteArray parent = QByteArray::number(static_cast<qint64>(::getpid()));
    const QByteArray beat = QByteArray::number(static_cast<qint64>(heartbeat.count()));
    std::vector<char*> argv = {const_cast<char*>(path.constData()),   const_cast<char*>("--parent"),
                               const_cast<char*>(parent.constData()), const_cast<char*>("--heartbeat-ms"),
                               const_cast<char*>(beat.constData()),   nullptr};
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        return failed(QStringLiteral("%1: %2").arg(program, systemError(result)));
    return std::unique_ptr<AnalyzerProcess>(
        new AnalyzerProcess(AnalyzerChild(pid, UniqueFd()), std::move(ours), std::move(stagePage)));
}

AnalyzerProcess::AnalyzerProcess(AnalyzerChild child, posixutil::UniqueFd socket, posixutil::MappedRegion stagePage)
    : m_socket(std::move(socket)), m_stagePage(std::move(stagePage)), m_child(std::move(child))
{
}

AnalyzerProcess::~AnalyzerProcess()
{
    kill();
}

quint8 AnalyzerProcess::stage() const
{
    const quint8 stage =
        std::atomic_ref<quint8>(*static_cast<quint8*>(m_stagePage.get())).load(std::memory_order_relaxed);
    return AnalysisProgress::isStage(stage) ? stage : 0; // a child gone astray may leave anything there
}

int AnalyzerProcess::permille() const
{
    auto* figure =
        reinterpret_cast<quint16*>(static_cast<char*>(m_stagePage.get()) + AnalyzerProtocol::kPermilleOffset);
    const int told = std::atomic_ref<quint16>(*figure).load(std::memory_order_relaxed);
    return told == 0 ? -1 : std::min(told - 1, 1000);
}

bool AnalyzerProcess::send(AnalyzerProtocol::Type type, const QByteArray& payload)
{
    if (!m_socket)
        return false;
    const QByteArray bytes = AnalyzerProtocol::frame(type, payload);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(m_socket.get(), bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

AnalyzerProcess::Received AnalyzerProcess::receive(std::chrono::milliseconds timeout,
                                                   AnalyzerProtocol::Message& message, bool& bytesArrived)
{
    bytesArrived = false;
    std::optional<AnalyzerProtocol::Message> taken;
    if (!m_socket)
        return Received::Ended;
    if (!AnalyzerProtocol::takeFrame(m_buffer, taken)) {
        kill();
        return Received::Ended;
    }
    if (!taken) {
        pollfd fd{m_socket.get(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
        if (ready <= 0)
            return Received::Nothing;
        char chunk[65536];
        const ssize_t n = ::recv(m_socket.get(), chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return Received::Nothing;
        if (n <= 0) {
            // The child closed its end: it ended or is ending. Give it a moment to be reaped
            // with its real status before making sure with a kill.
            reap(true);
            return Received::Ended;
        }
        bytesArrived = true;
        m_hasSpoken = true;
        m_buffer.append(chunk, n);
        if (!AnalyzerProtocol::takeFrame(m_buffer, taken)) {
            kill();
            return Received::Ended;
        }
        if (!taken)
            return Received::Nothing;
    }
    message = std::move(*taken);
    return Received::Message;
}

void AnalyzerProcess::kill()
{
    m_socket.reset();
    m_child.kill();
}

void AnalyzerProcess::reap(bool waitForEnd)
{
    m_socket.reset();
    m_child.reap(waitForEnd);
}

AnalyzerChild::AnalyzerChild(AnalyzerChild&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_endStatus(std::move(other.m_endStatus)), m_signal(other.m_signal),
      m_exitStatus(other.m_exitStatus)
{
}

AnalyzerChild& AnalyzerChild::operator=(AnalyzerChild&& other) noexcept
{
    if (this != &other) {
        kill();
        m_pid = std::exchange(other.m_pid, -1);
        m_endStatus = std::move(other.m_endStatus);
        m_signal = other.m_signal;
        m_exitStatus = other.m_exitStatus;
    }
    return *this;
}

void AnalyzerChild::kill()
{
    if (m_pid > 0)
        ::kill(-m_pid, SIGKILL);
    reap(false);
}

void AnalyzerChild::reap(bool waitForEnd)
{
    if (m_pid <= 0)
        return;
    if (m_endStatus) {
        takeEndStatus(waitForEnd);
        return;
    }
    int status = 0;
    pid_t done = 0;
    if (waitForEnd) {
        // A closed socket without an end is a child that closed it on purpose: wait a short while.
        for (int i = 0; i < 50; ++i) {
            done = ::waitpid(m_pid, &status, WNOHANG);
            if (done != 0)
                break;
            ::usleep(10000);
        }
        if (done == 0)
            ::kill(-m_pid, SIGKILL);
    }
    if (done == 0) {
        do
            done = ::waitpid(m_pid, &status, 0);
        while (done < 0 && errno == EINTR);
    }
    if (done == m_pid) {
        m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
    // Whatever else is left of the group (ExifTool, wardlet) ends with it.
    ::kill(-m_pid, SIGKILL);
    m_pid = -1;
}

// The launcher's child, not ours: its end arrives on the status descriptor, and it stays a zombie
// (its process id reserved for our kills) until that descriptor closes.
void AnalyzerChild::takeEndStatus(bool waitForEnd)
{
    pollfd fd{m_endStatus.get(), POLLIN, 0};
    if (!waitForEnd || ::poll(&fd, 1, 500) <= 0)
        ::kill(-m_pid, SIGKILL);
    while (::poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
    if (!AnalyzerLauncher::readEndStatus(m_endStatus.get(), m_signal, m_exitStatus)) {
        // The launcher ended first, and its helpers with it.
        m_signal = SIGKILL;
        m_exitStatus = 0;
    }
    ::kill(-m_pid, SIGKILL);
    m_endStatus.reset();
    m_pid = -1;
}
