/*
 * Edits a set of filter rules as rows of controls in a popup frame. The controls are the data: no
 * copy of the rules is kept, and rules() reads the rows afresh. A change in a row goes up as
 * changed() to rulesChanged(), and listeners then call rules() for the new set. setRules() goes
 * the other way and stays silent. A new row needs setRule() before rule() is read, because its
 * operator list is empty until then.
 */
#include "app/rules/FilterRuleEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>

using Attribute = FilelistFilterRule::Attribute;
using Operator = FilelistFilterRule::Operator;

// One rule as three controls; the kind list and the text field share one place, so a row keeps
// its width when its attribute changes.
class FilterRuleRow : public QWidget {
    Q_OBJECT
public:
    // Fills the attribute and kind lists before connecting them, so the filling itself emits
    // nothing. The operator list is left to setRule(), which fills it through fillOperators().
    explicit FilterRuleRow(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_attribute = new QComboBox(this);
        m_attribute->setObjectName(QStringLiteral("attribute"));
        for (Attribute attribute : {Attribute::FileType, Attribute::ParameterName, Attribute::ParameterValue})
            m_attribute->addItem(FilelistFilterRule::attributeTitle(attribute), static_cast<int>(attribute));
        m_operator = new QComboBox(this);
        m_operator->setObjectName(QStringLiteral("operator"));
        m_operator->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_value = new QStackedWidget(this);
        m_fileType = new QComboBox(m_value);
        m_fileType->setObjectName(QStringLiteral("fileType"));
        for (const QString& type : FilelistFilterRule::fileTypes())
            m_fileType->addItem(FilelistFilterRule::fileTypeTitle(type), type);
        m_text = new QLineEdit(m_value);
        m_text->setObjectName(QStringLiteral("text"));
        m_text->setPlaceholderText(tr("text"));
        m_text->setClearButtonEnabled(true);
        m_value->addWidget(m_fileType);
        m_value->addWidget(m_text);
        m_value->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 22);
        m_remove = new QToolButton(this);
        m_remove->setObjectName(QStringLiteral("remove"));
        m_remove->setText(QStringLiteral("\u2212"));
        m_remove->setToolTip(tr("Remove this rule"));
        m_remove->setAutoRaise(true);
        layout->addWidget(m_attribute);
        layout->addWidget(m_operator);
        layout->addWidget(m_value, 1);
        layout->addWidget(m_remove);

        connect(m_attribute, &QComboBox::currentIndexChanged, this, [this] {
            // The operators must fit the new attribute before changed() goes out, because a
            // listener may read rule() at once. The operator in use is passed along so that it
            // survives when the new attribute offers it too.
            fillOperators(currentOperator());
            emit changed();
        });
        connect(m_operator, &QComboBox::currentIndexChanged, this, [this] {
            // Clearing and refilling the list moves its current index; m_filling keeps these moves
            // quiet, so one change of attribute gives one changed().
            if (!m_filling)
                emit changed();
        });
        connect(m_fileType, &QComboBox::currentIndexChanged, this, &FilterRuleRow::changed);
        connect(m_text, &QLineEdit::textChanged, this, &FilterRuleRow::changed);
        connect(m_remove, &QToolButton::clicked, this, &FilterRuleRow::removeRequested);
    }

    // Loads a rule without emitting changed(): three controls are blocked here, and m_filling
    // covers the operator list. The blocked attribute list cannot trigger fillOperators(), so it
    // is called directly, after the attribute is set, since it reads the attribute from the
    // control.
    void setRule(const FilelistFilterRule& rule)
    {
        const QSignalBlocker blockAttribute(m_attribute);
        const QSignalBlocker blockType(m_fileType);
        const QSignalBlocker blockText(m_text);
        m_attribute->setCurrentIndex(m_attribute->findData(static_cast<int>(rule.attribute)));
        fillOperators(rule.op);
        if (rule.attribute == Attribute::FileType) {
            // findData() gives -1 for a kind that is not in the list; max(0, -1) then picks the
            // first kind instead of leaving none selected.
            m_fileType->setCurrentIndex(std::max(0, m_fileType->findData(rule.value)));
            m_text->clear();
        } else {
            m_text->setText(rule.value);
        }
    }

    FilelistFilterRule rule() const
    {
        FilelistFilterRule rule;
        rule.attribute = currentAttribute();
        rule.op = currentOperator();
        // The value comes from the control on show. Text typed earlier stays in the hidden field
        // while the user has File Type chosen, and is back when they return to a text attribute.
        rule.value = rule.attribute == Attribute::FileType ? m_fileType->currentData().toString() : m_text->text();
        return rule;
    }

signals:
    void changed();
    void removeRequested();

private:
    Attribute currentAttribute() const { return static_cast<Attribute>(m_attribute->currentData().toInt()); }
    Operator currentOperator() const { return static_cast<Operator>(m_operator->currentData().toInt()); }

    // The operators of the current attribute, keeping the wanted one when it is offered.
    void fillOperators(Operator wanted)
    {
        m_filling = true;
        m_operator->clear();
        for (Operator op : FilelistFilterRule::operatorsFor(currentAttribute()))
            m_operator->addItem(FilelistFilterRule::operatorTitle(op), static_cast<int>(op));
        // A wanted operator that the attribute does not offer gives -1 and falls back to the first
        // entry.
        m_operator->setCurrentIndex(std::max(0, m_operator->findData(static_cast<int>(wanted))));
        m_filling = false;
        // Done here and not in the attribute's handler, so that setRule(), which blocks that
        // handler, also shows the right control. The cast gives both branches one pointer type.
        m_value->setCurrentWidget(currentAttribute() == Attribute::FileType ? static_cast<QWidget*>(m_fileType)
                                                                            : m_text);
    }

    QComboBox* m_attribute = nullptr;
    QComboBox* m_operator = nullptr;
    QStackedWidget* m_value = nullptr;
    QComboBox* m_fileType = nullptr;
    QLineEdit* m_text = nullptr;
    QToolButton* m_remove = nullptr;
    bool m_filling = false;
};

