// The wrappers in projects: the host's data sources, the wrapper's file record, saving and
// reading a project with a table wrapper and an own query, objects bound again by name, and the
// sample project with data.
#include "content/DynLabel.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "programs/DataSample.h"
#include "grids/DynDBStrGrid.h"
#include "grids/RowColPanel.h"
#include "report/DynPrintTabelle.h"
#include "tests/common/DataFixture.h"
#include <QFileInfo>
#include <algorithm>

namespace {

// Walks the project's DataSources in order and returns the first wrapper whose Name matches
// exactly, case included. Components that are not TCloneDataSource are skipped by the cast, and
// nullptr comes back when nothing matches.
TCloneDataSource* SourceNamed(TDYNProject& p, const QString& name)
{
    for (TComponent* c : p.DataSources.All())
        if (auto* w = dynamic_cast<TCloneDataSource*>(c); w && w->Name == name)
            return w;
    return nullptr;
}

// Assigns the shared DrawRect before the label is constructed. The label is added to the form's
// children, which is what lets LabelsOf find it. It is bound to the source first and then to the
// field looked up by name in that source's data set.
TDynLabel* FieldLabel(TDynDBForm* form, TCloneDataSource* source, const QString& field)
{
    DrawRect = TDrawRect{0, 0, 0, 0, 40, 40, 240, 70};
    auto* label = new TDynLabel(form, form);
    form->Children->Add(label);
    label->SetText(field);
    label->BindDataSource(source);
    label->BindField(source->DataSet->FindField(field));
    return label;
}

// Saves a project of one form and an own query on TESTDB.
void SaveQueryProject(QWidget* window, const QString& file, const QString& name, const QString& sql)
{
    // The project is local, so it is destroyed once the file is written. An ASSERT that fails here
    // returns only from this helper, not from the calling test.
    TDYNProject p(nullptr, window);
    // The wrapper is added to DataSources before it is named and given SQL, so the saved project
    // lists it.
    TCloneDataSource* q = TCloneDataSource::CreateOwnQuery(&p);
    p.DataSources.Add(q);
    q->Name = name;
    q->Query->SetDatabaseName(QStringLiteral("TESTDB"));
    q->Query->SetSQL({sql});
    // SetSql is given exactly the text the query holds, so the wrapper's parsed SQL and the query
    // agree when saved.
    ASSERT_TRUE(q->SetSql(q->Query->SQL()));
    // One empty form gives the project something to save besides its data source.
    p.NewForm();
    ASSERT_TRUE(p.SaveProject(file));
}

// Keeps the children's order, so labels[0] is the first label added to the form.
std::vector<TDynLabel*> LabelsOf(TDynDBForm* form)
{
    std::vector<TDynLabel*> out;
    for (TComponent* c : form->Children->All())
        if (auto* l = dynamic_cast<TDynLabel*>(c))
            out.push_back(l);
    return out;
}

// TESTDB offers three sources. The lookup with "people" in lower case is expected to find the data
// set named PEOPLE.
TEST_F(DataTest, HostAliasOffersItsTablesAndProjectsWrapThem)
{
    OpenHostAlias(QStringLiteral("TESTDB"));
    ASSERT_EQ(HostDataSources().size(), 3u);
    EXPECT_EQ(HostData().SourceOf(QStringLiteral("people"))->DataSet()->Name, QStringLiteral("PEOPLE"));

    // A database that cannot be opened: one message, and what was offered stays.
    OpenHostAlias(QStringLiteral("BROKEN"));
    // The failed open gives exactly one message naming BROKEN. The alias and its three sources are
    // unchanged.
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().contains(QStringLiteral("BROKEN")));
    EXPECT_EQ(HostData().Alias(), QStringLiteral("TESTDB"));
    EXPECT_EQ(HostDataSources().size(), 3u);

    TDYNProject p(nullptr, window.get());
    // Collecting twice must not add duplicates: the count stays 3, not 6.
    p.CollectHostDataSources();
    p.CollectHostDataSources();
    ASSERT_EQ(p.DataSources.Count(), 3);
    TCloneDataSource* people = SourceNamed(p, QStringLiteral("PEOPLE"));
    ASSERT_NE(people, nullptr);
    // A collected wrapper is of kind HostTable, its data set is already open, and it uses the
    // host's own data source rather than a copy.
    EXPECT_EQ(people->Kind, HostTable);
    EXPECT_TRUE(people->DataSet->Active());
    EXPECT_EQ(people->DataSource, HostData().SourceOf(QStringLiteral("PEOPLE")));
}

