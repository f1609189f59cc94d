#pragma once

#include "analysis/AnalysisOptions.h"
#include "core/ExtTreeItem.h"
#include "core/FlatInfo.h"
#include "core/ResultRecord.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TagrelayStayOpenProcess;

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

// What one engine's assembly found in a file; the driver makes the result from it.
struct AnalysisFindings {
    std::optional<ResultRecord> record; // absent when the assembly produced no summary or no parts
    int64_t duration = 0;               // milliseconds
    bool isImage = false;
    bool isVideo = false;
    bool isAudio = false;
    std::shared_ptr<FlatInfo> toolInfo;
    std::optional<ExtTreeItemList> treeData;
};

// The analysis of one file: made finished by the driver (or decoded from the helper's compact
// form) and handed over as std::shared_ptr<const VeltrixData>; afterwards every thread only reads
// it. The engines' assemblies that fill it live in their own files (MediaAssembly, ImageAssembly,
// TagToolAssembly, SystemImageAssembly, FileInfoAssembly).
class VeltrixData {
public:
    // A result without a record (initWithFile).
    explicit VeltrixData(QString path, AnalysisOptions options = {});
    // The finished result of an assembly: unknown when no kind was found, map location derived.
    VeltrixData(QString path, AnalysisOptions options, AnalysisFindings findings);

    const QString& filename() const { return m_filename; }
    const AnalysisOptions& options() const { return m_options; }
    int64_t duration() const { return m_duration; }
    bool isImage() const { return m_isImage; }
    bool isVideo() const { return m_isVideo; }
    bool isAudio() const { return m_isAudio; }
    bool isUnknown() const { return m_isUnknown; }
    const std::optional<ResultRecord>& dict() const { return m_dict; }
    const std::optional<MapLocation>& mapLocation() const { return m_mapLocation; }
    const std::shared_ptr<FlatInfo>& toolInfo() const { return m_toolInfo; }
    const std::optional<ExtTreeItemList>& treeData() const { return m_treeData; }

    // The entry points of one analysis (VeltrixData_driver.cpp): the finished result for the
    // path, or null when the chosen engine cannot read the file (logged). The engine choice: the
    // image engine (HEIF, HEIC and AVIF through its HEIF reader) when it takes the file as an
    // image, otherwise ExifTool through the bridge when the options choose it, otherwise the
    // media engine. The bridge is the calling worker's (may be null) and is used only during the
    // call.
    static std::shared_ptr<VeltrixData> dataAboutFileWithOptions(const QString& path, const AnalysisOptions& options);
    static std::shared_ptr<VeltrixData> dataAboutFileWithOptionsAndExifTool(const QString& path,
                                                                            const AnalysisOptions& options,
                                                                            TagrelayStayOpenProcess* bridge);
    // The media engine alone, same answer (doProcess).
    static std::shared_ptr<VeltrixData> dataAboutFileWithMediaEngine(const QString& path,
                                                                     const AnalysisOptions& options);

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
    // For results made by hand in tests.
    void setIsImage(bool v) { m_isImage = v; }
    void setIsVideo(bool v) { m_isVideo = v; }
    void setIsAudio(bool v) { m_isAudio = v; }
    void setIsUnknown(bool v) { m_isUnknown = v; }
    void setDict(std::optional<ResultRecord> v) { m_dict = std::move(v); }
    void setMapLocation(std::optional<MapLocation> v) { m_mapLocation = v; }

private:
    friend class VeltrixDataCodec;

    QString m_filename;
    AnalysisOptions m_options;
    int64_t m_duration = 0;
    bool m_isImage = false;
    bool m_isVideo = false;
    bool m_isAudio = false;
    bool m_isUnknown = false;
    std::optional<ResultRecord> m_dict;
    std::optional<MapLocation> m_mapLocation;
    std::shared_ptr<FlatInfo> m_toolInfo;
    std::optional<ExtTreeItemList> m_treeData;
};

using VeltrixDataPtr = std::shared_ptr<const VeltrixData>;
