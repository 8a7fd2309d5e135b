// The preview from the real designer: the "Preview" menu entry and the toolbar button show the
// current form in the modal preview, whose navigators and print buttons are clicked; a project
// saved locked opens its preview.
#include "content/DynView.h"
#include "data/CloneTable.h"
#include "designer/GeneratorToolBar.h"
#include "grids/DynDBEdit.h"
#include "platform/Dialogs.h"
#include "platform/db/Table.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/PdfTools.h"
#include "tests/common/SqlSetup.h"
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

namespace {
class PreviewDesigner : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        // Both poppler tools are needed because the tests read page counts and page text back from
        // the printed PDFs; GTEST_SKIP in SetUp stops the test body from running at all.
        if (Tool("pdftotext").isEmpty() || Tool("pdfinfo").isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed";
        StartDesignerInWork();
        // Each test starts from reset scripted dialogs, so its closing Unexpected() check covers
        // only the dialogs the test itself brings up.
        ScriptedDialogs()->Reset();
    }
    void TearDown() override
    {
        // The designer, and with it the project that holds the wrapped source, is torn down before
        // the table under that source is closed.
        DesignerFixture::TearDown();
        table.Close();
    }

    // The form bound to a table of three customers through its Datasource row, with the Name
    // field placed from "Datafield input".
    void BindCustomers()
    {
        // Three rows, so a serial form bound to this table has three pages, one per customer.
        MakeSqliteAlias(QStringLiteral("SHOP"), QStringLiteral("shop.sqlite"),
                        {QStringLiteral("CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name TEXT)"),
                         QStringLiteral("INSERT INTO Customers VALUES (1, 'Smith')"),
                         QStringLiteral("INSERT INTO Customers VALUES (2, 'Jones')"),
                         QStringLiteral("INSERT INTO Customers VALUES (3, 'Brown')")});
        table.Name = QStringLiteral("Customers");
        table.SetDatabaseName(QStringLiteral("SHOP"));
        table.SetTableName(QStringLiteral("Customers"));
        source.SetDataSet(&table);
        // WrapTable wraps the plain data source for the project; once added to DataSources it is
        // offered in the form's Datasource drop-down.
        TCloneDataSource* w = TCloneDataSource::WrapTable(d->Project, &source);
        ASSERT_NE(w, nullptr);
        d->Project->DataSources.Add(w);
        QApplication::setActiveWindow(window.get());
        // The click on the form at (700, 1000) selects the form before its Datasource row is
        // opened.
        QTest::mouseClick(form, Qt::LeftButton, {}, {700, 1000});
        DesignerDriver::ClickRow(d, "CDataSource");
        // Item 0 of the drop-down is the "None" entry, so item 1 is the first source, the wrapped
        // Customers table.
        DesignerDriver::ChooseItem(d, 1);
        ASSERT_EQ(form->DataSource, w);

        // The children before placing let NewChild pick out the one object the drag below adds.
        const std::vector<TComponent*> before = form->Children->All();
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(menu->AddCaption, Qt::LeftButton);
        QMenu* popup = menu->AddCaption->Popup;
        QMenu* sub = menu->DatafieldInputMenu;
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(sub->menuAction()).center());
        // Submenus of a QMenu open after a delay, so the test waits until the Datafield input
        // submenu is visible before clicking into it.
        QTRY_VERIFY(sub->isVisible());
        QAction* entry = nullptr;
        for (QAction* a : sub->actions())
            if (a->text() == QStringLiteral("Name"))
                entry = a;
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(entry).center());
        // The drag outlines the new field from (100, 200) to (400, 240); the release creates the
        // data-bound edit for the Name entry chosen above.
        Drag(form, {100, 200}, {400, 240});
        ASSERT_NE(DesignerDriver::NewChild<TDynDBEdit>(form, before), nullptr);
    }

    // Runs the preview that the action opens with the check given; the check's result closes it.
    void Preview(const std::function<void()>& open, const std::function<void(TDynView*)>& check)
    {
        // Stays false unless the queued modal handler ran, which tells whether open() showed any
        // modal window at all.
        bool ran = false;
        ScriptedDialogs()->QueueModal([&](QDialog& w) {
            // The dialog is shown so the view's buttons get a geometry and take the simulated
            // clicks.
            w.show();
            auto* view = w.findChild<TDynView*>();
            EXPECT_NE(view, nullptr);
            if (view) {
                check(view);
                QTest::mouseClick(view->CloseButton, Qt::LeftButton);
            }
            ran = true;
            return w.result();
        });
        open();
        EXPECT_TRUE(ran) << "no preview was shown";
        // Even after the check has paged through the form, closing the preview leaves the form
        // with no output and back on its first page.
        EXPECT_EQ(CurrentForm->Output, nullptr);
        EXPECT_EQ(CurrentForm->PageIndex, 0);
    }

    TTable table;
    TDataSource source;
};
} // namespace

