// A data-entry form built in the real designer: the form bound to a table through its Datasource
// row, an edit placed from "Datafield input" and typed into, a database grid placed from
// "Add object" whose hidden column is shown through the Datafield row, the stored-text grid's
// column count; what is typed reaches the SQLite file.
#include "data/CloneTable.h"
#include "grids/ColPanel.h"
#include "grids/DBTabelle.h"
#include "grids/DynDBEdit.h"
#include "grids/DynDBStrGrid.h"
#include "grids/DynNavigator.h"
#include "grids/DynSTStrGrid.h"
#include "grids/STTabelle.h"
#include "platform/Dialogs.h"
#include "platform/db/Table.h"
#include "tests/common/DesignerFixture.h"
#include "tests/common/SqlSetup.h"
#include <QFile>
#include <QSqlQuery>

namespace {

// Fixture in which each test starts with the designer in work, a SQLite file holding two Customers
// rows, an alias file naming that file SHOP, and a table wrapped as a project data source that the
// form is already bound to.
class DataForm : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        StartDesignerInWork();
        ScriptedDialogs()->Reset();
        // Notes is declared MEMO, which the first test relies on when it expects a memo for it;
        // Smith is record 1 and Jones record 2, so a fresh form shows Smith and the next record is
        // Jones.
        RunSql(dir.filePath(QStringLiteral("shop.sqlite")),
               {QStringLiteral("CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name TEXT, City TEXT, Phone TEXT, "
                               "Mail TEXT, Notes MEMO)"),
                QStringLiteral("INSERT INTO Customers VALUES (1, 'Smith', 'Bern', '1', 'a@b', 'first')"),
                QStringLiteral("INSERT INTO Customers VALUES (2, 'Jones', 'Basel', '2', 'c@d', NULL)")});
        // The alias gives the file by a relative name inside dir, the same directory set as work
        // directory below.
        QFile ini(dir.filePath(QStringLiteral("Kivo.aliases")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SHOP]\nDriver=SQLITE\nPath=shop.sqlite\n");
        ini.close();
        Session().SetWorkDir(dir.path());
        table.Name = QStringLiteral("Customers");
        table.SetDatabaseName(QStringLiteral("SHOP"));
        table.SetTableName(QStringLiteral("Customers"));
        source.SetDataSet(&table);
        // The assert runs before Add, so a failed wrap never reaches the project's data sources.
        TCloneDataSource* w = TCloneDataSource::WrapTable(d->Project, &source);
        ASSERT_NE(w, nullptr);
        d->Project->DataSources.Add(w);

        // The form takes the table through its Datasource row.
        ClickOn(form, {700, 1000});
        DesignerDriver::ClickRow(d, "CDataSource");
        // The assert confirms that item 1 of the drop-down is the wrapper just added.
        DesignerDriver::ChooseItem(d, 1);
        ASSERT_EQ(form->DataSource, w);
    }
    void TearDown() override
    {
        // The designer is torn down before the table that source and the wrapper point at is
        // closed.
        DesignerFixture::TearDown();
        table.Close();
    }

    // The window is made active first, so the click reaches it as a user's click would.
    void ClickOn(QWidget* w, QPoint at)
    {
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }

    // The entry of "Datafield input" for a field, chosen with the mouse; the popup fills the
    // submenu as it opens.
    void PickFieldEntry(const QString& field)
    {
        QApplication::setActiveWindow(window.get());
        QTest::mouseClick(menu->AddCaption, Qt::LeftButton);
        QMenu* popup = menu->AddCaption->Popup;
        // The popup is filled as it opens, so it must be visible before its submenu is looked at.
        ASSERT_TRUE(popup->isVisible());
        QMenu* sub = menu->DatafieldInputMenu;
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(sub->menuAction()).center());
        // A submenu opens after its action is clicked, not at once, so the check polls until it
        // shows.
        QTRY_VERIFY(sub->isVisible());
        QAction* entry = nullptr;
        // If two entries share a text, the last one wins.
        for (QAction* a : sub->actions())
            if (a->text() == field)
                entry = a;
        ASSERT_NE(entry, nullptr) << field.toStdString();
        ASSERT_TRUE(entry->isEnabled());
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(entry).center());
        // Pending events run so that handling of the chosen entry is finished before the caller
        // drags.
        QCoreApplication::processEvents();
    }

    // Snapshots the form's children, runs the menu choice, drags an outline, and returns the one
    // child not in the snapshot as T; on failure it records a non-fatal error and returns null, so
    // callers still assert.
    template <class T>
    T* PlaceBy(std::function<void()> choose, QPoint from, QPoint to)
    {
        const std::vector<TComponent*> before = form->Children->All();
        choose();
        Drag(form, from, to);
        T* made = DesignerDriver::NewChild<T>(form, before);
        EXPECT_NE(made, nullptr);
        return made;
    }

    // Reads through a separate connection named "check", so the result is what the file holds, not
    // what the designer has in memory; an empty string means no row matched.
    QString Stored(const QString& sql)
    {
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(dir.filePath(QStringLiteral("shop.sqlite")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql));
            if (q.next())
                value = q.value(0).toString();
        }
        // The inner block destroys the query and database handle first, because Qt warns when a
        // connection is removed while still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return value;
    }

    // source refers to table, and the wrapper made in SetUp refers to source, so both must live as
    // long as the test.
    TTable table;
    TDataSource source;
};