// A wrapper made without an owner and without a project. Its filter and sort are set so that its
// record has a body to write and read back.
TEST_F(DataTest, RecordHeadAndABrokenRecordLeavesTheWrapperAlone)
{
    TObjectList list;
    auto* people = TCloneDataSource::WrapTable(nullptr, HostTableSource(QStringLiteral("PEOPLE")));
    list.Add(people);
    people->SavedFilters.Add(QStringLiteral("[CITY] ='Bern'"));
    people->AddSortFieldName(QStringLiteral("NAME"));
    TMemoryStream written;
    list.SaveToStream(written);
    const QByteArray bytes = written.Data();

    // Count, descriptor, then kind and name before the start and end positions.
    TMemoryStream head(bytes);
    // Skips the 4-byte record count and the kind descriptor of TKindInfo::Size bytes. That leaves
    // the kind byte, the name and two Int32 positions.
    head.SetPosition(4 + TKindInfo::Size);
    EXPECT_EQ(head.ReadByte(), HostTable);
    EXPECT_EQ(ReadText(head), QStringLiteral("PEOPLE"));
    // The start value equals the offset at which it is stored. The end value equals the whole
    // stream size, because this is the only and last record.
    const qint64 start = head.Position();
    EXPECT_EQ(head.ReadInt32(), start);
    EXPECT_EQ(head.ReadInt32(), bytes.size());

    // The filters are changed to "kept" so the test can see whether a failed read overwrites them.
    people->SavedFilters.Clear();
    people->SavedFilters.Add(QStringLiteral("kept"));
    // Two bytes short of the end: reading must throw EStreamError and leave both the filters and
    // the sort fields as they were before the call.
    TMemoryStream cut(bytes.left(bytes.size() - 2));
    EXPECT_THROW(list.LoadFromStream(cut), EStreamError);
    EXPECT_EQ(people->SavedFilters.ToQStringList(), QStringList{"kept"});
    EXPECT_EQ(people->SortFields.ToQStringList(), QStringList{"NAME"});

    // The full bytes read back into the same wrapper. The list still holds one entry, and the
    // reader stops exactly at the record's end position.
    TMemoryStream whole(bytes);
    list.LoadFromStream(whole);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(people->SavedFilters.ToQStringList(), QStringList{"[CITY] ='Bern'"});
    EXPECT_EQ(whole.Remaining(), 0);
}

