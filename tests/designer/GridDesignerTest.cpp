// The string grid in the real designer: placed from the "Add object" menu, edited through its
// property rows, sized, moved and chosen through its rulers with the mouse, saved and opened.
#include "objects/BImage.h"
#include "designer/ObComboBox.h"
#include "designer/ObPanel.h"
#include "designer/Objectgenerator.h"
#include "designer/PanelMenu.h"
#include "grids/DynStrGrid.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/DYNProject.h"
#include "objects/DynDBForm.h"
#include "objects/MovePanel.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "shell/OstrevoReportGenerator.h"
#include "shell/Variable.h"
#include "tests/common/DesignerFixture.h"
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class GridDesigner : public DesignerFixture {
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        StartDesignerInWork();
    }

    // The grid placed by dragging its outline on the form.
    TDynStrGrid* PlaceGrid(QPoint from, QPoint to)
    {
        Pick(menu->AddCaption, menu->KindItems.at(pkEnhancedGrid), menu->GridsMenu);
        EXPECT_EQ(PendingKind, pkEnhancedGrid);
        Drag(form, from, to);
        for (TComponent* c : form->Children->All())
            if (auto* g = dynamic_cast<TDynStrGrid*>(c)) {
                // A click on a cell selects the grid.
                QTest::mouseClick(g->Cell(0, 0), Qt::LeftButton, {}, QPoint(5, 5));
                EXPECT_EQ(SelectedObject, g);
                return g;
            }
        ADD_FAILURE() << "no grid was placed";
        return nullptr;
    }

    TObPanel* Row(const char* name) const
    {
        TObPanel* r = d->RowByName(QString::fromLatin1(name));
        EXPECT_NE(r, nullptr) << name;
        return r;
    }

    bool Shown(const char* name) const
    {
        TObPanel* r = Row(name);
        return r && r->GridRow > 0 && d->PropertyGrids[size_t(r->Sheet)]->Objects(r->GridRow) == r;
    }

    void Click(const char* name) { DesignerDriver::ClickRow(d, name); }
    void Choose(int index) { DesignerDriver::ChooseItem(d, index); }

    QString Value(const char* name) const { return d->RowValueText(*Row(name)).trimmed(); }

    static std::vector<TDynRichEdit*> Column(const TDynStrGrid* g, int c)
    {
        std::vector<TDynRichEdit*> out;
        for (int r = 0; r < g->Rows; ++r)
            out.push_back(g->Cell(r, c));
        return out;
    }
};

