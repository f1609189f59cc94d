/*
 * Lets an item through only when each active criterion accepts it, stopping at the first that
 * refuses.
 */
#include "pipeline/FilelistItemFilter.h"

bool FilelistItemFilter::isActive() const
{
    return hideUnknownFiles || !filenameSearch.isEmpty() || !globalSearch.isEmpty() || rules.isActive();
}

bool FilelistItemFilter::accepts(const FilelistItem& item) const
{
    if (hideUnknownFiles) {
        if (!item.isDone())
            return false;
        // A done item without a result passes this switch, but a global search or an active rule
        // set still turns it away.
        const VeltrixDataPtr data = item.veltrixData();
        if (data && data->isUnknown())
            return false;
    }
    if (!filenameSearch.isEmpty() && !item.prefixedPath().contains(filenameSearch, Qt::CaseInsensitive))
        return false;
    if (!globalSearch.isEmpty()) {
        const VeltrixDataPtr data = item.veltrixData();
        if (!data || !data->isContentHas(globalSearch))
            return false;
    }
    return rules.accepts(item);
}
