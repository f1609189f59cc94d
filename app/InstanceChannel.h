#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;

// The single-instance channel: the first Veltrix of a user listens on a local socket in the user's
// runtime folder; a later invocation hands its absolute paths over and exits, so files opened while
// Veltrix runs reach the running application. An empty hand-over asks for a window.
//
// The message (InstanceMessage) is one JSON array of absolute path strings followed by a line feed,
// answered by "ok\n"; a line that is no such array is answered and dropped. Paths
// are only ever opened as files, never interpreted further; the socket is reachable by its user
// alone.
//
// Ownership: the channel owns its server and the connections it accepts. Threads: main thread.
// Failures: handOver answers false when no instance answers in time (then the caller becomes the
// instance); listen answers false when another instance answers on the socket after all (then hand
// over to it) or when the socket cannot be made.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // "veltrix-instance" in the user's runtime folder ($XDG_RUNTIME_DIR, else Qt's private one).
    static QString serverName();
    static bool handOver(const QStringList& absolutePaths, int timeoutMs = 3000);
    bool listen();

signals:
    void filesReceived(const QStringList& paths);

private:
    std::unique_ptr<QLocalServer> m_server;
};
