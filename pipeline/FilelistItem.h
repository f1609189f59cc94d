#pragma once

#include "analysis/VeltrixData.h"

#include <QIcon>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class FilelistItem;
using FilelistItemPtr = std::shared_ptr<FilelistItem>;

// Where the current item's file lies, with its full path, for the map command.
struct MapLocationInfo {
    double latitude = 0;
    double longitude = 0;
    QString filename;
    bool operator==(const MapLocationInfo&) const = default;
};

// One entry of a window's file list. Items are the same item only when they are the same object:
// every set and count of the pipeline is keyed by the object, so always hold them through
// FilelistItemPtr and never copy one.
//
// Ownership: the item owns its result (immutable, shared with whoever shows or exports it) and its
// icon. A window's list, a queue entry or a notice keeps the item alive.
//
// Threads: created on the main thread. The DataCacher's workers write the result, isDone and
// isFailed (under the DataCacher's processing lock); the main thread reads them at any time. Each
// read or write of the result or the icon is indivisible, and the flags are atomic, so readers
// never see a torn value. The icon and the busy mark belong to the file list table.
class FilelistItem {
public:
    static FilelistItemPtr itemWithFilenameAndPrefixedPath(const QString& filename, const QString& prefixedPath);

    FilelistItem(const FilelistItem&) = delete;
    FilelistItem& operator=(const FilelistItem&) = delete;

    const QString& filename() const { return m_filename; }
    const QString& prefixedPath() const { return m_prefixedPath; }

    QIcon icon() const;
    void setIcon(const QIcon& icon);
    bool iconSpinner() const { return m_iconSpinner.load(); }
    void setIconSpinner(bool value) { m_iconSpinner.store(value); }

    VeltrixDataPtr veltrixData() const;
    void setVeltrixData(VeltrixDataPtr data);
    bool isDone() const { return m_isDone.load(); }
    void setIsDone(bool value) { m_isDone.store(value); }
    bool isFailed() const { return m_isFailed.load(); }
    void setIsFailed(bool value) { m_isFailed.store(value); }
    // Why the analysis failed when the analysis itself knows more than the engines' log (for
    // example that the engine stopped responding); empty otherwise.
    QString failureReason() const;
    void setFailureReason(const QString& reason);

    // Absent without a result or when the result has no position.
    std::optional<MapLocationInfo> mapLocationInfo() const;

    // Back to new: no result, not done, not failed, no busy mark, no icon. Main thread only, and
    // only while no worker is analysing the item.
    void resetVeltrixData();

    // "FilelistItem: filename=<path>, isDone=YES|NO", for diagnostics.
    QString description() const;

private:
    FilelistItem(QString filename, QString prefixedPath);

    const QString m_filename;
    const QString m_prefixedPath;
    mutable std::mutex m_fieldsLock; // guards the fields below, one read or write at a time
    QIcon m_icon;
    VeltrixDataPtr m_veltrixData;
    QString m_failureReason;
    std::atomic<bool> m_iconSpinner{false};
    std::atomic<bool> m_isDone{false};
    std::atomic<bool> m_isFailed{false};
};