TEST_F(GridDesigner, EnhancedGridIsPlacedFromTheMenuAndEditedThroughItsRows)
{
    TDynStrGrid* g = PlaceGrid(QPoint(60, 60), QPoint(460, 330));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Columns, 5);
    EXPECT_EQ(g->Rows, 9);
    EXPECT_TRUE(g->isVisible());
    EXPECT_TRUE(g->Cell(8, 4)->isVisible());
    EXPECT_EQ(SelectedObject, g);
    for (const char* row : {"CColumns", "CRows", "CRowsel", "CColsel", "CRowLinewidth", "CColLinewidth", "CColor"})
        EXPECT_TRUE(Shown(row)) << row;
    EXPECT_FALSE(Shown("CselIns"));
    EXPECT_EQ(Value("CColumns"), QStringLiteral("5"));

    Type("CColumns", QStringLiteral("6"));
    Type("CRows", QStringLiteral("100"));
    EXPECT_EQ(g->Columns, 6);
    EXPECT_EQ(g->Rows, 9);
    Type("CColLinewidth", QStringLiteral("1"));
    EXPECT_EQ(g->ColumnRuler->pGridLinewidth, RoundHalfEven(PixelsPerMmY));
    EXPECT_EQ(g->Cell(0, 1)->Left() - g->Cell(0, 0)->Left(), g->ColumnRuler->Size(0) + RoundHalfEven(PixelsPerMmY));

    // Choose column lists the columns by name and selects the chosen one.
    Click("CColsel");
    ASSERT_NE(d->OpenDropDown, nullptr);
    ASSERT_EQ(d->OpenDropDown->count(), 6);
    EXPECT_EQ(d->OpenDropDown->itemText(2), g->Name + QStringLiteral(" Col 2"));
    Choose(2);
    TRoWColPanel* column = g->ColumnPanel(2);
    ASSERT_EQ(SelectedObject, column);
    for (const char* row : {"CselIns", "Cseldel", "CColor", "CBorderImage", "CTextAusrichtungH"})
        EXPECT_TRUE(Shown(row)) << row;
    EXPECT_FALSE(Shown("CColumns"));

    // The column's colour reaches its cells.
    TScriptedDialogs::Answer colour;
    colour.color = clAqua;
    ScriptedDialogs()->Queue(colour);
    Click("CColor");
    const std::vector<TDynRichEdit*> aqua = Column(g, 2);
    for (TDynRichEdit* cell : aqua)
        EXPECT_EQ(cell->BackColor, clAqua);
    EXPECT_EQ(g->Cell(0, 1)->BackColor, clWhite);

    // "Add object" puts a new column before the chosen one, "delete" takes the chosen one away.
    Click("CselIns");
    EXPECT_EQ(g->Columns, 7);
    EXPECT_EQ(Column(g, 3), aqua);
    EXPECT_EQ(g->Cell(4, 2)->BackColor, clWhite);
    EXPECT_EQ(SelectedObject, column);
    Click("Cseldel");
    EXPECT_EQ(g->Columns, 6);
    EXPECT_EQ(SelectedObject, g);
    EXPECT_EQ(g->Cell(0, 3)->BackColor, clWhite);

    // A click on a cell selects the grid; the cell's right edge selects the cell with its rows.
    TDynRichEdit* cell = g->Cell(1, 1);
    form->Select();
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(SelectedObject, g);
    EXPECT_EQ(g->ClickedCell, cell);
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(cell->Width() - 2, 10));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(cell->Width() - 2, 10));
    ASSERT_EQ(SelectedObject, cell);
    EXPECT_TRUE(Shown("CCelle"));
    EXPECT_EQ(Value("CCelle"), QStringLiteral("true"));
    // A cell given its own width lies over its neighbour until it is fixed in its cell again.
    Type("CwidthEdit", QStringLiteral("40"));
    EXPECT_TRUE(cell->WidthChanged);
    EXPECT_EQ(Value("CCelle"), QStringLiteral("false"));
    EXPECT_GT(cell->Width(), g->ColumnRuler->Size(1));
    Click("CCelle");
    EXPECT_EQ(cell->Width(), g->ColumnRuler->Size(1));
    // The Delete key leaves a cell in its grid.
    d->DeleteObject();
    EXPECT_EQ(g->Cell(1, 1), cell);

    // A copied grid is pasted with its cells, under a name of its own.
    QTest::mouseClick(g->Cell(2, 2), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(SelectedObject, g);
    d->CopyObject();
    form->Select();
    d->PasteObject();
    auto* pasted = dynamic_cast<TDynStrGrid*>(SelectedObject);
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, g);
    EXPECT_EQ(pasted->Columns, 6);
    EXPECT_EQ(pasted->Cell(0, 2)->BackColor, g->Cell(0, 2)->BackColor);
    EXPECT_TRUE(pasted->Cell(8, 5)->isVisible());
    EXPECT_EQ(pasted->Cell(8, 5)->Name, pasted->Name + QStringLiteral(" 5;8"));
    EXPECT_NE(pasted->Name, g->Name);
}

