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
        // A text holding escaped bytes that together are UTF-8 (or stray surrogates) names no
        // file as it stands: the sender writes such names as bytes.
        const bool canonical = pathFromNative(nativePath(path)) == path;
        if ((value.isString() || bytes.isString()) && canonical && QDir::isAbsolutePath(path) &&
            !path.contains(QChar(0)))
            paths.append(path);
    }
    return paths;
}
