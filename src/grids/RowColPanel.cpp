/*
 * Row and column panels of a string grid: each stands for one column or row, keeps its size in the
 * grid's ruler, passes property changes to the cells in its Cells list, and spots group breaks
 * when its field's value or date period changes between records. Every size change runs through
 * SetLineSize, which writes the ruler's logical and pixel entry and lays the grid out again. A
 * group break compares the field's present value with the one remembered at the previous test, and
 * every test remembers the new value. The registry creates row panels of kind kcRowColPanel and
 * saves and loads them through SaveEntry and LoadEntry.
 */
#include "grids/RowColPanel.h"
#include "grids/DynStrGrid.h"
#include "grids/Tabelle.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "platform/ValueScope.h"
#include "platform/db/DataSet.h"
#include <functional>

// Applies f to the object first and then, depth first, to its children and theirs; a null object
// does nothing.
void ForObjectAndInside(TDynPanel* object, const std::function<void(TDynPanel*)>& f)
{
    if (!object)
        return;
    f(object);
    for (int i = 0; i < object->Children->Count(); ++i)
        ForObjectAndInside(object->Children->Panel(i), f);
}

namespace {
// The calendar period of a date level holds both dates.
bool SamePeriod(TDateTime a, TDateTime b, int level)
{
    const QDate x = DateTimeToDate(a), y = DateTimeToDate(b);
    switch (level) {
    case 1: return x.year() == y.year();
    // Quarters from the month: months 1 to 3 give 0, 4 to 6 give 1, so February and March match
    // and March and April do not.
    case 2: return x.year() == y.year() && (x.month() - 1) / 3 == (y.month() - 1) / 3;
    case 3: return x.year() == y.year() && x.month() == y.month();
    case 4: {
        int xYear = 0, yYear = 0;
        // ISO weeks are compared with their own week year, so two dates around New Year in one ISO
        // week match although their calendar years differ.
        const int xWeek = x.weekNumber(&xYear), yWeek = y.weekNumber(&yYear);
        return xYear == yYear && xWeek == yWeek;
    }
    case 5: return x == y;
    // Level 0 or any unknown level: the complete date-time values must be equal.
    default: return a == b;
    }
}

} // namespace

TRoWColPanel::TRoWColPanel(TComponent* owner, QWidget* parent, bool isColumn) : TDynPanel(owner, parent)
{
    KindInfo = KindByCode(kcRowColPanel);
    IsColumn = isColumn;
    // Null when the parent is not a grid; Grid() and every method that needs the grid then do
    // nothing.
    Host = dynamic_cast<TDynStrGrid*>(parent);
    Name = KindInfo.Name + NumberText;
    SetCaption(QString());
    SetHint(QString());
    BorderWidth = 0;
    BorderPixels = PreviousBorderPixels = 0;
    GrowWithBorder = false;
    // The panel stands for its column or row; the mouse never takes it.
    Interaction = 0;
    // LoadEntry passes the stored date level to SetModeA, so a new panel starts at level 3, which
    // compares year and month.
    SetModeA(3);
    PropertySet = PropertySets::RowColPanel();
    CollectPropertyRows();
    hide();
}

TRoWColPanel::~TRoWColPanel() = default;

TDynStrGrid* TRoWColPanel::Grid() const
{
    return dynamic_cast<TDynStrGrid*>(Host);
}

void TRoWColPanel::Place(const TRect& pixels, const TRect& logical)
{
    // Pixel and logical bounds are set apart, so the logical place never comes from rounded
    // pixels.
    SetBounds(pixels.Left, pixels.Top, pixels.Width(), pixels.Height());
    pleft = logical.Left;
    ptop = logical.Top;
    pwidth = logical.Width();
    pheight = logical.Height();
    ResetFrames();
    UpdateFrameRects();
    ContentFrame->SetBounds(0, 0, Width(), Height());
}

// ---- the group break ----

