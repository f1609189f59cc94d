#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class TagrelayStayOpenProcess;

// Diagnostic dumps of a file through ExifTool and the saving of Matroska attachments.
//
// The one-shot operations start a fresh exiftool per call; the others send one request through
// a stay-open bridge, which stays the caller's: used during the call, never kept or owned.
// Threads: the one-shot operations run on any thread; an operation given a bridge runs on the
// thread that owns that bridge.
// Failures: nothing throws; operations answer null or false, without a message of their own.
// Attachments are written only inside the target folder, named after the last component of
// their name, and never over an existing file.
class ExifToolUtilities {
public:
    ExifToolUtilities() = delete;

    // How a file is named to ExifTool: its absolute path (symbolic links kept), so that a name
    // such as "-ver.flac" is never taken for an option. Every request naming a file uses it.
    static std::string pathArgument(const QString& path);

    // Every tag with its family-1 group and hexadecimal tag id ("-G1 -H -a"), standard output
    // and standard error together. Null when the run printed nothing or not valid UTF-8.
    static std::optional<QString> exiftoolOutputForFile(const QString& path);

    // The JSON of every tag, binary values included ("-b -a -j -G:0:1:2:4"), one-shot. Null when
    // the run printed nothing.
    static std::optional<QByteArray> exiftoolBinaryOutputForFile(const QString& path);

    // The same through the bridge, composite tags not computed. Null without a bridge, on a
    // failed request or an empty answer.
    static std::optional<QByteArray> binaryUnparsedInfo(const QString& path, TagrelayStayOpenProcess* bridge);

    // Writes the file's Matroska attachments into folder; the paths written go to savedFiles
    // when given. False when ExifTool gave no output or no readable answer (savedFiles is then
    // left alone), or when an attachment could not be written (the others are, and no partial
    // file stays); an attachment whose name picks no file in folder is left out.
    static bool saveEmbeddedFilesFromFile(const QString& path, const QString& folder, QStringList* savedFiles = nullptr,
                                          TagrelayStayOpenProcess* bridge = nullptr);

    // The same from an answer of the binary JSON form already at hand.
    static bool _saveEmbeddedFilesFromAnswer(const QByteArray& answer, const QString& folder, QStringList* savedFiles);

    // Where an attachment called name goes: the name's last path component inside folder, made
    // unique. Null for a component that is empty, "." or "..", or holds a NUL.
    static std::optional<QString> _embeddedFileTargetPath(const QString& name, const QString& folder);
};
