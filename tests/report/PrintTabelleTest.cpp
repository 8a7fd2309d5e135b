// The report table over a real SQLite query: the bands of a bound table and how the group level
// switches them, the grouping list, date levels of group columns, the default footers, the order
// of a grouped run and its restoring, carry-over sums, the column-fields dialog, and the record.
#include "content/SpaltenPanel.h"
#include "grids/RowColPanel.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "platform/MemoryStream.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "report/PrintZeile.h"
#include "shell/Texts.h"
#include "tests/common/DataFixture.h"
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <cstring>

namespace {

// Each test gets its own project context and a rich-edit host on the window. Tables made here are
// put into the host's child list, and the queries they bind are kept in sources until TearDown.
class PrintTabelle : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Starts each test from an empty project context, so data sources registered by name in an
        // earlier test cannot be found.
        ProjectContext() = TProjectContext{};
        host = new TDynRichEdit(nullptr, window.get());
        host->show();
        window->show();
        // New objects take the host as their parent while this is set; TearDown clears it before
        // the host is deleted.
        CurrentParent = host;
    }
    void TearDown() override
    {
        CurrentParent = nullptr;
        // The host is deleted before the sources are cleared, so the queries are still alive while
        // the host and what it holds are torn down.
        delete host;
        sources.clear();
        DataTest::TearDown();
    }

    // The source stays owned by the fixture; the raw pointer returned here stays valid until
    // TearDown.
    TCloneDataSource* Query(const QString& sql)
    {
        sources.push_back(MakeOwnQuery({sql}));
        return sources.back().get();
    }

    // A new table of five columns, bound to a query when one is given.
    TPrintTabelle* Make(TCloneDataSource* source = nullptr)
    {
        // The last four values give the new table the rectangle from (20, 20) to (620, 300).
        DrawRect = TDrawRect{0, 0, 0, 0, 20, 20, 620, 300};
        auto* t = new TPrintTabelle(host, host);
        host->Children->Add(t);
        // An unbound table already has its ten rows after this layout; the first test checks that
        // count before binding.
        t->UpdateLayout();
        t->show();
        if (source)
            t->BindDataSource(source);
        return t;
    }

    // The bands that own a row, by index, in the order of the grid rows.
    static std::vector<int> RowBands(const TPrintTabelle* t)
    {
        std::vector<int> out;
        for (int r = 0; r < t->Rows; ++r) {
            const TPrintZeile* band = TPrintTabelle::BandOfRow(t->RowPanel(r));
            // -1 marks a grid row whose panel belongs to no band.
            out.push_back(band ? band->BandIndex : -1);
        }
        return out;
    }

    static TDynDBSum* Cell(const TPrintTabelle* t, int band, int column)
    {
        const TPrintZeile* b = t->Band(band);
        // Gives null when the band has no row, for example a switched-off band, or when the cell
        // is no TDynDBSum. A column past the row's cells throws from at().
        return b && b->Row ? dynamic_cast<TDynDBSum*>(b->Row->Cells.at(size_t(column))) : nullptr;
    }

    static QStringList Values(TCloneDataSource* s, const QString& field)
    {
        return Column(s->DataSet, field);
    }

    // Uses the same entry writer as a stored file, so the bytes can be compared byte for byte with
    // a read-back copy.
    static QByteArray Written(TComponent* object)
    {
        TMemoryStream s;
        TObjectList writer;
        writer.WriteEntry(s, object);
        return s.Data();
    }

    TDynRichEdit* host = nullptr;
    std::vector<std::unique_ptr<TCloneDataSource>> sources;
};

