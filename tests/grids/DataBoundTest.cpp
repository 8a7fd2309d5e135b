// The data-bound kinds on a real SQLite database: the database edit writing back by key and
// keeping what a refused write was given, the picture field's frame, the navigator's buttons, the
// database grid (columns, title clicks, a long table, its record) and the stored-text grid.
#include "data/CloneTable.h"
#include "grids/ColPanel.h"
#include "grids/DBTabelle.h"
#include "grids/DynDBChart.h"
#include "grids/DynDBEdit.h"
#include "grids/DynDBImage.h"
#include "grids/DynDBMemo.h"
#include "grids/DynDBStrGrid.h"
#include "grids/DynEdit.h"
#include "grids/DynNavigator.h"
#include "grids/DynSTStrGrid.h"
#include "grids/STColPanel.h"
#include "grids/STTabelle.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "platform/MemoryStream.h"
#include "tests/common/DataFixture.h"
#include <QBuffer>
#include <QSqlQuery>
#include <QTest>

namespace {

// Fixture that puts objects on a shown host panel under the window. It points the shared project
// context at a local list of data sources, and it sets the outline and parent globals that objects
// use when made or read.
class DataBound : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The shared context is reset both here and in TearDown, so no flag or source list carries
        // over between tests.
        ProjectContext() = TProjectContext{};
        ProjectContext().DataSources = &sources;
        DrawRect = TDrawRect{0, 0, 0, 0, 10, 10, 410, 210};
        host = new TDynRichEdit(nullptr, window.get());
        host->Name = QStringLiteral("Host");
        host->SetBounds(0, 0, 900, 600);
        host->show();
        window->show();
        // Objects made or read with a null parent are placed under the host.
        CurrentParent = host;
    }
    void TearDown() override
    {
        // The parent global is cleared before the host is deleted. The list is unlinked before the
        // wrappers that own its sources are freed, so the list never holds a pointer to a freed
        // source.
        CurrentParent = nullptr;
        delete host;
        sources.UnlinkAll();
        wrappers.clear();
        ProjectContext() = TProjectContext{};
        DataTest::TearDown();
    }

    // A table of the host as the project's data source of that name.
    TCloneDataSource* Source(const QString& table, const QString& name)
    {
        // The wrappers vector owns each source; the shared list only refers to it by pointer.
        wrappers.push_back(WrappedTable(table));
        TCloneDataSource* w = wrappers.back().get();
        w->Name = name;
        sources.AppendUnchecked(w);
        return w;
    }
    // An own query as the project's data source of that name.
    TCloneDataSource* QuerySource(const QString& sql, const QString& name)
    {
        wrappers.push_back(MakeOwnQuery({sql}));
        TCloneDataSource* w = wrappers.back().get();
        w->Name = name;
        sources.AppendUnchecked(w);
        return w;
    }

    template <class T>
    T* Place(TCloneDataSource* source = nullptr, const char* field = nullptr)
    {
        // The host is both owner and parent, and the object also joins the host's child list.
        auto* o = new T(host, host);
        host->Children->Add(o);
        // A field is bound only when both a source and a field name are given. FindField can give
        // null, as the memo case of the picture field shows.
        if (source) {
            o->BindDataSource(source);
            if (field)
                o->BindField(source->DataSet->FindField(QString::fromLatin1(field)));
        }
        // The layout runs after binding, so the size and visibility can depend on the bound field.
        o->UpdateLayout();
        o->show();
        return o;
    }

    // Reads one value through a separate SQLite connection, to see what really reached the file.
    // The database and query live in an inner scope because removeDatabase must only run once no
    // object still uses the connection. Returns an empty string when there is no row.
    QString Stored(const QString& sql)
    {
        QString value;
        const QString conn = QStringLiteral("test.read");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(dir.filePath(QStringLiteral("data.sqlite")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            if (q.next())
                value = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(conn);
        return value;
    }

    // Types a text into an edit and presses Enter, as the user does.
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        // Selecting all first makes the typed text replace the old value; Return then commits it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static QByteArray Written(TComponent* object)
    {
        // Writes one object's entry into memory, in the same form as the object list writes into a
        // file.
        TMemoryStream s;
        TObjectList writer;
        writer.WriteEntry(s, object);
        return s.Data();
    }
    template <class T>
    T* Read(const QByteArray& bytes)
    {
        // As a file is read: with the loading flag set, laid out afterwards.
        TMemoryStream s(bytes);
        TObjectList list;
        CurrentParent = host;
        Loading = true;
        auto* o = dynamic_cast<T*>(list.ReadEntry(s));
        Loading = false;
        if (o) {
            host->Children->Add(o);
            o->UpdateLayout();
            // The visibility stored in the record is applied only after the layout, not while
            // reading.
            o->setVisible(o->StoredVisible);
        }
        return o;
    }

    TObjectList sources;
    std::vector<std::unique_ptr<TCloneDataSource>> wrappers;
    TDynRichEdit* host = nullptr;
};

// ---- the database edit ----

TEST_F(DataBound, DatabaseEditWritesWhatIsTypedIntoItsRecordByKey)
{
    TCloneDataSource* people = Source(QStringLiteral("PEOPLE"), QStringLiteral("People"));
    auto* e = Place<TDynDBEdit>(people, "NAME");
    // The bound field must be the data set's own NAME field object.
    ASSERT_EQ(e->DataField, people->DataSet->FindField(QStringLiteral("NAME")));
    EXPECT_TRUE(e->Edit->isVisible());
    // The second record is made current, so the typed value must go to the row with ID 2.
    people->DataSet->First();
    people->DataSet->Next();
    EXPECT_EQ(e->Edit->text(), QStringLiteral("Jones"));

    TypeInto(e->Edit, QStringLiteral("Miller"));
    // Only row 2 changes; row 1 keeps its value and the count stays at 5, so the write updated by
    // key rather than inserting.
    EXPECT_EQ(Stored(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = 2")), QStringLiteral("Miller"));
    EXPECT_EQ(Stored(QStringLiteral("SELECT NAME FROM PEOPLE WHERE ID = 1")), QStringLiteral("Smith"));
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")), QStringLiteral("5"));
    // No message was shown; the joined texts are printed if any were.
    EXPECT_TRUE(ScriptedDialogs()->Texts().isEmpty()) << ScriptedDialogs()->Texts().join('|').toStdString();

    // The edit follows the record; the next record shows its own value.
    people->DataSet->Next();
    EXPECT_EQ(e->Edit->text(), QStringLiteral("O'Hara"));
}

TEST_F(DataBound, AWriteTheEngineRefusesIsShownAndTheTypedTextStays)
{
    // Each case builds the same STOCK table and then, after binding, optionally changes the
    // database so the write fails in a different way.
    struct Case {
        const char* name;
        QStringList after; // what happens to the database once the edit is bound
        const char* message;
    };
    const Case cases[] = {
        {"check constraint", {}, "CHECK constraint failed"},
        {"refusing trigger",
         {QStringLiteral("CREATE TRIGGER NoChange BEFORE UPDATE ON STOCK BEGIN SELECT RAISE(ABORT, 'stock is closed'); END")},
         "stock is closed"},
        {"table gone", {QStringLiteral("DROP TABLE STOCK")}, "STOCK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears messages from the previous case, so exactly one new message can be counted.
        ScriptedDialogs()->Reset();
        RunSql(dir.filePath(QStringLiteral("data.sqlite")),
               {QStringLiteral("DROP TABLE IF EXISTS STOCK"),
                QStringLiteral("CREATE TABLE STOCK (ID INTEGER PRIMARY KEY, QTY INTEGER CHECK (QTY >= 0))"),
                QStringLiteral("INSERT INTO STOCK VALUES (1, 5)")});
        // Each case gets a source named after the case, so names do not repeat in the shared list.
        TCloneDataSource* stock = Source(QStringLiteral("STOCK"), QString::fromLatin1(c.name));
        auto* e = Place<TDynDBEdit>(stock, "QTY");
        ASSERT_EQ(e->Edit->text(), QStringLiteral("5"));
        if (!c.after.isEmpty())
            RunSql(dir.filePath(QStringLiteral("data.sqlite")), c.after);

        // -3 breaks the CHECK on QTY in the first case, and fails through the trigger or the
        // missing table in the others.
        TypeInto(e->Edit, QStringLiteral("-3"));
        const QStringList shown = ScriptedDialogs()->Texts();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QString::fromLatin1(c.message), Qt::CaseInsensitive)) << shown[0].toStdString();
        // The refused text stays in the edit, marked as the user's change, while the data set is
        // back in browse state.
        EXPECT_EQ(e->Edit->text(), QStringLiteral("-3"));
        EXPECT_TRUE(e->Edit->UserModified());
        EXPECT_EQ(stock->DataSet->State(), dsBrowse);
        // Only the CHECK case leaves the table writable, so only there a corrected value is tried;
        // the message count stays at one.
        if (c.after.isEmpty()) {
            EXPECT_EQ(Stored(QStringLiteral("SELECT QTY FROM STOCK")), QStringLiteral("5"));
            // Corrected, the text is written.
            TypeInto(e->Edit, QStringLiteral("7"));
            EXPECT_EQ(Stored(QStringLiteral("SELECT QTY FROM STOCK")), QStringLiteral("7"));
            EXPECT_EQ(ScriptedDialogs()->Texts().size(), 1);
        }
        // The edit and data set are removed before the next case drops and rebuilds the table.
        delete e;
        stock->DataSet->Close();
    }
}

TEST_F(DataBound, DatabaseEditOnAQueryThatCannotChangeIsHiddenButPrintsItsText)
{
    TCloneDataSource* q = QuerySource(QStringLiteral("SELECT NAME FROM PEOPLE ORDER BY ID"), QStringLiteral("Names"));
    auto* e = Place<TDynDBEdit>(q, "NAME");
    ASSERT_NE(e->DataField, nullptr);
    // The edit widget is hidden, while FieldText still gives the current record's value.
    EXPECT_TRUE(e->Edit->isHidden());
    EXPECT_EQ(e->FieldText(), QStringLiteral("Smith"));
    // The page shows the field's text drawn by the object.
    QImage page(600, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        TCanvas canvas(&page, TCanvasKind::Page);
        // The output flag is on only while painting the page.
        PaintingForOutput = true;
        e->PaintTo(canvas);
        PaintingForOutput = false;
        canvas.EndPaint();
    }
    bool ink = false;
    // Looks for any dark pixel on the white page as a sign that the text was drawn.
    for (int y = 0; y < page.height() && !ink; ++y)
        for (int x = 0; x < page.width() && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
}

// ---- the picture field ----

TEST_F(DataBound, PictureFieldTakesThePicturesShapeAndFollowsTheRecord)
{
    // Makes a PNG in memory, filled with one colour, of the given size.
    auto png = [](int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pics"));
        db.setDatabaseName(dir.filePath(QStringLiteral("data.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE PICS (ID INTEGER PRIMARY KEY, PIC IMAGE, NOTE MEMO)")));
        // Three records: landscape, portrait, and a null picture.
        for (const QByteArray& bytes : {png(400, 200), png(200, 400), QByteArray()}) {
            q.prepare(QStringLiteral("INSERT INTO PICS (PIC, NOTE) VALUES (?, 'x')"));
            // An empty array is bound as a null QByteArray variant, so the third row stores NULL
            // instead of an empty value.
            q.addBindValue(bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes));
            ASSERT_TRUE(q.exec());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pics"));
    TCloneDataSource* pics = Source(QStringLiteral("PICS"), QStringLiteral("Pics"));

    // A memo field binds nothing and shows no picture.
    auto* memoBound = Place<TDynDBImage>(pics, "NOTE");
    EXPECT_EQ(memoBound->DataField, nullptr);
    EXPECT_EQ(memoBound->Picture, nullptr);

    auto* image = Place<TDynDBImage>(pics, "PIC");
    image->Setpwidth(300);
    ASSERT_NE(image->Picture, nullptr);
    // The frame on both sides is taken off before comparing height to width.
    const int border = 2 * image->BorderPixels;
    // Landscape: half as high as wide; portrait: twice as high, so portrait stays portrait.
    EXPECT_DOUBLE_EQ(image->AspectRatio, 0.5);
    // Within 1 pixel because the sizes are whole pixels: at width w, the picture area is (w -
    // border) / 2 high.
    EXPECT_NEAR(image->Height() - border, (image->Width() - border) / 2, 1);
    pics->DataSet->Next();
    EXPECT_DOUBLE_EQ(image->AspectRatio, 2.0);
    EXPECT_GT(image->Height(), image->Width());
    EXPECT_NEAR(image->Height() - border, (image->Width() - border) * 2, 1);
    EXPECT_EQ(image->Picture->Bitmap.size(), QSize(200, 400));
    // A record without a picture shows none, not the one before.
    pics->DataSet->Next();
    EXPECT_EQ(image->Picture, nullptr);

    // The ratio is kept in the record.
    pics->DataSet->Prior();
    auto* back = Read<TDynDBImage>(Written(image));
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->AspectRatio, 2.0);
}

// ---- the navigator ----

TEST_F(DataBound, NavigatorShowsTenButtonsForATableAndFiveForAReadingQuery)
{
    auto* table = Place<TDynNavigator>(Source(QStringLiteral("PEOPLE"), QStringLiteral("People")));
    // The table source shows all buttons, the query only the browse set of five.
    EXPECT_EQ(table->Navigator->VisibleButtons(), TDBNavigator::AllButtons());
    auto* query = Place<TDynNavigator>(QuerySource(QStringLiteral("SELECT * FROM PEOPLE"), QStringLiteral("Q")));
    EXPECT_EQ(query->Navigator->VisibleButtons(), TDBNavigator::BrowseButtons());
    EXPECT_EQ(query->Navigator->VisibleButtons().count(), 5u);
    // Each button's widget visibility must match its bit in the visible set.
    for (int b = 0; b < NavigateButtonCount; ++b)
        EXPECT_EQ(query->Navigator->Button(TNavigateBtn(b))->isVisible(), query->Navigator->VisibleButtons().test(size_t(b))) << b;

    // Its buttons move the data source's bound objects along.
    TCloneDataSource* people = table->DataSource;
    auto* e = Place<TDynDBEdit>(people, "NAME");
    // The edit bound to the same source shows the record the navigator moves to.
    QTest::mouseClick(table->Navigator->Button(nbLast), Qt::LeftButton);
    EXPECT_EQ(e->Edit->text(), QStringLiteral("Smith"));
    EXPECT_EQ(people->DataSet->RecNo(), 5);
    QTest::mouseClick(table->Navigator->Button(nbPrior), Qt::LeftButton);
    EXPECT_EQ(e->Edit->text(), QStringLiteral("Adams"));
}

// ---- the database grid ----

TEST_F(DataBound, DatabaseGridShowsFiveColumnsAndTheRestOnRequest)
{
    RunSql(dir.filePath(QStringLiteral("data.sqlite")),
           {QStringLiteral("CREATE TABLE WIDE (A INTEGER PRIMARY KEY, B TEXT, C TEXT, D TEXT, E TEXT, F TEXT, G TEXT, H IMAGE)"),
            QStringLiteral("INSERT INTO WIDE VALUES (1, 'b', 'c', 'd', 'e', 'f', 'g', x'00')")});
    auto* g = Place<TDynDBStrGrid>(Source(QStringLiteral("WIDE"), QStringLiteral("Wide")));
    // The grid has one column panel and one grid column for each of the eight fields.
    ASSERT_EQ(g->ColumnPanelCount(), 8);
    ASSERT_EQ(g->DBGrid->ColumnCount(), 8);
    EXPECT_FALSE(g->ReadOnly);
    for (int i = 0; i < 8; ++i) {
        // Only the first five columns start visible; the panel's caption is the field name.
        EXPECT_EQ(g->DBGrid->ColumnVisible(i), i < 5) << i;
        EXPECT_EQ(g->ColumnPanel(i)->Caption, g->DBGrid->Column(i).FieldName);
    }
    // Toggling the same column twice shows it and hides it again.
    g->ToggleColumnVisible(g->ColumnPanel(5));
    EXPECT_TRUE(g->DBGrid->ColumnVisible(5));
    g->ToggleColumnVisible(g->ColumnPanel(5));
    EXPECT_FALSE(g->DBGrid->ColumnVisible(5));
    // A picture column's cells say that they hold binary data.
    EXPECT_EQ(g->DBGrid->CellText(0, 7), Texts(122));
    EXPECT_EQ(g->DBGrid->CellText(0, 1), QStringLiteral("b"));
}

TEST_F(DataBound, TitleClicksSelectColumnsAndEveryThirdSorts)
{
    auto* g = Place<TDynDBStrGrid>(QuerySource(QStringLiteral("SELECT ID, NAME, CITY FROM PEOPLE"), QStringLiteral("Q")));
    ASSERT_EQ(g->DBGrid->ColumnCount(), 3);
    TGridHeader* titles = g->DBGrid->TitleHeader();
    // Clicks the middle of a column's title section in the header's viewport.
    auto clickTitle = [&](int column) {
        const int x = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    };
    const QStringList unsorted = Column(g->DataSource->DataSet, QStringLiteral("CITY"));
    // Trace: the first two title clicks only select column panels and leave the order as it was.
    // The third sorts by CITY, and the click counter goes back to 0.
    clickTitle(1);
    EXPECT_EQ(SelectedObject, g->ColumnPanel(1));
    clickTitle(2);
    EXPECT_EQ(SelectedObject, g->ColumnPanel(2));
    EXPECT_EQ(Column(g->DataSource->DataSet, QStringLiteral("CITY")), unsorted);
    clickTitle(2);
    QStringList now = Column(g->DataSource->DataSet, QStringLiteral("CITY"));
    EXPECT_NE(now, unsorted);
    // The sorted column must equal its own case-sensitive sort.
    QStringList check = now;
    check.sort(Qt::CaseSensitive);
    EXPECT_EQ(now, check);
    EXPECT_EQ(g->DBGrid->TitleClicks, 0);
}

TEST_F(DataBound, DatabaseGridScrollsAHundredThousandRowsWithoutAWidgetPerRow)
{
    RunSql(dir.filePath(QStringLiteral("data.sqlite")),
           {QStringLiteral("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, LABEL TEXT)"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                           "INSERT INTO BIG SELECT i, 'row ' || i FROM n")});
    auto* g = Place<TDynDBStrGrid>(Source(QStringLiteral("BIG"), QStringLiteral("Big")));
    // The child widget count before scrolling, to compare against after.
    const int widgets = int(g->DBGrid->findChildren<QWidget*>().size());
    ASSERT_EQ(g->DBGrid->model()->rowCount(), 100000);
    g->DBGrid->scrollToBottom();
    QCoreApplication::processEvents();
    const int top = g->DBGrid->TopRow();
    const int shown = g->DBGrid->VisibleRowCount();
    // Scrolled to the bottom, the top row plus the visible rows reaches the last of the 100000
    // rows.
    EXPECT_EQ(top + shown, 100000);
    // Row 99999 holds ID 100000, labelled 'row 100000'.
    EXPECT_EQ(g->DBGrid->CellText(99999, 1), QStringLiteral("row 100000"));
    // Scrolling through all rows adds no child widgets.
    EXPECT_EQ(int(g->DBGrid->findChildren<QWidget*>().size()), widgets);
    // The last row is painted as the user sees it.
    const QImage shot = g->DBGrid->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Moving to the last record brings the grid's cursor there too.
    g->DataSource->DataSet->Last();
    EXPECT_EQ(g->DBGrid->CurrentRow(), 99999);
}

TEST_F(DataBound, DatabaseGridRecordKeepsColumnsByNameAndStaysReadable)
{
    TCloneDataSource* people = Source(QStringLiteral("PEOPLE"), QStringLiteral("People"));
    auto* g = Place<TDynDBStrGrid>(people);
    ASSERT_EQ(g->ColumnPanelCount(), 7);
    // Switches the stripes flag, which the read-back below expects on.
    g->ToggleGridFlag();
    g->SetReadOnly(true);
    g->ColumnPanel(1)->SetTitle(QStringLiteral("Who"));
    // Trace: the columns start as ID, NAME, CITY, and the move gives CITY, ID, NAME. The title set
    // on panel 1 (NAME) must follow NAME to index 2 when read back.
    g->DBGrid->MoveColumn(2, 0); // CITY first
    ASSERT_EQ(g->DBGrid->Column(0).FieldName, QStringLiteral("CITY"));
    const QByteArray bytes = Written(g);

    // Read back: the same order by field name, still read-only, the caption kept.
    auto* back = Read<TDynDBStrGrid>(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->DBGrid->ColumnCount(), 7);
    QStringList order;
    for (int i = 0; i < 7; ++i)
        order << back->DBGrid->Column(i).FieldName;
    EXPECT_EQ(order.mid(0, 3), (QStringList{QStringLiteral("CITY"), QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_TRUE(back->ReadOnly);
    EXPECT_FALSE(back->DBGrid->Editable());
    EXPECT_TRUE(back->Stripes);
    EXPECT_EQ(back->ColumnPanel(2)->Caption, QStringLiteral("Who"));
    EXPECT_EQ(back->DBGrid->Column(2).Title, QStringLiteral("Who"));

    // Without its data source the grid and the object after it are read in step.
    TDynEdit follower(host, host);
    follower.Edit->setText(QStringLiteral("after"));
    TMemoryStream pair;
    {
        TObjectList writer;
        writer.WriteEntry(pair, g);
        writer.WriteEntry(pair, &follower);
    }
    // With the list unlinked, the grid's source name cannot be found when reading.
    sources.UnlinkAll();
    TMemoryStream s(pair.Data());
    TObjectList list;
    CurrentParent = host;
    Loading = true;
    auto* orphan = dynamic_cast<TDynDBStrGrid*>(list.ReadEntry(s));
    auto* next = orphan ? dynamic_cast<TDynEdit*>(list.ReadEntry(s)) : nullptr;
    Loading = false;
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->DataSource, nullptr);
    ASSERT_NE(next, nullptr);
    // The edit after the grid reads its own text, so the stream stayed in step past the unbound
    // grid.
    EXPECT_EQ(next->Edit->text(), QStringLiteral("after"));
    // Read here without being added to the host, so both are deleted by hand.
    delete orphan;
    delete next;
}

// ---- the stored-text grid ----

TEST_F(DataBound, StoredTextGridCountsAndTexts)
{
    auto* g = Place<TDynSTStrGrid>();
    EXPECT_EQ(g->Columns, 4);
    // Four data columns plus the fixed column; the title row numbers them 1 to 4 and leaves the
    // corner empty.
    ASSERT_EQ(g->TextGrid->ColCount(), 5);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(g->TextGrid->Cell(c, 0), QString::number(c));
    EXPECT_EQ(g->TextGrid->Cell(0, 0), QString());

    g->SetColCount(6);
    EXPECT_EQ(g->TextGrid->ColCount(), 7);
    EXPECT_EQ(g->ColumnPanelCount(), 7);
    EXPECT_EQ(g->TextGrid->Cell(6, 0), QStringLiteral("6"));
    // A cell text in column 6, which is cut when the count drops to 4 and stays empty when it
    // grows back to 6.
    g->TextGrid->SetCell(6, 1, QStringLiteral("gone"));
    g->SetColCount(4);
    EXPECT_EQ(g->TextGrid->ColCount(), 5);
    g->SetColCount(6);
    EXPECT_EQ(g->TextGrid->Cell(6, 1), QString());
    // Setting the count it already has must not change the written bytes.
    const QByteArray six = Written(g);
    g->SetColCount(6);
    EXPECT_EQ(Written(g), six);
    g->SetColCount(5);

    // Rows: the title row and at least one data row.
    const int rows = g->Rows;
    // Counts below 2 are refused, leaving both the stored row count and the grid's rows unchanged.
    for (int refused : {1, 0, -3}) {
        g->SetRowCount(refused);
        EXPECT_EQ(g->Rows, rows) << refused;
        EXPECT_EQ(g->TextGrid->RowCount(), rows) << refused;
    }
    g->SetRowCount(2);
    EXPECT_EQ(g->TextGrid->RowCount(), 2);
    g->SetRowCount(4);
    EXPECT_EQ(g->TextGrid->RowCount(), 4);

    // Texts typed into data cells survive; the fixed column's do not.
    // The model leaves out the fixed column and row: its (1, 2) is the grid's cell (3, 2). The
    // user clicks the cell and starts typing with F2.
    const QModelIndex cell = g->TextGrid->model()->index(1, 2);
    QTest::mouseClick(g->TextGrid->viewport(), Qt::LeftButton, {}, g->TextGrid->visualRect(cell).center());
    ASSERT_EQ(g->TextGrid->currentIndex(), cell);
    QTest::keyClick(g->TextGrid, Qt::Key_F2);
    auto* editor = g->TextGrid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes what was typed once its events run.
    QCoreApplication::processEvents();
    EXPECT_EQ(g->TextGrid->Cell(3, 2), QStringLiteral("typed"));
    // Text put into the fixed column, which the read-back below must not keep.
    g->TextGrid->SetCell(0, 2, QStringLiteral("fixed"));
    // Horizontal lines are switched off and the fixed column's vertical lines on, as the read-back
    // shows.
    g->ToggleHorzLines();
    g->ToggleFixedVertLines();

    auto* back = Read<TDynSTStrGrid>(Written(g));
    ASSERT_NE(back, nullptr);
    // The count set to 5 above is kept, with 6 grid columns counting the fixed one, and 4 rows.
    EXPECT_EQ(back->Columns, 5);
    EXPECT_EQ(back->TextGrid->ColCount(), 6);
    EXPECT_EQ(back->Rows, 4);
    EXPECT_EQ(back->TextGrid->Cell(3, 2), QStringLiteral("typed"));
    EXPECT_EQ(back->TextGrid->Cell(0, 2), QString());
    // The line switches read back are the ones the grid draws.
    EXPECT_FALSE(back->RowLines);
    EXPECT_FALSE(back->TextGrid->RowLines);
    EXPECT_TRUE(back->TextGrid->ColLines);
}

TEST_F(DataBound, StoredTextGridRowsFollowTheFont)
{
    auto* g = Place<TDynSTStrGrid>();
    TFont f = g->Font();
    // A negative height, as TFont takes it; every data row then has the height RowHeightFor gives
    // for this font.
    f.SetHeight(-20);
    g->SetObjectFont(f);
    for (int r = 1; r < g->Rows; ++r)
        EXPECT_EQ(g->TextGrid->LogicalRowHeights.at(size_t(r)), 27) << r;
    EXPECT_EQ(TDynSTStrGrid::RowHeightFor(f), 27);
}

// ---- the chart placeholder and the memo ----

TEST_F(DataBound, ChartAndMemoSurviveTheirRecords)
{
    auto* chart = Place<TDynDBChart>();
    chart->SetObjectName(QStringLiteral("Sales"));
    chart->Setpwidth(123);
    auto* back = Read<TDynDBChart>(Written(chart));
    ASSERT_NE(back, nullptr);
    // The chart's kind code and width survive a write and read.
    EXPECT_EQ(back->KindInfo.Code, kcChart);
    EXPECT_EQ(back->pwidth, 123);

    TCloneDataSource* people = Source(QStringLiteral("PEOPLE"), QStringLiteral("People"));
    auto* memo = Place<TDynDBMemo>(people, "NOTES");
    ASSERT_NE(memo->Memo, nullptr);
    // The memo shows the first record's NOTES value.
    EXPECT_EQ(memo->Memo->toPlainText(), QStringLiteral("a"));
    auto* memoBack = Read<TDynDBMemo>(Written(memo));
    ASSERT_NE(memoBack, nullptr);
    // Read back, the memo is bound again to the same NOTES field, since the source is still in the
    // shared list.
    EXPECT_EQ(memoBack->DataField, people->DataSet->FindField(QStringLiteral("NOTES")));
}

} // namespace