TEST_F(GridDesigner, ColumnIsSizedMovedAndChosenThroughItsRulerWithTheMouse)
{
    TDynStrGrid* g = PlaceGrid(QPoint(40, 40), QPoint(540, 320));
    ASSERT_NE(g, nullptr);
    TTabelle* ruler = g->ColumnRuler;
    ASSERT_TRUE(ruler->isVisible());
    ASSERT_EQ(ruler->height(), 3);
    const int width0 = ruler->Size(0);
    const int left1 = g->Cell(3, 1)->Left();

    // The boundary after column 0, dragged 30 pixels to the right.
    const int boundary = ruler->Start(0) + ruler->Size(0);
    Drag(ruler, QPoint(boundary, 1), QPoint(boundary + 30, 1));
    EXPECT_EQ(ruler->Size(0), width0 + 30);
    EXPECT_EQ(g->Cell(5, 0)->Width(), width0 + 30);
    EXPECT_EQ(g->Cell(3, 1)->Left(), left1 + 30);
    EXPECT_EQ(ruler->Logical(0), width0 + 30);
    EXPECT_EQ(g->ColumnPanel(0)->pwidth, width0 + 30);
    EXPECT_EQ(SelectedObject, g) << "a drag selects no column";

    // A click on a ruler entry chooses that column, with its handles around it.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->Start(1) + 10, 1));
    ASSERT_EQ(SelectedObject, g->ColumnPanel(1));
    EXPECT_EQ(ruler->SelectedCol, 1);
    for (TMovePanel* h : d->Handles)
        EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(Shown("CselIns"));

    // Column 0 dragged onto column 2 takes its cells and its width along; dragged back, the grid is
    // as it was.
    std::vector<std::vector<TDynRichEdit*>> columns;
    for (int c = 0; c < g->Columns; ++c)
        columns.push_back(Column(g, c));
    Drag(ruler, QPoint(ruler->Start(0) + 10, 1), QPoint(ruler->Start(2) + 10, 1));
    EXPECT_EQ(Column(g, 2), columns[0]);
    EXPECT_EQ(Column(g, 0), columns[1]);
    EXPECT_EQ(Column(g, 1), columns[2]);
    EXPECT_EQ(ruler->Size(2), width0 + 30);
    EXPECT_EQ(g->Cell(0, 2)->Width(), width0 + 30);
    EXPECT_EQ(SelectedObject, g->ColumnPanel(2));
    EXPECT_EQ(g->Cell(4, 2)->CellColumn, 2);
    Drag(ruler, QPoint(ruler->Start(2) + 10, 1), QPoint(ruler->Start(0) + 5, 1));
    for (int c = 0; c < g->Columns; ++c)
        EXPECT_EQ(Column(g, c), columns[size_t(c)]) << c;

    // The row ruler sizes rows the same way.
    TTabelle* rows = g->RowRuler;
    const int height0 = rows->Size(0);
    const int rowBoundary = rows->Start(0) + rows->Size(0);
    Drag(rows, QPoint(1, rowBoundary), QPoint(1, rowBoundary + 12));
    EXPECT_EQ(g->Cell(0, 3)->Height(), height0 + 12);
    EXPECT_EQ(g->Cell(1, 3)->Top(), g->Cell(0, 3)->Top() + height0 + 12 + rows->GridLineWidth);

    // The form zoomed to 200 %: the rulers and the cells follow their logical sizes.
    form->Select();
    Click("Czoom");
    Choose(8);
    ASSERT_DOUBLE_EQ(ZoomFactor, 2.0);
    EXPECT_EQ(ruler->Size(0), 2 * (width0 + 30));
    EXPECT_EQ(g->Cell(3, 0)->Width(), 2 * (width0 + 30));
    EXPECT_EQ(g->Cell(0, 0)->Height(), 2 * (height0 + 12));
    EXPECT_EQ(g->Cell(1, 1)->Left() - g->Cell(1, 0)->Left(), ruler->Size(0) + 2);
    EXPECT_EQ(ruler->Logical(0), width0 + 30);
    EXPECT_EQ(ruler->Logical(1), width0);
}

TEST_F(GridDesigner, FormattedGridSavedAndOpenedAgainIsTheSameToTheByte)
{
    TDynStrGrid* g = PlaceGrid(QPoint(40, 40), QPoint(440, 300));
    ASSERT_NE(g, nullptr);
    g->ColumnPanel(0)->Setpwidth(120);
    g->RowPanel(0)->SetColor(clSilver);
    g->RowPanel(0)->SetBorderSides(4);
    g->SetRowLineWidth(2);
    TDynRichEdit* title = g->Cell(0, 0);
    title->EnsureRichText()->setPlainText(QStringLiteral("Quarter"));
    title->LayoutLines();
    g->MoveColumn(4, 1);
    g->Cell(3, 3)->ToggleVisible();

    const QString first = work + QStringLiteral("grid.KvR");
    ScriptedDialogs()->QueueText(first);
    Pick(menu->FileCaption, menu->SaveAsItem);
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    // Changes made before the save may still be asked about; the file holds them already.
    if (Modified)
        ScriptedDialogs()->QueueResult(mrNo);
    d->OpenProject(first);
    ASSERT_NE(d->Project, nullptr);
    TDynDBForm* opened = d->Project->Form(0);
    TDynStrGrid* copy = nullptr;
    for (TComponent* c : opened->Children->All())
        if (auto* found = dynamic_cast<TDynStrGrid*>(c))
            copy = found;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Columns, 5);
    EXPECT_EQ(copy->Rows, 9);
    EXPECT_EQ(copy->ColumnRuler->Logical(0), 120);
    EXPECT_EQ(copy->RowRuler->pGridLinewidth, 2);
    EXPECT_EQ(copy->Cell(0, 4)->BackColor, clSilver);
    // The row's border spread over its cells moved with the moved column.
    EXPECT_EQ(copy->Cell(0, 0)->BorderSides, 11);
    EXPECT_EQ(copy->Cell(0, 1)->BorderSides, 10);
    EXPECT_EQ(copy->Cell(0, 2)->BorderSides, 3);
    EXPECT_EQ(copy->Cell(0, 0)->RichText->toPlainText(), QStringLiteral("Quarter"));
    EXPECT_TRUE(copy->Cell(3, 3)->isHidden());
    EXPECT_TRUE(copy->Cell(3, 2)->isVisible());
    EXPECT_TRUE(copy->ColumnRuler->isVisible());
    EXPECT_EQ(copy->Cell(2, 1)->Left(), copy->Cell(2, 0)->Left() + copy->ColumnRuler->Size(0) + 1);

    // Saved again under its name, the file is what it was.
    Pick(menu->FileCaption, menu->SaveItem);
    QFile again(first);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), saved);
}

} // namespace
