#pragma once

#include "core/ExtTreeItem.h"
#include "core/SourceItem.h"
#include "core/StyledText.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>

// What a stream dictionary holds under one parameter key.
struct DataEntry {
    QString name;
    StyledText value;
    bool skipInComparison = false;
    bool isPrivateInfo = false;

    bool operator==(const DataEntry&) const = default;
};

// One stream's parameters by key; the order lives in the export key list and in the tree.
// A sorted list, not a map or a hash: a map costs a node of its own per entry and a hash reserves
// room for dozens of entries, and a list keeps thousands of results with some forty entries each.
// Implicitly shared like the Qt containers, so copies are cheap.
class StreamDict {
public:
    using Entry = std::pair<QString, DataEntry>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DataEntry;
        using difference_type = qsizetype;
        using pointer = const DataEntry*;
        using reference = const DataEntry&;

        const_iterator() = default;
        explicit const_iterator(QList<Entry>::const_iterator at) : m_at(at) {}
        const QString& key() const { return m_at->first; }
        const DataEntry& value() const { return m_at->second; }
        const DataEntry& operator*() const { return m_at->second; }
        const DataEntry* operator->() const { return &m_at->second; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        QList<Entry>::const_iterator m_at;
    };

    StreamDict() = default;
    StreamDict(std::initializer_list<Entry> entries);

    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator constFind(const QString& key) const;
    bool contains(const QString& key) const { return constFind(key) != end(); }
    // The entry under key, or an empty one.
    DataEntry value(const QString& key) const;
    // Replaces an entry already under key.
    void insert(const QString& key, DataEntry entry);
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList keys() const;
    void reserve(qsizetype size) { m_entries.reserve(size); }
    // Gives back the room left over from growing, once the stream is complete.
    void squeeze() { m_entries.squeeze(); }

    bool operator==(const StreamDict&) const = default;

private:
    QList<Entry>::const_iterator lowerBound(const QString& key) const;

    QList<Entry> m_entries;
};

// The summary lines of a media file by stream kind.
struct StreamSummaryDict {
    QString container;
    ExtTreeItemList video;
    ExtTreeItemList audio;
    ExtTreeItemList subtitles;
    ExtTreeItemList menu;

    bool operator==(const StreamSummaryDict&) const = default;
};

struct StreamSummary {
    ExtTreeItemList content;               // the quick-info pane's summary list
    std::optional<StreamSummaryDict> dict; // media path only

    bool operator==(const StreamSummary&) const = default;
};

// Encoded image bytes, or an already decoded picture.
using CoverData = std::variant<std::monostate, QByteArray, QImage>;

// The summary of one file. An absent optional is a key the engine did not fill; the media path
// fills its values with "" rather than leaving them absent.
struct GeneralInfo {
    std::optional<QString> filesize;
    std::optional<QString> filesizeinbytes;
    std::optional<QString> localizedCreationDate;
    std::optional<QString> localizedModificationDate;
    std::optional<QString> creationDate;
    std::optional<QString> modificationDate;
    std::optional<QString> fileKind;
    std::optional<QString> fileUTI;
    std::optional<QString> finderComment;
    std::optional<QString> fileLabelName;
    std::optional<QString> fileFrom;
    std::optional<QString> fileAuthors;
    std::optional<QString> fileFromDate;
    std::optional<QString> fileTagNames;
    std::optional<QString> md5;
    std::optional<QString> sha1;
    std::optional<QString> format;
    std::optional<QString> formatProfile;
    std::optional<QString> duration;
    std::optional<QString> bitrate;
    std::optional<QString> imageSize;
    std::optional<QString> imageSizeMP;
    CoverData coverData;
    std::optional<QString> thumbCount;
    std::optional<StreamSummary> streams;
    std::optional<double> latitude;  // "Latitude"
    std::optional<double> longitude; // "Longitude"

    bool hasCoverData() const { return !std::holds_alternative<std::monostate>(coverData); }
    // True when no key at all is filled.
    bool isEmpty() const;
    // The stream lines compare as node pointers.
    bool operator==(const GeneralInfo&) const = default;
};

// The result of one analysed file. Complete when handed over; nobody changes it afterwards.
// Invariant: every group of exportOptions exists in data with a list of the same length, and
// exportOptions[g][i] lists keys of data[g][i] in display order.
struct ResultRecord {
    GeneralInfo general;
    ExtTreeItemList extended;
    QMap<QString, QList<StreamDict>> data;
    QMap<QString, QList<QStringList>> exportOptions;
};

// One stream built from its source items in display order.
struct AssembledStream {
    StreamDict dict;
    QStringList exportKeys;
    ExtTreeItemList nodes;
};

// The one rule by which every engine assembly turns a stream's source items into its data
// dictionary, its export key list and its tree nodes: a repeated key replaces the earlier data
// entry; skipInExport keeps a key out of the list; skipInExtended keeps a node out of the tree.
AssembledStream assembleStream(const QList<SourceItem>& items);

// Appends an assembled stream to data[group] and exportOptions[group] (same position in both)
// and answers the stream's nodes, to become the children of its group tree.
ExtTreeItemList appendStream(ResultRecord& record, const QString& group, AssembledStream stream);
