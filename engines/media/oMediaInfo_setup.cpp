/*
 * Prepares the library once per process and maps its stream kinds to names and back. The character
 * type is set before the options, which go through lastingOption so that they outlive a rebuild of
 * the parameter tables. An explicit start-up call and the on-demand ensureSetUp meet in one flag,
 * so the second finds the work done. The kind names also drive the parameter dictionary, which
 * sorts the library's CSV listing into lists by display name.
 */
#include "engines/media/oMediaInfo.h"
#include "engines/media/oMediaInfo_p.h"

#include "core/Log.h"

#include <QRegularExpression>

#include <atomic>
#include <clocale>
#include <iterator>
#include <mutex>

using namespace mediainfo_detail;

namespace {

// Turns true only at the end of setupLibrary, so whoever reads true knows the options have been
// set.
std::atomic<bool> setUp{false};

QString translationTable()
{
    QString table = QStringLiteral("AttachmentCount;Number of attachments\n");
    // One arg() call fills both %1 marks: n = 3 gives "Attachment_3;Attachment #3".
    for (int n = 1; n <= 10; ++n)
        table += QStringLiteral("Attachment_%1;Attachment #%1\n").arg(n);
    table += QStringLiteral("PixelCropBottom;Pixel Crop Bottom\n"
                            "PixelCropLeft;Pixel Crop Left\n"
                            "PixelCropRight;Pixel Crop Right\n"
                            "PixelCropTop;Pixel Crop Top\n"
                            "IsStreamable;Is Streamable\n");
    return table;
}

// The first name is matched against the library's section headings, the second is the display name
// and the dictionary's key; they differ for General, Text and Menu.
struct KindNames {
    const char* name;
    const char* humanName;
};

// Indexed by the library's stream kind number.
constexpr KindNames kKindNames[] = {
    {"General", "Container"}, {"Video", "Video"}, {"Audio", "Audio"},        {"Text", "Subtitles"},
    {"Other", "Other"},       {"Image", "Image"}, {"Menu", "Menu/Chapters"},
};

// Library names are tried before display names: "Text" gives 3 at once, "Subtitles" gives 3
// through the second lookup, and an unknown heading ends as 0, the general kind.
int kindFromSectionName(const QString& name)
{
    for (int kind = 0; kind < static_cast<int>(std::size(kKindNames)); ++kind) {
        if (name == QLatin1String(kKindNames[kind].name))
            return kind;
    }
    return oMediaInfo::streamStringToKind(name);
}

} // namespace

void oMediaInfo::setUpLocale()
{
    // The library turns wide-character file names into bytes through the C locale, so without a
    // UTF-8 character type it cannot open a path with non-ASCII characters. glibc knows the
    // codeset alone ("UTF-8") only as part of a locale name, hence the second name.
    static std::once_flag once;
    // setlocale changes the whole process and must not race with other threads, so later calls
    // leave the locale alone. A failed attempt returns null and changes nothing, which lets the
    // second name be tried.
    std::call_once(once, [] {
        if (!std::setlocale(LC_CTYPE, "UTF-8"))
            std::setlocale(LC_CTYPE, "C.UTF-8");
    });
}

void oMediaInfo::setupLibrary()
{
    setUpLocale();

    lastingOption(QStringLiteral("Language"), translationTable());
    lastingOption(QStringLiteral("cover_data"), QStringLiteral("base64"));
    const QString show = lastingOption(QStringLiteral("showparameter"),
                                       QStringLiteral("Video_FrameCount,Audio_FrameCount,Video_PixelAspectRatio,"
                                                      "Image_PixelAspectRatio"));
    // A non-empty answer is taken as a complaint: it is logged and the set-up carries on.
    if (!show.isEmpty())
        VLOG("MediaInfo setup warning (show): %s", qUtf8Printable(show));
    const QString hide =
        lastingOption(QStringLiteral("hideparameter"),
                      QStringLiteral("General_FrameCount,General_CompleteName,General_FileSize/String"));
    if (!hide.isEmpty())
        VLOG("MediaInfo setup warning (hide): %s", qUtf8Printable(hide));
    setUp = true;
}

