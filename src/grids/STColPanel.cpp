/*
 * The column panel of a stored-text grid, created hidden with zero bounds as a child of the grid
 * object. LinkToColumn ties it to one column of the hosted TStTabelle, and every property edit is
 * handed on to that grid, which draws the column's cells in the panel's colour, fonts and
 * alignment. The width is kept in logical units in pwidth and turned into pixels for the grid.
 * ApplyZoom scales from the logical values; StoreLogicalBounds reads them back before SaveEntry
 * writes them.
 */
#include "grids/STColPanel.h"
#include "grids/DynSTStrGrid.h"
#include "grids/STTabelle.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "platform/MemoryStream.h"
#include "shell/Variable.h"

TSTColPanel::TSTColPanel(TComponent* owner, QWidget* parent) : TDynPanel(owner, parent)
{
    KindInfo = KindByCode(kcSTColPanel);
    // A parent that is not a TDynSTStrGrid leaves OwnerGrid and Grid null, and every grid call
    // below is then skipped.
    OwnerGrid = dynamic_cast<TDynSTStrGrid*>(parent);
    Host = OwnerGrid;
    Grid = OwnerGrid ? OwnerGrid->TextGrid : nullptr;
    Name = KindInfo.Name + NumberText;
    SetCaption(QString());
    SetHint(QString());
    BorderWidth = 0;
    BorderPixels = PreviousBorderPixels = 0;
    GrowWithBorder = false;
    Interaction = 0;
    PropertySet = PropertySets::STColPanel();
    CollectPropertyRows();
    // The title font starts as a copy of the font.
    TitleFont = Font();
    // The title size starts as the logical font size, so ApplyZoom scales both alike.
    TitleFontSize = LogicalFontSize;
    SetBounds(0, 0, 0, 0);
    hide();
}

void TSTColPanel::LinkToColumn(int index)
{
    ColumnIndex = index;
    // Grid is fetched from the owner again, so it follows the owner's current text grid.
    Grid = OwnerGrid ? OwnerGrid->TextGrid : nullptr;
    if (!Grid || !OwnerGrid)
        return;
    Caption = Grid->Cell(index, 0);
    // Column 0 gets the grid's name plus " FixedCol"; any other column gets its caption, e.g. grid
    // "G1" with title "Price" gives "G1 Price". Two columns with the same caption get the same
    // name.
    Name = OwnerGrid->Name + (index == 0 ? QStringLiteral(" FixedCol") : QLatin1Char(' ') + Caption);
    SetHint(Name);
}

void TSTColPanel::UpdateLayout()
{
    if (Grid)
        Grid->LooksChanged();
}

void TSTColPanel::ApplyZoom(double factor)
{
    TFont f = Font();
    // A zero logical size leaves the size alone. std::max keeps at least 1, e.g. size 10 at factor
    // 0.04 rounds 0.4 to 0, which becomes 1.
    if (LogicalFontSize > 0)
        f.SetSize(std::max(1, RoundHalfEven(LogicalFontSize * factor)));
    SetFont(f);
    if (TitleFontSize > 0)
        TitleFont.SetSize(std::max(1, RoundHalfEven(TitleFontSize * factor)));
    // Width comes from the logical pwidth, e.g. 100 at factor 1.5 gives 150 pixels.
    SetWidth(RoundHalfEven(pwidth * factor));
}

void TSTColPanel::StoreLogicalBounds()
{
    // A zoom of zero or less counts as 1, so the division below cannot divide by zero.
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    // Unless logical values are kept, pwidth is taken from the column's current pixel width, so a
    // resize made in the grid gets stored.
    if (!KeepLogicalValues && Grid)
        pwidth = ToLogical(Grid->ColWidth(ColumnIndex));
    // The logical title size is taken back from the zoomed font, e.g. 12 at zoom 1.5 gives 8.
    TitleFontSize = RoundHalfEven(TitleFont.Size() / zoom);
}

void TSTColPanel::Activate()
{
    SelectedObject = this;
}