TEST_F(PrintTabelle, BoundTableShowsItsBandsAndGroupLevelsSwitchThemInBandOrder)
{
    // Two fields for five columns: the columns past the fields stay unbound.
    TCloneDataSource* s = Query(QStringLiteral("SELECT CITY, AMOUNT FROM PEOPLE"));
    TPrintTabelle* t = Make();
    EXPECT_EQ(t->Rows, 10);
    t->BindDataSource(s);
    // With no grouping, only Header, Balance, Text, Footer and Last row have rows. ActiveRowsList
    // marks these with " + ", and it still lists all ten bands.
    EXPECT_EQ(RowBands(t), (std::vector<int>{0, 1, 5, 8, 9}));
    EXPECT_EQ(t->ActiveRowsList(), (QStringList{" +  Header", " +  Balance", "     Groupheader", "     Groupheader 2",
                                                "     Groupbalance", " +  Text", "     Groupfooter 2",
                                                "     Groupfooter ", " +  Footer", " +  Last row"}));
    ASSERT_EQ(t->ColumnPanel(1)->DataField, s->DataSet->FindField(QStringLiteral("AMOUNT")));
    for (int c = 2; c < 5; ++c)
        EXPECT_EQ(t->ColumnPanel(c)->DataField, nullptr) << c;
    EXPECT_EQ(Cell(t, biText, 1)->DataField, t->ColumnPanel(1)->DataField);

    // Grouping by one or two columns from any level, and back.
    struct Step {
        int entry;
        std::vector<int> bands;
    };
    // Entry 2 shows all ten bands. Entry 1 drops both bands of the second group (3 and 6). Entry 0
    // drops every group band (2, 3, 4, 6, 7). The steps go both up and down between levels.
    const Step steps[] = {
        {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, {0, 1, 2, 4, 5, 7, 8, 9}}, {0, {0, 1, 5, 8, 9}},
        {1, {0, 1, 2, 4, 5, 7, 8, 9}},       {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {0, 1, 5, 8, 9}},
    };
    for (const Step& step : steps) {
        t->ChooseGrouping(step.entry);
        EXPECT_EQ(t->GroupLevel, step.entry);
        EXPECT_EQ(RowBands(t), step.bands) << step.entry;
        // After each switch, every row's colour, name and first-cell tooltip must follow the band
        // that now owns it. A stale row would show another band's name.
        for (int r = 0; r < t->Rows; ++r) {
            const TPrintZeile* band = TPrintTabelle::BandOfRow(t->RowPanel(r));
            EXPECT_EQ(t->RowPanel(r)->BackColor, TPrintZeile::ColourOf(band->BandIndex)) << r;
            EXPECT_EQ(t->RowPanel(r)->Name, t->Name + QStringLiteral("  ") + band->Name);
            EXPECT_TRUE(Cell(t, band->BandIndex, 0)->toolTip().startsWith(band->Name + QStringLiteral("  ")));
        }
    }

    // "Text" switched off loses its row; switched on it comes back after "Balance".
    t->ToggleBand(biText);
    EXPECT_EQ(RowBands(t), (std::vector<int>{0, 1, 8, 9}));
    // Four bands of five cells: the table's children are exactly the cells of the active bands.
    EXPECT_EQ(t->Children->Count(), 4 * 5);
    t->ToggleBand(biText);
    EXPECT_EQ(RowBands(t), (std::vector<int>{0, 1, 5, 8, 9}));
    // The re-created text cells are bound to the column fields again and know their band.
    EXPECT_EQ(Cell(t, biText, 1)->DataField, t->ColumnPanel(1)->DataField);
    EXPECT_EQ(Cell(t, biText, 1)->BandIndex, biText);
}

TEST_F(PrintTabelle, GroupingListOffersTheFirstTwoSortableColumnsButNeverTheLast)
{
    struct Case {
        const char* sql;
        int columns;
        QStringList offered;
    };
    // In the first case, AMOUNT is the third column and is not offered. In the second, NOTES
    // cannot be sorted by, so only CITY is offered. In the third, CITY is the last of three
    // columns, so only NAME is offered.
    const Case cases[] = {
        {"SELECT CITY, NAME, AMOUNT, ID FROM PEOPLE", 5, {"No Groups", "           / CITY", "           / NAME"}},
        {"SELECT NOTES, CITY FROM PEOPLE", 5, {"No Groups", "           / CITY"}},
        {"SELECT NOTES, NAME, CITY FROM PEOPLE", 3, {"No Groups", "           / NAME"}},
    };
    for (const Case& c : cases) {
        TPrintTabelle* t = Make(Query(QString::fromLatin1(c.sql)));
        // Set after binding, so the column count decides which column is the last one.
        t->SetColCount(c.columns);
        QStringList offered;
        for (const TPrintTabelle::TGroupEntry& e : t->GroupingList())
            offered << e.Text;
        EXPECT_EQ(offered, c.offered) << c.sql;
        delete t;
    }
    TPrintTabelle* t = Make(Query(QStringLiteral("SELECT CITY, NAME, AMOUNT FROM PEOPLE")));
    t->ChooseGrouping(2);
    // Once a grouping is chosen, each entry names its level ("1  fach", "2  fach") in front of the
    // column.
    EXPECT_EQ(t->GroupingList().at(1).Text, QStringLiteral("1  fach/ CITY"));
    EXPECT_EQ(t->GroupingList().at(2).Text, QStringLiteral("2  fach/ NAME"));
    EXPECT_EQ(t->FirstGroupColumn, 0);
    EXPECT_EQ(t->SecondGroupColumn, 1);
    EXPECT_EQ(t->FirstGroupField(), t->ColumnPanel(0)->DataField);
    // Both tables are unbound, and an unbound table offers no grouping at all.
    EXPECT_TRUE(Make() != nullptr && Make()->GroupingList().empty()) << "without a data source";
}

