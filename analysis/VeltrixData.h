#pragma once

#include "core/ExtTreeItem.h"
#include "core/FlatInfo.h"
#include "core/ResultRecord.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class TagrelayStayOpenProcess;
class oMediaInfo;
class oEXIV2;
class ExifToolImageInfo;

// One parameter of an export record. name and value are absent when the stream lacks the key.
struct ExportItem {
    QString option;
    std::optional<QString> name;
    std::optional<StyledText> value;
};

// What the structured exports write: per group (in display order) its streams, each a list of
// items in export order; plus the analysed file's path ("_FileName").
struct ExportRecord {
    struct Group {
        QString name;
        QList<QList<ExportItem>> streams;
    };
    QList<Group> groups;
    QString fileName;
};

struct MapLocation {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const MapLocation&) const = default;
};

// The analysis of one file. Created, configured and filled by one worker thread in one call;
// once handed over (as std::shared_ptr<const VeltrixData>) every thread only reads it. The kind
// flags are set only by the driver and the media summary. The ExifTool bridge is the worker's:
// referenced here, never owned.
class VeltrixData {
public:
    explicit VeltrixData(QString path);  // initWithFile

    // Applies the analysis options that are present ("useSIUnits", "useSlowThumbProcessing",
    // "displayOtherTracksInGeneral", "computeFileHashes", "skipExtAttributes", "videoUtility");
    // an absent map changes nothing.
    void setInitOptions(const std::optional<QVariantMap>& options);

    const QString& filename() const { return m_filename; }
    int64_t duration() const { return m_duration; }
    bool useSIUnits() const { return m_useSIUnits; }
    bool isImage() const { return m_isImage; }
    bool isVideo() const { return m_isVideo; }
    bool isAudio() const { return m_isAudio; }
    bool isUnknown() const { return m_isUnknown; }
    bool useSlowThumbProcessing() const { return m_useSlowThumbProcessing; }
    bool otherTracksInGeneral() const { return m_otherTracksInGeneral; }
    bool computeFileHashes() const { return m_computeFileHashes; }
    bool skipExtAttributes() const { return m_skipExtAttributes; }
    const std::optional<ResultRecord>& dict() const { return m_dict; }
    bool useExiftoolForVideo() const { return m_useExiftoolForVideo; }
    const std::optional<MapLocation>& mapLocation() const { return m_mapLocation; }
    TagrelayStayOpenProcess* exiftool() const { return m_exiftool; }
    const std::shared_ptr<FlatInfo>& toolInfo() const { return m_toolInfo; }
    const std::optional<ExtTreeItemList>& treeData() const { return m_treeData; }

    void setFilename(QString v) { m_filename = std::move(v); }
    void setDuration(int64_t v) { m_duration = v; }
    void setUseSIUnits(bool v) { m_useSIUnits = v; }
    void setUseSlowThumbProcessing(bool v) { m_useSlowThumbProcessing = v; }
    void setOtherTracksInGeneral(bool v) { m_otherTracksInGeneral = v; }
    void setComputeFileHashes(bool v) { m_computeFileHashes = v; }
    void setSkipExtAttributes(bool v) { m_skipExtAttributes = v; }
    void setUseExiftoolForVideo(bool v) { m_useExiftoolForVideo = v; }
    void setMapLocation(std::optional<MapLocation> v) { m_mapLocation = v; }
    void setExiftool(TagrelayStayOpenProcess* v) { m_exiftool = v; }
    void setToolInfo(std::shared_ptr<FlatInfo> v) { m_toolInfo = std::move(v); }
    void setTreeData(std::optional<ExtTreeItemList> v) { m_treeData = std::move(v); }

    // Drops the result record and the path.
    void release();

    // File information, on the analysis's worker thread. getFileInfo fills the file keys of the
    // summary; prepareFileStream turns them into the "File" rows every engine assembly puts
    // first; prepareFileInfo gives the same rows as flat items. A file that vanished still gives
    // a size of 0 and the rows that need no attributes.
    void getFileInfo(GeneralInfo& general) const;
    QList<SourceItem> prepareFileStream(const GeneralInfo& general) const;
    std::shared_ptr<FlatInfo> prepareFileInfo() const;

    // The entry points of one analysis: a new object for the path with the options applied and
    // the engine choice run; null when the chosen engine cannot read the file. The bridge is the
    // calling worker's (may be null); the object only references it during the call.
    static std::shared_ptr<VeltrixData> dataAboutFileWithOptions(const QString& path,
                                                                 const std::optional<QVariantMap>& options);
    static std::shared_ptr<VeltrixData> dataAboutFileWithOptionsAndExifTool(const QString& path,
                                                                             const std::optional<QVariantMap>& options,
                                                                             TagrelayStayOpenProcess* bridge);

    // The engine choice: the image engine (HEIF, HEIC and AVIF through its HEIF reader) when it
    // takes the file as an image, otherwise ExifTool through the bridge when the options choose
    // it, otherwise the media engine. False when the chosen engine
    // cannot read the file (logged).
    bool doProcessWithImages();

    // The media engine alone: opens the file with the media library and stores the record, the
    // kind flags and the map location. False when the library cannot open the file (logged).
    bool doProcess();

    // Media path, on the worker thread, with a media object that has opened the file.
    // prepareMediainfoGeneral runs first: it sets the duration and, through
    // _dataFillGeneralStreamsFrom, the summary lines and the video/audio flags.
    GeneralInfo prepareMediainfoGeneral(oMediaInfo& mi);
    void _dataFillGeneralStreamsFrom(oMediaInfo& mi, GeneralInfo& general);
    ResultRecord prepareMediainfoData(oMediaInfo& mi, const GeneralInfo& general) const;
    static void _addStreamItemsToData(StreamDict& stream, QStringList& exportKeys, ExtTreeItemList& nodes,
                                      const QString& key, const QString& displayName, const QString& value);
    // The library's text report as a tree (diagnostics).
    static ExtTreeItemList completeMediaInfo(oMediaInfo& mi);