TEST_F(DataTest, ProjectKeepsWrappersAndRebindsObjectsByName)
{
    // The file sits in the fixture's folder.
    const QString file = dir.filePath(QStringLiteral("data.KvR"));
    // Two SQL lines. CITY in the ORDER BY has no direction word, which the checks after reading
    // rely on.
    const QStringList sql{"SELECT ID, NAME, CITY FROM PEOPLE", "ORDER BY NAME DESC, CITY"};
    OpenHostAlias(QStringLiteral("TESTDB"));
    {
        TDYNProject p(nullptr, window.get());
        p.CollectHostDataSources();
        TCloneDataSource* people = SourceNamed(p, QStringLiteral("PEOPLE"));
        people->AddSortFieldName(QStringLiteral("NAME"));
        people->AddSortFieldName(QStringLiteral("CITY"));
        // Sorting the host table on NAME then CITY must succeed before saving. After reading, the
        // test expects the index named NAMECITY.
        ASSERT_TRUE(people->ApplyTableSort());
        people->SavedFilters.Add(QStringLiteral("[CITY] ='Bern'"));

        TCloneDataSource* sales = TCloneDataSource::CreateOwnQuery(&p);
        p.DataSources.Add(sales);
        sales->Name = QStringLiteral("Sales");
        sales->Query->SetDatabaseName(QStringLiteral("TESTDB"));
        sales->Query->SetSQL(sql);
        // SetSql parses the two lines and ReopenQuery opens the query. Both must succeed before
        // the filters are stored.
        ASSERT_TRUE(sales->SetSql(sql));
        ASSERT_TRUE(sales->ReopenQuery());
        sales->SavedFilters.Add(QStringLiteral("ID > 2"));
        sales->SavedFilters.Add(QStringLiteral("CITY = 'Bern'"));

        // The form itself is bound to PEOPLE. The CITY label on Sales is added before the NAME
        // label on PEOPLE, and the checks after loading depend on that order.
        TDynDBForm* form = p.NewForm();
        form->BindDataSource(people);
        FieldLabel(form, sales, QStringLiteral("CITY"));
        FieldLabel(form, people, QStringLiteral("NAME"));
        ASSERT_TRUE(p.SaveProject(file));
    }
    // The host table starts in its own order again; reading the project sorts it.
    HostData().SourceOf(QStringLiteral("PEOPLE"))->DataSet()->Close();
    // Closing the host table and clearing its index means any NAMECITY order seen after loading
    // comes from the project, not from leftover host state.
    ASSERT_TRUE(static_cast<TTable*>(HostData().SourceOf(QStringLiteral("PEOPLE"))->DataSet())->SetIndexName(QString()));

    TDYNProject q(nullptr, window.get());
    // Host sources are collected before loading, so the saved PEOPLE record finds a wrapper to
    // fill. Without them it is passed over, as the next test shows.
    q.CollectHostDataSources();
    ASSERT_TRUE(q.LoadProject(file));
    // Any messages shown while loading are printed if the check fails.
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->Texts().join(' ').toStdString();
    // Three host tables plus the own query Sales make four wrappers.
    ASSERT_EQ(q.DataSources.Count(), 4);

    TCloneDataSource* people = SourceNamed(q, QStringLiteral("PEOPLE"));
    EXPECT_EQ(people->SortFields.ToQStringList(), (QStringList{"NAME", "CITY"}));
    EXPECT_EQ(people->Table->IndexName(), QStringLiteral("NAMECITY"));
    EXPECT_EQ(people->SavedFilters.ToQStringList(), QStringList{"[CITY] ='Bern'"});
    // For a table wrapper the order text is the field names joined by semicolons.
    EXPECT_EQ(people->FOrderText, QStringLiteral("NAME;CITY"));

    TCloneDataSource* sales = SourceNamed(q, QStringLiteral("Sales"));
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Kind, OwnQuery);
    EXPECT_TRUE(sales->Query->Active());
    EXPECT_EQ(sales->Query->DatabaseName(), QStringLiteral("TESTDB"));
    EXPECT_EQ(sales->Query->SQL(), sql);
    EXPECT_EQ(sales->BaseSql.ToQStringList(), sql);
    // SqlHead keeps only the SELECT line. The ORDER BY line is split off into the sort list.
    EXPECT_EQ(sales->SqlHead.ToQStringList(), QStringList{"SELECT ID, NAME, CITY FROM PEOPLE"});
    // The entry without a direction word is still ascending after the round trip.
    EXPECT_EQ(SortListOf(*sales), (QStringList{"NAME-", "CITY+"}));
    // The order text is rebuilt from the sort list, with an explicit direction word after two
    // spaces, so the bare CITY becomes "CITY  ASC".
    EXPECT_EQ(sales->FOrderText, QStringLiteral("NAME  DESC, CITY  ASC"));
    EXPECT_EQ(sales->SavedFilters.ToQStringList(), (QStringList{"ID > 2", "CITY = 'Bern'"}));

    ASSERT_EQ(q.FormCount(), 1);
    TDynDBForm* form = q.Form(0);
    // Rebinding is by name. The form and each label point at the new project's wrappers and at
    // fields of their data sets, and each wrapper records its label as linked.
    EXPECT_EQ(form->DataSource, people);
    const std::vector<TDynLabel*> labels = LabelsOf(form);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->DataSource, sales);
    EXPECT_EQ(labels[0]->DataField, sales->DataSet->FindField(QStringLiteral("CITY")));
    EXPECT_TRUE(sales->IsLinked(labels[0]));
    EXPECT_EQ(labels[1]->DataSource, people);
    EXPECT_EQ(labels[1]->DataField, people->DataSet->FindField(QStringLiteral("NAME")));
    EXPECT_TRUE(people->IsLinked(labels[1]));
}

