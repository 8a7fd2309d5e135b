// The stored-text grid: creation with its panels, counts, fonts, layout, printing and its record.
#include "grids/DynSTStrGrid.h"
#include "grids/STColPanel.h"
#include "grids/STTabelle.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "platform/ValueScope.h"
#include "shell/Variable.h"
#include <cmath>

namespace {
// The most a stored row height may be, logical.
constexpr Int32 MaxLogicalSize = 20000;
} // namespace

// Builds the hosted TStTabelle and one TSTColPanel per grid column, then sizes the columns from
// the content frame. The panels must exist before the width loop, because ColumnPanel(i) returns
// null for an index the list does not hold yet. The grid stays hidden until every size and place
// is set.
TDynSTStrGrid::TDynSTStrGrid(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcSTTabelle);
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    PropertySet = PropertySets::STGrid();
    CollectPropertyRows();
    Interaction = ibAll;
    TFont f = Font();
    // The shown size is the logical size 8 at the zoom, never below 1: at zoom 1.5 it is 12.
    // LogicalFontSize keeps the unzoomed 8, which NewPanel gives the panels.
    f.SetSize(std::max(1, RoundHalfEven(8 * ZoomFactor)));
    SetFont(f);
    LogicalFontSize = 8;
    TitleFont = Font();
    TitleFontSize = 8;
    ColumnPanels = std::make_unique<TObjectList>();
    ColumnPanels->ListName = Name + QStringLiteral(" ColListe");
    TextGrid = new TStTabelle(this);
    TextGrid->hide();
    TextGrid->setFont(Font().ToQFont());
    TextGrid->FixedColor = FixedColor;
    // The frames are reset and recomputed before ContentFrame's width is read for the column
    // share.
    ResetFrames();
    UpdateFrameRects();
    for (int i = 0; i < TextGrid->ColCount(); ++i)
        ColumnPanels->Add(NewPanel(i));
    // The fixed column is 4 pixels wide; the data columns share the rest of the content frame.
    const int fixedWidth = 4;
    // The share is the frame's width less the fixed column and 2, divided by 4, at least 1: a
    // frame of 406 pixels gives (406 - 4 - 2) / 4 = 100 pixels per data column.
    const int share = std::max(1, (ContentFrame->PixelRect().Width() - fixedWidth - 2) / 4);
    TextGrid->SetColWidth(0, fixedWidth);
    for (int i = 1; i < TextGrid->ColCount(); ++i) {
        TextGrid->SetColWidth(i, share);
        // pwidth keeps the width in logical units, so ApplySizes can rebuild the pixel width at
        // any later zoom.
        ColumnPanel(i)->pwidth = ToLogical(share);
    }
    TSTColPanel* fixed = ColumnPanel(0);
    TextGrid->SetCell(0, 0, QString());
    fixed->LinkToColumn(0);
    fixed->pwidth = 4;
    fixed->ColumnColor = FixedColor;
    // Columns counts only the data columns; the fixed grid column 0 is left out.
    Columns = TextGrid->ColCount() - 1;
    Rows = TextGrid->RowCount();
    // Sets every data column's width and every row's height from its logical size at the current
    // zoom, then places the grid in the content frame.
    ApplySizes(ZoomFactor);
    PlaceGrid();
    TextGrid->show();
}

TDynSTStrGrid::~TDynSTStrGrid()
{
    // The selection is moved to the grid before the panels go, so SelectedObject is not left on a
    // destroyed panel.
    for (TComponent* c : ColumnPanels->All())
        if (SelectedObject == c)
            SelectedObject = this;
    ColumnPanels.reset();
    delete TextGrid;
    TextGrid = nullptr;
}

int TDynSTStrGrid::ColumnPanelCount() const
{
    return ColumnPanels ? ColumnPanels->Count() : 0;
}

TSTColPanel* TDynSTStrGrid::ColumnPanel(int i) const
{
    // Returns null for an index outside the list, or for an entry that is no TSTColPanel.
    return i >= 0 && i < ColumnPanelCount() ? dynamic_cast<TSTColPanel*>(ColumnPanels->Items(i)) : nullptr;
}

Int32 TDynSTStrGrid::RowHeightFor(const TFont& logicalFont)
{
    // The font's height may be negative, so its absolute value is used. A height of 11 gives 11 x
    // 1.3 = 14.3, cut to 14, plus 1 = 15.
    return static_cast<Int32>(std::trunc(std::abs(logicalFont.Height()) * 1.3)) + 1;
}

