#pragma once

#include "analysis/AnalysisOptions.h"
#include <posixutil/MappedRegion.h>
#include <posixutil/UniqueFd.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

// The byte protocol between a worker and its veltrix-analyzer helper, over one Unix stream socket
// that is the helper's standard input and output. Every message is a frame: a 32-bit little-endian
// length of what follows, one type byte, the payload.
namespace AnalyzerProtocol {

enum class Type : quint8 {
    // To the helper.
    Analyse = 'A', // path and analysis options; answered by Result or Failed
    Command = 'C', // an engine command outside the analysis (AnalyzerCommand); answered by CommandDone
    // Takes back the Analyse request sent just before it, unless its analysis has begun; no payload.
    // Answered by Withdrawn in place of that request's answer, or by NothingWithdrawn after it.
    Withdraw = 'W',
    // From the helper.
    // The stage the helper is in, then one byte of flags (1: an engine call has read to the end of
    // the file) and why an earlier engine turned the file down (UTF-8, may be empty); sent when
    // ready and while work advances. A one-byte payload is the stage alone.
    Progress = 'P',
    Result = 'R',           // the encoded VeltrixData (VeltrixDataCodec)
    Failed = 'F',           // UTF-8 reason, empty when the engine simply could not read the file
    CommandDone = 'D',      // the command's answer (AnalyzerCommand)
    Withdrawn = 'X',        // the request before the Withdraw was dropped unanalysed; no payload
    NothingWithdrawn = 'N', // that request had begun and has been answered; no payload
};

// The helper's descriptor of the shared stage page, and its size. The page holds the stage at
// byte 0, and at bytes 2 and 3 how far a command has come (thousandths plus one, native order; 0
// while nothing was told).
constexpr int kStageDescriptor = 3;
constexpr long kStagePageSize = 4096;
constexpr long kPermilleOffset = 2;

// How long a helper may take to say it is ready, whatever the time limit of the analyses.
constexpr std::chrono::milliseconds kStartUpLimit{30000};

// Frames larger than this are not ours: an analysis with its cover stays far below.
constexpr quint32 kLargestFrame = 512u * 1024u * 1024u;

struct Message {
    Type type{};
    QByteArray payload;
};

QByteArray frame(Type type, const QByteArray& payload);

// Cuts whole frames off the front of buffer. Answers false when the buffer holds a frame that is
// not ours (too large or empty); message stays unset when no whole frame is there yet.
bool takeFrame(QByteArray& buffer, std::optional<Message>& message);

QByteArray encodeAnalyse(const QString& path, const AnalysisOptions& options);
bool decodeAnalyse(const QByteArray& payload, QString& path, AnalysisOptions& options);

// Maps the shared stage page (kStagePageSize bytes) from its descriptor, which is closed then; the
// page stays mapped as long as the answer lives. Owns nothing when it cannot be mapped.
posixutil::MappedRegion mapStagePage(posixutil::UniqueFd descriptor);

} // namespace AnalyzerProtocol

// The helper also keeps its current stage (AnalysisProgress::Stage) in one byte of a memory page it
// shares with its worker (its descriptor 3), written on every change without a message, so that
// the worker knows which engine was at work when the helper died or fell silent. A command that
// tells how far it has come (AnalysisProgress::setPermille) keeps that figure in the same page.

// One helper process from its start to its reaping, with the process group it leads: a child of this
// program, reaped with waitpid, or a helper forked by the AnalyzerLauncher, whose end arrives on a
// status descriptor (AnalyzerLauncher::spawn) and which stays unreaped, its process id reserved for
// our kills, until that descriptor closes.
//
// Ownership: owns the process and its status descriptor; destroying the object kills the group
// (SIGKILL) and reaps the helper, so no zombie and no helper outlives it. Move-only.
// Threads: one thread at a time; a child of the program is reaped by the thread that started it.
class AnalyzerChild {
public:
    AnalyzerChild() = default;
    AnalyzerChild(pid_t pid, posixutil::UniqueFd endStatus) : m_pid(pid), m_endStatus(std::move(endStatus)) {}
    ~AnalyzerChild() { kill(); }
    AnalyzerChild(AnalyzerChild&& other) noexcept;
    AnalyzerChild& operator=(AnalyzerChild&& other) noexcept;
    AnalyzerChild(const AnalyzerChild&) = delete;
    AnalyzerChild& operator=(const AnalyzerChild&) = delete;

