/*
 * Gathers what the system knows about one file and turns it into labelled rows. getFileInfo fills
 * a GeneralInfo from the file's status, the MIME database, its extended attributes and, on
 * request, its digests. prepareFileStream makes items of the values that are present and marks
 * where each is to be left out; prepareFileInfo runs both and puts the items into the order of the
 * flat view. A value that cannot be had travels as an empty optional and ends up as no row.
 * Failures are not reported: a missing file still gets its name, location and a size of zero.
 */
#include "analysis/FileInfoAssembly.h"

#include "core/FileHash.h"
#include "core/NativePath.h"
#include "core/Utilities.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QTimeZone>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <sys/stat.h>

namespace {

// Freedesktop attributes first; a file copied from a Mac may still carry the Finder's.
const QString kXdgComment = QStringLiteral("user.xdg.comment");
const QString kXdgOrigin = QStringLiteral("user.xdg.origin.url");
const QString kXdgReferrer = QStringLiteral("user.xdg.referrer.url");
const QString kXdgCreator = QStringLiteral("user.xdg.creator");
const QString kXdgTags = QStringLiteral("user.xdg.tags");
// Linux keeps the attributes of ordinary users in the "user." namespace, hence that prefix before
// Apple's own names.
const QString kMacComment = QStringLiteral("user.com.apple.metadata:kMDItemFinderComment");
const QString kMacWhereFroms = QStringLiteral("user.com.apple.metadata:kMDItemWhereFroms");
const QString kMacAuthors = QStringLiteral("user.com.apple.metadata:kMDItemAuthors");
const QString kMacDownloadedDate = QStringLiteral("user.com.apple.metadata:kMDItemDownloadedDate");
const QString kMacUserTags = QStringLiteral("user.com.apple.metadata:_kMDItemUserTags");

QString localizedDate(const QDateTime& when)
{
    // Long date, and a time with seconds but without the zone name (the "medium" time style).
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In Qt's time formats "t" stands for the time zone. "HH:mm:ss t" loses the letter here and
    // the space left behind in the trimming below.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

// "yyyy-MM-dd'T'HH:mm:ssZZZZZ" in the local time zone: "+01:00", or "Z" at offset zero.
QString machineDate(const QDateTime& when)
{
    const QDateTime local = when.toLocalTime();
    // The offset that applies at that moment, so a summer date keeps its summer offset when it is
    // shown in winter.
    const int offset = local.offsetFromUtc();
    QString zone = QStringLiteral("Z");
    if (offset != 0) {
        // The sign is taken off before the division and put back as a character: -12600 seconds
        // are 210 minutes and give "-03:30". Dividing the negative number would put a minus into
        // the minutes too.
        const int minutes = std::abs(offset) / 60;
        zone = QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + zone;
}

// A text as it is; a non-empty list of texts joined by ",\n"; anything else nothing.
std::optional<QString> textOrList(const std::optional<QVariant>& value)
{
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QString)
        return value->toString();
    if (value->typeId() == QMetaType::QVariantList) {
        const QStringList items = value->toStringList();
        if (!items.isEmpty())
            return items.join(QStringLiteral(",\n"));
    }
    return std::nullopt;
}

std::optional<QString> attributeText(const QString& name, const QString& path)
{
    return textOrList(Utilities::extendedAttribute(name, path));
}

std::optional<QString> downloadedDates(const QString& path)
{
    const std::optional<QVariant> value = Utilities::extendedAttribute(kMacDownloadedDate, path);
    if (!value)
        return std::nullopt;
    QStringList texts;
    // A single value is wrapped into a list, so one loop handles both forms. Entries that are not
    // dates are passed over, and if none remains the answer is absent rather than an empty text.
    const QVariantList dates = value->typeId() == QMetaType::QVariantList ? value->toList() : QVariantList{*value};
    for (const QVariant& d : dates)
        if (d.typeId() == QMetaType::QDateTime)
            texts.append(localizedDate(d.toDateTime()));
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(QStringLiteral(",\n"));
}

std::optional<QString> tagNames(const QString& path)
{
    QStringList names;
    // The Freedesktop attribute wins by being there, even if it names no tag; the Finder's is read
    // only without it.
    if (const auto xdg = Utilities::extendedAttributeData(kXdgTags, path)) {
        for (const QString& tag : QString::fromUtf8(*xdg).split(QLatin1Char(','), Qt::SkipEmptyParts))
            names.append(tag.trimmed());
    } else if (const auto mac = Utilities::extendedAttribute(kMacUserTags, path)) {
        // The Finder stores "name\ncolour index".
        for (const QString& tag : mac->toStringList())
            names.append(tag.section(QLatin1Char('\n'), 0, 0));
    }
    // Skipping empty parts does not catch a part made of spaces, which becomes empty by trimming:
    // "a, ,b" would otherwise show a gap between a and b. A null QString compares equal to an
    // empty one, so this removes both.
    names.removeAll(QString());
    if (names.isEmpty())
        return std::nullopt;
    return names.join(QStringLiteral(", "));
}

// Enough of the file for the content rules of the MIME database, read through the byte path
// (QFile would open a name that is not UTF-8 as another).
QByteArray firstBytes(const QString& path)
{
    // The caller has seen a regular file, but the path may have changed since. O_NONBLOCK keeps
    // the open from waiting on a FIFO, O_NOCTTY keeps a terminal from becoming the controlling
    // one, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A file that cannot be opened gives empty bytes, not an error, which leaves its name as the
    // clue to the type.
    if (fd < 0)
        return QByteArray();
    QByteArray bytes(16384, Qt::Uninitialized);
    qsizetype filled = 0;
    // A read may deliver less than was asked for, so the loop goes on until the buffer is full,
    // the file ends or an error comes. For a file of 100 bytes the first read fills 100 and the
    // second answers 0.
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        // A signal interrupted the read before it delivered anything; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += n;
    }
    ::close(fd);
    // The buffer was not initialised, so the part that no read has filled must be cut off before
    // it is handed out.
    bytes.truncate(filled);
    return bytes;
}

// Cuts the stamp to milliseconds: 1 s and 500000000 ns give 1500. The nanoseconds count forward
// before 1970 too, so -1 s and 750000000 ns give -250. The result is in local time, which
// localizedDate relies on, as it takes date and time from it unconverted.
QDateTime dateOf(const struct statx_timestamp& stamp)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000);
}

