// The string grid on its own: the layout of its cells, counts, inserting, deleting and moving
// columns and rows, what column and row panels pass to their cells, the record byte for byte,
// refused records, and painting onto a page at another zoom.
#include "objects/BImage.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "objects/ProjectContext.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/Screen.h"
#include "shell/Variable.h"
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Matrix = std::vector<std::vector<TDynRichEdit*>>;

class StrGrid : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitVariables(dir.path());
        FillTextDefaults();
        TScreen::Override(96, 1280, 1024);
        ScriptedDialogs()->Reset();
        ProjectContext() = TProjectContext{};
        top = std::make_unique<QWidget>();
        top->resize(1000, 800);
        DrawRect = TDrawRect{0, 0, 0, 0, 0, 0, 960, 760};
        host = new TDynRichEdit(nullptr, top.get());
        host->Name = QStringLiteral("Host");
        host->show();
        top->show();
        CurrentParent = host;
    }
    void TearDown() override
    {
        PaintingForOutput = false;
        SharedStream = nullptr;
        CurrentParent = nullptr;
        delete host;
        top.reset();
        TScreen::ClearOverride();
    }

    // A grid placed in the outline (zoom 1 unless set otherwise).
    TDynStrGrid* Make(int columns, int rows, TRect outline = TRect(20, 20, 320, 90))
    {
        DrawRect = TDrawRect{0, 0, 0, 0, outline.Left, outline.Top, outline.Right, outline.Bottom};
        auto* g = new TDynStrGrid(host, host, kcGrid, rows, columns);
        host->Children->Add(g);
        g->UpdateLayout();
        g->show();
        return g;
    }

    // A grid of 3 columns 97, 55 and 121 wide and 2 rows 33 and 17 high (logical).
    TDynStrGrid* MakeSized()
    {
        TDynStrGrid* g = Make(3, 2);
        const Int32 widths[] = {97, 55, 121}, heights[] = {33, 17};
        for (int c = 0; c < 3; ++c)
            g->ColumnPanel(c)->Setpwidth(widths[c]);
        for (int r = 0; r < 2; ++r)
            g->RowPanel(r)->Setpheight(heights[r]);
        return g;
    }

    static Matrix Cells(const TDynStrGrid* g)
    {
        Matrix m(size_t(g->Rows), std::vector<TDynRichEdit*>(size_t(g->Columns)));
        for (int r = 0; r < g->Rows; ++r)
            for (int c = 0; c < g->Columns; ++c)
                m[size_t(r)][size_t(c)] = g->Cell(r, c);
        return m;
    }

    // Every cell knows its place, and the panels list exactly the cells of their column or row.
    static void ExpectNumbered(const TDynStrGrid* g)
    {
        ASSERT_EQ(g->Children->Count(), g->Rows * g->Columns);
        ASSERT_EQ(g->ColumnPanels->Count(), g->Columns);
        ASSERT_EQ(g->RowPanels->Count(), g->Rows);
        for (int r = 0; r < g->Rows; ++r)
            for (int c = 0; c < g->Columns; ++c) {
                TDynRichEdit* cell = g->Cell(r, c);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->CellColumn, c);
                EXPECT_EQ(cell->CellRow, r);
                EXPECT_EQ(cell->CellIndex, r * g->Columns + c);
                EXPECT_EQ(cell->Name, g->Name + QStringLiteral(" %1;%2").arg(c).arg(r));
                EXPECT_EQ(g->ColumnPanel(c)->Cells.at(size_t(r)), cell);
                EXPECT_EQ(g->RowPanel(r)->Cells.at(size_t(c)), cell);
            }
        for (int c = 0; c < g->Columns; ++c)
            EXPECT_EQ(g->ColumnPanel(c)->ColIndex, c);
        for (int r = 0; r < g->Rows; ++r)
            EXPECT_EQ(g->RowPanel(r)->RowIndex, r);
    }

    // The grid written as an object list writes it.
    static QByteArray Written(TComponent* object)
    {
        TMemoryStream s;
        TObjectList writer;
        writer.WriteEntry(s, object);
        return s.Data();
    }

    // Reads one entry into the host; nil when the reader refused it.
    TDynStrGrid* Read(const QByteArray& bytes)
    {
        TMemoryStream s(bytes);
        TObjectList list;
        TComponent* o = list.ReadEntry(s);
        auto* g = dynamic_cast<TDynStrGrid*>(o);
        if (g) {
            host->Children->Add(g);
            g->setVisible(g->StoredVisible);
        }
        return g;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> top;
    TDynRichEdit* host = nullptr;
};