TEST_F(PrintTabelle, DateGroupColumnsTakeYearThenMonthAndTheFirstDateColumnTakesTheFirstLevel)
{
    TPrintTabelle* t = Make(Query(QStringLiteral("SELECT SOLD, BORN, AMOUNT FROM PEOPLE")));
    t->ChooseGrouping(2);
    EXPECT_TRUE(t->PropertySet.test(91));
    EXPECT_TRUE(t->PropertySet.test(92));
    // Grouping by two date columns: the first gets level 1, the second level 3.
    EXPECT_EQ(t->ColumnPanel(0)->DateLevel(), 1);
    EXPECT_EQ(t->ColumnPanel(1)->DateLevel(), 3);
    t->ChooseGrouping(0);
    EXPECT_FALSE(t->PropertySet.test(91));

    // A text column groups first, a date column second: the date column takes the first level.
    TPrintTabelle* u = Make(Query(QStringLiteral("SELECT CITY, SOLD, AMOUNT FROM PEOPLE")));
    u->ChooseGrouping(2);
    EXPECT_TRUE(u->PropertySet.test(91));
    EXPECT_FALSE(u->PropertySet.test(92));
    EXPECT_EQ(u->ColumnPanel(1)->DateLevel(), 1);
    // Changing the mode moves the date column's level and is passed on to the cell of the Text
    // band.
    u->SetModeA(3);
    EXPECT_EQ(u->ColumnPanel(1)->DateLevel(), 3);
    EXPECT_EQ(Cell(u, biText, 1)->ModeA(), 3);
}

TEST_F(PrintTabelle, DefaultFootersSumNumbersOnlyAndTheGroupheaderShowsItsColumnBold)
{
    TPrintTabelle* t = Make(Query(QStringLiteral("SELECT CITY, SOLD, AMOUNT, ID, NAME FROM PEOPLE")));
    t->ChooseGrouping(1);
    for (int band : {biBalance, biGroupBalance, biGroupFooter, biFooter}) {
        // Column 1 is the date SOLD and stays a plain field. AMOUNT is summed, and NAME in column
        // 4 is not.
        EXPECT_EQ(Cell(t, band, 1)->Function(), sfDatafield) << "dates are not summed in band " << band;
        EXPECT_EQ(Cell(t, band, 2)->Function(), sfSum) << band;
        EXPECT_EQ(Cell(t, band, 4)->Function(), sfDatafield) << band;
    }
    EXPECT_FALSE(Cell(t, biFooter, 1)->ShowContent);
    EXPECT_TRUE(Cell(t, biGroupBalance, 4)->ShowContent);
    TDynDBSum* title = Cell(t, biGroupHeader, 0);
    EXPECT_TRUE(title->ShowContent);
    EXPECT_EQ(title->Font().Size(), 12);
    EXPECT_TRUE(title->Font().Bold);
    for (int c = 1; c < 5; ++c)
        EXPECT_FALSE(Cell(t, biGroupHeader, c)->ShowContent) << c;
    EXPECT_EQ(Cell(t, biText, 0)->BorderSides, 10);
    EXPECT_EQ(Cell(t, biText, 2)->BorderSides, 3);
}