QMimeType mimeTypeOf(const QString& path, const struct stat& st)
{
    const QMimeDatabase db;
    // Only regular files are opened for a look at their content: opening a FIFO would block.
    if (S_ISREG(st.st_mode))
        return db.mimeTypeForFileNameAndData(NativePath::displayed(path), firstBytes(path));
    if (S_ISDIR(st.st_mode))
        return db.mimeTypeForName(QStringLiteral("inode/directory"));
    if (S_ISFIFO(st.st_mode))
        return db.mimeTypeForName(QStringLiteral("inode/fifo"));
    if (S_ISSOCK(st.st_mode))
        return db.mimeTypeForName(QStringLiteral("inode/socket"));
    if (S_ISCHR(st.st_mode))
        return db.mimeTypeForName(QStringLiteral("inode/chardevice"));
    if (S_ISBLK(st.st_mode))
        return db.mimeTypeForName(QStringLiteral("inode/blockdevice"));
    // An invalid type, for which getFileInfo leaves kind and UTI absent.
    return {};
}

QString combinedSize(const GeneralInfo& general)
{
    const QString bytes = QStringLiteral("%1 bytes").arg(general.filesizeinbytes.value_or(QStringLiteral("0")));
    const QString size = general.filesize.value_or(QString());
    // The byte count is not shown twice: a readable size of "512 bytes" stands alone, while "1.5
    // KB" for 1500 bytes becomes "1.5 KB (1500 bytes)".
    return size == bytes ? bytes : QStringLiteral("%1 (%2)").arg(size, bytes);
}

} // namespace

