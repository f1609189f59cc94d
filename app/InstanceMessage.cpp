#include "app/InstanceMessage.h"

#include "core/NativePath.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray InstanceMessage::encode(const QStringList& absolutePaths)
{
    QJsonArray array;
    // JSON holds only Unicode text: a name that is not UTF-8 goes as its bytes.
    for (const QString& path : absolutePaths) {
        if (NativePath::hasUndecodableBytes(path))
            array.append(QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(nativePath(path).toBase64())}});
        else
            array.append(path);
    }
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
        const QJsonValue bytes = value.toObject().value(QStringLiteral("bytes"));
        const QString path =
            bytes.isString() ? pathFromNative(QByteArray::fromBase64(bytes.toString().toLatin1())) : value.toString();
        if ((value.isString() || bytes.isString()) && QDir::isAbsolutePath(path) && !path.contains(QChar(0)))
            paths.append(path);
    }
    return paths;
}
