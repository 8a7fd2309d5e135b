/*
 * Builds the filter dialog for the data source of a panel object and edits that source's filter.
 * ShowFilter must run first: it takes the source and dataset from the object and loads the saved
 * expressions, the current filter, the field names and the options. Double-clicks add field names,
 * operators or date-period expressions to the memo. Each memo change is copied into the combo's
 * edit text, and ApplyFilter sends that combo text to the data source. The check boxes write the
 * dataset's filter options directly, and bound objects are refreshed after each change that takes.
 */
#include "data/panels/FilterPanel.h"
#include "data/panels/PanelParts.h"
#include "objects/DYNPanel.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>

namespace {
// A field name as the filter reads it: bracketed unless it is a plain name.
QString FilterName(const QString& name)
{
    // Any character other than a letter, a digit or '_' brackets the name: "Order Date" gives
    // "[Order Date]", while "Amount_1" stays as it is. An empty name stays empty.
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return u'[' + name + u']';
    return name;
}

bool IsDateField(const TField* f)
{
    // A null field counts as not a date, so the period list stays disabled while no dataset is
    // open.
    return f && (f->DataType() == ftDate || f->DataType() == ftDateTime || f->DataType() == ftTimeStamp);
}

QListWidget* ListBox(QWidget* parent, const QStringList& items, int left, int top, int width, int height)
{
    auto* l = Placed(new QListWidget(parent), left, top, width, height);
    l->addItems(items);
    return l;
}
} // namespace

QString PeriodFilterText(const QString& fieldName, TFilterPeriod period, QDate today)
{
    // The field name goes through the same bracketing as in the field list. Dates are written in
    // the short date format and quoted.
    const QString f = FilterName(fieldName);
    const QString format = FormatSettings().ShortDateFormat;
    const auto quoted = [&](QDate d) { return u'\'' + d.toString(format) + u'\''; };
    const auto from = [&](QDate d) { return f + QStringLiteral(" >=  ") + quoted(d); };
    const auto range = [&](QDate start, QDate end) {
        return from(start) + QStringLiteral(" AND ") + f + QStringLiteral(" <  ") + quoted(end);
    };
    // The calendar period that holds a day: its first day and the first day after it.
    const auto bounds = [](QDate day, TDatePeriod p) {
        // PeriodBounds fills the start of the period and the first moment after it; both are cut
        // back to dates.
        TDateTime start = 0, end = 0;
        PeriodBounds(DateToDateTime(day), p, start, end);
        return std::pair{DateTimeToDate(start), DateTimeToDate(end)};
    };
    // This is the first of the current month. The "Last…" ranges end here, so they never include
    // the running month. For today in month 5, Last3Months runs from the first of month 2 up to,
    // but not including, the first of month 5.
    const QDate month(today.year(), today.month(), 1);
    switch (period) {
    case TFilterPeriod::Day: {
        const auto [start, end] = bounds(today, TDatePeriod::Day);
        return range(start, end);
    }
    // Week, Month and Year give only a lower bound, so records dated after today also match.
    case TFilterPeriod::Week: return from(bounds(today, TDatePeriod::Week).first);
    case TFilterPeriod::Month: return from(month);
    case TFilterPeriod::Quarter: {
        // Stepping back two months picks the quarter. Today in month 8 steps back to month 6,
        // which gives months 4 to 6. Today in month 9 steps back to month 7, which gives months 7
        // to 9.
        const auto [start, end] = bounds(today.addMonths(-2), TDatePeriod::Quarter);
        return range(start, end);
    }
    case TFilterPeriod::Year: return from(bounds(today, TDatePeriod::Year).first);
    case TFilterPeriod::LastYear: {
        // The same day one year back lies in the previous calendar year, so the range is that
        // whole year.
        const auto [start, end] = bounds(today.addYears(-1), TDatePeriod::Year);
        return range(start, end);
    }
    case TFilterPeriod::LastMonth: return range(month.addMonths(-1), month);
    case TFilterPeriod::Last3Months: return range(month.addMonths(-3), month);
    case TFilterPeriod::Last6Months: return range(month.addMonths(-6), month);
    case TFilterPeriod::Last12Months: return range(month.addMonths(-12), month);
    }
    // A value outside the enumeration gives an empty text.
    return {};
}