TEST_F(DataTest, UnknownDataSourceAfterLoadingGivesNil)
{
    const QString file = dir.filePath(QStringLiteral("host.KvR"));
    OpenHostAlias(QStringLiteral("TESTDB"));
    {
        TDYNProject p(nullptr, window.get());
        p.CollectHostDataSources();
        TDynDBForm* form = p.NewForm();
        FieldLabel(form, SourceNamed(p, QStringLiteral("PEOPLE")), QStringLiteral("NAME"));
        ASSERT_TRUE(p.SaveProject(file));
    }
    // Closing the host means the next project collects no sources, so the saved PEOPLE has nothing
    // to bind to.
    HostData().Close();

    // A host without that table: its record is passed over and the object keeps its field name.
    TDYNProject q(nullptr, window.get());
    q.CollectHostDataSources();
    ASSERT_TRUE(q.LoadProject(file));
    // The PEOPLE record is passed over instead of creating a wrapper, so the project ends with
    // none.
    EXPECT_EQ(q.DataSources.Count(), 0);
    const std::vector<TDynLabel*> labels = LabelsOf(q.Form(0));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->DataSource, nullptr);
    // The unbound label shows "nil" as its source name but keeps NAME as its field name.
    EXPECT_EQ(labels[0]->DataSourceName, QStringLiteral("nil"));
    EXPECT_EQ(labels[0]->FieldName, QStringLiteral("NAME"));
}

TEST_F(DataTest, OwnQueryThatCannotBeOpenedIsReadWithOneMessage)
{
    const QString file = dir.filePath(QStringLiteral("query.KvR"));
    // Dropping Shops and closing the databases means the saved query fails when the project is
    // read.
    SaveQueryProject(window.get(), file, QStringLiteral("Gone"), QStringLiteral("SELECT * FROM Shops ORDER BY NAME"));
    RunSql(dir.filePath(QStringLiteral("data.sqlite")), {"DROP TABLE Shops"});
    Session().CloseDatabases();

    TDYNProject q(nullptr, window.get());
    // Loading still succeeds, with one message naming the query Gone. The wrapper is kept but
    // closed, and its sort list is still parsed from the SQL: "ORDER BY NAME" gives "NAME+".
    ASSERT_TRUE(q.LoadProject(file));
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().contains(QStringLiteral("Gone")));
    TCloneDataSource* gone = SourceNamed(q, QStringLiteral("Gone"));
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->Query->Active());
    EXPECT_EQ(SortListOf(*gone), QStringList{"NAME+"});
}

TEST_F(DataTest, MissingDatabaseFileGivesOneMessageAndNoEmptyDatabase)
{
    const QString file = dir.filePath(QStringLiteral("query.KvR"));
    SaveQueryProject(window.get(), file, QStringLiteral("Shops"), QStringLiteral("SELECT * FROM Shops"));
    Session().CloseDatabases();
    const QString database = dir.filePath(QStringLiteral("data.sqlite"));
    // The databases are closed before the file is moved, so the rename is not blocked by an open
    // connection.
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".away")));

    TDYNProject q(nullptr, window.get());
    // A missing database file does not make loading fail. It gives one message naming the query,
    // and the wrapper exists but is closed.
    EXPECT_TRUE(q.LoadProject(file));
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    EXPECT_TRUE(ScriptedDialogs()->LastText().contains(QStringLiteral("Shops"))) << ScriptedDialogs()->LastText().toStdString();
    // Reading never makes an empty database where the real one is missing.
    EXPECT_FALSE(QFileInfo::exists(database));
    ASSERT_NE(SourceNamed(q, QStringLiteral("Shops")), nullptr);
    EXPECT_FALSE(SourceNamed(q, QStringLiteral("Shops"))->Query->Active());
    // Closes the connection and moves the database back, so the file is where it was before the
    // test.
    Session().CloseDatabases();
    QFile::rename(database + QStringLiteral(".away"), database);
}

TEST_F(DataTest, OpeningAProjectRunsNoStoredWriteAndNamesTheQueryRefused)
{
    const QString file = dir.filePath(QStringLiteral("cleaner.KvR"));
    // A WITH clause leading into a DELETE is a write statement.
    SaveQueryProject(window.get(), file, QStringLiteral("Cleaner"),
                     QStringLiteral("WITH gone AS (SELECT 1) DELETE FROM PEOPLE"));
    TDYNProject q(nullptr, window.get());
    ASSERT_TRUE(q.LoadProject(file));
    ASSERT_EQ(ScriptedDialogs()->Texts().size(), 1);
    // Opening it must be refused with a message that names the query.
    EXPECT_TRUE(ScriptedDialogs()->LastText().startsWith(QStringLiteral("The query Cleaner could not be opened: ")))
        << ScriptedDialogs()->LastText().toStdString();
    // A separate plain SELECT still counts 5 rows in PEOPLE, so the stored DELETE did not run.
    TQuery check;
    check.SetDatabaseName(QStringLiteral("TESTDB"));
    check.SetSQL({QStringLiteral("SELECT * FROM PEOPLE")});
    ASSERT_TRUE(check.Open());
    EXPECT_EQ(check.RecordCount(), 5);
}