// ---- layout ----

TEST_F(StrGrid, NewGridSharesItsOutlineAmongItsCells)
{
    // 3 columns and 2 rows in 300 x 70 pixels at zoom 1 with 1-pixel lines.
    TDynStrGrid* g = Make(3, 2, TRect(20, 20, 320, 90));
    EXPECT_EQ(g->KindInfo.Code, kcGrid);
    EXPECT_EQ(g->CellWidth, 96); // [(300 - 8) / 3] - 1
    EXPECT_EQ(g->CellHeight, 30);
    EXPECT_EQ(g->BackColor, clBlack);
    EXPECT_EQ(g->PropertySet, PropertySets::Grid());
    ExpectNumbered(g);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const TDynRichEdit* cell = g->Cell(r, c);
            EXPECT_EQ(cell->geometry(), QRect(4 + c * 97, 4 + r * 31, 96, 30)) << r << ',' << c;
            EXPECT_TRUE(cell->isVisible());
            EXPECT_TRUE(cell->IsGridCell);
            EXPECT_EQ(cell->PropertySet, PropertySets::RichEditCell());
        }
    // The grid takes its cells' size with a border and a gap on every side.
    EXPECT_EQ(g->Width(), 2 + 2 + 290 + 2 + 2);
    EXPECT_EQ(g->Height(), 2 + 2 + 61 + 2 + 2);
    EXPECT_EQ(g->pwidth, 298);
    EXPECT_EQ(g->ColumnPanel(2)->geometry(), QRect(4 + 2 * 97, 4, 96, 61));
    EXPECT_EQ(g->RowPanel(1)->geometry(), QRect(4, 35, 290, 30));
    EXPECT_TRUE(g->ColumnPanel(0)->isHidden());

    // A row of height 0 takes no room: its cells lie on the next row's top.
    g->RowPanel(0)->Setpheight(0);
    EXPECT_EQ(g->Cell(0, 1)->geometry(), QRect(4 + 97, 4, 96, 0));
    EXPECT_EQ(g->Cell(1, 1)->geometry(), QRect(4 + 97, 4, 96, 30));
    EXPECT_EQ(g->Height(), 4 + 30 + 4);
    EXPECT_FALSE(g->RowPanel(0)->IsShown());
    g->RowPanel(0)->ToggleVisible();
    EXPECT_EQ(g->Cell(1, 1)->geometry().top(), 4 + 21);
}

TEST_F(StrGrid, NewOutlineIsSharedAmongTheColumnsAndRows)
{
    // Typed sizes, and the outline dragged with the mouse: the lines keep their width, the
    // columns (rows) share the rest in their proportions.
    TDynStrGrid* g = MakeSized(); // 97, 55, 121 by 33, 17
    auto widths = [g] {
        return std::vector<Int32>{g->ColumnRuler->Logical(0), g->ColumnRuler->Logical(1), g->ColumnRuler->Logical(2)};
    };
    g->Setpwidth(8 + 2 + 548);
    EXPECT_EQ(widths(), (std::vector<Int32>{195, 110, 243}));
    EXPECT_EQ(g->pwidth, 558);
    g->Setpheight(8 + 1 + 25);
    EXPECT_EQ(g->RowRuler->Logical(0), 16);
    EXPECT_EQ(g->RowRuler->Logical(1), 8);
    EXPECT_EQ(g->pheight, 8 + 1 + 16 + 8);

    SnapToGrid = false;
    g->Select();
    const int width = g->Width();
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(width - 2, 10));
    QTest::mouseMove(g, QPoint(width - 2 - 137, 10));
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(width - 2 - 137, 10));
    EXPECT_EQ(widths(), (std::vector<Int32>{146, 82, 182}));
    EXPECT_EQ(g->Width(), 8 + 2 + 146 + 82 + 182);
    EXPECT_EQ(g->RowRuler->Logical(0), 16);
    EXPECT_EQ(g->Cell(1, 2)->Width(), 182);
}