bool TRoWColPanel::ComparesPeriods() const
{
    if (!DataField)
        return false;
    switch (DataField->DataType()) {
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return true;
    default:
        return false;
    }
}

// Without the break flag or a field there is never a break; any exception reading the field counts
// as a change.
bool TRoWColPanel::TestGroupBreak()
{
    if (!GroupBreak || !DataField)
        return false;
    bool changed = false;
    try {
        if (ComparesPeriods() && DateLevel() != 0) {
            // A null date counts as 0.0.
            const TDateTime now = DataField->IsNull() ? 0.0 : DataField->AsDateTime();
            DecodeDateParts(now, BreakDateNow);
            changed = !SamePeriod(now, rememberedDate_, DateLevel());
        } else {
            changed = DataField->Value() != rememberedValue_;
        }
    } catch (...) {
        changed = true;
    }
    // Remembered on every call, so a second test on the same record reports no break.
    RememberGroupValue();
    return changed;
}

void TRoWColPanel::RememberGroupValue()
{
    ReadFieldValue();
    if (!DataField)
        return;
    try {
        rememberedValue_ = DataField->Value();
        const TFieldType t = DataField->DataType();
        const bool dated = ComparesPeriods() || t == ftTime;
        // A time field is remembered as a date too, though TestGroupBreak compares it by value;
        // other fields remember 0.
        rememberedDate_ = dated && !DataField->IsNull() ? DataField->AsDateTime() : 0.0;
        if (dated && DateLevel() != 0) {
            DecodeDateParts(rememberedDate_, BreakDateNow);
            // After remembering, the last and the present date parts are equal.
            BreakDateLast = BreakDateNow;
        }
    } catch (...) {
        rememberedValue_ = QVariant();
        rememberedDate_ = 0;
    }
}

// ---- the grid ----

void TRoWColPanel::DeleteLine()
{
    if (TDynStrGrid* grid = Grid()) {
        // DeleteRowOrCol removes the grid's SelectedLine, so this panel must be set first.
        grid->SelectedLine = this;
        grid->DeleteRowOrCol();
    }
}

void TRoWColPanel::UpdateLayout()
{
    // Only the pixel frames: the logical place comes from the grid.
    if (Loading)
        return;
    UpdateFrameRects();
    ContentFrame->SetBounds(0, 0, Width(), Height());
}

void TRoWColPanel::Activate()
{
    SelectedObject = this;
}

void TRoWColPanel::Select()
{
    // Selecting the selected panel again does nothing, so the property rows are not shown twice.
    if (Loading || SelectedObject == this)
        return;
    TakeSelection();
    hide();
    Activate();
    if (auto* d = Designer())
        d->ShowPropertyRows(this);
}

void TRoWColPanel::SetLineSize(Int32 value)
{
    TDynStrGrid* grid = Grid();
    if (!grid || value < 0 || Locked())
        return;
    // A panel missing from the grid's list changes nothing.
    const int i = (IsColumn ? grid->ColumnPanels : grid->RowPanels)->IndexOf(this);
    if (i < 0)
        return;
    (IsColumn ? pwidth : pheight) = value;
    TTabelle* ruler = IsColumn ? grid->ColumnRuler : grid->RowRuler;
    ruler->SetLogical(i, value);
    ruler->SetSize(i, ToPixels(value));
    // The entry is marked changed and ResizeFromRuler set, so the grid's layout takes its sizes
    // from the ruler.
    ruler->SetChanged(i, true);
    grid->ResizeFromRuler = true;
    grid->UpdateLayout();
}

void TRoWColPanel::Setpwidth(Int32 value)
{
    if (IsColumn)
        SetLineSize(value);
}

void TRoWColPanel::Setpheight(Int32 value)
{
    if (!IsColumn)
        SetLineSize(value);
}

void TRoWColPanel::ToggleVisible()
{
    if (PrintRow) {
        PrintRow->ToggleBand();
        return;
    }
    // A shown line collapses to 0; a hidden one opens at 20 logical units. A row tied to a print
    // row toggles its band instead.
    SetLineSize(IsShown() ? 0 : 20);
}

