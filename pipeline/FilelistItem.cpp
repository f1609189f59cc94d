/*
 * Keeps one file's two paths together with what its analysis leaves behind. The getters hand out
 * copies made under the mutex, so a caller can go on using a result or an icon after another
 * thread has replaced it. Each call locks by itself, so two reads in a row may see different
 * states.
 */
#include "pipeline/FilelistItem.h"

FilelistItem::FilelistItem(QString filename, QString prefixedPath)
    : m_filename(std::move(filename)), m_prefixedPath(std::move(prefixedPath))
{
}

FilelistItemPtr FilelistItem::itemWithFilenameAndPrefixedPath(const QString& filename, const QString& prefixedPath)
{
    // The constructor is private, so std::make_shared could not call it.
    return FilelistItemPtr(new FilelistItem(filename, prefixedPath));
}

QIcon FilelistItem::icon() const
{
    std::lock_guard lock(m_fieldsLock);
    return m_icon;
}

void FilelistItem::setIcon(const QIcon& icon)
{
    std::lock_guard lock(m_fieldsLock);
    m_icon = icon;
}

VeltrixDataPtr FilelistItem::veltrixData() const
{
    std::lock_guard lock(m_fieldsLock);
    return m_veltrixData;
}

void FilelistItem::setVeltrixData(VeltrixDataPtr data)
{
    VeltrixDataPtr previous;
    {
        std::lock_guard lock(m_fieldsLock);
        previous = std::exchange(m_veltrixData, std::move(data));
    }
    // A replaced result may be the last reference; let it go outside the lock.
}

QString FilelistItem::failureReason() const
{
    std::lock_guard lock(m_fieldsLock);
    return m_failureReason;
}

void FilelistItem::setFailureReason(const QString& reason)
{
    std::lock_guard lock(m_fieldsLock);
    m_failureReason = reason;
}

std::optional<MapLocationInfo> FilelistItem::mapLocationInfo() const
{
    // One pointer serves both the test and the read, so a reset in between cannot pull the result
    // away.
    const VeltrixDataPtr data = veltrixData();
    if (!data || !data->mapLocation())
        return std::nullopt;
    return MapLocationInfo{data->mapLocation()->latitude, data->mapLocation()->longitude, m_filename};
}

void FilelistItem::resetVeltrixData()
{
    // The setters for the result, the reason and the icon each take the non-recursive mutex, so
    // holding it around this sequence would deadlock.
    setVeltrixData(nullptr);
    setFailureReason(QString());
    setIsDone(false);
    setIsFailed(false);
    setIconSpinner(false);
    setIcon(QIcon());
}

QString FilelistItem::description() const
{
    return QStringLiteral("FilelistItem: filename=%1, isDone=%2")
        .arg(m_filename, isDone() ? QStringLiteral("YES") : QStringLiteral("NO"));
}