// ---- counts ----

TEST_F(StrGrid, CountsGrowAndShrinkAtTheEndWithinOneToNinetyNine)
{
    TDynStrGrid* g = Make(3, 2);
    const Matrix before = Cells(g);
    for (int n : {0, 100, -1})
        g->SetColCount(n);
    for (int n : {0, 100})
        g->SetRowCount(n);
    EXPECT_EQ(Cells(g), before);

    g->SetColCount(5);
    ASSERT_EQ(g->Columns, 5);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g->Cell(r, c), before[size_t(r)][size_t(c)]);
    ExpectNumbered(g);
    EXPECT_EQ(g->Cell(1, 4)->geometry().left(), 4 + 4 * 97);

    QPointer<TDynRichEdit> gone = g->Cell(1, 0);
    g->SetRowCount(1);
    g->SetColCount(2);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(g->Rows, 1);
    EXPECT_EQ(g->Columns, 2);
    EXPECT_EQ(g->Cell(0, 1), before[0][1]);
    ExpectNumbered(g);
    EXPECT_EQ(g->Width(), 8 + 2 * 96 + 1);
}

// ---- inserting and deleting ----

TEST_F(StrGrid, InsertedColumnOrRowGoesBeforeTheSelectedOne)
{
    TDynStrGrid* g = Make(3, 2);
    g->ColumnPanel(1)->Setpwidth(50);
    const Matrix before = Cells(g);
    TRoWColPanel* second = g->ColumnPanel(1);

    g->SelectCol(1);
    ASSERT_EQ(SelectedObject, second);
    g->InsertRowOrCol();
    ASSERT_EQ(g->Columns, 4);
    ExpectNumbered(g);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(g->Cell(r, 0), before[size_t(r)][0]);
        EXPECT_EQ(g->Cell(r, 2), before[size_t(r)][1]);
        EXPECT_EQ(g->Cell(r, 3), before[size_t(r)][2]);
        EXPECT_NE(g->Cell(r, 1), nullptr);
    }
    EXPECT_EQ(g->ColumnPanel(2), second);
    EXPECT_EQ(g->NewColumnPanel, g->ColumnPanel(1));
    EXPECT_EQ(g->ColumnRuler->Logical(2), 50);
    EXPECT_EQ(g->ColumnRuler->Logical(1), g->CellWidth);
    EXPECT_EQ(g->Cell(0, 2)->Width(), 50);

    // A row before the first.
    g->SelectRow(0);
    g->InsertRowOrCol();
    ASSERT_EQ(g->Rows, 3);
    ExpectNumbered(g);
    EXPECT_EQ(g->Cell(1, 0), before[0][0]);
    EXPECT_EQ(g->Cell(2, 3), before[1][2]);
    EXPECT_EQ(g->NewRowPanel, g->RowPanel(0));

    // Deleting a column frees its cells and selects the grid; the last column stays.
    QPointer<TDynRichEdit> freed = g->Cell(2, 2);
    g->ColumnPanel(2)->DeleteLine();
    EXPECT_TRUE(freed.isNull());
    EXPECT_EQ(g->Columns, 3);
    EXPECT_EQ(SelectedObject, g);
    ExpectNumbered(g);
    while (g->Columns > 1)
        g->ColumnPanel(0)->DeleteLine();
    g->ColumnPanel(0)->DeleteLine();
    EXPECT_EQ(g->Columns, 1);
    ExpectNumbered(g);

    // No insertion beyond 99 columns.
    g->SetColCount(TDynStrGrid::MaxCount);
    g->SelectCol(0);
    g->InsertRowOrCol();
    EXPECT_EQ(g->Columns, TDynStrGrid::MaxCount);
}