// The panel takes the grid's fonts at their logical sizes, not the zoomed ones, and the grid's
// default logical column width. Column 0, the fixed one, gets no number as its title.
TSTColPanel* TDynSTStrGrid::NewPanel(int column)
{
    auto* panel = new TSTColPanel(this, this);
    // A data column is titled with its number.
    if (column > 0)
        TextGrid->SetCell(column, 0, QString::number(column));
    TFont logical = Font();
    logical.SetSize(LogicalFontSize);
    // The qualified call runs the TDynPanel version directly, so any override in the panel class
    // is skipped.
    panel->TDynPanel::SetObjectFont(logical);
    TFont title = TitleFont;
    title.SetSize(TitleFontSize);
    panel->TDynPanel::SetTitleFont(title);
    panel->pwidth = TextGrid->LogicalColWidth;
    panel->LinkToColumn(column);
    return panel;
}

void TDynSTStrGrid::LinkPanels()
{
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->LinkToColumn(i);
}

void TDynSTStrGrid::PlaceGrid()
{
    if (TextGrid)
        TextGrid->setGeometry(ContentFrame->PixelRect().ToQRect());
}

void TDynSTStrGrid::PlacePanels()
{
    // Nothing is done while ApplySizes is setting sizes or while loading. Column widths are then
    // read back only once the grid holds its final sizes.
    if (!TextGrid || TextGrid->Applying || Loading)
        return;
    TSTColPanel* selected = nullptr;
    for (int i = 0; i < ColumnPanelCount() && i < TextGrid->ColCount(); ++i) {
        TSTColPanel* p = ColumnPanel(i);
        const int left = i == 0 ? 0 : TextGrid->ColumnLeft(i - 1);
        const int width = TextGrid->ColWidth(i);
        // pwidth is rewritten only when the pixel width no longer matches it. A column the user
        // dragged gets its new logical width, while an unchanged column keeps its exact logical
        // value.
        if (width != ToPixels(p->pwidth))
            p->pwidth = ToLogical(width);
        p->setGeometry(TextGrid->x() + std::max(0, left), TextGrid->y(), width, TextGrid->height());
        if (SelectedObject == p)
            selected = p;
    }
    // The designer shows handles once, after every panel is placed, and only for a selected panel
    // of this grid.
    if (selected)
        if (auto* d = Designer())
            d->ShowHandles(selected);
}

void TDynSTStrGrid::RowHeightsChanged()
{
    for (int r = 0; r < TextGrid->RowCount(); ++r)
        TextGrid->LogicalRowHeights[size_t(r)] = ToLogical(TextGrid->RowHeight(r));
}

void TDynSTStrGrid::ApplySizes(double zoom)
{
    // Applying is held true in this scope, so PlacePanels returns early while widths and heights
    // are being set.
    TValueScope<bool> applying(TextGrid->Applying, true);
    // Column 0 is skipped: its pixel width is set only by the constructor and by LoadEntry.
    for (int i = 1; i < TextGrid->ColCount(); ++i)
        if (TSTColPanel* p = ColumnPanel(i))
            TextGrid->SetColWidth(i, RoundHalfEven(zoom * p->pwidth));
    for (int r = 0; r < TextGrid->RowCount(); ++r)
        TextGrid->SetRowHeight(r, RoundHalfEven(zoom * TextGrid->LogicalRowHeights[size_t(r)]));
    PlaceGrid();
    TextGrid->LooksChanged();
}

void TDynSTStrGrid::FitRowsToFonts()
{
    // Only the data columns' fonts count, and only data rows change: the title row keeps its
    // height. With no data column the height stays 0 and no row changes.
    Int32 height = 0;
    for (int i = 1; i < ColumnPanelCount(); ++i) {
        TFont f = ColumnPanel(i)->Font();
        f.SetSize(ColumnPanel(i)->LogicalFontSize);
        height = std::max(height, RowHeightFor(f));
    }
    if (height > 0)
        for (size_t r = 1; r < TextGrid->LogicalRowHeights.size(); ++r)
            TextGrid->LogicalRowHeights[r] = height;
    ApplySizes(ZoomFactor);
}

void TDynSTStrGrid::TitlePressed(int column)
{
    if (Locked())
        return;
    if (TSTColPanel* p = ColumnPanel(column))
        p->Select();
}

