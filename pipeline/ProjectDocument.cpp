/*
 * Converts a file list to and from a JSON project document, and derives the names shown for
 * projects and windows. Saving goes from items through entries to JSON, which replaces the target
 * file in one step. Loading checks the format, the version and the files array before it reads an
 * entry, and a bad entry rejects the whole document. Files that no longer exist do not: they are
 * reported beside the document and left out when items are made.
 */
#include "pipeline/ProjectDocument.h"

#include "core/NativePath.h"

#include "core/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// These keys are the stored format: after renaming one, what existing documents hold under the old
// name is no longer found.
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kFilesKey = QStringLiteral("files");
const QString kPathKey = QStringLiteral("path");
const QString kPrefixedPathKey = QStringLiteral("prefixedPath");
const QString kPathBytesKey = QStringLiteral("pathBytes");
const QString kPrefixedPathBytesKey = QStringLiteral("prefixedPathBytes");

// A document names files by the thousand; anything far beyond that is not one of ours.
constexpr qint64 kLargestDocument = 64 * 1024 * 1024;

// The bytes win over the text when both are there, since the text of an undecodable name is only
// for display. With neither, the answer is an empty string, which the caller must handle.
QString textOrBytes(const QJsonObject& file, const QString& textKey, const QString& bytesKey)
{
    const QJsonValue bytes = file.value(bytesKey);
    if (bytes.isString())
        return pathFromNative(QByteArray::fromBase64(bytes.toString().toLatin1()));
    return file.value(textKey).toString();
}

ProjectDocument::ReadResult failure(const QString& message)
{
    ProjectDocument::ReadResult result;
    result.error = message;
    return result;
}

} // namespace

ProjectDocument ProjectDocument::fromItems(const QList<FilelistItemPtr>& items)
{
    ProjectDocument document;
    for (const FilelistItemPtr& item : items)
        if (item)
            document.entries.append({item->filename(), item->prefixedPath()});
    return document;
}

// Checks the disk again at the time of the call, so the list can be shorter than entries. The
// entries themselves stay as they are.
QList<FilelistItemPtr> ProjectDocument::makeItems() const
{
    QList<FilelistItemPtr> items;
    for (const Entry& entry : entries)
        if (NativePath::isRegularFile(entry.path))
            items.append(FilelistItem::itemWithFilenameAndPrefixedPath(entry.path, entry.prefixedPath));
    return items;
}