TEST_F(PrintTabelle, GroupedRunSortsByTheGroupColumnsAndEndRunGivesTheUsersOrderBack)
{
    TCloneDataSource* s = Query(QStringLiteral("SELECT CITY, NAME, AMOUNT, NOTES FROM PEOPLE"));
    s->AddSortFieldName(QStringLiteral("NAME"));
    // The user's order by NAME is applied first, so the test can check that a grouped run gives it
    // back.
    ASSERT_TRUE(s->ApplyQueryOrder(s->OrderText()));
    const QStringList userOrder = Values(s, QStringLiteral("NAME"));
    TPrintTabelle* t = Make(s);
    t->ChooseGrouping(1);
    // For one group level, the sort list is replaced by the group column alone.
    ASSERT_TRUE(t->SortForGroups());
    EXPECT_TRUE(t->SortedForGroups);
    EXPECT_EQ(SortListOf(*s), QStringList{"CITY"});
    QStringList cities = Values(s, QStringLiteral("CITY"));
    QStringList sorted = cities;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(cities, sorted);
    // EndRun puts back both the sort list and the record order.
    t->EndRun();
    EXPECT_FALSE(t->SortedForGroups);
    EXPECT_EQ(SortListOf(*s), QStringList{"NAME"});
    EXPECT_EQ(Values(s, QStringLiteral("NAME")), userOrder);

    // A group column the source cannot sort by (a memo marked in a stored file): the user is
    // told, and the records keep their order and sort list.
    t->ChooseGrouping(0);
    // Marks the memo column as a group break directly, as a stored file could, and bypasses the
    // grouping list that never offers it.
    t->ColumnPanel(3)->GroupBreak = true;
    t->RecountGroupLevel();
    ASSERT_TRUE(t->HasGroups);
    ScriptedDialogs()->Reset();
    // Refused with exactly one message naming the field, and nothing about the sort list or order
    // changes.
    EXPECT_FALSE(t->SortForGroups());
    EXPECT_EQ(ScriptedDialogs()->ShownDialogs().size(), 1u);
    EXPECT_TRUE(ScriptedDialogs()->LastText().contains(QStringLiteral("NOTES")));
    EXPECT_FALSE(t->SortedForGroups);
    EXPECT_EQ(SortListOf(*s), QStringList{"NAME"});
    EXPECT_EQ(Values(s, QStringLiteral("NAME")), userOrder);
}

TEST_F(PrintTabelle, GroupbalanceSumsRunOverPageBreaksAndStartAgainWithTheGroup)
{
    TCloneDataSource* s = Query(QStringLiteral("SELECT CITY, AMOUNT, ID FROM PEOPLE ORDER BY CITY, ID"));
    TPrintTabelle* t = Make(s);
    t->ChooseGrouping(1);
    TDynDBSum* carry = Cell(t, biGroupBalance, 1);
    ASSERT_EQ(carry->Function(), sfSum);
    t->PrintingPass = true;
    // Printing pass with kept sums and no drawing, so the bands can be printed with a null canvas
    // below.
    t->KeepSums = true;
    t->NoDrawing = true;
    // Zeroes every band's sums before the run starts.
    t->ResetBands(biRunStart);
    Int32 y = 0, calls = 0;
    // Each Print moves y down by the band's height and counts itself in calls.
    auto print = [&](int band) { t->Band(band)->Print(nullptr, y, calls); };
    // Amsterdam: 40 and 50, a page break after the first, Berlin: 10.
    TDataSet* ds = s->DataSet;
    ds->First();
    print(biGroupHeader);
    s->NotifyLinked(3);
    print(biText);
    s->StepNext();
    // Printing the Groupbalance band between the two Amsterdam records stands for a page break in
    // the middle of the group.
    print(biGroupBalance);
    EXPECT_EQ(carry->ComputedValue(), 40.0);
    s->NotifyLinked(3);
    print(biText);
    s->StepNext();
    print(biGroupBalance);
    EXPECT_EQ(carry->ComputedValue(), 90.0) << "the carry-over keeps the group's sum";
    print(biGroupFooter);
    print(biGroupHeader);
    // The group header of the next group resets the carry-over sum.
    EXPECT_EQ(carry->ComputedValue(), 0.0) << "a new group starts its carry-over from 0";
    s->NotifyLinked(3);
    print(biText);
    print(biGroupBalance);
    EXPECT_EQ(carry->ComputedValue(), 10.0);
    // Nine prints: header, text, balance, text, balance, footer, header, text, balance. The check
    // on y holds only while each of these bands is as high as the Text band.
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(y, 9 * t->Band(biText)->BandHeight());
}

