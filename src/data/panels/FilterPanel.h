#pragma once
// TFilterPanel: the dialog of the "Filter" row. The user builds a filter expression for the data
// source of the selected object by double-clicking field names, operators and ready-made date
// periods, edits it as text, keeps earlier expressions in the list, sets the filter options and
// applies the expression; bound objects follow at once.
//
// The date periods come from the calendar: "Day" is the whole of today, "Week" begins on Monday
// (ISO), every lower bound includes its first day (>=), every upper bound is the first day after
// the period (<). Today is asked of Today, so that it can be fixed.
#include "data/CloneTable.h"
#include "platform/Panel.h"
#include <QDate>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDynPanel;

// The items of the period list, in list order.
enum class TFilterPeriod {
    Day, Week, Month, Quarter, Year, LastYear, LastMonth, Last3Months, Last6Months, Last12Months
};

// The filter expression of a period for a field, as of a day: the field, an operator and a date
// in the short date format in quotes, two such comparisons joined by AND for a range.
// "Quarter" is the quarter that was running two months ago: in the first two months of a quarter
// the one just finished, from its third month on the running one (January and February give
// October to December of the year before).
QString PeriodFilterText(const QString& fieldName, TFilterPeriod period, QDate today);

class TFilterPanel : public TPanel {
    Q_OBJECT
public:
    // The panel for the data source of an object; it fills its parent.
    TFilterPanel(TComponent* owner, QWidget* parent, TDynPanel* object);
    ~TFilterPanel() override;

    QComboBox* FilterCombo = nullptr;
    QPlainTextEdit* FilterMemo = nullptr;
    QListWidget* FieldList = nullptr;
    QListWidget* TimeList = nullptr;
    QListWidget* OperatorList = nullptr;
    QGroupBox* OptionsGroup = nullptr;
    QCheckBox* CaseSensitiveBox = nullptr;
    QCheckBox* NoPartialBox = nullptr;
    QFrame* Bevel = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;

    TDynPanel* Object = nullptr;
    TCloneDataSource* FilterSource = nullptr;
    TDataSet* FilterDataSet = nullptr;
    // The name of the field last added from the field list.
    QString ChosenField;
    // Today's date for the periods.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    void ShowFilter();
    void AddField();
    void AddOperator();
    void AddPeriod();
    void MemoChanged();
    void ComboChanged();
    void ApplyFilter();
    void ClearFilter();
    void CloseFilter();
    void ToggleCaseSensitive();
    void TogglePartialCompare();

private:
    // The dataset field of the name, or nil.
    TField* Field(const QString& name) const;
    void SetFilterOption(TFilterOption option, bool on);
};