// ---- moving ----

TEST_F(StrGrid, MovedColumnsAndRowsTakeTheirCellsSizesAndPanelsAlong)
{
    // More rows than columns: every row index below the row count can be moved.
    TDynStrGrid* g = Make(2, 5, TRect(20, 20, 220, 220));
    g->RowPanel(4)->Setpheight(50);
    const Matrix m = Cells(g);
    TRoWColPanel* lastRow = g->RowPanel(4);

    g->MoveRow(4, 0);
    ExpectNumbered(g);
    EXPECT_EQ(g->Cell(0, 0), m[4][0]);
    EXPECT_EQ(g->Cell(0, 1), m[4][1]);
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(g->Cell(r, 1), m[size_t(r - 1)][1]);
    EXPECT_EQ(g->RowPanel(0), lastRow);
    EXPECT_EQ(g->RowRuler->Logical(0), 50);
    EXPECT_EQ(g->Cell(0, 0)->Height(), 50);
    EXPECT_EQ(SelectedObject, lastRow);

    // Moved twice, a column comes back to its place with its cells: the cells' numbers followed
    // the first move.
    g->MoveColumn(0, 1);
    EXPECT_EQ(g->Cell(2, 0), m[1][1]);
    ExpectNumbered(g);
    g->MoveColumn(0, 1);
    g->MoveRow(0, 4);
    EXPECT_EQ(Cells(g), m);
    ExpectNumbered(g);

    // Moves outside the grid change nothing.
    g->MoveRow(5, 0);
    g->MoveColumn(0, 2);
    g->MoveColumn(-1, 0);
    EXPECT_EQ(Cells(g), m);
}

// ---- column and row panels ----

TEST_F(StrGrid, PanelsPassTheirPropertiesToTheirCells)
{
    TDynStrGrid* g = Make(3, 3, TRect(20, 20, 320, 120));
    TRoWColPanel* column = g->ColumnPanel(1);
    TRoWColPanel* row = g->RowPanel(2);
    EXPECT_EQ(column->DateLevel(), 3);
    EXPECT_TRUE(column->IsColumn);
    EXPECT_FALSE(row->IsColumn);

    column->SetColor(clRed);
    column->SetColor(NoColorChange);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(g->Cell(r, 1)->BackColor, clRed);
        EXPECT_EQ(g->Cell(r, 0)->BackColor, clWhite);
    }
    row->SetBorderWidth(3);
    row->SetBorderColor(clBlue);
    TFont font = row->Font();
    font.Bold = true;
    font.SetSize(14);
    row->SetObjectFont(font);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(g->Cell(2, c)->BorderWidth, 3);
        EXPECT_EQ(g->Cell(2, c)->BorderColor, clBlue);
        EXPECT_TRUE(g->Cell(2, c)->Font().Bold);
        EXPECT_EQ(g->Cell(1, c)->BorderWidth, 0);
    }
    // The cells follow the double border the column shows.
    column->ToggleDoubleBorder();
    EXPECT_TRUE(column->DoubleBorder);
    EXPECT_TRUE(g->Cell(0, 1)->DoubleBorder);
    column->ToggleDoubleBorder();
    EXPECT_FALSE(g->Cell(2, 1)->DoubleBorder);
    // Read-only reaches what a cell holds.
    DrawRect = TDrawRect{0, 0, 0, 0, 2, 2, 20, 20};
    auto* inner = new TDynRichEdit(nullptr, g->Cell(2, 0));
    g->Cell(2, 0)->Children->Add(inner);
    row->SetReadOnly(true);
    EXPECT_TRUE(inner->ReadOnly);
    EXPECT_FALSE(g->Cell(1, 0)->ReadOnly);

    // Border codes spread so that the column or row reads as one framed strip.
    struct Case {
        bool isColumn;
        Int16 code, first, middle, last;
    };
    const Case cases[] = {
        {true, 4, 8, 7, 9},  {true, 3, 1, 0, 2},   {true, 8, 8, 7, 7},  {true, 6, 6, 6, 6},
        {false, 4, 11, 3, 10}, {false, 7, 5, 0, 6}, {false, 11, 11, 3, 3}, {false, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        TRoWColPanel* p = c.isColumn ? column : row;
        p->SetBorderSides(c.code);
        EXPECT_EQ(p->Cells[0]->BorderSides, c.first) << c.isColumn << ' ' << c.code;
        EXPECT_EQ(p->Cells[1]->BorderSides, c.middle) << c.isColumn << ' ' << c.code;
        EXPECT_EQ(p->Cells[2]->BorderSides, c.last) << c.isColumn << ' ' << c.code;
    }
    // A code that does not spread changes nothing; a single cell takes the whole code.
    column->SetBorderSides(10);
    EXPECT_EQ(column->Cells[0]->BorderSides, 6);
    g->SetRowCount(1);
    column->SetBorderSides(4);
    EXPECT_EQ(g->Cell(0, 1)->BorderSides, 4);

    // The grid's border colour is its rulers' colour.
    g->SetBorderColor(clGreen);
    EXPECT_EQ(g->ColumnRuler->Color, clGreen);
    EXPECT_EQ(g->RowRuler->FixedColor, clGreen);
}