    pid_t processId() const { return m_pid; }
    // Kills the group and reaps the helper at once; idempotent.
    void kill();
    // Reaps the helper; with waitForEnd, a helper that is ending (it closed its socket) is given a
    // short while to end by itself first, so that its real status is kept. The group is killed.
    void reap(bool waitForEnd);
    // After the end: its signal number, or 0 when it exited.
    int terminatingSignal() const { return m_signal; }
    int exitStatus() const { return m_exitStatus; }

private:
    void takeEndStatus(bool waitForEnd);

    pid_t m_pid = -1;                // -1 once reaped
    posixutil::UniqueFd m_endStatus; // a launcher's helper: where its end is told
    int m_signal = 0;
    int m_exitStatus = 0;
};

// One running helper: a veltrix-analyzer child, or a helper forked by the AnalyzerLauncher. The
// helper runs in a process group of its own, so that a kill also ends its ExifTool child and that
// child's wardlet; it also ends by itself when its socket closes, and when the thread that started
// it ends (the program's child) or the launcher ends (the launcher's).
//
// Ownership: owns the helper (AnalyzerChild), its socket and the shared stage page; destroying the
// object closes the socket, kills the group and reaps the helper, then unmaps the page.
// Threads: one thread at a time; a child of the program is tied to the thread that started it, so
// start and use it on the thread that owns it.
// Failures: start answers null with a message; send and receive answer false once the child is
// gone, and exitDescription then tells how it ended. Nothing throws, and SIGPIPE is never raised.
class AnalyzerProcess {
public:
    // The helper of this installation: <executable's folder>/../libexec/veltrix/veltrix-analyzer;
    // empty when there is none.
    static QString helperProgram();

    // Starts that program, or, when it is this installation's helper and the process runs an
    // AnalyzerLauncher, forks the helper from the launcher instead (same service, far cheaper).
    static std::unique_ptr<AnalyzerProcess> start(const QString& program, std::chrono::milliseconds heartbeat,
                                                  QString* error);
    ~AnalyzerProcess();
    AnalyzerProcess(const AnalyzerProcess&) = delete;
    AnalyzerProcess& operator=(const AnalyzerProcess&) = delete;

    pid_t processId() const { return m_child.processId(); }
    // The stage the child last set (an AnalysisProgress::Stage); still readable once it ended.
    quint8 stage() const;
    // How far the child's command has come, in thousandths; -1 when it told nothing.
    int permille() const;
    // Whether the child has sent anything yet: it sends a first progress message once it is ready.
    bool hasSpoken() const { return m_hasSpoken; }
    // The silence allowed now: the start-up limit until the child has spoken, then the given limit.
    std::chrono::milliseconds silenceLimit(std::chrono::milliseconds limit) const
    {
        return m_hasSpoken ? limit : std::max(limit, AnalyzerProtocol::kStartUpLimit);
    }

    bool send(AnalyzerProtocol::Type type, const QByteArray& payload);

    enum class Received { Message, Nothing, Ended };
    // Waits up to timeout for a whole message. Nothing: no whole message yet, but bytesArrived tells
    // whether any part of one came (a large answer on its way is progress too). Ended: the child
    // closed its end, died or sent something that is not a frame; it has been killed and reaped.
    Received receive(std::chrono::milliseconds timeout, AnalyzerProtocol::Message& message, bool& bytesArrived);

    // Kills the group and reaps the child at once; idempotent.
    void kill();
    // After the child ended: its signal number, or 0 when it exited.
    int terminatingSignal() const { return m_child.terminatingSignal(); }
    int exitStatus() const { return m_child.exitStatus(); }

private:
    AnalyzerProcess(AnalyzerChild child, posixutil::UniqueFd socket, posixutil::MappedRegion stagePage);
    void reap(bool waitForEnd);

    posixutil::UniqueFd m_socket;
    posixutil::MappedRegion m_stagePage; // shared with the child
    AnalyzerChild m_child;
    QByteArray m_buffer;
    bool m_hasSpoken = false;
};