bool TRoWColPanel::IsShown() const
{
    const TDynStrGrid* grid = Grid();
    if (!grid)
        return false;
    const int i = IsColumn ? grid->ColumnPanels->IndexOf(this) : grid->RowPanels->IndexOf(this);
    const TTabelle* ruler = IsColumn ? grid->ColumnRuler : grid->RowRuler;
    // A pixel size of 0 is what makes a line hidden.
    return i >= 0 && ruler->Size(i) != 0;
}

// ---- passing properties to the cells ----

void TRoWColPanel::SetContentAlignment(Int32 vertical, Int32 horizontal)
{
    TDynPanel::SetContentAlignment(vertical, horizontal);
    // Alignment and read-only state reach every object nested in a cell; fill, colors, border and
    // transparency reach only the cells themselves.
    for (TDynRichEdit* cell : Cells)
        ForObjectAndInside(cell, [&](TDynPanel* o) { o->SetContentAlignment(vertical, horizontal); });
}

void TRoWColPanel::SetFillStyle(int brushStyle, bool hatched)
{
    TDynPanel::SetFillStyle(brushStyle, hatched);
    for (TDynRichEdit* cell : Cells)
        cell->SetFillStyle(brushStyle, hatched);
}

void TRoWColPanel::SetColor(TColor color)
{
    // NoColorChange leaves the panel and its cells as they are.
    if (color == NoColorChange)
        return;
    TDynPanel::SetColor(color);
    for (TDynRichEdit* cell : Cells)
        cell->SetColor(color);
}

void TRoWColPanel::SetBorderColor(TColor color)
{
    if (color == NoColorChange)
        return;
    TDynPanel::SetBorderColor(color);
    for (TDynRichEdit* cell : Cells)
        cell->SetBorderColor(color);
}

void TRoWColPanel::SetReadOnly(bool value)
{
    TDynPanel::SetReadOnly(value);
    for (TDynRichEdit* cell : Cells)
        ForObjectAndInside(cell, [value](TDynPanel* o) { o->SetReadOnly(value); });
}

void TRoWColPanel::SetObjectFont(const TFont& font)
{
    TDynPanel::SetObjectFont(font);
    for (TDynRichEdit* cell : Cells) {
        ForObjectAndInside(cell, [&font](TDynPanel* o) { o->SetObjectFont(font); });
        cell->Repaint();
    }
}

void TRoWColPanel::SetTransparent(bool value)
{
    // Set on the field directly, not through the base setter.
    Transparent = value;
    for (TDynRichEdit* cell : Cells)
        cell->SetTransparent(value);
}

void TRoWColPanel::SetBorderWidth(Int32 width)
{
    // Negative widths are ignored for the panel and its cells.
    if (width < 0)
        return;
    TDynPanel::SetBorderWidth(width);
    for (TDynRichEdit* cell : Cells)
        cell->SetBorderWidth(width);
}

void TRoWColPanel::ToggleDoubleBorder()
{
    TDynPanel::ToggleDoubleBorder();
    // The cells follow the column (row): its value is theirs.
    for (TDynRichEdit* cell : Cells)
        if (cell->DoubleBorder != DoubleBorder)
            cell->ToggleDoubleBorder();
}

void TRoWColPanel::BindDataSource(TCloneDataSource* source)
{
    TDynPanel::BindDataSource(source);
    // The cells are bound without telling the source: as while a file is read.
    TValueScope<bool> quiet(Loading, true);
    for (TDynRichEdit* cell : Cells)
        cell->BindDataSource(source);
}

void TRoWColPanel::BindField(TField* field)
{
    // Only column panels bound to a data source take a field.
    if (!IsColumn || !DataSource)
        return;
    TDynPanel::BindField(field);
    for (TDynRichEdit* cell : Cells)
        cell->BindField(field);
    RebuildTitle();
}