FilterRuleEditor::FilterRuleEditor(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("filterRuleEditor"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    m_match = new QComboBox(this);
    m_match->setObjectName(QStringLiteral("match"));
    m_match->addItem(FilelistFilterRules::matchTitle(FilelistFilterRules::Match::All),
                     static_cast<int>(FilelistFilterRules::Match::All));
    m_match->addItem(FilelistFilterRules::matchTitle(FilelistFilterRules::Match::Any),
                     static_cast<int>(FilelistFilterRules::Match::Any));
    header->addWidget(m_match);
    header->addWidget(new QLabel(tr("of the following that match"), this));
    header->addStretch(1);
    layout->addLayout(header);

    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
    auto* note = new QLabel(tr("No rules: every file is shown."), this);
    note->setForegroundRole(QPalette::PlaceholderText);
    m_emptyNote = note;
    m_rowsLayout->addWidget(m_emptyNote);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add Rule"), this);
    add->setObjectName(QStringLiteral("addRule"));
    m_clear = new QPushButton(tr("Clear"), this);
    m_clear->setObjectName(QStringLiteral("clearRules"));
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    layout->addLayout(buttons);

    // Connected after the entries were added, so the first entry becoming current reports no
    // change.
    connect(m_match, &QComboBox::currentIndexChanged, this, &FilterRuleEditor::rulesChanged);
    connect(add, &QPushButton::clicked, this, &FilterRuleEditor::addRule);
    connect(m_clear, &QPushButton::clicked, this, &FilterRuleEditor::clearRules);
    updateEmptyState();
}

FilelistFilterRules FilterRuleEditor::rules() const
{
    FilelistFilterRules rules;
    rules.match = static_cast<FilelistFilterRules::Match>(m_match->currentData().toInt());
    for (const FilterRuleRow* row : m_rows)
        rules.rules.append(row->rule());
    return rules;
}

void FilterRuleEditor::setRules(const FilelistFilterRules& rules)
{
    // Blocks the editor's own signals, not those of the controls: m_match still fires, but the
    // rulesChanged() it is connected to stays silent until the function ends.
    const QSignalBlocker block(this);
    while (!m_rows.isEmpty())
        removeRow(m_rows.last());
    m_match->setCurrentIndex(m_match->findData(static_cast<int>(rules.match)));
    for (const FilelistFilterRule& rule : rules.rules)
        appendRow(rule);
    updateEmptyState();
}

void FilterRuleEditor::popup(QWidget* anchor)
{
    if (isVisible()) {
        close();
        return;
    }
    adjustSize();
    if (anchor) {
        QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
        if (const QScreen* screen = anchor->screen()) {
            const QRect room = screen->availableGeometry();
            // Keeps the popup on the screen sideways: with room from 0 to 1919 and a width of 500,
            // an anchor at 1700 gives x = 1419. For a popup wider than the room, the inner max()
            // keeps the upper bound from falling below the lower one, which std::clamp requires.
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        }
        move(at);
    }
    show();
}

void FilterRuleEditor::addRule()
{
    appendRow(FilelistFilterRule{});
    updateEmptyState();
    emit rulesChanged();
}

void FilterRuleEditor::clearRules()
{
    if (m_rows.isEmpty())
        return;
    while (!m_rows.isEmpty())
        removeRow(m_rows.last());
    updateEmptyState();
    emit rulesChanged();
}

FilterRuleRow* FilterRuleEditor::appendRow(const FilelistFilterRule& rule)
{
    auto* row = new FilterRuleRow(this);
    // The rule is set before changed() is connected, so the row's first state is not reported as
    // an edit. The caller decides whether rulesChanged() follows.
    row->setRule(rule);
    m_rows.append(row);
    m_rowsLayout->addWidget(row);
    row->show(); // the layout would show it only on a later turn of the event loop
    connect(row, &FilterRuleRow::changed, this, &FilterRuleEditor::rulesChanged);
    connect(row, &FilterRuleRow::removeRequested, this, [this, row] {
        removeRow(row);
        updateEmptyState();
        emit rulesChanged();
    });
    return row;
}

// Takes the row out of m_rows and the layout at once, and hides it because it stays a child of the
// editor until the event loop deletes it. Callers update the note and emit the signal, so several
// rows can go with one rulesChanged().
void FilterRuleEditor::removeRow(FilterRuleRow* row)
{
    m_rows.removeOne(row);
    m_rowsLayout->removeWidget(row);
    row->hide();
    row->deleteLater(); // it may be the sender of the click that removes it
}

void FilterRuleEditor::updateEmptyState()
{
    m_emptyNote->setVisible(m_rows.isEmpty());
    m_clear->setEnabled(!m_rows.isEmpty());
    // A popup on screen has to follow its rows in height; a hidden one gets its size in popup().
    if (isVisible())
        adjustSize();
}

#include "FilterRuleEditor.moc"
