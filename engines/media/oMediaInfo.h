#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mediainfo_detail {
// Releases one library handle; defined where the library's header is seen.
struct HandleRelease {
    void operator()(void* handle) const;
};
using Handle = std::unique_ptr<void, HandleRelease>;
} // namespace mediainfo_detail

// The only door to the MediaInfo library.
//
// Ownership: an instance owns exactly one library handle, created with the instance and deleted
// when the instance is destroyed (it cannot be copied or moved). The class operations that report
// on a file use a handle of their own and release it before they return.
//
// Threads: one instance serves one analysis of one file on one worker thread and is never shared.
// Instances on different threads work at the same time. setupLibrary() writes process-wide state
// (library options, the character-type locale) and runs once at start-up, after the Qt application
// object exists (its constructor resets the locale) and before any worker or any other call; a
// process that has not called it (a helper) has it run by its first use of the library, which is
// when the library is opened. The
// report operations, dictionaryOfParameters() and the cover operations run on the main thread;
// InformComplete() and InformTraceOnFile() briefly change process-wide report options, so they
// must not run on two threads at once. libVersion() and the name operations run on any thread.
//
// Failures: nothing throws. A handle the library cannot create is logged ("Failed to create MI
// object") and leaves an instance whose Open() fails. Open() answers false for anything that is not
// a regular file (FIFOs, sockets and devices are never handed to the library, which would block
// on them) and for files the library cannot open. Values the library does not have read as "";
// file operations answer absent or false.
class oMediaInfo {
public:
    // The library's stream kind numbers.
    enum StreamKind : int {
        StreamGeneral = 0,
        StreamVideo = 1,
        StreamAudio = 2,
        StreamText = 3,
        StreamOther = 4,
        StreamImage = 5,
        StreamMenu = 6,
    };
    // The library's kinds of information about one parameter.
    enum InfoKind : int {
        InfoName = 0,
        InfoText = 1,
        InfoOptions = 3,
        InfoNameText = 4,
    };

    oMediaInfo();
    ~oMediaInfo();
    oMediaInfo(const oMediaInfo&) = delete;
    oMediaInfo& operator=(const oMediaInfo&) = delete;

    // True when the path is a regular file (symbolic links followed) that the library opened.
    bool Open(const QString& path);

    QString Inform();
    QString InformComplete();
    QString OptionGet(const QString& option);
    QString OptionSet(const QString& option, const QString& value);

    QString GetI(int streamKind, int streamNumber, int parameterIndex, int infoKind);
    QString GetI_Name(int streamKind, int streamNumber, int parameterIndex);
    QString GetI_Text(int streamKind, int streamNumber, int parameterIndex);
    // The value text of a parameter, or one of the sizes in decimal units ("FileSize/String/SI",
    // "StreamSize/String/SI", "Source_StreamSize/String/SI"); "" when there is none.
    QString GetFromStream(int streamKind, int streamNumber, const QString& parameter);
    QString GetParameterName(int streamKind, const QString& parameter);
    QString GetParameterOptions(int streamKind, const QString& parameter);
    QString GetGeneral(int streamNumber, const QString& parameter);
    QString GetVideo(int streamNumber, const QString& parameter);
    QString GetAudio(int streamNumber, const QString& parameter);
    QString GetText(int streamNumber, const QString& parameter);
    QString GetMenu(int streamNumber, const QString& parameter);

    int numberOfStreams(int streamKind);
    int numberOfOptionsInStreamAtIndex(int streamNumber, int streamKind);

    // A short codec name ("MP3", "MPEG-2", an MPEG-4 Visual codec hint such as "XviD"), or "".
    QString myCodecHint(int streamKind, int streamNumber);

    // Process-wide set-up; see the thread rules above.
    static void setupLibrary();
    // Its character-type part alone, done once: it opens no library, so a process that may never
    // read a media file runs it on the main thread before its workers start and leaves the rest to
    // the first use of the library.
    static void setUpLocale();
    static QString libVersion();

    static std::optional<QString> InformOnFile(const QString& path);
    static std::optional<QString> InformCompleteOnFile(const QString& path);
    // The library's parse trace; the standard report is restored for everything that follows.
    static std::optional<QString> InformTraceOnFile(const QString& path);

    // Stream kind display name to the parameter names the library knows, with the decimal-unit
    // sizes placed before their library counterparts. Listing them resets the library's parameter
    // tables; the set-up's options are set again before it returns (as with any "Info_Parameters"
    // option asked through OptionGet).
    static QMap<QString, QStringList> dictionaryOfParameters();

    static std::optional<QString> streamKindToString(int streamKind);
    static std::optional<QString> streamKindToHumanString(int streamKind);
    static int streamStringToKind(const QString& humanName);
    // General, Video, Audio, Text, Menu, Other, Image: the order in which results list streams.
    static const QList<int>& streamKindsInVisitingOrder();

    static QString formatDurationUpToSeconds(int64_t milliseconds);

    // Writes every cover and embedded thumbnail of the file into the folder under a fresh name
    // (never over an existing file); written paths go to the slot in writing order. False when
    // the file cannot be opened or a picture cannot be written (the others are still written,
    // no partial file stays); pictures that do not decode are left out. Main thread.
    static bool saveCoversOfFile(const QString& path, const QString& folder, QStringList* writtenPaths = nullptr);
    // The bytes of the first cover, else of the first thumbnail; absent when neither decodes.
    static std::optional<QByteArray> coverOrThumbnailAtFile(const QString& path);
    // The same without touching the process-wide options (it relies on the start-up set-up), so
    // it runs on any thread, like an analysis.
    static std::optional<QByteArray> firstCoverOrThumbnailOfFile(const QString& path);

    // Building blocks, exposed so the rules can be checked without a media file.
    static const QHash<QString, QString>& codecTable();
    // A picture to write: its file name (without folder) and its Base64 text.
    struct PictureEntry {
        QString name;
        QString data;
        bool operator==(const PictureEntry&) const = default;
    };
    static QList<PictureEntry> _pictureEntries(const QString& coverData, const QString& coverType,
                                               const QString& coverMime, const QString& thumbnailData);
    using ValueReader = std::function<QString(const QString& parameter)>;
    static QString _codecHint(int streamKind, const ValueReader& value, const QHash<QString, QString>& codecs);
    // "%@ (%.1f%%)" of a decimal-unit size and a proportion of the file; "" when either is "".
    static QString _sizeWithProportion(const QString& sizeText, const QString& proportionText);
    // Zero-terminated UTF-32 for the library, and back.
    static std::wstring WCharString(const QString& text);
    static QString stringFromWChar(const wchar_t* text);

private:
    mediainfo_detail::Handle MI;
    const QHash<QString, QString> codecs;
    // The file last opened, and the stand-in name the library was given for it (see PathStandIn).
    QString m_path;
    QString m_openedAs;
};
