/*
 * Shows media results side by side in a table with controls above it, and keeps the user's choices
 * in the settings. Items pass through compareItems and setItems, which pick and name the results,
 * to setContent, which fills the table's model and shows or hides the widgets. Controls and
 * setters work both ways: a control calls its setter, and the setter updates the table, the
 * settings and, with signals blocked, the control. m_settings points at the borrowed settings or
 * at m_defaults, and the constructor sets it through setSettings before anything reads it.
 */
#include "app/comparison/ComparisonController.h"

#include "app/comparison/ComparisonExportWinController.h"
#include "app/comparison/ComparisonTable.h"
#include "app/comparison/ComparisonTableModel.h"
#include "export/ComparisonExport.h"
#include "pipeline/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The width of a file column that has none stored for its position.
constexpr int kTemplateColumnWidth = 200;
constexpr int kLabelColumnWidth = 180;

} // namespace

// m_controls is declared before the boxes, the slider and the button, so it exists when they take
// it as parent; keep that order in the class.
ComparisonController::ComparisonController(QWidget* parent)
    : QWidget(parent), m_defaults(std::make_unique<Settings>(Settings::Source::DefaultsOnly)),
      m_table(new ComparisonTable(this)), m_controls(new QWidget(this)),
      m_highlightBox(new QCheckBox(tr("Highlight differences"), m_controls)),
      m_contrastSlider(new QSlider(Qt::Horizontal, m_controls)),
      m_differencesOnlyBox(new QCheckBox(tr("Differences only"), m_controls)),
      m_exportButton(new QPushButton(tr("Export…"), m_controls))
{
    m_contrastSlider->setRange(0, 9);
    m_contrastSlider->setPageStep(1);
    m_contrastSlider->setMaximumWidth(140);
    m_contrastSlider->setAccessibleName(tr("Fading of equal rows"));
    auto* contrastLabel = new QLabel(tr("Contrast"), m_controls);
    contrastLabel->setBuddy(m_contrastSlider);

    auto* controlsLayout = new QHBoxLayout(m_controls);
    controlsLayout->setContentsMargins(6, 4, 6, 4);
    controlsLayout->addWidget(m_highlightBox);
    controlsLayout->addSpacing(8);
    controlsLayout->addWidget(contrastLabel);
    controlsLayout->addWidget(m_contrastSlider);
    controlsLayout->addSpacing(8);
    controlsLayout->addWidget(m_differencesOnlyBox);
    controlsLayout->addStretch(1);
    controlsLayout->addWidget(m_exportButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_controls);
    layout->addWidget(m_table, 1);
    m_table->setAccessibleName(tr("Comparison"));
    m_table->setAccessibleDescription(tr("The listed files side by side, one column each"));

    connect(m_highlightBox, &QCheckBox::toggled, this, &ComparisonController::setHighlightDifferences);
    connect(m_contrastSlider, &QSlider::valueChanged, this, &ComparisonController::setHighlightValue);
    connect(m_differencesOnlyBox, &QCheckBox::toggled, this, &ComparisonController::setDifferencesOnly);
    connect(m_exportButton, &QPushButton::clicked, this, &ComparisonController::showExportWindow);
    // Fires for a drag by the user and for setColumnWidth in buildColumns alike; storeColumnWidth
    // tells them apart through m_buildingColumns.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { storeColumnWidth(column, width); });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ComparisonController::extComparisonTableSelectionDidChange);

    setSettings(nullptr);
    setContent({}, {});
}

ComparisonController::~ComparisonController() = default;

void ComparisonController::setSettings(Settings* settings)
{
    // Without this, changes in the previous settings would still reach this widget, and passing
    // the same object twice would apply each change twice.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings ? settings : m_defaults.get();
    connect(m_settings, &Settings::changed, this, [this](const QString& key) {
        if (key == SettingKeys::wrapLongLines)
            wrappingChanged();
        else if (key == SettingKeys::extFontSize)
            applyFontSize();
    });

    const bool highlight = m_settings->get(SettingKeys::extComparisonHighlight);
    // A stored 12 becomes 9 and a stored -1 becomes 0, the ends of the slider's range.
    const int value = std::clamp(m_settings->get(SettingKeys::extComparisonHighlightValue), 0, 9);
    const bool differencesOnly = m_settings->get(SettingKeys::extComparisonDifferencesOnly);
    {
        // Unblocked, the controls would call the setters, which write the values just read back
        // into the settings.
        const QSignalBlocker b1(m_highlightBox), b2(m_contrastSlider), b3(m_differencesOnlyBox);
        m_highlightBox->setChecked(highlight);
        m_contrastSlider->setValue(value);
        m_differencesOnlyBox->setChecked(differencesOnly);
    }
    m_table->setHighlightDifferences(highlight);
    m_table->setHighlightValue(value);
    m_contrastSlider->setToolTip(QStringLiteral("%1%").arg(value * 10));
    m_highlightChanged = false;
    m_table->comparisonModel()->setDifferencesOnly(differencesOnly);
    applyFontSize();
    wrappingChanged();
    buildColumns();
}

void ComparisonController::setItems(const QList<std::shared_ptr<const VeltrixData>>& results, const QStringList& paths)
{
    const qsizetype limit = m_settings->get(SettingKeys::compareFilesLimit);
    // A path list of another length cannot be matched to the results and is ignored; the builder's
    // names then stay.
    const bool pathsGiven = paths.size() == results.size();
    QList<VeltrixDataPtr> compared;
    QStringList comparedPaths;
    // Nulls do not use up the limit: with a limit of 2, the results A, null, B, C give A and B
    // with paths[0] and paths[2], so names stay matched to columns.
    for (qsizetype i = 0; i < results.size() && compared.size() < limit; ++i) {
        if (!results[i])
            continue;
        compared.append(results[i]);
        if (pathsGiven)
            comparedPaths.append(paths[i]);
    }
    Comparison comparison = ComparisonContentBuilder::comparisonForResults(compared, limit);
    if (pathsGiven)
        comparison.description = comparedPaths;
    setContent(comparison.content, comparison.description);
}

