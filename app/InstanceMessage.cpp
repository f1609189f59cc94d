#include "app/InstanceMessage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

QByteArray InstanceMessage::encode(const QStringList& absolutePaths)
{
    QJsonArray array;
    for (const QString& path : absolutePaths)
        array.append(path);
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> InstanceMessage::decode(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList paths;
    for (const QJsonValue& value : document.array()) {
        const QString path = value.toString();
        if (value.isString() && QDir::isAbsolutePath(path) && !path.contains(QChar(0)))
            paths.append(path);
    }
    return paths;
}
