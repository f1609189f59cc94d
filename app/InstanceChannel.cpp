#include "app/InstanceChannel.h"

#include "app/InstanceMessage.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// Far beyond any list of paths a file manager hands over; a longer message is dropped.
constexpr qint64 kMaxMessageBytes = 64 * 1024 * 1024;

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName()
{
    // The runtime folder is the user's alone (Qt checks its owner and mode, and makes a private one
    // when XDG_RUNTIME_DIR is unset), so no other user can stand in for the running instance.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("veltrix-instance"));
}

bool InstanceChannel::handOver(const QStringList& absolutePaths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(InstanceMessage::encode(absolutePaths));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

bool InstanceChannel::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName();
    if (!m_server->listen(name)) {
        // Another instance that started at the same moment answers: it is the one.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
        // A socket left by an instance that died.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            qWarning("veltrix: cannot listen for other instances: %s", qPrintable(m_server->errorString()));
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kMaxMessageBytes) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine())
                    return;
                const std::optional<QStringList> paths = InstanceMessage::decode(socket->readLine());
                socket->write("ok\n");
                socket->flush();
                if (paths)
                    emit filesReceived(*paths);
            });
        }
    });
    return true;
}