TFilterPanel::TFilterPanel(TComponent* owner, QWidget* parent, TDynPanel* object)
    : TPanel(owner, parent), Object(object)
{
    BevelInner = TBevelCut::bvLowered;
    BevelOuter = TBevelCut::bvRaised;
    BevelWidth = 2;
    if (parent)
        SetColor(FromQColor(parent->palette().color(QPalette::Window)));
    // The layout uses fixed pixel positions. Every child is placed with Placed, PanelLabel or
    // PanelButton.
    Bevel = Placed(new QFrame(this), 8, 8, 646, 330);
    Bevel->setFrameShape(QFrame::Box);
    Bevel->setFrameShadow(QFrame::Sunken);
    FilterCombo = Placed(new QComboBox(this), 16, 24, 572, 21);
    FilterCombo->setEditable(true);
    // Typed text is never added to the list by Enter. Only ClearFilter adds entries.
    FilterCombo->setInsertPolicy(QComboBox::NoInsert);
    FilterMemo = Placed(new QPlainTextEdit(this), 16, 60, 572, 65);
    FieldList = ListBox(this, {}, 263, 150, 315, 174);
    FieldList->setToolTip(Texts(235));
    // The list order must match TFilterPeriod, because AddPeriod casts the current row straight to
    // that enumeration.
    TimeList = ListBox(this, {Texts(356), Texts(140), Texts(360), Texts(139), Texts(358), Texts(362), Texts(370),
                              Texts(364), Texts(366), Texts(368)},
                       148, 150, 110, 174);
    // The list is enabled only once a date field has been added (see AddField).
    TimeList->setEnabled(false);
    OperatorList = ListBox(this,
                           {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=  "), QStringLiteral(">= "),
                            QStringLiteral("<= "), QStringLiteral("<>"), QStringLiteral("AND"), QStringLiteral("OR"),
                            QStringLiteral("("), QStringLiteral(")")},
                           592, 24, 56, 300);
    OperatorList->setToolTip(Texts(235));
    // Clicking the operator list does not take keyboard focus from the memo.
    OperatorList->setFocusPolicy(Qt::NoFocus);
    OptionsGroup = Placed(new QGroupBox(this), 20, 144, 120, 61);
    CaseSensitiveBox = Placed(new QCheckBox(Texts(602), OptionsGroup), 8, 16, 97, 17);
    NoPartialBox = Placed(new QCheckBox(Texts(238), OptionsGroup), 8, 36, 97, 17);
    NoPartialBox->setToolTip(Texts(237) + QStringLiteral("'*')"));
    PanelLabel(this, Texts(234), 16, 8, FilterCombo);
    PanelLabel(this, Texts(232), 16, 44, FilterMemo);
    PanelLabel(this, Texts(233), 592, 8, OperatorList);
    PanelLabel(this, Texts(231), 16, 128, OptionsGroup);
    PanelLabel(this, Texts(224), 263, 128, FieldList);
    PanelLabel(this, Texts(372), 148, 128, TimeList);
    CloseButton = PanelButton(this, Texts(601), 656, 24);
    ApplyButton = PanelButton(this, Texts(239), 656, 278);
    ClearButton = PanelButton(this, Texts(600), 656, 308);

    connect(FieldList, &QListWidget::itemDoubleClicked, this, [this] { AddField(); });
    connect(OperatorList, &QListWidget::itemDoubleClicked, this, [this] { AddOperator(); });
    connect(TimeList, &QListWidget::itemDoubleClicked, this, [this] { AddPeriod(); });
    // Choosing a combo entry puts it in the memo, and the memo change writes the joined text back
    // into the combo's edit field. setEditText does not emit activated, so the two do not loop.
    connect(FilterMemo, &QPlainTextEdit::textChanged, this, [this] { MemoChanged(); });
    connect(FilterCombo, &QComboBox::activated, this, [this] { ComboChanged(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyFilter(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearFilter(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseFilter(); });
    connect(CaseSensitiveBox, &QCheckBox::clicked, this, [this] { ToggleCaseSensitive(); });
    connect(NoPartialBox, &QCheckBox::clicked, this, [this] { TogglePartialCompare(); });
    SetAlign(TAlign::alClient);
}

TFilterPanel::~TFilterPanel() = default;

TField* TFilterPanel::Field(const QString& name) const
{
    // Returns null before ShowFilter, after CloseFilter, or while the dataset is closed.
    return FilterDataSet && FilterDataSet->Active() ? FilterDataSet->FindField(name) : nullptr;
}

void TFilterPanel::ShowFilter()
{
    // Without an object or data source the widgets keep whatever they showed before.
    if (!Object || !Object->DataSource)
        return;
    FilterSource = Object->DataSource;
    FilterDataSet = FilterSource->DataSet;
    if (!FilterDataSet)
        return;
    FilterCombo->clear();
    FilterCombo->addItems(FilterSource->SavedFilters.ToQStringList());
    FilterMemo->setPlainText(FilterDataSet->Filter());
    MemoChanged();
    FieldList->clear();
    FieldList->addItems(FilterDataSet->FieldNames());
    const TFilterOptions options = FilterDataSet->FilterOptions();
    // The box shows the opposite of foCaseInsensitive: checked means case-sensitive.
    CaseSensitiveBox->setChecked(!options.testFlag(foCaseInsensitive));
    NoPartialBox->setChecked(options.testFlag(foNoPartialCompare));
}

void TFilterPanel::AddField()
{
    const QListWidgetItem* item = FieldList->currentItem();
    if (!item)
        return;
    QString text = FilterMemo->toPlainText();
    // Each added name is separated from the text before it by one space.
    if (!text.isEmpty())
        text += u' ';
    FilterMemo->setPlainText(text + FilterName(item->text()));
    ChosenField = item->text();
    // The field is remembered for AddPeriod, and periods are offered only for date, datetime and
    // timestamp fields.
    TimeList->setEnabled(IsDateField(Field(ChosenField)));
}

void TFilterPanel::AddOperator()
{
    const QListWidgetItem* item = OperatorList->currentItem();
    const QString text = FilterMemo->toPlainText();
    // Nothing is added to an empty memo.
    if (!item || text.isEmpty())
        return;
    FilterMemo->setPlainText(text + u' ' + item->text());
}

void TFilterPanel::AddPeriod()
{
    const int row = TimeList->currentRow();
    // The row must map to a TFilterPeriod, and the remembered field must still be a date field of
    // the open dataset.
    if (row < 0 || row > static_cast<int>(TFilterPeriod::Last12Months) || !IsDateField(Field(ChosenField)))
        return;
    const QString expression = PeriodFilterText(ChosenField, static_cast<TFilterPeriod>(row), Today());
    const QString current = FilterDataSet->Filter();
    // The period is ANDed to the filter the dataset has active, not to the memo text. With the
    // active filter "Amount > 5" the memo becomes "(Amount > 5) AND \n(<period>)". Without an
    // active filter the period replaces the memo.
    if (FilterDataSet->Filtered() && !current.isEmpty())
        FilterMemo->setPlainText(u'(' + current + QStringLiteral(") AND \n(") + expression + u')');
    else
        FilterMemo->setPlainText(expression);
}

void TFilterPanel::MemoChanged()
{
    QStringList lines = FilterMemo->toPlainText().split(u'\n');
    // The combo holds a single line, so line breaks become spaces: "A > 1\nAND B < 2" becomes "A >
    // 1 AND B < 2".
    FilterCombo->setEditText(lines.join(u' '));
}

void TFilterPanel::ComboChanged()
{
    FilterMemo->setPlainText(FilterCombo->currentText());
}

void TFilterPanel::ApplyFilter()
{
    // Bound objects are refreshed only when the source accepts the text.
    if (FilterSource && FilterSource->SetFilterText(FilterCombo->currentText()))
        ShowChangedData(FilterSource);
}

void TFilterPanel::ClearFilter()
{
    // The dataset's filter is not changed here. The expression is only kept in the list and the
    // editors are emptied.
    const QString expression = FilterCombo->currentText();
    if (!expression.trimmed().isEmpty()
        && FilterCombo->findText(expression, Qt::MatchFixedString) < 0) // without regard to case
        FilterCombo->addItem(expression);
    FilterMemo->clear();
    FilterCombo->setCurrentIndex(-1);
    FilterCombo->setEditText(QString());
}

void TFilterPanel::CloseFilter()
{
    // After this, option toggles do nothing and Field returns null until ShowFilter runs again.
    if (Object && Object->DataSource)
        FilterDataSet = nullptr;
    CloseWindowOf(this, mrAbort);
}

void TFilterPanel::SetFilterOption(TFilterOption option, bool on)
{
    if (!FilterDataSet)
        return;
    TFilterOptions options = FilterDataSet->FilterOptions();
    options.setFlag(option, on);
    // When the dataset refuses the new options, a message is shown and bound objects are not
    // refreshed.
    if (!FilterDataSet->SetFilterOptions(options)) {
        TDialogs::Get().MessageDlg(Texts(376), TMsgDlgType::Information, mbOK);
        return;
    }
    ShowChangedData(FilterSource);
}

void TFilterPanel::ToggleCaseSensitive()
{
    // Checked means case-sensitive, so the flag set on the dataset is the negation of the box.
    SetFilterOption(foCaseInsensitive, !CaseSensitiveBox->isChecked());
}

void TFilterPanel::TogglePartialCompare()
{
    SetFilterOption(foNoPartialCompare, NoPartialBox->isChecked());
}