TEST_F(DataForm, AnEditFromDatafieldInputWritesWhatIsTypedToTheTable)
{
    auto* edit = PlaceBy<TDynDBEdit>([this] { PickFieldEntry(QStringLiteral("Name")); }, {100, 100}, {300, 130});
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->DataField, nullptr);
    EXPECT_EQ(edit->DataField->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(edit->DataSource, form->DataSource);
    EXPECT_TRUE(edit->Edit->isVisible());
    // The edit shows record 1's Name at once, so it is bound to the open table.
    EXPECT_EQ(edit->Edit->text(), QStringLiteral("Smith"));

    // A memo field gets a memo.
    auto* notes = PlaceBy<TDynPanel>([this] { PickFieldEntry(QStringLiteral("Notes")); }, {100, 200}, {300, 300});
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->KindInfo.Code, kcDBMemo);

    // The user clicks into the edit, types and presses Enter.
    QApplication::setActiveWindow(window.get());
    QTest::mouseClick(edit->Edit, Qt::LeftButton, {}, QPoint(3, 3));
    // Ctrl+A selects the existing text, so typing replaces Smith instead of adding to it.
    QTest::keyClick(edit->Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit->Edit, QStringLiteral("Miller"));
    QTest::keyClick(edit->Edit, Qt::Key_Return);
    EXPECT_EQ(Stored(QStringLiteral("SELECT Name FROM Customers WHERE Id = 1")), QStringLiteral("Miller"));
    // Only the current record changes; record 2 keeps Jones.
    EXPECT_EQ(Stored(QStringLiteral("SELECT Name FROM Customers WHERE Id = 2")), QStringLiteral("Jones"));
    // No dialog text was raised, so the write caused no message.
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty());

    // A navigator placed beside it moves the edit to the next record.
    auto* nav = PlaceBy<TDynNavigator>([this] { Pick(menu->AddCaption, menu->KindItems.at(pkNavigator)); },
                                       {100, 400}, {400, 430});
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->Navigator->VisibleButtons(), TDBNavigator::AllButtons());
    QTest::mouseClick(nav->Navigator->Button(nbNext), Qt::LeftButton);
    // The navigator moves the data set that the edit shares, so the edit follows to record 2.
    EXPECT_EQ(edit->Edit->text(), QStringLiteral("Jones"));
}

TEST_F(DataForm, ADatabaseGridShowsAHiddenColumnChosenInTheDatafieldRow)
{
    auto* grid = PlaceBy<TDynDBStrGrid>([this] { Pick(menu->AddCaption, menu->KindItems.at(pkDBGrid)); },
                                        {100, 100}, {600, 300});
    ASSERT_NE(grid, nullptr);
    // One column object per field, six in all; column 5, the memo Notes, starts hidden.
    ASSERT_EQ(grid->ColumnPanelCount(), 6);
    EXPECT_FALSE(grid->DBGrid->ColumnVisible(5));
    EXPECT_EQ(grid->DBGrid->CellText(1, 1), QStringLiteral("Jones"));

    ClickOn(grid, {2, 2});
    ASSERT_EQ(SelectedObject, grid);
    DesignerDriver::ClickRow(d, "CDataField");
    ASSERT_NE(d->OpenDropDown, nullptr);
    // Seven entries for six fields; a shown column such as Name carries "+", the hidden Notes only
    // spaces.
    ASSERT_EQ(d->OpenDropDown->count(), 7);
    EXPECT_EQ(d->OpenDropDown->itemText(2), QStringLiteral("+  Name"));
    EXPECT_EQ(d->OpenDropDown->itemText(6), QStringLiteral("    Notes"));
    DesignerDriver::ChooseItem(d, 6);
    // Choosing the hidden Notes entry shows column 5 and marks the project modified.
    EXPECT_TRUE(grid->DBGrid->ColumnVisible(5));
    EXPECT_TRUE(Modified);

    // A click on a column's title selects its column object.
    TGridHeader* titles = grid->DBGrid->TitleHeader();
    // The click lands 5 pixels inside title section 1, so column object 1 is selected, not the
    // grid.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    EXPECT_EQ(SelectedObject, grid->ColumnPanel(1));
}

TEST_F(DataForm, StoredTextGridTakesItsColumnCountFromItsRow)
{
    auto* grid = PlaceBy<TDynSTStrGrid>(
        [this] { Pick(menu->AddCaption, menu->KindItems.at(pkStandardGrid), menu->GridsMenu); }, {100, 100},
        {500, 300});
    ASSERT_NE(grid, nullptr);
    ClickOn(grid, {2, 2});
    ASSERT_EQ(SelectedObject, grid);
    // Typing into the row sets the column count on the stored-text grid.
    Type("CColumns", QStringLiteral("6"));
    EXPECT_EQ(grid->Columns, 6);
    EXPECT_EQ(grid->TextGrid->Cell(6, 0), QStringLiteral("6"));
}

} // namespace
