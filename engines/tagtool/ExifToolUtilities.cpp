/*
 * Asks ExifTool about one file, through a fresh process or a stay-open bridge, and turns the raw
 * output into text, JSON bytes or saved attachments. Each request goes through a PathStandIn and
 * counts empty output as a failure. Saving parses the JSON answer, pairs an attachment's data with
 * its name through their shared group prefix, decodes the bytes, and picks a free file name just
 * before creating the file.
 */
#include "engines/tagtool/ExifToolUtilities.h"

#include "core/NativePath.h"
#include "core/Utilities.h"
#include "engines/tagtool/Json5ParserHandler.h"

#include <tagrelay/Tagrelay.h>
#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <string>
#include <vector>

namespace {

// Folds "no result" and "ran but printed nothing" into one null, so callers test once. The bytes
// are copied, so the result doesn't depend on the vector.
std::optional<QByteArray> nonEmpty(const std::optional<std::vector<uint8_t>>& bytes)
{
    if (!bytes || bytes->empty())
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // ConvertInitialBom keeps a leading byte order mark as a character of the text; by default the
    // decoder would drop it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// ExifTool writes binary data as "base64:" and Base64 text, but data that is already valid
// text as that text itself (a number or true/false even as a bare JSON literal).
QByteArray attachmentBytes(const JsonValue& value)
{
    if (value.isBoolean())
        return value.toDouble() != 0 ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    // Null, arrays and objects have no bytes to offer; the empty result makes the caller skip the
    // attachment.
    if (!value.isString() && !value.isNumber())
        return QByteArray();
    const QString& text = value.scalarText();
    // 7 is the length of "base64:", so "base64:SGk=" decodes to the two bytes "Hi".
    if (value.isString() && text.startsWith(QLatin1String("base64:")))
        return QByteArray::fromBase64(text.mid(7).toLatin1());
    return text.toUtf8();
}

// Never replaces what is there: the name is made unique again if another file took it meanwhile.
bool writeNewFile(const QString& folder, const QString& name, const QByteArray& bytes, QString* written)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto target = ExifToolUtilities::_embeddedFileTargetPath(name, folder);
        if (!target)
            return false;
        QFile file(*target);
        // NewOnly makes the open fail if the file exists, which closes the gap between choosing a
        // free name and creating it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An existing target means the name was lost to another file, so the next round picks
            // a new one. Any other failure, such as a missing folder, would only repeat.
            if (QFile::exists(*target))
                continue;
            return false;
        }
        // Flushing brings buffered write errors to light here, while the partial file can still be
        // removed.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.remove();
            return false;
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            file.remove();
            return false;
        }
        *written = *target;
        return true;
    }
    return false;
}

} // namespace

std::string ExifToolUtilities::pathArgument(const QString& path)
{
    return nativePath(NativePath::absolute(path)).toStdString();
}

std::optional<QString> ExifToolUtilities::exiftoolOutputForFile(const QString& path)
{
    const PathStandIn standIn(path, PathStandIn::isAwkward(path));
    const auto output =
        nonEmpty(Tagrelay::exiftoolOutputWithArguments({"-G1", "-H", "-a", pathArgument(standIn.path())}));
    if (!output)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(*output);
    if (!text)
        return std::nullopt;
    // ExifTool was given standIn.path(), so its printed text passes through restored() before the
    // caller sees it.
    return standIn.restored(*text);
}

std::optional<QByteArray> ExifToolUtilities::exiftoolBinaryOutputForFile(const QString& path)
{
    const PathStandIn standIn(path, PathStandIn::isAwkward(path));
    return nonEmpty(
        Tagrelay::exiftoolOutputWithArguments({"-b", "-a", "-j", "-G:0:1:2:4", pathArgument(standIn.path())}));
}

std::optional<QByteArray> ExifToolUtilities::binaryUnparsedInfo(const QString& path, TagrelayStayOpenProcess* bridge)
{
    if (!bridge)
        return std::nullopt;
    const PathStandIn standIn(path, PathStandIn::isAwkward(path));
    return nonEmpty(
        bridge->outputWithArguments({pathArgument(standIn.path()), "-json", "-G:0:1:2:4", "-b", "-a", "-e"}));
}

bool ExifToolUtilities::saveEmbeddedFilesFromFile(const QString& path, const QString& folder, QStringList* savedFiles,
                                                  TagrelayStayOpenProcess* bridge)
{
    // The one-shot form lacks "-e", so its answer may also hold composite tags; the loop over
    // Matroska keys ignores them.
    const auto answer = bridge ? binaryUnparsedInfo(path, bridge) : exiftoolBinaryOutputForFile(path);
    if (!answer)
        return false;
    return _saveEmbeddedFilesFromAnswer(*answer, folder, savedFiles);
}

bool ExifToolUtilities::_saveEmbeddedFilesFromAnswer(const QByteArray& answer, const QString& folder,
                                                     QStringList* savedFiles)
{
    Json5ParserHandler handler;
    if (!handler.parseData(answer))
        return false;
    const JsonValue* root = handler.data();
    if (!root || !root->isArray() || root->items().empty())
        return false;
    // Only one path was asked for, so the first element is that file's object.
    const JsonValue& file = root->items().front();

    QStringList written;
    bool allWritten = true;
    for (const auto& [key, value] : file.members()) {
        QStringList parts = key.split(QLatin1Char(':'));
        if (parts.size() < 2 || parts.first() != QLatin1String("Matroska") ||
            parts.last() != QLatin1String("AttachedFileData"))
            continue;
        // Only the last part changes, so "Matroska:A:B:Copy1:AttachedFileData" looks up
        // "Matroska:A:B:Copy1:AttachedFileName". Keeping the groups stops one attachment from
        // taking another's name.
        parts.last() = QStringLiteral("AttachedFileName");
        const JsonValue* name = file.find(parts.join(QLatin1Char(':')));
        if (!name || !(name->isString() || name->isNumber()))
            continue;
        const QByteArray bytes = attachmentBytes(value);
        if (bytes.isEmpty())
            continue;
        QString target;
        if (writeNewFile(folder, name->scalarText(), bytes, &target))
            written.append(target);
        else if (_embeddedFileTargetPath(name->scalarText(), folder))
            allWritten = false; // a write that failed, not a name refused; the others are still written
    }
    // The list is handed over even when a write failed, so the caller learns which files do exist.
    if (savedFiles)
        *savedFiles = written;
    return allWritten;
}

std::optional<QString> ExifToolUtilities::_embeddedFileTargetPath(const QString& name, const QString& folder)
{
    // The name comes from the file's content, so only its last component may choose the file.
    const QString leaf = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // "fonts/a.ttf" leaves "a.ttf", while "fonts/" leaves an empty name and is refused.
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String("..") || leaf.contains(QChar(0)))
        return std::nullopt;
    return Utilities::uniqueFilename(QDir(folder).filePath(leaf));
}