void FileInfoAssembly::getFileInfo(const QString& filename, const AnalysisOptions& options, GeneralInfo& general)
{
    // Links are resolved first, so size, dates and attributes are those of the target. An empty
    // answer falls back to the name as given.
    const QString canonical = NativePath::canonical(filename);
    const QString path = canonical.isEmpty() ? filename : canonical;

    struct stat st {};
    // A failure here is carried on as exists being false: the size reads 0, and dates, type,
    // attributes and digests are skipped.
    const bool exists = ::stat(nativePath(path).constData(), &st) == 0;
    const int64_t size = exists ? static_cast<int64_t>(st.st_size) : 0;
    general.filesize =
        options.useSIUnits ? Utilities::filesizeToMacHumanString(size) : Utilities::filesizeToBase2HumanString(size);
    general.filesizeinbytes = QString::asprintf("%llu", static_cast<unsigned long long>(size));

    if (exists) {
        struct statx times {};
        // Asked in addition to stat, which has no birth time. If it fails, the modification time
        // comes from stat, in whole seconds.
        const bool timed = ::statx(AT_FDCWD, nativePath(path).constData(), 0, STATX_MTIME | STATX_BTIME, &times) == 0;
        const QDateTime modified = timed ? dateOf(times.stx_mtime) : QDateTime::fromSecsSinceEpoch(st.st_mtime);
        // Not every file system records a birth time; the modification time is the closest truth.
        const QDateTime created = timed && (times.stx_mask & STATX_BTIME) ? dateOf(times.stx_btime) : modified;
        general.localizedModificationDate = localizedDate(modified);
        general.localizedCreationDate = localizedDate(created);
        general.modificationDate = machineDate(modified);
        general.creationDate = machineDate(created);

        const QMimeType type = mimeTypeOf(path, st);
        if (type.isValid()) {
            general.fileKind = type.comment();
            general.fileUTI = type.name();
        }
    }

    // Most files hold no extended attribute at all: one listing spares a lookup of each name.
    const std::optional<QStringList> attributes =
        exists && !options.skipExtAttributes ? Utilities::listExtendedAttributesOnFileAtPath(path) : std::nullopt;
    // Absent for a missing file or when the options skip attributes, and empty when the file has
    // none; in these cases the fields below are left as they are.
    if (attributes && !attributes->isEmpty()) {
        general.finderComment = attributeText(kXdgComment, path);
        if (!general.finderComment)
            general.finderComment = attributeText(kMacComment, path);
        // Linux has no Finder labels: fileLabelName stays absent.
        if (const auto origin = attributeText(kXdgOrigin, path)) {
            // The origin comes first and the referrer, if there is one, on a line after it. The
            // Finder's list, which may hold several addresses itself, is the fallback when no
            // origin is recorded.
            QStringList froms{*origin};
            addStringIfNotEmpty(froms, attributeText(kXdgReferrer, path));
            general.fileFrom = froms.join(QStringLiteral(",\n"));
        } else {
            general.fileFrom = attributeText(kMacWhereFroms, path);
        }
        general.fileAuthors = attributeText(kXdgCreator, path);
        if (!general.fileAuthors)
            general.fileAuthors = attributeText(kMacAuthors, path);
        general.fileFromDate = downloadedDates(path);
        general.fileTagNames = tagNames(path);
    }

    // Limited to regular files, since reading a FIFO or a device to its end could block or go on
    // without end.
    if (exists && options.computeFileHashes && S_ISREG(st.st_mode)) {
        // One read of the file for both digests: reading is what costs on large files.
        if (const auto digests = FileHash::hashesOfFileAtPath(path, {HashAlgorithm::MD5, HashAlgorithm::SHA1})) {
            // The digests are taken by position, in the order in which the algorithms were asked
            // for above. Changing that order means changing these two lines with it.
            general.md5 = digests->at(0);
            general.sha1 = digests->at(1);
        }
    }
}

namespace {

// One row before absent values are sorted out. The skip fields name the places where the row is
// left out, so a row without flags appears in each of them.
struct FileRow {
    const char* key;
    const char* label;
    std::optional<QString> value;
    bool skipInExtended = false;
    bool skipInExport = false;
    bool skipInComparison = false;
    bool isPrivateInfo = false;
};

// Bits to be combined: Extended | Comparison is 5 and sets skipInExtended and skipInComparison,
// leaving the row to the export.
enum Flags : unsigned { None = 0, Extended = 1, Export = 2, Comparison = 4, Private = 8 };

FileRow row(const char* key, const char* label, std::optional<QString> value, unsigned flags = None)
{
    // Filled by position, so the order must match the fields of FileRow. The last four are all
    // bool, and a swap among them would still compile.
    return {key,
            label,
            std::move(value),
            (flags & Extended) != 0,
            (flags & Export) != 0,
            (flags & Comparison) != 0,
            (flags & Private) != 0};
}

} // namespace

