/*
 * Shows a result's stream lines as a read-only list and turns a double click into the tree id of
 * the matching extended group. setContent keeps the result and fills the model from it;
 * treeIdForLine later reads both, so the two must come from the same result. The text has the
 * application's size until setSettings supplies a scale.
 */
#include "app/panes/StreamsTable.h"

#include "app/panes/GeneralOutlineDelegate.h"
#include "app/panes/ParameterTreeModel.h"
#include "pipeline/Settings.h"

#include <QApplication>
#include <QHeaderView>

StreamsTable::StreamsTable(QWidget* parent)
    : QTreeView(parent), m_model(new ParameterTreeModel(this)), m_delegate(new GeneralOutlineDelegate(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    setHeaderHidden(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    header()->resizeSection(ParameterTreeModel::NameColumn, 90);
    m_delegate->attachTo(this);
    connect(this, &QAbstractItemView::doubleClicked, this, &StreamsTable::lineDoubleClicked);
    applyFontSize();
}

StreamsTable::~StreamsTable() = default;

void StreamsTable::setContent(std::shared_ptr<const VeltrixData> data)
{
    m_data = std::move(data);
    const GeneralInfo* general = m_data ? m_data->generalInfo() : nullptr;
    if (general && general->streams)
        m_model->setTree(general->streams->content);
    else
        m_model->clear();
    setCurrentIndex(QModelIndex());
    resizeColumnToContents(ParameterTreeModel::NameColumn);
}

void StreamsTable::clear()
{
    setContent(nullptr);
}

// The settings object is not owned and must stay valid until it is replaced, since the next call
// disconnects from it. Without that disconnect, a change in the earlier object would still reach
// this table.
void StreamsTable::setSettings(Settings* settings)
{
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    m_delegate->setSettings(settings);
    if (settings)
        connect(settings, &Settings::changed, this, [this](const QString& key) {
            if (key == SettingKeys::extFontSize)
                applyFontSize();
        });
    applyFontSize();
}

void StreamsTable::setWrapLongLines(bool wrap)
{
    m_delegate->setWrapLongLines(wrap);
}

void StreamsTable::applyFontSize()
{
    const double scale = m_settings ? m_settings->textScale() : 1.0;
    QFont f = font();
    // Scaled from the application's font, not the table's current one, so repeated calls do not
    // add up: 10 points at a scale of 1.5 give 15 each time.
    f.setPointSizeF(QApplication::font(this).pointSizeF() * scale);
    setFont(f);
    resizeColumnToContents(ParameterTreeModel::NameColumn);
}

std::optional<QString> StreamsTable::treeIdForLine(int row) const
{
    const ExtTreeItem* line = m_model->nodeAt(m_model->index(row, 0));
    const ExtTreeItemList* extended = m_data ? m_data->extendedContent() : nullptr;
    if (!line || !line->isMediaStream() || !line->key() || !extended)
        return std::nullopt;
    // Counts only nodes with the line's key: for stream index 1 the first match has position 0 and
    // is passed over, the second is answered. An index past the last match gives no id.
    uint64_t position = 0;
    for (const ExtTreeItemPtr& node : *extended) {
        if (!node || node->key() != line->key())
            continue;
        if (position++ == line->mediaStreamIndex())
            return ParameterTreeModel::treeIdForNode(*node);
    }
    return std::nullopt;
}

void StreamsTable::lineDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (const std::optional<QString> id = treeIdForLine(index.row()))
        emit streamActivated(*id);
}
