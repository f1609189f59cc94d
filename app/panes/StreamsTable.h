#pragma once

#include "analysis/VeltrixData.h"

#include <QTreeView>

#include <memory>

class GeneralOutlineDelegate;
class ParameterTreeModel;
class Settings;

// The summary pane's table of stream lines: one row per line of the result's summary ("Video",
// "AVC, 1920x1080, 25 fps - Title"), titles in italics. A double click on a media stream's line
// answers the tree id of that stream's group in the extended tree, so the window can show it.
//
// Ownership: owns its model and delegate; shares the result it shows. Threads: main thread only.
// Failures: a result without summary lines shows an empty table.
class StreamsTable : public QTreeView {
    Q_OBJECT
public:
    explicit StreamsTable(QWidget* parent = nullptr);
    ~StreamsTable() override;

    void setContent(std::shared_ptr<const VeltrixData> data);
    void clear();
    const std::shared_ptr<const VeltrixData>& content() const { return m_data; }

    // Reads "extFontSize", "wrapLongLines" and "extParameterRightAlign" and follows them.
    void setSettings(Settings* settings);
    void setWrapLongLines(bool wrap);
    GeneralOutlineDelegate* outlineDelegate() const { return m_delegate; }
    ParameterTreeModel* parameterModel() const { return m_model; }

    // The extended group a line stands for: among the top nodes of the result's extended tree
    // with the line's key, the one at the line's stream index. Absent for other lines.
    std::optional<QString> treeIdForLine(int row) const;

signals:
    void streamActivated(const QString& treeId);

private:
    void lineDoubleClicked(const QModelIndex& index);
    void applyFontSize();

    std::shared_ptr<const VeltrixData> m_data;
    ParameterTreeModel* m_model = nullptr;
    GeneralOutlineDelegate* m_delegate = nullptr;
    Settings* m_settings = nullptr;
};