// After the set-up this costs one atomic read. Threads arriving together before it wait in
// call_once until the first has finished; the inner check skips the work if a direct
// setupLibrary() call completed in the meantime.
void mediainfo_detail::ensureSetUp()
{
    static std::once_flag once;
    if (!setUp)
        std::call_once(once, [] {
            if (!setUp)
                oMediaInfo::setupLibrary();
        });
}

QString oMediaInfo::libVersion()
{
    return globalOption(QStringLiteral("info_version"), QString());
}

std::optional<QString> oMediaInfo::streamKindToString(int streamKind)
{
    // The number indexes the table directly, so -1 or 7 must be turned away here.
    if (streamKind < 0 || streamKind >= static_cast<int>(std::size(kKindNames)))
        return std::nullopt;
    return QString::fromLatin1(kKindNames[streamKind].name);
}

std::optional<QString> oMediaInfo::streamKindToHumanString(int streamKind)
{
    if (streamKind < 0 || streamKind >= static_cast<int>(std::size(kKindNames)))
        return std::nullopt;
    return QString::fromLatin1(kKindNames[streamKind].humanName);
}

// The comparison is exact and case-sensitive. An unknown name also answers StreamGeneral, so
// callers cannot tell it from "Container".
int oMediaInfo::streamStringToKind(const QString& humanName)
{
    for (int kind = 0; kind < static_cast<int>(std::size(kKindNames)); ++kind) {
        if (humanName == QLatin1String(kKindNames[kind].humanName))
            return kind;
    }
    return StreamGeneral;
}

const QList<int>& oMediaInfo::streamKindsInVisitingOrder()
{
    static const QList<int> order{StreamGeneral, StreamVideo, StreamAudio, StreamText,
                                  StreamMenu,    StreamOther, StreamImage};
    return order;
}

QMap<QString, QStringList> oMediaInfo::dictionaryOfParameters()
{
    oMediaInfo info;
    const QString csv = info.OptionGet(QStringLiteral("Info_Parameters_CSV"));

    QMap<QString, QStringList> result;
    // Points at the list of the section being read, inside the map; each heading moves it on.
    QStringList* current = nullptr;
    int currentKind = StreamGeneral;
    // The library ends its lines with the platform's line break ("\n" here, "\r" elsewhere).
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString& element : csv.split(lineBreak, Qt::SkipEmptyParts)) {
        const QStringList fields = element.split(QLatin1Char(';'));
        // A line without a semicolon is a heading, any other a parameter row. "Text" followed by a
        // row starting "Format;" yields "Subtitles" with the list "Format".
        if (fields.size() == 1) {
            // Headings carry the library's kind names ("Text", "Menu"), not the display names, so
            // they are looked up by those first; otherwise every later section would land on
            // the container's list and replace it.
            currentKind = kindFromSectionName(fields.first().trimmed());
            // The kind always comes from the table or is StreamGeneral, so the optional holds a
            // value.
            const QString human = *streamKindToHumanString(currentKind);
            result.insert(human, QStringList());
            current = &result[human];
            continue;
        }
        // Rows ahead of the first heading belong to no kind and are dropped.
        if (!current)
            continue;
        const QString name = fields.first().trimmed();
        // The size names ending in "/SI" are added here, not read from the listing. Under General,
        // the row "FileSize/String" appends "FileSize/String/SI" and then, below, its own name; in
        // other sections it appends only itself.
        if (currentKind == StreamGeneral && name == QLatin1String("FileSize/String"))
            current->append(QStringLiteral("FileSize/String/SI"));
        else if (name == QLatin1String("StreamSize/String"))
            current->append(QStringLiteral("StreamSize/String/SI"));
        else if (name == QLatin1String("Source_StreamSize/String"))
            current->append(QStringLiteral("Source_StreamSize/String/SI"));
        current->append(name);
    }
    return result;
}
