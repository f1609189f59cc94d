/*
 * Wraps the MediaInfo C functions for Qt callers, turning strings into wide characters and back.
 * Each object has its own library handle: the constructor creates it, Open parses a file into it,
 * and the query methods then read streams and parameters from it. Without a handle the queries
 * answer an empty text or zero. Options for the whole process take a separate path, where one
 * mutex and one list of lasting settings are shared by all objects and threads. Option calls that
 * make the library reload its tables are routed there too, so the settings can be applied again.
 */
#include "engines/media/oMediaInfo.h"
#include "core/NativePath.h"
#include "engines/media/oMediaInfo_p.h"

#include "core/AnalysisProgress.h"
#include "core/Log.h"
#include "core/Utilities.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

using namespace mediainfo_detail;

namespace {

// A plain cast, so the stream constants of oMediaInfo must have the library's values. The callers
// check the kind with isKnownKind first.
MediaInfo_stream_C streamKindC(int streamKind)
{
    return static_cast<MediaInfo_stream_C>(streamKind);
}

bool isKnownKind(int streamKind)
{
    return streamKind >= oMediaInfo::StreamGeneral && streamKind <= oMediaInfo::StreamMenu;
}

} // namespace

namespace mediainfo_detail {

namespace {

// The mutex guards the list as well as the library calls, so the record and the library's state
// change together.
struct ProcessOptions {
    // The library answers every handle-less call in one shared buffer; a second thread (the
    // version text is computed off the main thread) could overwrite it before it is copied.
    QMutex mutex;
    // The lasting options in the order they were set. The library cannot read its parameter
    // tables back (Language, showparameter and hideparameter have no getter), so this is the
    // only record of them.
    QList<std::pair<QString, QString>> lasting;
};

ProcessOptions& processOptions()
{
    // Built on first use, which the language makes thread-safe, so it does not depend on the order
    // in which static objects are initialised.
    static ProcessOptions options;
    return options;
}

// Takes no lock itself: its callers hold the mutex. The answer is copied into a QString before
// this returns, and so while the lock still protects the library's buffer.
QString callOption(void* handle, const QString& option, const QString& value)
{
    return oMediaInfo::stringFromWChar(
        MediaInfo_Option(handle, oMediaInfo::WCharString(option).c_str(), oMediaInfo::WCharString(value).c_str()));
}

} // namespace

QString globalOption(const QString& option, const QString& value)
{
    // Must be decided before locking, because optionRestoringTables takes the same mutex and a
    // QMutex cannot be locked twice by one thread.
    if (rebuildsParameterTables(option))
        return optionRestoringTables(nullptr, option, value);
    ProcessOptions& options = processOptions();
    const QMutexLocker lock(&options.mutex);
    return callOption(nullptr, option, value);
}

QString lastingOption(const QString& option, const QString& value)
{
    ProcessOptions& options = processOptions();
    const QMutexLocker lock(&options.mutex);
    const auto same = std::find_if(options.lasting.begin(), options.lasting.end(), [&option](const auto& entry) {
        return entry.first.compare(option, Qt::CaseInsensitive) == 0;
    });
    // A repeated option keeps its place and only changes its value, so setting "Language" and
    // later "language" leaves one entry with the second value. The list therefore does not grow
    // with repeated calls.
    if (same != options.lasting.end())
        same->second = value;
    else
        options.lasting.append({option, value});
    return callOption(nullptr, option, value);
}

bool rebuildsParameterTables(const QString& option)
{
    // A prefix test, so variants with a suffix, such as "Info_Parameters_CSV", count as well.
    return option.startsWith(QLatin1String("Info_Parameters"), Qt::CaseInsensitive);
}

QString optionRestoringTables(void* handle, const QString& option, const QString& value)
{
    // Listing the parameters reloads the library's tables from its defaults, dropping the
    // translations and the shown and hidden parameters of every later analysis.
    ProcessOptions& options = processOptions();
    // Held until the settings are back, so no other call through these functions meets the tables
    // in their default state.
    const QMutexLocker lock(&options.mutex);
    // The answer is copied before the settings are replayed, since those handle-less calls
    // overwrite the shared buffer.
    QString answer = callOption(handle, option, value);
    for (const auto& [name, setting] : std::as_const(options.lasting))
        callOption(nullptr, name, setting);
    return answer;
}

bool isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted, while directories,
    // pipes and devices are refused.
    return ::stat(nativePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool openHandle(void* handle, const QString& path, QString* openedAs)
{
    // The library turns the wide-character name into bytes through the locale: bytes that are
    // not UTF-8 cannot come through, so such a file is given a stand-in name.
    const PathStandIn standIn(path, NativePath::hasUndecodableBytes(path));
    // Left empty when the real name was used; Inform relies on this to know whether names in the
    // report must be put back.
    if (openedAs)
        *openedAs = standIn.isStandingIn() ? standIn.path() : QString();
    // The library is C++ behind its C functions; an allocation failure while parsing a hostile
    // file must not unwind through our callers.
    try {
        // Opening parses the file and cannot be interrupted; its progress figure, which the library
        // lets another thread read, is what tells a long stream from a stuck parser.
        const AnalysisProgress::ScopedSampler sampler([handle] { return uint64_t(MediaInfo_State_Get(handle)); });
        // This guard and the sampler are local to the try block, so both end when the call returns
        // or throws, and the sampler does not go on using the handle.
        const AnalysisProgress::ScopedEngineCall call;
        return MediaInfo_Open(handle, oMediaInfo::WCharString(standIn.path()).c_str()) != 0;
    } catch (...) {
        // An exception counts as a file that could not be opened, the same answer as a zero from
        // the library.
        return false;
    }
}

} // namespace mediainfo_detail

// A function object, so a smart pointer can use it as its deleter. It pairs with MediaInfo_New.
void mediainfo_detail::HandleRelease::operator()(void* handle) const
{
    if (handle)
        MediaInfo_Delete(handle);
}

// The comma operator makes sure that ensureSetUp has finished before the handle is created.
oMediaInfo::oMediaInfo() : MI((ensureSetUp(), MediaInfo_New())), codecs(codecTable())
{
    if (!MI) {
        VLOG("Failed to create MI object");
        return;
    }
    // Stops the library from looking for consecutively numbered neighbours and treating them as
    // one sequence, so only the named file is analysed.
    OptionSet(QStringLiteral("File_TestContinuousFileNames"), QStringLiteral("0"));
}

oMediaInfo::~oMediaInfo() = default;

bool oMediaInfo::Open(const QString& path)
{
    // Refusing here leaves m_path and m_openedAs as they were, so they still belong to the file
    // opened before.
    if (!MI || !isRegularFile(path))
        return false;
    m_path = path;
    return openHandle(MI.get(), path, &m_openedAs);
}

QString oMediaInfo::Inform()
{
    if (!MI)
        return QString();
    const QString report = stringFromWChar(MediaInfo_Inform(MI.get(), 0));
    return m_openedAs.isEmpty() ? report : PathStandIn::restored(report, m_openedAs, m_path);
}

QString oMediaInfo::InformComplete()
{
    OptionSet(QStringLiteral("Complete"), QStringLiteral("1"));
    const QString report = Inform();
    // The setting stays with the handle, so it is switched back for later calls of Inform.
    OptionSet(QStringLiteral("Complete"), QStringLiteral("0"));
    return report;
}

QString oMediaInfo::OptionGet(const QString& option)
{
    return OptionSet(option, QString());
}

QString oMediaInfo::OptionSet(const QString& option, const QString& value)
{
    if (!MI)
        return QString();
    // Only options that rebuild the process-wide tables take the shared lock, even when they are
    // set through a handle; the others go straight to this handle.
    if (rebuildsParameterTables(option))
        return optionRestoringTables(MI.get(), option, value);
    return stringFromWChar(MediaInfo_Option(MI.get(), WCharString(option).c_str(), WCharString(value).c_str()));
}

QString oMediaInfo::GetI(int streamKind, int streamNumber, int parameterIndex, int infoKind)
{
    // Negative numbers are refused before the casts, because as size_t a -1 would become the
    // largest possible index.
    if (!MI || !isKnownKind(streamKind) || streamNumber < 0 || parameterIndex < 0 || infoKind < 0)
        return QString();
    return stringFromWChar(MediaInfo_GetI(MI.get(), streamKindC(streamKind), static_cast<size_t>(streamNumber),
                                          static_cast<size_t>(parameterIndex),
                                          static_cast<MediaInfo_info_C>(infoKind)));
}

QString oMediaInfo::GetI_Name(int streamKind, int streamNumber, int parameterIndex)
{
    return GetI(streamKind, streamNumber, parameterIndex, InfoName);
}

QString oMediaInfo::GetI_Text(int streamKind, int streamNumber, int parameterIndex)
{
    return GetI(streamKind, streamNumber, parameterIndex, InfoText);
}

QString oMediaInfo::GetFromStream(int streamKind, int streamNumber, const QString& parameter)
{
    if (!MI || !isKnownKind(streamKind) || streamNumber < 0)
        return QString();
    const auto value = [&](const QString& name) {
        return stringFromWChar(MediaInfo_Get(MI.get(), streamKindC(streamKind), static_cast<size_t>(streamNumber),
                                             WCharString(name).c_str(), MediaInfo_Info_Text, MediaInfo_Info_Name));
    };
    // The three names ending in "/String/SI" are answered here from the plain byte counts; other
    // names go to the library unchanged.
    if (parameter == QLatin1String("FileSize/String/SI")) {
        const QString size = value(QStringLiteral("FileSize"));
        // An empty size stays empty; converting it would give 0 and show a size that the file
        // never stated.
        return size.isEmpty() ? QString() : Utilities::filesizeToMacHumanString(size.toLongLong());
    }
    if (parameter == QLatin1String("StreamSize/String/SI"))
        return _sizeWithProportion(value(QStringLiteral("StreamSize")), value(QStringLiteral("StreamSize_Proportion")));
    if (parameter == QLatin1String("Source_StreamSize/String/SI"))
        return _sizeWithProportion(value(QStringLiteral("Source_StreamSize")),
                                   value(QStringLiteral("Source_StreamSize_Proportion")));
    return value(parameter);
}

QString oMediaInfo::_sizeWithProportion(const QString& sizeText, const QString& proportionText)
{
    if (sizeText.isEmpty() || proportionText.isEmpty())
        return QString();
    // Single precision on purpose: the share is shown with one decimal and must round the same way
    // everywhere it is computed.
    const float percent = proportionText.toFloat() * 100.0f;
    // The proportion is a fraction: "0.125" becomes 12.5 and prints as "(12.5%)" after the size.
    return QString::asprintf("%s (%.1f%%)", qUtf8Printable(Utilities::filesizeToMacHumanString(sizeText.toLongLong())),
                             static_cast<double>(percent));
}

QString oMediaInfo::GetParameterName(int streamKind, const QString& parameter)
{
    if (!MI || !isKnownKind(streamKind))
        return QString();
    return stringFromWChar(MediaInfo_Get(MI.get(), streamKindC(streamKind), 0, WCharString(parameter).c_str(),
                                         MediaInfo_Info_Name_Text, MediaInfo_Info_Name));
}

QString oMediaInfo::GetParameterOptions(int streamKind, const QString& parameter)
{
    if (!MI || !isKnownKind(streamKind))
        return QString();
    return stringFromWChar(MediaInfo_Get(MI.get(), streamKindC(streamKind), 0, WCharString(parameter).c_str(),
                                         MediaInfo_Info_Options, MediaInfo_Info_Name));
}

QString oMediaInfo::GetGeneral(int streamNumber, const QString& parameter)
{
    return GetFromStream(StreamGeneral, streamNumber, parameter);
}

QString oMediaInfo::GetVideo(int streamNumber, const QString& parameter)
{
    return GetFromStream(StreamVideo, streamNumber, parameter);
}

QString oMediaInfo::GetAudio(int streamNumber, const QString& parameter)
{
    return GetFromStream(StreamAudio, streamNumber, parameter);
}

QString oMediaInfo::GetText(int streamNumber, const QString& parameter)
{
    return GetFromStream(StreamText, streamNumber, parameter);
}

QString oMediaInfo::GetMenu(int streamNumber, const QString& parameter)
{
    return GetFromStream(StreamMenu, streamNumber, parameter);
}

int oMediaInfo::numberOfStreams(int streamKind)
{
    if (!MI || !isKnownKind(streamKind))
        return 0;
    // The largest size_t in place of a stream number asks for the count of streams of this kind; a
    // real number, as in the next method, asks for the count of parameters in that stream.
    return static_cast<int>(MediaInfo_Count_Get(MI.get(), streamKindC(streamKind), static_cast<size_t>(-1)));
}

// Takes the stream number first and the kind second, the reverse of the other methods here. Both
// are int, so the compiler does not notice a swap.
int oMediaInfo::numberOfOptionsInStreamAtIndex(int streamNumber, int streamKind)
{
    if (!MI || !isKnownKind(streamKind) || streamNumber < 0)
        return 0;
    return static_cast<int>(MediaInfo_Count_Get(MI.get(), streamKindC(streamKind), static_cast<size_t>(streamNumber)));
}

const QHash<QString, QString>& oMediaInfo::codecTable()
{
    // The keys are the exact texts that _codecHint joins with single spaces, so a change to the
    // order of the parts there needs the same change here.
    static const QHash<QString, QString> table{
        {QStringLiteral("MPEG Audio Version 1 Layer 3"), QStringLiteral("MP3")},
        {QStringLiteral("DTS MA / Core"), QStringLiteral("DTS-HD MA")},
        {QStringLiteral("2 MPEG Video Version 2"), QStringLiteral("MPEG-2")},
        {QStringLiteral("MPEG Video Version 2"), QStringLiteral("MPEG-2")},
        {QStringLiteral("V_MPEG2 MPEG Video Version 2"), QStringLiteral("MPEG-2")},
        {QStringLiteral("MP42 MPEG-4 Visual"), QStringLiteral("MS MPEG-4")},
        {QStringLiteral("MP43 MPEG-4 Visual"), QStringLiteral("MS MPEG-4")},
    };
    return table;
}

QString oMediaInfo::myCodecHint(int streamKind, int streamNumber)
{
    // Values are handed over as a function, so _codecHint works without a handle and can be given
    // values from elsewhere.
    return _codecHint(
        streamKind, [&](const QString& parameter) { return GetFromStream(streamKind, streamNumber, parameter); },
        codecs);
}

QString oMediaInfo::_codecHint(int streamKind, const ValueReader& value, const QHash<QString, QString>& codecs)
{
    QStringList parts;
    // Streams other than video are looked up by format, version and profile: "MPEG Audio",
    // "Version 1" and "Layer 3" join to the key for "MP3".
    if (streamKind != StreamVideo) {
        parts << value(QStringLiteral("Format"));
        addStringIfNotEmpty(parts, value(QStringLiteral("Format_Version")));
        addStringIfNotEmpty(parts, value(QStringLiteral("Format_Profile")));
    } else {
        const QString format = value(QStringLiteral("Format"));
        if (format == QLatin1String("MPEG-4 Visual")) {
            // The codec hint names the actual encoder (XviD, DivX) better than any table entry,
            // except for Microsoft's variants, which the table shortens.
            const QString hint = value(QStringLiteral("CodecID/Hint"));
            if (!hint.isEmpty() && hint != QLatin1String("Microsoft"))
                return hint;
        }
        // For video the codec ID comes first, as in "V_MPEG2 MPEG Video Version 2". Without an ID
        // the key starts with the format, which is why the table lists both forms.
        addStringIfNotEmpty(parts, value(QStringLiteral("CodecID")));
        parts << format;
        addStringIfNotEmpty(parts, value(QStringLiteral("Format_Version")));
    }
    // A combination that is not in the table gives an empty text, not the joined parts.
    return codecs.value(parts.join(QLatin1Char(' ')));
}

std::wstring oMediaInfo::WCharString(const QString& text)
{
    // Makes one wchar_t per code point, which fits the 32-bit wchar_t of Linux. A character
    // outside the basic plane, two units in a QString, becomes a single one.
    const QList<uint> units = text.toUcs4();
    std::wstring wide;
    wide.reserve(static_cast<size_t>(units.size()));
    for (uint unit : units)
        wide.push_back(static_cast<wchar_t>(unit));
    return wide;
}

QString oMediaInfo::stringFromWChar(const wchar_t* text)
{
    if (!text)
        return QString();
    size_t length = 0;
    while (text[length] != L'\0')
        ++length;
    // The cast relies on wchar_t being 32 bits wide. The text is copied, so the result stays valid
    // when the library reuses its buffer.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text), static_cast<qsizetype>(length));
}

QString oMediaInfo::formatDurationUpToSeconds(int64_t milliseconds)
{
    // The leading colons select the free function; without them the method would call itself
    // forever.
    return ::formatDurationUpToSeconds(milliseconds);
}