TEST_F(PrintTabelle, ColumnFieldsDialogAssignsClearsAndAppliesOnlyOnApply)
{
    TCloneDataSource* s = Query(QStringLiteral("SELECT CITY, NAME, AMOUNT FROM PEOPLE"));
    TPrintTabelle* t = Make(s);
    QDialog window;
    window.resize(540, 560);
    // The panel edits its own list of columns; the table is only changed by Apply.
    auto* panel = new TSpaltenPanel(&window, t);
    ASSERT_EQ(panel->ColumnList->count(), 5);
    // An unbound column shows this text instead of a field name.
    EXPECT_EQ(panel->ColumnList->item(3)->text(), Texts(274));
    EXPECT_EQ(panel->FieldList->item(0)->text(), QStringLiteral("AMOUNT")); // sorted by name
    // A field clicked before any column goes to the first column.
    QListWidget* fields = panel->FieldList;
    // No column is chosen yet, so the click binds AMOUNT to column 0, replacing CITY.
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(fields->item(0)).center());
    EXPECT_EQ(panel->ColumnList->item(0)->text(), QStringLiteral("AMOUNT"));
    // Trace: the columns start as [AMOUNT, NAME, AMOUNT, -, -]. Clearing column 1 gives [AMOUNT,
    // -, AMOUNT, -, -]. Removing it gives [AMOUNT, AMOUNT, -, -]. Adding a column and assigning
    // NAME (the third of the sorted fields) gives [AMOUNT, AMOUNT, -, -, NAME].
    panel->ChooseColumn(1);
    panel->ClearColumn();
    panel->RemoveColumn(); // the second column goes
    panel->AddColumn();    // a new one at the end, chosen
    panel->AssignField(2); // NAME
    EXPECT_EQ(t->Columns, 5) << "nothing changes before Apply";
    EXPECT_EQ(t->ColumnPanel(0)->DataField->FieldName(), QStringLiteral("CITY"));
    panel->Apply();
    ASSERT_EQ(t->Columns, 5);
    const QStringList expected{"AMOUNT", "AMOUNT", "", "", "NAME"};
    for (int c = 0; c < 5; ++c) {
        const TField* f = t->ColumnPanel(c)->DataField;
        EXPECT_EQ(f ? f->FieldName() : QString(), expected[c]) << c;
        // Apply also rebinds the Text band's cells to the new column fields.
        EXPECT_EQ(Cell(t, biText, c)->DataField, f) << c;
    }
}

TEST_F(PrintTabelle, RecordComesBackByteForByteAndBandsThatDisagreeWithTheRowsAreRefused)
{
    TCloneDataSource* s = Query(QStringLiteral("SELECT CITY, SOLD, AMOUNT FROM PEOPLE"));
    s->Name = QStringLiteral("People");
    TPrintTabelle* t = Make(s);
    t->ChooseGrouping(2);
    // Switching Balance off gives one band mark that differs from the rest.
    t->ToggleBand(biBalance);
    const QByteArray bytes = Written(t);
    // The last ten bytes are the bands' active marks.
    EXPECT_EQ(bytes.right(10), QByteArray::fromHex("01000101010101010101"));

    // The copy finds its data source by name among the project's.
    TObjectList projectSources;
    projectSources.Add(s);
    // The copy looks its data source up by name in this list, which is why the source was named.
    ProjectContext().DataSources = &projectSources;
    TMemoryStream in(bytes);
    TObjectList list;
    auto* copy = dynamic_cast<TPrintTabelle*>(list.ReadEntry(in));
    ASSERT_NE(copy, nullptr);
    host->Children->Add(copy);
    // Reading does not show the copy; it takes the visibility that was stored.
    copy->setVisible(copy->StoredVisible);
    EXPECT_EQ(RowBands(copy), RowBands(t));
    EXPECT_EQ(copy->ColumnPanel(1)->DateLevel(), 1);
    const QByteArray again = Written(copy);
    // Writing the copy again must give the same bytes, so nothing is lost or added on the way
    // through.
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(copy->DataSource, s);
    // Unlink takes the source out of the list without deleting it; the fixture still owns it.
    projectSources.Unlink(s);
    ProjectContext().DataSources = nullptr;

    const QString file = dir.filePath(QStringLiteral("report.KvO"));
    for (int flip : {0, 1}) {
        QByteArray bad = bytes;
        // Flip 0 switches Header's mark off, leaving one band fewer than rows. Flip 1 switches
        // Balance's mark on, giving one band more.
        bad[bad.size() - 10 + flip] = char(flip == 0 ? 0 : 1); // one band fewer, one more
        TMemoryStream f;
        // Writes two doubles and three integers as the file's head, with the damaged record after
        // them.
        f.WriteDouble(0.1);
        f.WriteDouble(0);
        f.WriteInt32(1024);
        f.WriteInt32(1280);
        f.WriteInt32(1);
        f.WriteBytes(bad);
        f.SaveToFile(file);
        ScriptedDialogs()->Reset();
        TObjectList refused;
        // The whole file is refused: no object is kept, and the user sees exactly one message.
        EXPECT_FALSE(refused.LoadFromFile(file)) << flip;
        EXPECT_EQ(refused.Count(), 0);
        EXPECT_EQ(ScriptedDialogs()->ShownDialogs().size(), 1u);
    }
}

} // namespace
