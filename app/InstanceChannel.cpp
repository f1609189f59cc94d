#include "app/InstanceChannel.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// Far beyond any list of paths a file manager hands over; a longer message is dropped.
constexpr qint64 kMaxMessageBytes = 64 * 1024 * 1024;

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("veltrix-instance"));
    return QDir::temp().filePath(QStringLiteral("veltrix-instance-%1").arg(getuid()));
}

bool InstanceChannel::handOver(const QStringList& absolutePaths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonArray array;
    for (const QString& path : absolutePaths)
        array.append(path);
    socket.write(QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n');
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
        // A socket left by an instance that died: nobody answered handOver, so it is stale.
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
                const QJsonDocument document = QJsonDocument::fromJson(socket->readLine());
                socket->write("ok\n");
                socket->flush();
                QStringList paths;
                for (const QJsonValue& value : document.array())
                    if (value.isString() && !value.toString().isEmpty())
                        paths.append(value.toString());
                emit filesReceived(paths);
            });
        }
    });
    return true;
}