TEST_F(PreviewDesigner, MenuEntryPagesThroughASerialFormAndPrintsASheetPerRecord)
{
    BindCustomers();
    // The Serialprint row is a click row; one click turns serial printing on.
    DesignerDriver::ClickRow(d, "CSeriendruck");
    ASSERT_TRUE(form->SerialPrint);
    const QString pdf = work + QStringLiteral("customers.pdf");
    Preview([this] { Pick(menu->FileCaption, menu->PreviewItem); },
            [&](TDynView* view) {
                EXPECT_EQ(view->Form(), form);
                EXPECT_EQ(view->PrintButton->text(), QStringLiteral("Serialprint"));
                EXPECT_EQ(view->PagesLabel->text(), QStringLiteral("Pages  3"));
                EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  1"));
                QTest::mouseClick(view->PageNavigator->Button(vbNext), Qt::LeftButton);
                EXPECT_EQ(form->PageIndex, 1);
                EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  2"));
                // Next after Last does not move past the end: the label still reads Page 3.
                QTest::mouseClick(view->PageNavigator->Button(vbLast), Qt::LeftButton);
                QTest::mouseClick(view->PageNavigator->Button(vbNext), Qt::LeftButton);
                EXPECT_EQ(view->PageLabel->text(), QStringLiteral("Page  3"));
                // The queued text answers the file name the print button asks for, so the print
                // goes into this PDF.
                ScriptedDialogs()->QueueText(pdf);
                QTest::mouseClick(view->PrintButton, Qt::LeftButton);
            });
    ASSERT_EQ(PdfPages(pdf), 3);
    const char* names[] = {"Smith", "Jones", "Brown"};
    // Page n must contain the nth name and none of the other two, which checks that each printed
    // sheet follows its own record.
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfText(pdf, page);
        for (int other = 1; other <= 3; ++other)
            EXPECT_EQ(text.contains(names[other - 1]), other == page) << "page " << page << ": " << text.toStdString();
    }
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
}

TEST_F(PreviewDesigner, ToolbarButtonShowsTheCurrentFormAndPrintsItsPage)
{
    // A second form is the current one.
    Pick(menu->AddCaption, menu->NewFormItem);
    // The new form becomes CurrentForm, and the toolbar preview must show it rather than the first
    // form.
    TDynDBForm* second = CurrentForm;
    ASSERT_NE(second, form);
    ASSERT_TRUE(d->ToolBar->PreViewButton->isEnabled());
    const QString pdf = work + QStringLiteral("page.pdf");
    Preview([this] { QTest::mouseClick(d->ToolBar->PreViewButton, Qt::LeftButton); },
            [&](TDynView* view) {
                EXPECT_EQ(view->Form(), second);
                EXPECT_FALSE(view->PageLabel->isVisible()) << "a plain form has one page";
                QTest::mouseClick(view->ZoomButton, Qt::LeftButton);
                // The zoom button halves the page width, rounded half to even: a form 795 pixels
                // wide shows 397.5, taken as 398.
                EXPECT_EQ(view->Page->width(), RoundHalfEven(second->pwidth * 0.5));
                ScriptedDialogs()->QueueText(pdf);
                // Only the page on screen is printed, hence a PDF of one page.
                QTest::mouseClick(view->PrintPageButton, Qt::LeftButton);
            });
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
}

TEST_F(PreviewDesigner, ProjectSavedLockedOpensItsPreview)
{
    // LockItem locks the whole project; AllLocked is the global flag the save and open paths
    // carry.
    Pick(menu->FileCaption, menu->LockItem);
    ASSERT_TRUE(AllLocked);
    const QString file = work + QStringLiteral("Locked.KvR");
    ScriptedDialogs()->QueueText(file);
    QTest::mouseClick(d->ToolBar->SaveButton, Qt::LeftButton);
    // A new project clears the lock, so AllLocked being true at the end can only come from the
    // file opened below.
    Pick(menu->FileCaption, menu->NewProjectItem);
    ASSERT_FALSE(AllLocked);
    // The file dialog answers before the preview the opened project shows.
    ScriptedDialogs()->QueueText(file);
    // The open button takes the queued file name and the locked project then shows its preview at
    // once; the view must hold the project's first form.
    Preview([&] { QTest::mouseClick(d->ToolBar->OpenButton, Qt::LeftButton); },
            [&](TDynView* view) { EXPECT_EQ(view->Form(), d->Project->Form(0)); });
    EXPECT_TRUE(AllLocked);
    EXPECT_TRUE(ScriptedDialogs()->Unexpected().isEmpty());
}
