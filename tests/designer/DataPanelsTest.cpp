// The SQL, sort and filter panels reached through the real designer: "SQL-Datasource" in the
// menu keeps a query on the demo database, a datafield bound to it through its rows follows what
// the Sorting and Filter rows' panels do to the query, and a table is sorted by a new index.
#include "data/CloneTable.h"
#include "data/HostData.h"
#include "data/panels/FilterPanel.h"
#include "data/panels/PanelParts.h"
#include "data/panels/SQLPanel.h"
#include "data/panels/SortPanel.h"
#include "data/panels/TableSortPanel.h"
#include "designer/PanelMenu.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "report/DynDBSum.h"
#include "tests/common/DesignerDriver.h"
#include "tests/common/DesignerFixture.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

class DataPanels : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        StartDesignerInWork();
    }
    void TearDown() override
    {
        DesignerFixture::TearDown();
        HostData().Close();
    }
    void ClickOn(QWidget* w, QPoint at = {5, 5})
    {
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }
    // Opens the drop-down of a row and chooses the item of that text.
    void ChooseInRow(const char* row, const QString& text)
    {
        DesignerDriver::ClickRow(d, row);
        ASSERT_NE(d->OpenDropDown, nullptr) << row;
        const int i = d->OpenDropDown->findText(text, Qt::MatchFixedString | Qt::MatchContains);
        ASSERT_GE(i, 0) << text.toStdString();
        DesignerDriver::ChooseItem(d, i);
    }
    static void Choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    static void TypeInto(QPlainTextEdit* editor, const QString& text)
    {
        editor->clear();
        editor->setFocus();
        QTest::keyClicks(editor, text);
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
    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList out;
        const int at = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FindField(field)->AsString();
        ds->SetRecNo(at);
        return out;
    }
    // A modal window of the designer, driven by the test: the panel of class P in it.
    template <class P>
    void WithPanel(const std::function<void(P*)>& drive, int* opened = nullptr)
    {
        ScriptedDialogs()->QueueModal([drive, opened](QDialog& w) {
            P* panel = w.findChild<P*>();
            EXPECT_NE(panel, nullptr);
            if (panel) {
                w.show();
                drive(panel);
                if (opened)
                    ++*opened;
            }
            return int(mrAbort);
        });
    }
};