void ComparisonController::compareItems(const QList<FilelistItemPtr>& items)
{
    QList<VeltrixDataPtr> results;
    QStringList paths;
    for (const FilelistItemPtr& item : items) {
        if (!item)
            continue;
        // Items without a result are left out, and both lists grow together, which keeps their
        // lengths equal for setItems.
        if (VeltrixDataPtr data = item->veltrixData()) {
            results.append(std::move(data));
            paths.append(item->filename());
        }
    }
    setItems(results, paths);
}

void ComparisonController::setContent(const ComparisonContent& content, const QStringList& description)
{
    ComparisonTableModel* model = m_table->comparisonModel();
    // The description names the compared files, so an empty one means nothing to compare, whatever
    // rows content holds.
    if (description.isEmpty()) {
        model->clear();
        m_table->hide();
        m_controls->hide();
        return;
    }
    model->setComparison(content, description);
    m_table->show();
    m_controls->show();
    buildColumns();
}

void ComparisonController::clear()
{
    setContent({}, {});
}

const ComparisonContent& ComparisonController::content() const
{
    return m_table->comparisonModel()->content();
}

const QStringList& ComparisonController::contentDescription() const
{
    return m_table->comparisonModel()->description();
}

void ComparisonController::buildColumns()
{
    // Every model reset gives the header default sizes: the widths come back from the settings.
    m_buildingColumns = true;
    const int columns = m_table->comparisonModel()->columnCount();
    if (columns > 0)
        m_table->setColumnWidth(0, kLabelColumnWidth);
    for (int column = 1; column < columns; ++column) {
        // Position, not file, picks the width: column 1 is the first file. Zero or less counts as
        // none stored and gives 200.
        const int stored = m_settings->comparisonColumnWidth(column);
        m_table->setColumnWidth(column, stored > 0 ? stored : kTemplateColumnWidth);
    }
    m_buildingColumns = false;
    m_table->updateRowHeights();
}

void ComparisonController::storeColumnWidth(int column, int width)
{
    // Skips the widths buildColumns sets itself, so a rebuild does not store the default 200 as
    // the user's choice, and the label column, which goes back to 180 at each rebuild. A width of
    // 0 would read back as none stored.
    if (m_buildingColumns || column < 1 || width <= 0)
        return;
    m_settings->setComparisonColumnWidth(column, width);
}

void ComparisonController::applyFontSize()
{
    QFont f = m_table->font();
    // Scaled from the application's font, not the table's current one, so repeated calls do not
    // compound: 10 pt at a scale of 1.5 is 15 pt each time.
    f.setPointSizeF(QApplication::font(m_table).pointSizeF() * m_settings->textScale());
    m_table->setFont(f);
    m_table->updateRowHeights();
}

bool ComparisonController::highlightDifferences() const
{
    return m_table->highlightDifferences();
}

void ComparisonController::setHighlightDifferences(bool on)
{
    m_highlightChanged = true;
    m_table->setHighlightDifferences(on);
    m_settings->set(SettingKeys::extComparisonHighlight, on);
    // For calls from code: the box follows without emitting toggled, which would enter this method
    // again.
    const QSignalBlocker blocker(m_highlightBox);
    m_highlightBox->setChecked(on);
}

int ComparisonController::highlightValue() const
{
    return m_table->highlightValue();
}

void ComparisonController::setHighlightValue(int value)
{
    m_table->setHighlightValue(value);
    // The value the table kept is what gets stored and shown, should it differ from the one passed
    // in; a 7 shows as "70%" in the tooltip.
    value = m_table->highlightValue();
    m_settings->set(SettingKeys::extComparisonHighlightValue, value);
    m_contrastSlider->setToolTip(QStringLiteral("%1%").arg(value * 10));
    const QSignalBlocker blocker(m_contrastSlider);
    m_contrastSlider->setValue(value);
}

bool ComparisonController::differencesOnly() const
{
    return m_table->comparisonModel()->differencesOnly();
}

void ComparisonController::setDifferencesOnly(bool on)
{
    m_table->comparisonModel()->setDifferencesOnly(on);
    m_settings->set(SettingKeys::extComparisonDifferencesOnly, on);
    {
        const QSignalBlocker blocker(m_differencesOnlyBox);
        m_differencesOnlyBox->setChecked(on);
    }
    // Puts the column widths and row heights back after the change of rows.
    buildColumns();
}

void ComparisonController::wrappingChanged()
{
    setWrapLongLines(m_settings->get(SettingKeys::wrapLongLines));
}

void ComparisonController::setWrapLongLines(bool wrap)
{
    m_table->setWrappingAsNeeded(wrap);
}

QString ComparisonController::csvExportString() const
{
    return ComparisonExport::csvExportStringForContent(content(), contentDescription());
}

void ComparisonController::hideControls()
{
    // Only the controls go; the next setContent with files shows them again.
    m_controls->hide();
}

void ComparisonController::showExportWindow()
{
    // One export window at a time: the QPointer turns null when the window is destroyed, and only
    // then is a new one made.
    if (m_exportWindow) {
        m_exportWindow->raise();
        m_exportWindow->activateWindow();
        return;
    }
    m_exportWindow = new ComparisonExportWinController(this, m_settings, this);
    m_exportWindow->open();
}