TEST_F(DataTest, SampleProjectWithDataReadsBack)
{
    const QString samples = dir.filePath(QStringLiteral("samples"));
    QString file, error;
    // Writes the sample project and its data into the samples folder and returns the project path.
    // Any error text is printed if this fails.
    ASSERT_TRUE(WriteDataSample(samples, file, error)) << error.toStdString();
    // Writing the sample leaves the session's work folder at the fixture folder.
    EXPECT_EQ(Session().WorkDir(), QDir(dir.path()).absolutePath());

    // The work folder is set to samples before the DEMO alias is opened and the project is loaded.
    Session().SetWorkDir(samples);
    OpenHostAlias(QStringLiteral("DEMO"));
    TDYNProject p(nullptr, window.get());
    p.CollectHostDataSources();
    ASSERT_TRUE(p.LoadProject(file));
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->Texts().join(' ').toStdString();
    TCloneDataSource* orders = SourceNamed(p, QStringLiteral("OpenOrders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(orders->Query->Active());
    // The saved order is OrderDate descending, then OrderNo ascending.
    EXPECT_EQ(SortListOf(*orders), (QStringList{"OrderDate-", "OrderNo+"}));
    EXPECT_EQ(orders->SavedFilters.Count(), 2);
    // Each of the two saved filters must be accepted again as filter text by the loaded wrapper.
    for (int i = 0; i < orders->SavedFilters.Count(); ++i)
        EXPECT_TRUE(orders->SetFilterText(orders->SavedFilters.Strings(i))) << i;
    TCloneDataSource* customers = SourceNamed(p, QStringLiteral("Customers"));
    ASSERT_EQ(p.FormCount(), 3);
    EXPECT_EQ(p.Form(0)->DataSource, customers);
    // Counts the labels on the first form that are bound to a field again. Three are expected.
    int bound = 0;
    for (TDynLabel* l : LabelsOf(p.Form(0)))
        bound += l->DataField != nullptr;
    EXPECT_EQ(bound, 3);

    // The data-entry form: its edits, memo and picture are bound to their fields again, its grid
    // shows the products.
    TCloneDataSource* products = SourceNamed(p, QStringLiteral("Products"));
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(p.Form(1)->DataSource, products);
    QStringList fields;
    const TDynDBStrGrid* grid = nullptr;
    // Collects, in child order, the field names of panels bound to a field. It also remembers the
    // grid; if there were several grids, the last one would be kept.
    for (TComponent* c : p.Form(1)->Children->All()) {
        auto* o = dynamic_cast<TDynPanel*>(c);
        if (o && o->DataField)
            fields << o->DataField->FieldName();
        if (auto* g = dynamic_cast<TDynDBStrGrid*>(c))
            grid = g;
    }
    EXPECT_EQ(fields, (QStringList{"Name", "Category", "Price", "Description", "Picture"}));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->DataSource, products);
    // The grid has one column panel for each field of the products data set.
    EXPECT_EQ(grid->ColumnPanelCount(), products->DataSet->FieldCount());
    // The grouped report: by customer, then by the month of the order, ready to be put in order.
    auto* report = dynamic_cast<TPrintTabelle*>(p.Form(2)->ReportTable);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->DataSource, nullptr);
    EXPECT_EQ(report->GroupLevel, 2);
    EXPECT_EQ(report->ColumnPanel(1)->DateLevel(), 3);
    // SortForGroups orders the report's data set. Walking it afterwards must give more than 10
    // company names in ascending order.
    ASSERT_TRUE(report->SortForGroups());
    TDataSet* ds = report->DataSource->DataSet;
    QStringList companies;
    for (ds->First(); !ds->Eof(); ds->Next())
        companies << ds->FindField(QStringLiteral("Company"))->AsString();
    EXPECT_GT(companies.size(), 10);
    EXPECT_TRUE(std::is_sorted(companies.begin(), companies.end()));
    // Ending the run removes the sort the report put on its data source, leaving the sort list
    // empty.
    report->EndRun();
    EXPECT_TRUE(SortListOf(*report->DataSource).isEmpty());
}

} // namespace