TEST_F(DataPanels, KeptQueryIsSortedAndFilteredThroughTheRowsAndItsDatafieldFollows)
{
    FormatSettings() = TFormatSettings::English();
    int opened = 0;
    // "SQL-Datasource": a query on the demo database, tried and kept under a name.
    WithPanel<TSQLPanel>([](TSQLPanel* p) {
        Choose(p->AliasCombo, QStringLiteral("DEMO"));
        TypeInto(p->QueryEdit, QStringLiteral("SELECT CustNo, Company, City FROM Customers WHERE Country = 'DE'"));
        QTest::mouseClick(p->ExecuteBtn, Qt::LeftButton);
        EXPECT_GT(p->testGrid->Rows(), 3);
        ScriptedDialogs()->QueueText(QStringLiteral("German customers"));
        QTest::mouseClick(p->SaveBtn, Qt::LeftButton);
        QTest::mouseClick(p->CloseBtn, Qt::LeftButton);
    }, &opened);
    DesignerDriver::PickEntry(menu->AddCaption, menu->SqlItem);
    ASSERT_EQ(opened, 1);
    TCloneDataSource* kept = nullptr;
    for (TComponent* c : d->Project->DataSources.All())
        if (auto* w = dynamic_cast<TCloneDataSource*>(c); w && w->Name == QStringLiteral("German customers"))
            kept = w;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Kind, OwnQuery);

    // A datafield bound to the kept query's Company through its rows.
    const std::vector<TComponent*> before = form->Children->All();
    QApplication::setActiveWindow(window.get());
    DesignerDriver::PickEntry(menu->AddCaption, menu->KindItems.at(pkDatafield));
    DesignerDriver::Drag(form, {300, 300}, {500, 340});
    auto* field = DesignerDriver::NewChild<TDynDBSum>(form, before);
    ASSERT_NE(field, nullptr);
    ClickOn(field, {2, 2});
    ChooseInRow("CDataSource", QStringLiteral("German customers"));
    ASSERT_EQ(field->DataSource, kept);
    ChooseInRow("CDataField", QStringLiteral("Company"));
    ASSERT_NE(field->DataField, nullptr);

    // Sorting: the query panel, Company descending; the datafield shows the new first company.
    WithPanel<TSortPanel>([](TSortPanel* p) {
        EXPECT_EQ(p->QueryCombo->currentText(), QStringLiteral("German customers"));
        TypeInto(p->QueryEdit, QStringLiteral("company desc"));
        QTest::mouseClick(p->ExecuteBtn, Qt::LeftButton);
        EXPECT_EQ(p->QueryEdit->toPlainText(), QStringLiteral("COMPANY  DESC"));
    }, &opened);
    DesignerDriver::ClickRow(d, "CSort");
    ASSERT_EQ(opened, 2);
    QStringList companies = Column(kept->DataSet, QStringLiteral("Company"));
    QStringList descending = companies;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    EXPECT_EQ(companies, descending);
    EXPECT_EQ(field->Text().trimmed(), companies.front());

    // Filter: City = 'Berlin' built from the lists; the datafield shows the first Berlin company.
    WithPanel<TFilterPanel>([](TFilterPanel* p) {
        DoubleClick(p->FieldList, QStringLiteral("City"));
        DoubleClick(p->OperatorList, QStringLiteral("=  "));
        p->FilterMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(p->FilterMemo, QStringLiteral("'Berlin'"));
        QTest::mouseClick(p->ApplyButton, Qt::LeftButton);
        QTest::mouseClick(p->CloseButton, Qt::LeftButton);
    }, &opened);
    DesignerDriver::ClickRow(d, "CFilter");
    ASSERT_EQ(opened, 3);
    EXPECT_EQ(kept->DataSet->Filter(), QStringLiteral("City =  'Berlin'"));
    const QStringList cities = Column(kept->DataSet, QStringLiteral("City"));
    ASSERT_FALSE(cities.isEmpty());
    EXPECT_EQ(cities.count(QStringLiteral("Berlin")), cities.size());
    companies = Column(kept->DataSet, QStringLiteral("Company"));
    EXPECT_EQ(field->Text().trimmed(), companies.front());
}

TEST_F(DataPanels, TableIsSortedByANewIndexThroughTheSortingRow)
{
    // The demo database's tables as the host offers them, in the test's own directory.
    Session().SetWorkDir(work);
    ASSERT_TRUE(HostData().Open(QStringLiteral("DEMO")));
    d->Project->CollectHostDataSources();
    ClickOn(form, {700, 1000});
    ChooseInRow("CDataSource", QStringLiteral("Countries"));
    TCloneDataSource* table = form->DataSource;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Kind, HostTable);
    int opened = 0;
    WithPanel<TTableSortPanel>([](TTableSortPanel* p) {
        QTest::mouseClick(p->NewBtn, Qt::LeftButton);
        for (const char* name : {"Continent", "Name"}) {
            int row = -1;
            for (int r = 0; r < p->CSortStringGrid->RowCount(); ++r)
                if (p->CSortStringGrid->Cell(1, r) == QLatin1String(name))
                    row = r;
            ASSERT_GE(row, 0) << name;
            QTest::mouseClick(p->CSortStringGrid->viewport(), Qt::LeftButton, {},
                              p->CSortStringGrid->CellCenter(1, row));
        }
        QTest::mouseClick(p->ExecuteBtn, Qt::LeftButton);
        EXPECT_EQ(p->Label5->text(), QStringLiteral("Continent;Name"));
    }, &opened);
    DesignerDriver::ClickRow(d, "CSort");
    ASSERT_EQ(opened, 1);
    const QStringList continents = Column(table->DataSet, QStringLiteral("Continent"));
    QStringList sorted = continents;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(continents, sorted);
    EXPECT_EQ(continents.front(), QStringLiteral("Asia"));
    EXPECT_EQ(Column(table->DataSet, QStringLiteral("Name")).front(), QStringLiteral("Japan"));
}

} // namespace