QList<SourceItem> FileInfoAssembly::prepareFileStream(const QString& path, const GeneralInfo& g)
{
    const QFileInfo info(path); // the name's parts only: nothing here reads the disk
    // Size and dates come in two forms that share a label, and the flags keep them apart. Extended
    // output and comparison get the combined size, the export the two separate ones. The machine
    // dates go to the export and the comparison leaves them out, while the localized ones are kept
    // from the export. Name and location are those of the path as given, even where the other
    // values describe a link's target.
    const FileRow rows[] = {
        row("FileName", "Name", info.fileName()),
        row("FileSize", "Size", g.filesize, Extended | Comparison),
        row("FileSizeAndBytes", "Size", combinedSize(g), Export),
        row("FileSizeInBytes", "Size", g.filesizeinbytes, Extended | Comparison),
        row("FileKind", "Kind", g.fileKind, Private),
        row("FileUTI", "UTI", g.fileUTI, Private),
        row("FileLocation", "Location", info.path(), Private),
        row("LocalizedCreationDate", "Created", g.localizedCreationDate, Export),
        row("CreationDate", "Created", g.creationDate, Extended | Comparison),
        row("LocalizedModificationDate", "Modified", g.localizedModificationDate, Export),
        row("ModificationDate", "Modified", g.modificationDate, Extended | Comparison),
        row("FileFinderComment", "Finder comment", g.finderComment, Private),
        row("FileLabel", "Label", g.fileLabelName, Private),
        row("FileTags", "Tags", g.fileTagNames, Private),
        row("FileFrom", "Downloaded From", g.fileFrom, Private),
        row("FileAuthors", "Authors", g.fileAuthors, Private),
        row("FileFromDate", "Downloaded Date", g.fileFromDate, Private),
        row("MD5Hash", "MD5 hash", g.md5),
        row("SHA1Hash", "SHA1 hash", g.sha1),
    };
    QList<SourceItem> items;
    for (const FileRow& r : rows) {
        // Only absence drops a row; a value that is present but empty still makes one.
        if (!r.value)
            continue;
        items.append({QString::fromLatin1(r.key), QString::fromLatin1(r.label), *r.value, r.skipInExtended,
                      r.skipInExport, r.skipInComparison, r.isPrivateInfo});
    }
    return items;
}

std::shared_ptr<FlatInfo> FileInfoAssembly::prepareFileInfo(const QString& path, const AnalysisOptions& options)
{
    GeneralInfo g;
    getFileInfo(path, options, g);
    const QList<SourceItem> items = prepareFileStream(path, g);
    // The returned pointer refers into items, which is constant and outlives its use in the loop
    // below. The first match wins, so keys have to be unique among the rows.
    const auto find = [&](const QString& key) -> const SourceItem* {
        for (const SourceItem& item : items)
            if (item.key == key)
                return &item;
        return nullptr;
    };
    // The flat rows keep their own order: sizes and dates grouped, extended attributes after them.
    static const char* const order[] = {"FileName",
                                        "FileSize",
                                        "FileSizeInBytes",
                                        "FileSizeAndBytes",
                                        "FileKind",
                                        "FileUTI",
                                        "FileLocation",
                                        "LocalizedCreationDate",
                                        "LocalizedModificationDate",
                                        "CreationDate",
                                        "ModificationDate",
                                        "FileFinderComment",
                                        "FileLabel",
                                        "FileFrom",
                                        "FileAuthors",
                                        "FileFromDate",
                                        "FileTags",
                                        "MD5Hash",
                                        "SHA1Hash"};
    auto info = std::make_shared<FlatInfo>();
    // This list decides what gets in, not just the order: a row added to prepareFileStream but not
    // to it would be missing here without notice. A key whose row was dropped for want of a value
    // is passed over.
    for (const char* key : order) {
        const SourceItem* item = find(QString::fromLatin1(key));
        if (!item)
            continue;
        auto flat = FlatItem::itemWithKeyLabelRawValue(item->key, item->label, item->value.plainText());
        // The item is created from key, label and text alone, so the four marks have to be carried
        // over one by one.
        flat->skipInExtended = item->skipInExtended;
        flat->skipInExport = item->skipInExport;
        flat->skipInComparison = item->skipInComparison;
        flat->isPrivateInfo = item->isPrivateInfo;
        info->addItem(flat);
    }
    return info;
}