// ---- the record ----

// Reads the fields of a common record as the file format lays them out; returns field 30 and
// remembers where field 2 (the width) lies.
struct CommonRecord {
    Int32 Start = 0, End = 0;
    QString Name;
    qint64 WidthAt = 0;
    Int32 Width = 0;
    quint8 RowColumnFlag = 0;
};

CommonRecord ReadCommonRecord(TMemoryStream& s)
{
    CommonRecord r;
    r.Start = s.ReadInt32();
    r.End = s.ReadInt32();
    r.Name = ReadText(s);
    s.ReadInt32(); // 1 pheight
    r.WidthAt = s.Position();
    r.Width = s.ReadInt32(); // 2
    s.ReadBytes(4 * 6 + 2 + 2 + 4 + 1 + 4 * 3 + 1 + 4 + 4 + 1 + 4 * 3 + 1); // 3 .. 29
    r.RowColumnFlag = s.ReadByte(); // 30
    s.ReadBytes(4 * 4 + 1 + 1 + 4 + 1 + 1); // 31 .. 39
    for (int i = 0; i < 4; ++i)
        ReadText(s); // 40 .. 43
    s.ReadBytes(4 * 4); // 45: height, size, colour, charset
    ReadText(s);
    ReadText(s);
    s.ReadBytes(4 + 4 + 1); // 46 .. 48
    return r;
}