void TDynSTStrGrid::ColumnMoved(int from, int to)
{
    // A panel's index in the list is its grid column. Moving 1 to 3 puts that panel at index 3 and
    // moves the panels of columns 2 and 3 to 1 and 2. LinkPanels then ties each panel to its new
    // column.
    if (from < 0 || to < 0 || from >= ColumnPanelCount() || to >= ColumnPanelCount())
        return;
    TComponent* moved = ColumnPanels->Items(from);
    ColumnPanels->Unlink(moved);
    ColumnPanels->InsertAt(to, moved);
    LinkPanels();
    PlacePanels();
}

// ---- counts ----

void TDynSTStrGrid::TakeColumnCount(int n)
{
    // n data columns need n + 1 grid columns. Going from 4 to 6 adds panels 5 and 6, each at the
    // default logical column width.
    TextGrid->SetColCount(n + 1);
    while (ColumnPanelCount() < TextGrid->ColCount()) {
        const int column = ColumnPanelCount();
        ColumnPanels->Add(NewPanel(column));
        TextGrid->SetColWidth(column, ToPixels(TextGrid->LogicalColWidth));
    }
    while (ColumnPanelCount() > TextGrid->ColCount()) {
        TComponent* last = ColumnPanels->Last();
        // A panel about to be freed must not stay selected, so the selection moves to the grid.
        if (SelectedObject == last)
            SelectedObject = this;
        ColumnPanels->FreeAt(ColumnPanelCount() - 1);
    }
    Columns = TextGrid->ColCount() - 1;
    Rows = TextGrid->RowCount();
    LinkPanels();
}

void TDynSTStrGrid::SetColCount(int n)
{
    // Zero, negative and unchanged counts are ignored, and so is any count above MaxColumns.
    if (n <= 0 || n == Columns || n > MaxColumns)
        return;
    // The object stays hidden while its columns, sizes and layout change, and is shown again at
    // the end.
    hide();
    TakeColumnCount(n);
    ApplySizes(ZoomFactor);
    PlacePanels();
    UpdateLayout();
    // The designer is refreshed only when the grid itself is selected.
    if (SelectedObject == this)
        if (auto* d = Designer())
            d->RefreshDesigner();
    show();
}

void TDynSTStrGrid::SetRowCount(int n)
{
    // A grid keeps its title row and at least one data row.
    if (n < MinRows || n > MaxRows || n == Rows)
        return;
    hide();
    TextGrid->SetRowCount(n);
    Rows = n;
    LinkPanels();
    ApplySizes(ZoomFactor);
    UpdateLayout();
    show();
}

// ---- fonts ----

void TDynSTStrGrid::SetObjectFont(const TFont& font)
{
    TDynRichEdit::SetObjectFont(font);
    TextGrid->hide();
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->TDynPanel::SetObjectFont(font);
    // While loading, the row heights come from the record and are not replaced. Otherwise every
    // data row gets the height the new font needs. Row 0 keeps the height SetTitleFont gives it.
    if (!Loading)
        for (size_t r = 1; r < TextGrid->LogicalRowHeights.size(); ++r)
            TextGrid->LogicalRowHeights[r] = RowHeightFor(font);
    TextGrid->setFont(Font().ToQFont());
    ApplySizes(ZoomFactor);
    TextGrid->show();
}

void TDynSTStrGrid::SetTitleFont(const TFont& font)
{
    TDynRichEdit::SetTitleFont(font);
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->TDynPanel::SetTitleFont(font);
    // The title row's logical height follows the title font, by the same rule as the data rows.
    TextGrid->LogicalRowHeights[0] = RowHeightFor(font);
    ApplySizes(ZoomFactor);
    TextGrid->show();
}

// ---- the common protocol ----

void TDynSTStrGrid::UpdateLayout()
{
    // Nothing is laid out while loading; LoadEntry sets the sizes itself at its end.
    if (Loading)
        return;
    TDynRichEdit::UpdateLayout();
    PlaceGrid();
    PlacePanels();
}

void TDynSTStrGrid::Activate()
{
    SelectedObject = this;
}

void TDynSTStrGrid::SetReadOnly(bool value)
{
    ReadOnly = value;
    if (TextGrid) {
        TextGrid->Editable = !value;
        // Read-only leaves no way to start editing. Otherwise editing starts on a double click,
        // the edit key, any typed key, or a click on a selected cell.
        TextGrid->setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                              | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    }
}

void TDynSTStrGrid::StoreLogicalBounds()
{
    TDynRichEdit::StoreLogicalBounds();
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->StoreLogicalBounds();
}

