/*
 * A panel for choosing which field each column of a print table shows: the left list has one entry
 * per column, labelled with its field's name or a placeholder, the right list the table dataset's
 * fields sorted by name. Clicking a column chooses it and clicking a field assigns that field to
 * the chosen column; a column can be cleared, added up to MaxCount or removed down to one. Edits
 * live in entries_ until Apply hands them all to the table in one SetColumnFields call; Close ends
 * the parent dialog.
 */
#include "content/SpaltenPanel.h"
#include "data/CloneTable.h"
#include "grids/RowColPanel.h"
#include "platform/Dialogs.h"
#include "platform/db/DataSet.h"
#include "report/DynPrintTabelle.h"
#include "shell/Texts.h"
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// The field an entry of the field list carries.
constexpr int FieldRole = Qt::UserRole;

// A caption label on a silver background at 12 points.
QLabel* MakeCaption(QWidget* parent, const QString& text, const QRect& bounds)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, ToQColor(clSilver));
    label->setPalette(pal);
    QFont f = label->font();
    f.setPointSize(12);
    label->setFont(f);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& text, const QRect& bounds)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(bounds);
    return button;
}
} // namespace

TSpaltenPanel::TSpaltenPanel(QWidget* window, TPrintTabelle* table) : TPanel(nullptr, window), Table(table)
{
    // Without a table both lists stay empty and Apply does nothing.
    Source = table ? table->DataSource : nullptr;
    TableDataSet = Source ? Source->DataSet : nullptr;
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    BevelInner = TBevelCut::bvLowered;
    BevelOuter = TBevelCut::bvRaised;
    BevelWidth = 2;
    SetAlign(TAlign::alClient);

    ColumnCaption = MakeCaption(this, Texts(302) + QStringLiteral("  ") + Texts(47), QRect(15, 15, 210, 23));
    FieldCaption = MakeCaption(this, Texts(301) + QStringLiteral("  ") + Texts(103), QRect(305, 15, 210, 23));
    ColumnList = new QListWidget(this);
    ColumnList->setGeometry(15, 45, 210, 440);
    FieldList = new QListWidget(this);
    FieldList->setGeometry(305, 45, 210, 440);
    ClearButton = Button(this, Texts(594), QRect(15, 500, 75, 25));
    AddButton = Button(this, Texts(592), QRect(97, 500, 95, 25));
    RemoveButton = Button(this, Texts(593), QRect(197, 500, 110, 25));
    ApplyButton = Button(this, Texts(239), QRect(360, 500, 75, 25));
    CloseButton = Button(this, Texts(595), QRect(440, 500, 75, 25));
    // Tab order runs from Apply to Clear to Close.
    setTabOrder(ApplyButton, ClearButton);
    setTabOrder(ClearButton, CloseButton);

    // Only columns with a non-null panel get an entry, and each entry keeps its panel, so entry
    // indices need not match column numbers.
    if (table)
        for (int c = 0; c < table->Columns; ++c)
            if (TRoWColPanel* column = table->ColumnPanel(c)) {
                entries_.push_back({column, column->DataField});
                ColumnList->addItem(QString());
                // Row i of the column list always shows entries_[i]; every addition and removal
                // changes both together.
                ShowEntry(int(entries_.size()) - 1);
            }
    if (TableDataSet)
        for (int i = 0; i < TableDataSet->FieldCount(); ++i) {
            TField* field = TableDataSet->Fields(i);
            auto* item = new QListWidgetItem(field->FieldName(), FieldList);
            // The field's pointer travels with its item, so sorting the list does not break the
            // link AssignField reads back.
            item->setData(FieldRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(field)));
        }
    FieldList->sortItems();
    if (!entries_.empty())
        ColumnList->setCurrentRow(0);
    // Remove is enabled only while more than one column remains.
    RemoveButton->setEnabled(entries_.size() > 1);

    connect(ColumnList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ChooseColumn(ColumnList->row(item)); });
    connect(FieldList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { AssignField(FieldList->row(item)); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearColumn(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddColumn(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveColumn(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] {
        Apply();
        Close();
    });
    connect(CloseButton, &QPushButton::clicked, this, [this] { Close(); });
}

void TSpaltenPanel::ShowEntry(int index)
{
    if (index < 0 || index >= int(entries_.size()))
        return;
    const TField* field = entries_[size_t(index)].Field;
    // A column without a field shows the placeholder text.
    ColumnList->item(index)->setText(field ? field->FieldName() : Texts(274));
}

TField* TSpaltenPanel::ColumnField(int index) const
{
    return index >= 0 && index < int(entries_.size()) ? entries_[size_t(index)].Field : nullptr;
}

void TSpaltenPanel::ChooseColumn(int index)
{
    if (index < 0 || index >= int(entries_.size()))
        return;
    ChosenColumn = index;
    ColumnList->setCurrentRow(index);
}

void TSpaltenPanel::AssignField(int fieldEntry)
{
    const QListWidgetItem* item = FieldList->item(fieldEntry);
    // Clicking a field does nothing until a column has been chosen.
    if (!item || ChosenColumn < 0 || ChosenColumn >= int(entries_.size()))
        return;
    // A lookup field is given as itself, so that every row prints its own looked-up value.
    entries_[size_t(ChosenColumn)].Field = reinterpret_cast<TField*>(item->data(FieldRole).value<quintptr>());
    ShowEntry(ChosenColumn);
}

void TSpaltenPanel::ClearColumn()
{
    if (ChosenColumn < 0 || ChosenColumn >= int(entries_.size()))
        return;
    entries_[size_t(ChosenColumn)].Field = nullptr;
    ShowEntry(ChosenColumn);
}

void TSpaltenPanel::AddColumn()
{
    // At MaxCount further additions are ignored.
    if (int(entries_.size()) >= TPrintTabelle::MaxCount)
        return;
    // A new entry has neither a column panel nor a field.
    entries_.push_back({});
    ColumnList->addItem(QString());
    ShowEntry(int(entries_.size()) - 1);
    ChooseColumn(int(entries_.size()) - 1);
    RemoveButton->setEnabled(true);
}

void TSpaltenPanel::RemoveColumn()
{
    if (entries_.size() <= 1 || ChosenColumn < 0 || ChosenColumn >= int(entries_.size()))
        return;
    // Entry and row go at the same index; the choice then moves to the next entry or, at the end,
    // the new last one: removing index 2 of 3 chooses 1.
    entries_.erase(entries_.begin() + ChosenColumn);
    delete ColumnList->takeItem(ChosenColumn);
    ChooseColumn(std::min(ChosenColumn, int(entries_.size()) - 1));
    RemoveButton->setEnabled(entries_.size() > 1);
}

void TSpaltenPanel::Apply()
{
    if (!Table)
        return;
    std::vector<TPrintTabelle::TColumnField> columns;
    // Entries go to the table in list order, added ones with a null column.
    for (const TEntry& e : entries_)
        columns.push_back({e.Column, e.Field});
    Table->SetColumnFields(columns);
}

void TSpaltenPanel::Close()
{
    // Only a parent that is a QDialog is closed, with mrAbort.
    if (auto* dialog = qobject_cast<QDialog*>(parentWidget()))
        dialog->done(mrAbort);
}