QByteArray ProjectDocument::toJson() const
{
    QJsonArray files;
    for (const Entry& entry : entries) {
        QJsonObject file{{kPathKey, NativePath::displayed(entry.path)},
                         {kPrefixedPathKey, NativePath::displayed(entry.prefixedPath)}};
        // JSON holds only Unicode text: a name that is not UTF-8 also goes as its bytes.
        if (NativePath::hasUndecodableBytes(entry.path))
            file.insert(kPathBytesKey, QString::fromLatin1(nativePath(entry.path).toBase64()));
        if (NativePath::hasUndecodableBytes(entry.prefixedPath))
            file.insert(kPrefixedPathBytesKey, QString::fromLatin1(nativePath(entry.prefixedPath).toBase64()));
        files.append(file);
    }
    const QJsonObject root{{kFormatKey, fileExtension()}, {kVersionKey, kVersion}, {kFilesKey, files}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool ProjectDocument::writeToFile(const QString& path, QString* error) const
{
    // All at once and flushed to disk: a failed save leaves the earlier document as it was.
    if (const int failure = FileWriting::replaceAtomically(path, toJson()); failure != 0) {
        // The caller may pass null when it needs only the yes or no.
        if (error)
            *error = QStringLiteral("The project could not be saved to \"%1\": %2")
                         .arg(path, FileWriting::describe(failure));
        return false;
    }
    return true;
}

ProjectDocument::ReadResult ProjectDocument::readFromJson(const QByteArray& bytes, const QString& baseFolder)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("The project is not a readable document (%1 at byte %2).")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    // A root that is an array gives an empty object here, which the next test refuses.
    const QJsonObject root = json.object();
    if (!json.isObject() || root.value(kFormatKey).toString() != fileExtension())
        return failure(QStringLiteral("The document is not a Veltrix project."));
    const QJsonValue version = root.value(kVersionKey);
    // toInt() answers 0 for a number that is not whole or does not fit an int, so 1.5 compares
    // unequal and is refused, as is text such as "1".
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != version.toInt())
        return failure(QStringLiteral("The project has no valid version."));
    // Versions from 1 up to kVersion are read by the same code below, so a format change must keep
    // the older ones readable or branch on the number.
    if (version.toInt() > kVersion)
        return failure(
            QStringLiteral("The project was saved by a newer version of Veltrix (format %1).").arg(version.toInt()));
    if (!root.value(kFilesKey).isArray())
        return failure(QStringLiteral("The project lists no files."));

    ReadResult result;
    ProjectDocument document;
    QSet<QString> seen;
    const QJsonArray files = root.value(kFilesKey).toArray();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject file = files.at(i).toObject();
        const QString path = textOrBytes(file, kPathKey, kPathBytesKey);
        // A null character cannot be part of a file system path. The message counts entries from
        // 1, while i starts at 0.
        if (!files.at(i).isObject() || path.isEmpty() || path.contains(QChar(0)))
            return failure(QStringLiteral("Entry %1 of the project names no file.").arg(i + 1));
        // A relative path is resolved against baseFolder and then tidied, so that different
        // spellings meet in the duplicate test: with base "/a/b", both "../c.jpg" and "/a/c.jpg"
        // become "/a/c.jpg". Symbolic links are not resolved, so two links to one file remain two
        // entries.
        const QString absolute = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(path));
        if (seen.contains(absolute))
            continue; // the list holds each file once
        seen.insert(absolute);
        QString prefixed = textOrBytes(file, kPrefixedPathKey, kPrefixedPathBytesKey);
        // A missing prefixed path is no error; the bare file name takes its place.
        if (prefixed.isEmpty())
            prefixed = QFileInfo(absolute).fileName();
        document.entries.append({absolute, prefixed});
        // The entry stays in the document as well, so the caller can name the missing file without
        // losing it from the entries.
        if (!NativePath::isRegularFile(absolute))
            result.missingFiles.append(absolute);
    }
    result.document = std::move(document);
    return result;
}

ProjectDocument::ReadResult ProjectDocument::readFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("The project \"%1\" could not be opened: %2").arg(path, file.errorString()));
    // Tested before readAll, so an oversized file is refused without being loaded into memory.
    if (file.size() > kLargestDocument)
        return failure(QStringLiteral("The document \"%1\" is too large to be a Veltrix project.").arg(path));
    // The document's own folder is the base, so relative entries are looked up beside it wherever
    // it has been moved.
    return readFromJson(file.readAll(), QFileInfo(path).absolutePath());
}

bool ProjectDocument::isProjectDocumentPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(fileExtension(), Qt::CaseInsensitive) == 0;
}

QString ProjectDocument::projectNameForPath(const QString& path)
{
    // Drops only the last suffix, so a project name may itself contain dots: "trip.2.x" gives
    // "trip.2".
    return QFileInfo(path).completeBaseName();
}

// Without a current file the project name is ignored and the path is empty. With "/p/a.jpg" and
// the project "trip", the title joins "a.jpg" and "trip" with a dash, and the full path goes along
// separately.
WindowTitle WindowTitle::forFile(const std::optional<QString>& currentFilePath, const QString& projectName)
{
    if (!currentFilePath || currentFilePath->isEmpty())
        return {QStringLiteral("Veltrix"), QString()};
    const QString name = QFileInfo(*currentFilePath).fileName();
    if (projectName.isEmpty())
        return {name, *currentFilePath};
    return {QStringLiteral("%1 \u2014 %2").arg(name, projectName), *currentFilePath};
}