void TSTColPanel::Select()
{
    if (Loading || SelectedObject == this)
        return;
    TakeSelection();
    // The panel stays hidden; selecting it only makes it the edited object.
    hide();
    Activate();
    if (auto* d = Designer())
        d->ShowPropertyRows(this);
}

void TSTColPanel::Setpwidth(Int32 value)
{
    if (value < 0)
        return;
    pwidth = value;
    // The fixed column (index 0) only stores pwidth here. For data columns the grid's width
    // changes and the panels are placed again.
    if (Grid && ColumnIndex > 0) {
        Grid->SetColWidth(ColumnIndex, ToPixels(value));
        OwnerGrid->PlacePanels();
    }
}

void TSTColPanel::SetTitle(const QString& text)
{
    Caption = text;
    if (Grid)
        Grid->SetCell(ColumnIndex, 0, text);
    // Renames the panel after the new title by reading back the cell just written.
    LinkToColumn(ColumnIndex);
}

void TSTColPanel::SetFillStyle(int brushStyle, bool hatched)
{
    Hatched = hatched;
    // When hatched, the brush style is kept and only the flag changes.
    if (!hatched)
        BrushStyle = static_cast<quint8>(brushStyle);
    UpdateLayout();
}

void TSTColPanel::SetColor(TColor color)
{
    if (color == NoColorChange)
        return;
    PreviousColor = BackColor;
    // ColumnColor is the colour the grid fills this column's data cells with.
    BackColor = ColumnColor = color;
    UpdateLayout();
}

void TSTColPanel::SetObjectFont(const TFont& font)
{
    TDynPanel::SetObjectFont(font);
    if (OwnerGrid)
        OwnerGrid->FitRowsToFonts();
}

void TSTColPanel::SetTitleFont(const TFont& font)
{
    TDynPanel::SetTitleFont(font);
    // Skipped while loading; otherwise the owner reapplies all sizes at the current zoom.
    if (OwnerGrid && !Loading)
        OwnerGrid->ApplySizes(ZoomFactor);
}

void TSTColPanel::SetContentAlignment(Int32 vertical, Int32 horizontal)
{
    // -1 leaves that direction unchanged.
    if (vertical != -1)
        VAlign = vertical;
    if (horizontal != -1)
        HAlign = horizontal;
    UpdateLayout();
}

// ---- record ----

void TSTColPanel::SaveEntry()
{
    // Logical width and title size are refreshed first, so the record holds current values. The
    // write order below must match LoadEntry.
    StoreLogicalBounds();
    TMemoryStream& s = Stream();
    TDynPanel::SaveToStream();
    WriteFont(nullptr, TitleFont, s);
    WriteFieldValue(TitleFontSize);
    WriteFieldValue(ColumnColor);
    CloseRecord();
}

void TSTColPanel::LoadEntry()
{
    TMemoryStream& s = Stream();
    TDynPanel::LoadFromStream();
    // The title font and size are read into locals, so a rejected size leaves them unchanged.
    TFont title = TitleFont;
    ReadFont(nullptr, &title, s);
    Int32 titleSize = TitleFontSize;
    TNullPanel::ReadFieldValue(titleSize);
    TNullPanel::ReadFieldValue(ColumnColor);
    // Sizes outside 0 to 1000 abort the load with EStreamError.
    if (titleSize < 0 || titleSize > 1000)
        throw EStreamError("a column's title size of " + std::to_string(titleSize));
    TitleFont = title;
    TitleFontSize = titleSize;
    // A zero size keeps the size read with the font; otherwise the logical size is scaled, e.g. 10
    // at zoom 1.25 gives 12.5, which rounds half-even to 12.
    if (titleSize > 0)
        TitleFont.SetSize(std::max(1, RoundHalfEven(titleSize * ZoomFactor)));
    hide();
}

namespace {
// Panels are read into the panels the grid has, by position.
const TKindRegistrar STColPanelKind(PanelKind<TSTColPanel>(
    kcSTColPanel, [](TSTColPanel& o) { o.SaveEntry(); }, [](TSTColPanel& o) { o.LoadEntry(); },
    TCreationRule::ExistingAtPosition, TAddRule::None));
} // namespace