TEST_F(StrGrid, RecordHoldsCountsCellsLineWidthsAndPanelsByteForByte)
{
    TDynStrGrid* g = Make(2, 1, TRect(20, 20, 220, 60));
    g->ColumnPanel(1)->GroupBreak = true;
    g->ColumnPanel(1)->SetModeA(4);
    g->SetColLineWidth(3);
    const QByteArray bytes = Written(g);

    TMemoryStream s(bytes);
    EXPECT_EQ(s.ReadBytes(32), KindByCode(kcGrid).ToBytes());
    EXPECT_EQ(s.ReadInt32(), 2); // columns, before the header
    EXPECT_EQ(s.ReadInt32(), 1); // rows
    const CommonRecord grid = ReadCommonRecord(s);
    EXPECT_EQ(grid.Start, 40);
    EXPECT_EQ(grid.End, bytes.size()) << "the grid's record is closed";
    EXPECT_EQ(grid.Name, g->Name);
    // The cells in row-major order, each a rich-text object with its own (open) record.
    ASSERT_EQ(s.ReadInt32(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(s.ReadBytes(32), KindByCode(kcRichEdit).ToBytes());
        const CommonRecord cell = ReadCommonRecord(s);
        EXPECT_EQ(cell.Name, g->Cell(0, c)->Name);
        EXPECT_EQ(cell.Start, cell.End);
        EXPECT_EQ(s.ReadInt32(), 0);  // no children
        EXPECT_EQ(s.ReadInt32(), -1); // no text
    }
    EXPECT_EQ(s.ReadInt32(), -1); // the grid's own text
    EXPECT_EQ(s.ReadInt32(), 3);  // column line width
    EXPECT_EQ(s.ReadInt32(), 1);  // row line width
    // The column panels, then the row panels: flag 1 for a column, then group break and level.
    for (const auto& [count, flag] : {std::pair{2, 1}, std::pair{1, 0}}) {
        ASSERT_EQ(s.ReadInt32(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(s.ReadBytes(32), KindByCode(kcRowColPanel).ToBytes());
            const CommonRecord panel = ReadCommonRecord(s);
            EXPECT_EQ(panel.RowColumnFlag, flag);
            EXPECT_EQ(panel.Width, flag ? g->ColumnRuler->Logical(i) : g->ColumnRuler->LogicalExtent());
            const bool groupBreak = flag == 1 && i == 1;
            EXPECT_EQ(s.ReadByte(), groupBreak ? 1 : 0);
            EXPECT_EQ(s.ReadByte(), groupBreak ? 4 : 3);
            EXPECT_EQ(s.Position(), panel.End);
        }
    }
    EXPECT_EQ(s.Remaining(), 0);

    // Read back and written again, the record is the same to the byte.
    g->Cell(0, 1)->SetColor(clYellow);
    const QByteArray coloured = Written(g);
    TDynStrGrid* copy = Read(coloured);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Columns, 2);
    EXPECT_EQ(copy->Cell(0, 1)->BackColor, clYellow);
    EXPECT_TRUE(copy->ColumnPanel(1)->GroupBreak);
    EXPECT_EQ(copy->ColumnPanel(1)->DateLevel(), 4);
    EXPECT_EQ(copy->ColumnRuler->pGridLinewidth, 3);
    ExpectNumbered(copy);
    EXPECT_EQ(Written(copy), coloured);
}

TEST_F(StrGrid, RecordThatDisagreesWithItsCellsIsRefusedWithTheFilesMessage)
{
    TDynStrGrid* g = Make(2, 1, TRect(20, 20, 220, 60));
    const QByteArray bytes = Written(g);
    // Where the first column panel's width lies, found by reading the record as laid out.
    TMemoryStream s(bytes);
    s.SetPosition(40);
    ReadCommonRecord(s);
    s.ReadInt32();
    for (int c = 0; c < 2; ++c) {
        s.ReadBytes(32);
        ReadCommonRecord(s);
        s.ReadBytes(8);
    }
    s.ReadBytes(4);
    const qint64 columnLineAt = s.Position();
    s.ReadBytes(8 + 4 + 32);
    const qint64 panelWidthAt = ReadCommonRecord(s).WidthAt;

    auto patched = [&](qint64 at, Int32 value) {
        QByteArray b = bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray record;
    };
    const Case cases[] = {
        {"three columns over two cells", patched(32, 3)},
        {"two rows over one row of cells", patched(36, 2)},
        {"no columns", patched(32, 0)},
        {"more rows than a ruler keeps", patched(36, 102)},
        {"a negative line width", patched(columnLineAt, -2)},
        {"a column wider than any page", patched(panelWidthAt, 5'000'000)},
        {"a record cut short", bytes.left(bytes.size() - 5)},
        {"a record cut in its cells", bytes.left(200)},
    };
    const QString file = dir.filePath(QStringLiteral("grid.KvO"));
    for (const Case& c : cases) {
        // As an object file: version, date, screen height and width, then the list of one.
        TMemoryStream f;
        f.WriteDouble(0.1);
        f.WriteDouble(0);
        f.WriteInt32(1024);
        f.WriteInt32(1280);
        f.WriteInt32(1);
        f.WriteBytes(c.record);
        f.SaveToFile(file);
        ScriptedDialogs()->Reset();
        TObjectList list;
        EXPECT_FALSE(list.LoadFromFile(file)) << c.what;
        EXPECT_EQ(list.Count(), 0) << c.what;
        EXPECT_EQ(ScriptedDialogs()->ShownDialogs().size(), 1u) << c.what;
        EXPECT_TRUE(ScriptedDialogs()->LastText().contains(file)) << c.what;
        EXPECT_EQ(CurrentParent, host) << c.what;
    }
    EXPECT_EQ(host->Children->Count(), 1);
}

TEST_F(StrGrid, DraggedWidthsComeBackFromTheRecordAtAnyZoom)
{
    for (const double zoom : {0.5, 0.75, 1.0, 1.5, 2.0}) {
        ZoomFactor = 1.0;
        TDynStrGrid* g = MakeSized();
        ZoomFactor = zoom;
        g->ApplyZoom(zoom);
        g->UpdateLayout();
        // A column dragged at this zoom keeps what its pixels say.
        g->ColumnRuler->SetSize(1, g->ColumnRuler->Size(1) + 7);
        g->ColumnRuler->SizesChanged(true);
        const Int32 dragged = RoundHalfEven(g->ColumnRuler->Size(1) / zoom);
        EXPECT_EQ(g->ColumnRuler->Logical(1), dragged) << zoom;
        const QByteArray bytes = Written(g);
        for (const double readAt : {zoom, 1.0}) {
            ZoomFactor = readAt;
            Loading = true;
            TDynStrGrid* copy = Read(bytes);
            Loading = false;
            ASSERT_NE(copy, nullptr) << zoom;
            EXPECT_EQ(copy->ColumnRuler->Logical(0), 97) << zoom << " read at " << readAt;
            EXPECT_EQ(copy->ColumnRuler->Logical(1), dragged) << zoom << " read at " << readAt;
            EXPECT_EQ(copy->ColumnRuler->Logical(2), 121) << zoom << " read at " << readAt;
            EXPECT_EQ(copy->RowRuler->Logical(0), 33) << zoom << " read at " << readAt;
            EXPECT_EQ(copy->RowRuler->Logical(1), 17) << zoom << " read at " << readAt;
            EXPECT_EQ(copy->ColumnRuler->Size(2), RoundHalfEven(121 * readAt));
            delete copy;
        }
        delete g;
    }
}

// ---- painting ----

TEST_F(StrGrid, CellsPaintAtTheirLogicalPlacesWhateverZoomTheGridWasLaidOutAt)
{
    TDynStrGrid* g = MakeSized();
    g->Cell(1, 2)->SetColor(clRed);
    g->Cell(0, 0)->SetColor(clBlue);
    for (const double zoom : {1.5, 0.75, 1.0}) {
        ZoomFactor = zoom;
        g->ApplyZoom(zoom);
        g->UpdateLayout();
        QImage page(700, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            TCanvas canvas(&page, TCanvasKind::Page);
            PaintingForOutput = true;
            host->PaintTo(canvas);
            PaintingForOutput = false;
            canvas.EndPaint();
        }
        // Cell (1, 2): the grid at 20, 20, then 4 to the cells, two columns and one row before it.
        const int left = 20 + 4 + 97 + 1 + 55 + 1, top = 20 + 4 + 33 + 1;
        auto at = [&](int x, int y) { return page.pixelColor(x, y); };
        EXPECT_EQ(at(left, top), QColor(Qt::red)) << zoom;
        EXPECT_EQ(at(left + 120, top + 16), QColor(Qt::red)) << zoom;
        EXPECT_EQ(at(left - 1, top + 5), QColor(Qt::black)) << zoom << ": the line before the cell";
        EXPECT_EQ(at(left + 5, top - 1), QColor(Qt::black)) << zoom << ": the line above the cell";
        EXPECT_EQ(at(24, 24), QColor(Qt::blue)) << zoom;
        EXPECT_EQ(at(24 + 96, 24 + 32), QColor(Qt::blue)) << zoom;
        EXPECT_EQ(at(24 + 98, 24), QColor(Qt::white)) << zoom;
    }
}

} // namespace
