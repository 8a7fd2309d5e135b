// The filter panel: expressions built by double-clicks, the date periods from the calendar as of
// a fixed day, the filter options and Apply, on a real SQLite database.
#include "data/panels/FilterPanel.h"
#include "objects/DynDBForm.h"
#include "shell/Texts.h"
#include "tests/panels/PanelFixture.h"
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace {

TEST(FilterPeriods, ComeFromTheCalendarWithInclusiveLowerBounds)
{
    FormatSettings() = TFormatSettings::English(); // dd.MM.yyyy
    struct Case {
        TFilterPeriod period;
        QDate today;
        const char* expression;
    };
    using P = TFilterPeriod;
    const Case cases[] = {
        // The whole day, also for a date-time.
        {P::Day, {2026, 12, 13}, "SOLD >=  '13.12.2026' AND SOLD <  '14.12.2026'"},
        // Weeks begin on Monday: a Sunday belongs to the week of the Monday before.
        {P::Week, {2026, 12, 13}, "SOLD >=  '07.12.2026'"},
        {P::Week, {2026, 12, 7}, "SOLD >=  '07.12.2026'"},
        {P::Month, {2026, 12, 13}, "SOLD >=  '01.12.2026'"},
        // The quarter running two months before: January and February give the last quarter of
        // the year before, December its own last quarter.
        {P::Quarter, {2027, 1, 15}, "SOLD >=  '01.10.2026' AND SOLD <  '01.01.2027'"},
        {P::Quarter, {2027, 2, 28}, "SOLD >=  '01.10.2026' AND SOLD <  '01.01.2027'"},
        {P::Quarter, {2027, 3, 1}, "SOLD >=  '01.01.2027' AND SOLD <  '01.04.2027'"},
        {P::Quarter, {2026, 8, 31}, "SOLD >=  '01.04.2026' AND SOLD <  '01.07.2026'"},
        {P::Quarter, {2026, 12, 13}, "SOLD >=  '01.10.2026' AND SOLD <  '01.01.2027'"},
        {P::Year, {2026, 12, 13}, "SOLD >=  '01.01.2026'"},
        {P::LastYear, {2026, 1, 1}, "SOLD >=  '01.01.2025' AND SOLD <  '01.01.2026'"},
        {P::LastMonth, {2027, 1, 10}, "SOLD >=  '01.12.2026' AND SOLD <  '01.01.2027'"},
        {P::Last3Months, {2027, 2, 10}, "SOLD >=  '01.11.2026' AND SOLD <  '01.02.2027'"},
        {P::Last6Months, {2026, 6, 30}, "SOLD >=  '01.12.2025' AND SOLD <  '01.06.2026'"},
        {P::Last12Months, {2026, 12, 13}, "SOLD >=  '01.12.2025' AND SOLD <  '01.12.2026'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(PeriodFilterText(QStringLiteral("SOLD"), c.period, c.today), QString::fromLatin1(c.expression));
    }
    // A name that is no plain word is bracketed.
    EXPECT_EQ(PeriodFilterText(QStringLiteral("Sold on"), P::Year, {2026, 5, 1}),
              QStringLiteral("[Sold on] >=  '01.01.2026'"));
}

class FilterPanel : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        if (HasFatalFailure())
            return;
        form = project->NewForm();
        form->BindDataSource(people);
        ASSERT_EQ(form->DataSource, people);
        Open();
    }
    void Open()
    {
        delete panel;
        panel = new TFilterPanel(nullptr, panelWindow.get(), form);
        panel->Today = [this] { return today; };
        panel->ShowFilter();
        panelWindow->show();
    }
    static void DoubleClick(QListWidget* list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // A double-click is a click and a second press on the same item.
        const QPoint at = list->visualItemRect(found.front()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void Apply(const QString& typed)
    {
        TypeInto(panel->FilterMemo, typed);
        QTest::mouseClick(panel->ApplyButton, Qt::LeftButton);
    }
    QStringList Ids() { return Column(people->DataSet, QStringLiteral("ID")); }

    TDynDBForm* form = nullptr;
    TFilterPanel* panel = nullptr;
    QDate today{2002, 6, 1};
};

TEST_F(FilterPanel, FieldsAndOperatorsBuildTheExpressionThatApplyFilters)
{
    DoubleClick(panel->OperatorList, QStringLiteral("=  ")); // ignored in an empty memo
    EXPECT_EQ(panel->FilterMemo->toPlainText(), QString());
    DoubleClick(panel->FieldList, QStringLiteral("NAME"));
    DoubleClick(panel->OperatorList, QStringLiteral("=  "));
    EXPECT_EQ(panel->FilterMemo->toPlainText(), QStringLiteral("NAME =  "));
    EXPECT_FALSE(panel->TimeList->isEnabled());
    panel->FilterMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel->FilterMemo, QStringLiteral("'Smith'"));
    EXPECT_EQ(panel->FilterCombo->currentText(), QStringLiteral("NAME =  'Smith'"));
    Modified = false;
    QTest::mouseClick(panel->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(Ids(), (QStringList{"1", "5"}));
    EXPECT_TRUE(Modified); // the filter is saved with the project
    EXPECT_EQ(people->DataSet->Filter(), QStringLiteral("NAME =  'Smith'"));

    // "Clear" keeps the expression in the list once, without regard to case.
    QTest::mouseClick(panel->ClearButton, Qt::LeftButton);
    EXPECT_EQ(panel->FilterMemo->toPlainText(), QString());
    Apply(QStringLiteral("name =  'SMITH'"));
    QTest::mouseClick(panel->ClearButton, Qt::LeftButton);
    EXPECT_EQ(panel->FilterCombo->count(), 1);
    panel->FilterCombo->setCurrentIndex(0);
    emit panel->FilterCombo->activated(0);
    EXPECT_EQ(panel->FilterMemo->toPlainText(), QStringLiteral("NAME =  'Smith'"));

    // An expression the engine refuses: its message, and the filter as it was.
    ScriptedDialogs()->Reset();
    const QStringList before = Ids();
    const QString filter = people->DataSet->Filter();
    Apply(QStringLiteral("NAME = = 'x'"));
    EXPECT_EQ(DialogTexts(), QStringList{Texts(376)});
    EXPECT_EQ(people->DataSet->Filter(), filter);
    EXPECT_EQ(Ids(), before);
}

TEST_F(FilterPanel, YearOnAFilteredDatasetKeepsTheFilterBeforeThePeriod)
{
    Apply(QStringLiteral("AMOUNT > 10"));
    ASSERT_EQ(Ids(), (QStringList{"2", "3", "4", "5"}));
    Open(); // shown again, as the Filter row does
    EXPECT_EQ(panel->FilterMemo->toPlainText(), QStringLiteral("AMOUNT > 10"));
    EXPECT_FALSE(panel->TimeList->isEnabled());
    DoubleClick(panel->FieldList, QStringLiteral("SOLD"));
    EXPECT_TRUE(panel->TimeList->isEnabled());
    DoubleClick(panel->TimeList, Texts(358)); // "Year"
    EXPECT_EQ(panel->FilterMemo->toPlainText(), QStringLiteral("(AMOUNT > 10) AND \n(SOLD >=  '01.01.2002')"));
    EXPECT_EQ(panel->FilterCombo->currentText(), QStringLiteral("(AMOUNT > 10) AND  (SOLD >=  '01.01.2002')"));
    QTest::mouseClick(panel->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(Ids(), (QStringList{"2", "3", "4", "5"}));
    today = QDate(2003, 6, 1);
    Open();
    DoubleClick(panel->FieldList, QStringLiteral("SOLD"));
    DoubleClick(panel->TimeList, Texts(358));
    QTest::mouseClick(panel->ApplyButton, Qt::LeftButton);
    EXPECT_EQ(Ids(), QStringList{"5"});
}

TEST_F(FilterPanel, PeriodsKeepRecordsFromMidnightOfTheFirstDayToTheLastMoment)
{
    struct Case {
        QDate today;
        int item;
        QStringList ids;
    };
    const Case cases[] = {
        {{2002, 1, 3}, 356, {"1"}},                  // "Day": 10:00 that day
        {{2003, 1, 15}, 356, {"5"}},                 // "Day": 00:00 that day
        {{2002, 2, 20}, 370, {"1", "2"}},            // "Last month"
        {{2003, 1, 10}, 370, {}},                    // "Last month" in January: December
        {{2003, 1, 10}, 368, {"1", "2", "3", "4"}},  // "Last 12 month"
        {{2002, 4, 15}, 139, {"1", "2", "3", "4"}},  // "Quarter": January to March
        {{2003, 2, 1}, 139, {}},                     // "Quarter" in February: October to December
        {{2003, 1, 15}, 360, {"5"}},                 // "Month" from 00:00 on the first
        {{2002, 1, 6}, 140, {"1", "2", "3", "4", "5"}}, // "Week" of a Sunday: from Monday 31.12.2001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.item).toStdString() + " " + c.today.toString(Qt::ISODate).toStdString());
        Apply(QString());
        today = c.today;
        Open();
        DoubleClick(panel->FieldList, QStringLiteral("SOLD"));
        DoubleClick(panel->TimeList, Texts(c.item));
        QTest::mouseClick(panel->ApplyButton, Qt::LeftButton);
        EXPECT_EQ(Ids(), c.ids) << panel->FilterCombo->currentText().toStdString();
    }
    EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'|').toStdString();
}

TEST_F(FilterPanel, OptionsSetCaseAndPartialComparison)
{
    Apply(QStringLiteral("CITY = 'berlin'"));
    const bool caseSensitive = panel->CaseSensitiveBox->isChecked();
    if (caseSensitive)
        QTest::mouseClick(panel->CaseSensitiveBox, Qt::LeftButton);
    EXPECT_EQ(Ids(), (QStringList{"1", "2"}));
    QTest::mouseClick(panel->CaseSensitiveBox, Qt::LeftButton);
    EXPECT_TRUE(panel->CaseSensitiveBox->isChecked());
    EXPECT_EQ(Ids(), QStringList{"2"});

    Apply(QStringLiteral("NAME = 'Sm*'"));
    if (panel->NoPartialBox->isChecked())
        QTest::mouseClick(panel->NoPartialBox, Qt::LeftButton);
    EXPECT_EQ(Ids(), (QStringList{"1", "5"}));
    QTest::mouseClick(panel->NoPartialBox, Qt::LeftButton);
    EXPECT_TRUE(people->DataSet->FilterOptions().testFlag(foNoPartialCompare));
    EXPECT_EQ(Ids(), QStringList{});
    // Shown again, the boxes tell the options.
    Open();
    EXPECT_TRUE(panel->CaseSensitiveBox->isChecked());
    EXPECT_TRUE(panel->NoPartialBox->isChecked());
}

} // namespace
