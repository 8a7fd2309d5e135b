/*
 * Stands in the designer for one column of a TDynDBStrGrid as a hidden panel. The constructor
 * attaches it to its parent grid, and LinkToColumn copies the column's fonts, field, title and
 * color into the panel. The setters write each change back into the TDBColumn and ask the grid to
 * redraw. Width is kept unzoomed in pwidth and turned into pixels by the zoom. The record adds the
 * column fields after the base record, and loading fills panels the grid already made.
 */
#include "grids/ColPanel.h"
#include "grids/DBTabelle.h"
#include "grids/DynDBStrGrid.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "platform/MemoryStream.h"
#include "shell/Variable.h"

TColPanel::TColPanel(TComponent* owner, QWidget* parent) : TDynPanel(owner, parent)
{
    KindInfo = KindByCode(kcColPanel);
    // A parent that is not a TDynDBStrGrid leaves OwnerGrid and Grid null, and the setters then
    // change only the panel.
    OwnerGrid = dynamic_cast<TDynDBStrGrid*>(parent);
    Host = OwnerGrid;
    Grid = OwnerGrid ? OwnerGrid->DBGrid : nullptr;
    Name = KindInfo.Name + NumberText;
    SetCaption(QString());
    SetHint(QString());
    BorderWidth = 0;
    BorderPixels = PreviousBorderPixels = 0;
    GrowWithBorder = false;
    // The panel stands for its column; the mouse never takes it.
    Interaction = 0;
    PropertySet = PropertySets::ColPanel();
    CollectPropertyRows();
    if (OwnerGrid) {
        TitleFont = OwnerGrid->TitleFont;
        TitleFontSize = OwnerGrid->TitleFontSize;
    }
    // The panel is never drawn at its own place; it stays zero-sized and hidden.
    SetBounds(0, 0, 0, 0);
    hide();
}

TColPanel::~TColPanel()
{
    // Selection passes to the grid, so SelectedObject does not keep the freed panel.
    if (SelectedObject == this && OwnerGrid)
        SelectedObject = OwnerGrid;
}

TDBColumn* TColPanel::GridColumn() const
{
    // Null without a grid or with an index outside its columns; every method checks this before
    // touching the column.
    return Grid && Column >= 0 && Column < Grid->ColumnCount() ? &Grid->Column(Column) : nullptr;
}

void TColPanel::LinkToColumn(int index)
{
    Column = index;
    Grid = OwnerGrid ? OwnerGrid->DBGrid : nullptr;
    TDBColumn* c = GridColumn();
    // While loading only the index and grid are set, so the values read from the record are not
    // overwritten.
    if (!c || Loading)
        return;
    // Font sizes are kept unzoomed: size 15 at zoom 1.5 gives 10. A zoom of 0 or below counts as
    // 1.
    const double zoom = ZoomFactor > 0 ? ZoomFactor : 1.0;
    SetFont(c->Font);
    LogicalFontSize = RoundHalfEven(c->Font.Size() / zoom);
    TitleFont = c->TitleFont;
    TitleFontSize = RoundHalfEven(c->TitleFont.Size() / zoom);
    BindDataSource(OwnerGrid->DataSource);
    BindField(c->Field);
    Caption = c->FieldName;
    // A grid "Grid1" with field "Price" gives the name "Grid1 Price".
    Name = OwnerGrid->Name + QLatin1Char(' ') + Caption;
    SetHint(Name);
    ColumnColor = BackColor = c->Color;
}

void TColPanel::ApplyToColumn()
{
    TDBColumn* c = GridColumn();
    if (!c)
        return;
    ColumnField = c->FieldName;
    // The alignment is clamped to 0..2, so 5 becomes 2.
    c->TitleAlignment = std::clamp<Int32>(HAlign, 0, 2);
    c->TitleFont = TitleFont;
    Grid->SetColumnWidth(Column, ToPixels(pwidth));
}

void TColPanel::TakeColumnWidth(int pixels)
{
    pwidth = ToLogical(pixels);
}

// ---- the common protocol ----

void TColPanel::UpdateLayout()
{
    if (Grid)
        Grid->ColumnsChanged();
}

void TColPanel::ApplyZoom(double factor)
{
    TDBColumn* c = GridColumn();
    TFont f = Font();
    if (LogicalFontSize > 0)
        f.SetSize(RoundHalfEven(LogicalFontSize * factor));
    SetFont(f);
    if (TitleFontSize > 0)
        TitleFont.SetSize(RoundHalfEven(TitleFontSize * factor));
    if (!c)
        return;
    c->Font = Font();
    c->TitleFont = TitleFont;
    // pwidth 80 at factor 1.25 gives a column 100 pixels wide.
    Grid->SetColumnWidth(Column, RoundHalfEven(pwidth * factor));
}