void TRoWColPanel::RebuildTitle()
{
    TDynStrGrid* grid = Grid();
    if (!grid)
        return;
    if (!IsColumn && PrintRow)
        Name = grid->Name + QStringLiteral("  ") + PrintRow->BandTitle();
    else
        Name = grid->Name + (IsColumn ? QStringLiteral(" Col ") : QStringLiteral(" Row "))
               + QString::number(IsColumn ? ColIndex : RowIndex);
    if (IsColumn && DataField)
        Name += QLatin1Char(' ') + FieldName;
    SetHint(Name);
}

std::optional<TRoWColPanel::TSpread> TRoWColPanel::SpreadBorderSides(bool isColumn, Int16 code)
{
    if (isColumn) {
        switch (code) {
        case 0: return TSpread{0, 0, 0};
        case 1: return TSpread{1, 0, 0};
        case 2: return TSpread{0, 0, 2};
        case 3: return TSpread{1, 0, 2};
        case 4: return TSpread{8, 7, 9};
        case 5: case 6: case 7: return TSpread{code, code, code};
        case 8: return TSpread{8, 7, 7};
        case 9: return TSpread{7, 7, 9};
        default: return std::nullopt;
        }
    }
    switch (code) {
    // Row codes 0 to 3 give every cell the same code.
    case 0: case 1: case 2: case 3: return TSpread{code, code, code};
    case 4: return TSpread{11, 3, 10};
    case 5: return TSpread{5, 0, 0};
    case 6: return TSpread{0, 0, 5};
    case 7: return TSpread{5, 0, 6};
    case 10: return TSpread{3, 3, 10};
    case 11: return TSpread{11, 3, 3};
    default: return std::nullopt;
    }
}

void TRoWColPanel::SetBorderSides(Int16 code)
{
    const std::optional<TSpread> spread = SpreadBorderSides(IsColumn, code);
    // An unknown code leaves BorderSides and the cells unchanged, but the layout still runs.
    if (spread) {
        BorderSides = code;
        const size_t n = Cells.size();
        for (size_t i = 0; i < n; ++i) {
            // A column (row) of one cell takes the whole code.
            const Int16 c = n == 1 ? code : i == 0 ? spread->First : i + 1 == n ? spread->Last : spread->Middle;
            Cells[i]->SetBorderSides(c);
        }
    }
    UpdateLayout();
}

// ---- record ----

void TRoWColPanel::SaveEntry()
{
    // The logical bounds are brought up to date before the common record writes them.
    StoreLogicalBounds();
    TDynPanel::SaveToStream();
    // The group break flag as one byte, then the date level; LoadEntry reads them in this order.
    WriteFieldValue(static_cast<quint8>(GroupBreak ? 1 : 0));
    WriteFieldValue(DateLevel());
    CloseRecord();
}

void TRoWColPanel::LoadEntry()
{
    TDynPanel::LoadFromStream();
    quint8 groupBreak = GroupBreak ? 1 : 0;
    quint8 level = DateLevel();
    TNullPanel::ReadFieldValue(groupBreak);
    TNullPanel::ReadFieldValue(level);
    // The level read goes back through SetModeA, where DateLevel finds it.
    GroupBreak = groupBreak != 0;
    SetModeA(level);
}

namespace {
TKindEntry RowColPanelEntry()
{
    TKindEntry e;
    e.Code = kcRowColPanel;
    e.Create = [](TComponent* owner, QWidget* parent, const std::any&) -> TComponent* {
        // The registry always makes a row panel here.
        return new TRoWColPanel(owner, parent, false);
    };
    e.Save = [](TComponent* o) { KindObject<TRoWColPanel>(o, kcRowColPanel).SaveEntry(); };
    e.Load = [](TComponent* o, const std::any&) { KindObject<TRoWColPanel>(o, kcRowColPanel).LoadEntry(); };
    return e;
}
// Registers the kind during static initialization.
const TKindRegistrar RowColPanelKind(RowColPanelEntry());
} // namespace
