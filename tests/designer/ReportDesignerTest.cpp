// The report table in the real designer: placed from "Add object", refused a second time on the
// same form, bound, grouped, its bands switched and its columns given fields through its rows,
// saved and opened again to the same record.
#include "content/SpaltenPanel.h"
#include "data/CloneTable.h"
#include "grids/RowColPanel.h"
#include "objects/ObjectList.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/db/Query.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "report/PrintZeile.h"
#include "shell/Texts.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/SqlSetup.h"
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

namespace {

class ReportDesigner : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        MakeSqliteAlias(QStringLiteral("SALES"), QStringLiteral("sales.sqlite"),
                        {QStringLiteral("CREATE TABLE Sales (Id INTEGER PRIMARY KEY, Region VARCHAR(20), Sold DATETIME, "
                                        "Amount FLOAT)"),
                         QStringLiteral("INSERT INTO Sales VALUES (1, 'North', '2002-01-03 10:00:00', 10)"),
                         QStringLiteral("INSERT INTO Sales VALUES (2, 'South', '2002-02-03 10:00:00', 20)"),
                         QStringLiteral("INSERT INTO Sales VALUES (3, 'North', '2003-01-03 10:00:00', 30)")});
        StartDesignerInWork();
        // The project's own query over the sales, as the SQL panel would make it.
        ASSERT_NE(AddOwnQuery(QStringLiteral("Sales"), QStringLiteral("SALES"),
                              {QStringLiteral("SELECT Region, Sold, Amount, Id FROM Sales")}),
                  nullptr);
        ScriptedDialogs()->Reset();
    }

    TPrintTabelle* PlaceReport()
    {
        const std::vector<TComponent*> before = form->Children->All();
        Pick(menu->AddCaption, menu->KindItems.at(pkDBReport));
        Drag(form, QPoint(40, 200), QPoint(640, 420));
        return DesignerDriver::NewChild<TPrintTabelle>(form, before);
    }

    void ClickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }
    void Click(const char* row) { DesignerDriver::ClickRow(d, row); }
    void ChooseText(const char* row, const QString& text)
    {
        Click(row);
        ASSERT_NE(d->OpenDropDown, nullptr) << row;
        const int i = d->OpenDropDown->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        DesignerDriver::ChooseItem(d, i);
    }
    QByteArray Saved(const QString& name)
    {
        const QString file = work + name;
        EXPECT_TRUE(d->Project->SaveProject(file));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The table's record as a project file holds it.
    static QByteArray Record(TComponent* table)
    {
        TMemoryStream s;
        TObjectList writer;
        writer.WriteEntry(s, table);
        return s.Data();
    }
    static std::vector<int> RowBands(const TPrintTabelle* t)
    {
        std::vector<int> out;
        for (int r = 0; r < t->Rows; ++r)
            out.push_back(TPrintTabelle::BandOfRow(t->RowPanel(r))->BandIndex);
        return out;
    }
};

TEST_F(ReportDesigner, ReportIsPlacedBoundGroupedSavedAndReopenedToTheSameBytes)
{
    TPrintTabelle* t = PlaceReport();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(form->ReportTable, t);
    EXPECT_EQ(t->Rows, 10);

    // A second report on the same form is refused with its message.
    Pick(menu->AddCaption, menu->KindItems.at(pkDBReport));
    ASSERT_EQ(ScriptedDialogs()->ShownDialogs().size(), 1u);
    EXPECT_EQ(ScriptedDialogs()->LastText(), Texts(211));
    EXPECT_NE(PendingKind, pkDBReport);

    // Bound through its row: column i shows field i, the group bands go.
    ClickOn(t->Cell(0, 0));
    ASSERT_EQ(SelectedObject, t);
    ChooseText("CDataSource", QStringLiteral("Sales"));
    ASSERT_NE(t->DataSource, nullptr);
    EXPECT_EQ(RowBands(t), (std::vector<int>{0, 1, 5, 8, 9}));
    EXPECT_EQ(t->ColumnPanel(3)->DataField->FieldName(), QStringLiteral("Id"));
    EXPECT_EQ(t->ColumnPanel(4)->DataField, nullptr);

    // Grouped by region and date: the date column groups by year, then by month through its row.
    ClickOn(t->Cell(0, 0));
    ChooseText("CGroup", QStringLiteral("           / Sold"));
    EXPECT_EQ(t->GroupLevel, 2);
    EXPECT_EQ(RowBands(t), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(t->ColumnPanel(1)->DateLevel(), 1);
    ClickOn(t->Cell(0, 0));
    Click("CDatumGruppieren");
    ASSERT_NE(d->OpenDropDown, nullptr);
    DesignerDriver::ChooseItem(d, 3);
    EXPECT_EQ(t->ColumnPanel(1)->DateLevel(), 3);

    // "Active rows" switches "Balance" off.
    ClickOn(t->Cell(0, 0));
    Click("CPrintTabelleZeilen");
    ASSERT_NE(d->OpenDropDown, nullptr);
    EXPECT_EQ(d->OpenDropDown->itemText(1), QStringLiteral(" +  Balance"));
    DesignerDriver::ChooseItem(d, 1);
    EXPECT_EQ(RowBands(t), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The column-fields dialog gives the last column the amount.
    ScriptedDialogs()->QueueModal([](QDialog& w) {
        auto* panel = w.findChild<TSpaltenPanel*>();
        if (!panel)
            return 0;
        QListWidget* columns = panel->ColumnList;
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, columns->visualItemRect(columns->item(4)).center());
        QListWidget* fields = panel->FieldList;
        const auto amount = fields->findItems(QStringLiteral("Amount"), Qt::MatchExactly);
        if (amount.size() == 1)
            QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(amount[0]).center());
        QTest::mouseClick(panel->ApplyButton, Qt::LeftButton);
        return w.result();
    });
    ClickOn(t->Cell(0, 0));
    Click("CSpaltenfelder");
    ASSERT_NE(t->ColumnPanel(4)->DataField, nullptr);
    EXPECT_EQ(t->ColumnPanel(4)->DataField->FieldName(), QStringLiteral("Amount"));

    const QByteArray first = Saved(QStringLiteral("report.KvR")), record = Record(t);
    Modified = false;
    d->OpenProject(work + QStringLiteral("report.KvR"));
    form = d->Project->Form(0);
    auto* back = dynamic_cast<TPrintTabelle*>(form->ReportTable);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->DataSource, nullptr);
    EXPECT_EQ(back->GroupLevel, 2);
    EXPECT_EQ(RowBands(back), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(back->ColumnPanel(1)->DateLevel(), 3);
    EXPECT_EQ(Record(back), record);
}

} // namespace