void TDynSTStrGrid::SetFillStyle(int brushStyle, bool hatched)
{
    // The fill style goes to the data columns only; the fixed column's panel keeps its own.
    for (int i = 1; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetFillStyle(brushStyle, hatched);
    TextGrid->LooksChanged();
}

void TDynSTStrGrid::SetColor(TColor color)
{
    // NoColorChange means that no colour was chosen, so nothing changes.
    if (color == NoColorChange)
        return;
    // PreviousColor keeps the colour in use until now.
    PreviousColor = BackColor;
    BackColor = color;
    TextGrid->CellColor = color;
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetColor(color);
    UpdateLayout();
}

void TDynSTStrGrid::SetFixedColor(TColor color)
{
    if (color == NoColorChange)
        return;
    FixedColor = TextGrid->FixedColor = color;
    TextGrid->LooksChanged();
}

void TDynSTStrGrid::ToggleGridFlag()
{
    Stripes = !Stripes;
    TextGrid->LooksChanged();
}

void TDynSTStrGrid::SetGridColor(TColor color)
{
    if (color == NoColorChange)
        return;
    StripeColor = color;
    TextGrid->LooksChanged();
}

void TDynSTStrGrid::ApplyLines()
{
    // The grid takes all four line flags at once, so each toggle below only flips its flag and
    // calls this.
    TextGrid->RowLines = RowLines;
    TextGrid->ColLines = ColLines;
    TextGrid->FixedRowLines = FixedRowLines;
    TextGrid->FixedColLines = FixedColLines;
    TextGrid->LooksChanged();
}

void TDynSTStrGrid::ToggleHorzLines()
{
    RowLines = !RowLines;
    ApplyLines();
}

void TDynSTStrGrid::ToggleVertLines()
{
    ColLines = !ColLines;
    ApplyLines();
}

void TDynSTStrGrid::ToggleFixedVertLines()
{
    FixedColLines = !FixedColLines;
    ApplyLines();
}

void TDynSTStrGrid::ToggleFixedHorzLines()
{
    FixedRowLines = !FixedRowLines;
    ApplyLines();
}

void TDynSTStrGrid::SetScrollBars(Int32 choice)
{
    ScrollBarsChoice = choice;
    TextGrid->SetScrollBars(choice);
}

void TDynSTStrGrid::ApplyZoom(double factor)
{
    TDynRichEdit::ApplyZoom(factor);
    // A title size of 0 leaves the title font as it is. A size of 8 at zoom 1.25 gives 10.
    if (TitleFontSize > 0)
        TitleFont.SetSize(std::max(1, RoundHalfEven(TitleFontSize * factor)));
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->ApplyZoom(factor);
    TextGrid->setFont(Font().ToQFont());
    ApplySizes(factor);
}

void TDynSTStrGrid::SetpLock(bool value)
{
    TDynRichEdit::SetpLock(value);
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetpLock(value);
}

void TDynSTStrGrid::Repaint()
{
    TDynRichEdit::Repaint();
    if (TextGrid)
        TextGrid->LooksChanged();
}

void TDynSTStrGrid::PaintTo(TCanvas& canvas)
{
    TDynRichEdit::PaintTo(canvas);
    // The grid is drawn through PrintTo only onto another canvas, such as an output. On its own
    // surface the hosted grid widget shows itself.
    if (!IsOwnSurface(canvas) && TextGrid)
        TextGrid->PrintTo(canvas, InnerRect, ScaleX, ScaleY);
}

// ---- record ----

void TDynSTStrGrid::SaveEntry()
{
    // The record's layout is: counts, panels, title font and size, flags and colours, default
    // sizes, every row height, then the texts. LoadEntry reads the same fields in the same order.
    TMemoryStream& s = Stream();
    TDynRichEdit::SaveToStream();
    WriteFieldValue(Int32(TextGrid->RowCount()));
    WriteFieldValue(Int32(TextGrid->ColCount() - 1));
    ColumnPanels->SaveToStream(s);
    WriteFont(nullptr, TitleFont, s);
    WriteFieldValue(TitleFontSize);
    WriteFieldBool(Stripes);
    WriteFieldBool(RowLines);
    WriteFieldBool(ColLines);
    WriteFieldValue(StripeColor);
    WriteFieldValue(ScrollBarsChoice);
    WriteFieldValue(TextGrid->LogicalRowHeight);
    WriteFieldValue(TextGrid->LogicalColWidth);
    WriteFieldValue(FixedColor);
    for (int r = 0; r < TextGrid->RowCount(); ++r)
        WriteFieldValue(TextGrid->LogicalRowHeights[size_t(r)]);
    // The data columns' texts, column by column, the title first; the fixed column's are not kept.
    for (int c = 1; c < TextGrid->ColCount(); ++c)
        for (int r = 0; r < TextGrid->RowCount(); ++r)
            WriteText(s, TextGrid->Cell(c, r));
    CloseRecord();
}

void TDynSTStrGrid::LoadEntry()
{
    TMemoryStream& s = Stream();
    TDynRichEdit::LoadFromStream();
    Int32 rows = Rows, columns = Columns;
    TNullPanel::ReadFieldValue(rows);
    TNullPanel::ReadFieldValue(columns);
    // Each text takes at least its length field: the stream must be able to hold them all.
    if (columns < 1 || columns > MaxColumns || rows < MinRows || rows > MaxRows
        || (qint64(columns) * rows + rows) * 4 > s.Remaining())
        throw EStreamError("a stored-text grid of " + std::to_string(columns) + " columns and "
                           + std::to_string(rows) + " rows at position " + std::to_string(s.Position()));
    // Runs only after the counts passed the check. The panel list then holds one panel per grid
    // column before the panels' records are read.
    TakeColumnCount(columns);
    {
        // CurrentParent is this grid while the panel list is read.
        TValueScope<TDynPanel*> parent(CurrentParent, this);
        ColumnPanels->LoadFromStream(s);
    }
    // The title font and size are read into copies and stored only at the end. A record that fails
    // a later check then leaves TitleFont as it was.
    TFont title = TitleFont;
    ReadFont(nullptr, &title, s);
    Int32 titleSize = TitleFontSize;
    TNullPanel::ReadFieldValue(titleSize);
    ReadFieldBool(Stripes);
    ReadFieldBool(RowLines);
    ReadFieldBool(ColLines);
    TNullPanel::ReadFieldValue(StripeColor);
    Int32 scrollBars = ScrollBarsChoice;
    TNullPanel::ReadFieldValue(scrollBars);
    if (titleSize < 0 || titleSize > 1000)
        throw EStreamError("a stored-text grid's title size of " + std::to_string(titleSize));
    // The grid takes the stored row count before the heights are read, so every stored row has an
    // entry in LogicalRowHeights.
    TextGrid->SetRowCount(rows);
    Rows = rows;
    TNullPanel::ReadFieldValue(TextGrid->LogicalRowHeight);
    TNullPanel::ReadFieldValue(TextGrid->LogicalColWidth);
    TNullPanel::ReadFieldValue(FixedColor);
    for (int r = 0; r < rows; ++r) {
        Int32 h = TextGrid->LogicalRowHeights[size_t(r)];
        TNullPanel::ReadFieldValue(h);
        if (h < 0 || h > MaxLogicalSize)
            throw EStreamError("a stored-text grid row of " + std::to_string(h));
        TextGrid->LogicalRowHeights[size_t(r)] = h;
    }
    // Texts are read column by column from column 1, the same order SaveEntry writes them.
    for (int c = 1; c <= columns; ++c)
        for (int r = 0; r < rows; ++r)
            TextGrid->SetCell(c, r, ReadText(s));
    TitleFont = title;
    TitleFontSize = titleSize;
    if (titleSize > 0)
        TitleFont.SetSize(std::max(1, RoundHalfEven(titleSize * ZoomFactor)));
    TextGrid->FixedColor = FixedColor;
    // The line flags read are the lines shown.
    ApplyLines();
    // ApplySizes skips column 0, so its pixel width is set here from its loaded panel's logical
    // width.
    if (TSTColPanel* fixed = ColumnPanel(0))
        TextGrid->SetColWidth(0, ToPixels(fixed->pwidth));
    LinkPanels();
    SetScrollBars(scrollBars);
    // Sets the edit triggers again to suit the current read-only state.
    SetReadOnly(ReadOnly);
    ApplySizes(ZoomFactor);
    TextGrid->show();
}

namespace {
// Registers this kind's code with the actions that write and read an object's record.
const TKindRegistrar STGridKind(PanelKind<TDynSTStrGrid>(
    kcSTTabelle, [](TDynSTStrGrid& o) { o.SaveEntry(); }, [](TDynSTStrGrid& o) { o.LoadEntry(); }));
} // namespace