    // Image path, on the worker thread, with an image engine object that read the file.
    GeneralInfo prepareExiv2General(const oEXIV2& image) const;
    void _dataFillImageGeneralStreams(const oEXIV2& image, GeneralInfo& general) const;
    // Absent when the object holds no image.
    std::optional<ResultRecord> prepareExiv2Data(const oEXIV2& image, const GeneralInfo& general) const;
    // One section's items to tree nodes, data entries and export keys; maker-note tags are
    // grouped by their library group. Always true.
    // "W x H (N.N MP)" above 0.3 megapixels, "W x H" otherwise.
    static QString _imageSizeMP(const QString& width, const QString& height);
    static bool _splitIfdItems(const QList<SourceItem>& items, const QString& section, ExtTreeItemList& nodes,
                               StreamDict& data, QStringList& exportKeys);
    // Splits a section and, when it shows anything, adds it to the record as one single-stream
    // group titled displayName.
    static void _appendSection(ResultRecord& record, const QList<SourceItem>& items, const QString& section,
                               const QString& displayName);

    // Tag-tool path, on the worker thread that owns the bridge: the summary (also sets the
    // duration from ExifTool's numeric Duration) and the groups, "File" first, one per group.
    GeneralInfo prepareExiftoolGeneral(const ExifToolImageInfo& info);
    ResultRecord prepareExiftoolData(const ExifToolImageInfo& info, const GeneralInfo& general) const;

    // System-image path, on the image decoder alone (no caller yet): the first image's
    // properties as flat items keyed "Group.Property", its summary, and a tree stored as
    // treeData. imageioInfoFromFile answers null when the decoder cannot open the file.
    static std::shared_ptr<FlatInfo> imageioInfoFromFile(const QString& path);
    GeneralInfo prepareImageioGeneral(const FlatInfo& info) const;
    ResultRecord prepareImageioExtended(const FlatInfo& info, const FlatInfo& fileInfo, const GeneralInfo& general);

    // Readers of the finished result; all answer absent, false or "" without a record.
    const GeneralInfo* generalInfo() const { return m_dict ? &m_dict->general : nullptr; }
    const ExtTreeItemList* extendedContent() const { return m_dict ? &m_dict->extended : nullptr; }
    const QMap<QString, QList<StreamDict>>* data() const { return m_dict ? &m_dict->data : nullptr; }
    std::optional<QString> format() const;
    std::optional<QString> formatProfile() const;
    bool hasPreviews() const;
    bool hasCover() const;
    std::optional<ExportRecord> computeExportInfo() const { return computeExportInfoWithoutFilePrivate(false); }
    std::optional<ExportRecord> computeExportInfoWithoutFilePrivate(bool skipPrivate) const;
    QString stringForExportText() const;
    QString stringForExportTextWithoutFilePrivate() const;
    QString stringForExportGeneral() const;
    static void _convertFromDataArray(const ExtTreeItemList& nodes, QStringList& lines, bool skipPrivate);
    std::optional<ExtTreeItemList> _extendedContentFromFlatInfo() const;
    // The group names of the record in display order: as the extended view first shows them,
    // then any others by name.
    QStringList groupNamesInDisplayOrder() const;

    // Content search over the extended view; a leaf matches when its name or value contains the
    // text, ignoring case. Group titles never match themselves.
    std::optional<ExtTreeItemList> extendedContentHaving(const std::optional<QString>& text) const;
    static ExtTreeItemList extTree(const ExtTreeItemList& nodes, const QString& text);
    bool isContentHas(const std::optional<QString>& text) const;
    static bool isContentArray(const ExtTreeItemList& nodes, const QString& text);
    // GPS of an image, or the ISO 6709 location of a QuickTime-family media file.
    std::optional<MapLocation> findMapLocation() const;

protected:
    // For the driver and the media summary, which decide the kind.
    void setIsImage(bool v) { m_isImage = v; }
    void setIsVideo(bool v) { m_isVideo = v; }
    void setIsAudio(bool v) { m_isAudio = v; }
    void setIsUnknown(bool v) { m_isUnknown = v; }
    void setDict(std::optional<ResultRecord> v) { m_dict = std::move(v); }

private:
    friend class VeltrixDataCodec;

    // The media engine's reading of the file; false (logged) when the library cannot open it.
    bool _readWithMediaInfo(std::optional<GeneralInfo>& general, std::optional<ResultRecord>& parts);
    // Stores the record when the engine gave both halves, then derives the unknown kind and the
    // map location.
    void _finishAnalysis(std::optional<GeneralInfo> general, std::optional<ResultRecord> parts);

private:
    QString m_filename;
    int64_t m_duration = 0;
    bool m_useSIUnits = true;
    bool m_isImage = false;
    bool m_isVideo = false;
    bool m_isAudio = false;
    bool m_isUnknown = false;
    bool m_useSlowThumbProcessing = false;
    bool m_otherTracksInGeneral = false;
    bool m_computeFileHashes = false;
    bool m_skipExtAttributes = false;
    std::optional<ResultRecord> m_dict;
    bool m_useExiftoolForVideo = false;
    std::optional<MapLocation> m_mapLocation;
    TagrelayStayOpenProcess* m_exiftool = nullptr;
    std::shared_ptr<FlatInfo> m_toolInfo;
    std::optional<ExtTreeItemList> m_treeData;
};

using VeltrixDataPtr = std::shared_ptr<const VeltrixData>;