void TColPanel::StoreLogicalBounds()
{
    // While the grid is zooming, its column width is not taken back as the logical width.
    if (Grid && !Grid->Zooming && GridColumn())
        TakeColumnWidth(Grid->ColumnWidth(Column));
}

void TColPanel::Activate()
{
    SelectedObject = this;
}

void TColPanel::Select()
{
    if (Loading || SelectedObject == this)
        return;
    TakeSelection();
    hide();
    Activate();
    if (auto* d = Designer())
        d->ShowPropertyRows(this);
}

void TColPanel::SetTitle(const QString& text)
{
    Caption = text;
    if (TDBColumn* c = GridColumn()) {
        c->Title = text;
        Grid->ColumnsChanged();
    }
}

void TColPanel::SetColor(TColor color)
{
    // NoColorChange leaves every color, PreviousColor included, as it was.
    if (color == NoColorChange)
        return;
    PreviousColor = BackColor;
    BackColor = ColumnColor = color;
    if (TDBColumn* c = GridColumn()) {
        c->Color = color;
        Grid->ColumnsChanged();
    }
}

void TColPanel::SetObjectFont(const TFont& font)
{
    TDynPanel::SetObjectFont(font);
    if (TDBColumn* c = GridColumn()) {
        c->Font = Font();
        OwnerGrid->FollowColumnFonts();
    }
}

void TColPanel::SetTitleFont(const TFont& font)
{
    TDynPanel::SetTitleFont(font);
    if (TDBColumn* c = GridColumn()) {
        c->TitleFont = TitleFont;
        OwnerGrid->FollowColumnFonts();
    }
}

void TColPanel::SetContentAlignment(Int32 vertical, Int32 horizontal)
{
    // -1 in either argument leaves that alignment unchanged.
    if (vertical != -1)
        VAlign = vertical;
    if (horizontal != -1)
        HAlign = horizontal;
    if (TDBColumn* c = GridColumn()) {
        c->TitleAlignment = std::clamp<Int32>(HAlign, 0, 2);
        Grid->ColumnsChanged();
    }
}

void TColPanel::Setpwidth(Int32 value)
{
    // Negative widths are ignored.
    if (value < 0)
        return;
    pwidth = value;
    if (GridColumn()) {
        Grid->SetColumnWidth(Column, ToPixels(value));
        OwnerGrid->PlaceColumnObjects();
    }
}

// ---- record ----

void TColPanel::SaveEntry()
{
    // Visibility, index and width are read from the grid just before writing, so the record holds
    // the grid's current state.
    if (GridColumn()) {
        ColumnVisible = Grid->ColumnVisible(Column);
        ColumnIndex = Column;
    }
    StoreLogicalBounds();
    TMemoryStream& s = Stream();
    // The base record comes first, then the column fields in a fixed order that LoadEntry reads
    // back the same way.
    TDynPanel::SaveToStream();
    WriteText(s, ColumnField);
    WriteFieldBool(ColumnVisible);
    WriteFieldValue(ColumnIndex);
    WriteFieldValue(ColumnColor);
    WriteText(s, Caption);
    WriteFont(nullptr, TitleFont, s);
    CloseRecord();
}

void TColPanel::LoadEntry()
{
    TMemoryStream& s = Stream();
    TDynPanel::LoadFromStream();
    ColumnField = ReadText(s);
    ReadFieldBool(ColumnVisible);
    TNullPanel::ReadFieldValue(ColumnIndex);
    TNullPanel::ReadFieldValue(ColumnColor);
    Caption = ReadText(s);
    // The title font is read over a copy of the current one and set through SetTitleFont, so a
    // linked column gets it too.
    TFont title = TitleFont;
    ReadFont(nullptr, &title, s);
    SetTitleFont(title);
    hide();
}

namespace {
TKindEntry ColPanelEntry()
{
    // Panels are read into the panels the grid made for its bound data source, by position.
    return PanelKind<TColPanel>(
        kcColPanel, [](TColPanel& o) { o.SaveEntry(); }, [](TColPanel& o) { o.LoadEntry(); },
        TCreationRule::ExistingAtPosition, TAddRule::None);
}
const TKindRegistrar ColPanelKind(ColPanelEntry());
} // namespace
