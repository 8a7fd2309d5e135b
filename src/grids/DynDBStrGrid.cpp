// The database grid: binding its columns and column panels to a data source, their layout and
// fonts, title clicks, printing and its record.
#include "grids/DynDBStrGrid.h"
#include "data/CloneTable.h"
#include "grids/ColPanel.h"
#include "grids/DBTabelle.h"
#include "objects/BImage.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "platform/ValueScope.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <QFontMetrics>
#include <QSignalBlocker>

namespace {
// The name a record holds when it names no data source; the presence of the title font in a record
// depends on it.
const QString NilName = QStringLiteral("nil");

// The width a new column gets: room for its title and for a part of its field's values.
int NewColumnWidth(const TDBColumn& c, const QFont& font)
{
    // The value part is the field's size capped at 20 characters, or 10 without a field or size.
    // E.g. size 50, average width 7, title 60 pixels: max(7 * 20 + 6, 68) = 146. Size 3 and title
    // 12 pixels: max(27, 20) = 27, clamped up to 40.
    const QFontMetrics fm(font);
    const int chars = c.Field && c.Field->Size() > 0 ? std::min(c.Field->Size(), 20) : 10;
    const int byValues = fm.averageCharWidth() * chars + 6;
    const int byTitle = fm.horizontalAdvance(c.Title) + 8;
    return std::clamp(std::max(byValues, byTitle), 40, 200);
}
} // namespace

TDynDBStrGrid::TDynDBStrGrid(TComponent* owner, QWidget* parent) : TDynRichEdit(owner, parent)
{
    KindInfo = KindByCode(kcDBGrid);
    Name = KindInfo.Name + NumberText;
    SetHint(Name);
    SetCaption(QString());
    PropertySet = PropertySets::DBGrid();
    CollectPropertyRows();
    Interaction = ibAll;
    // Read-only until a data source is bound.
    ReadOnly = true;
    BorderWidth = ContentOffset;
    BorderPixels = PreviousBorderPixels = ToPixels(ContentOffset);
    TFont f = Font();
    // The font starts at 8 points scaled by the current zoom, at least 1; at zoom 1.5 it shows 12
    // while LogicalFontSize keeps 8.
    f.SetSize(std::max(1, RoundHalfEven(8 * ZoomFactor)));
    SetFont(f);
    LogicalFontSize = 8;
    TitleFont = TFont();
    TitleFont.Charset = 0;
    TitleFont.Color = clWindowText;
    TitleFont.Name = QStringLiteral("Arial");
    TitleFont.SetHeight(-13);
    // TitleFontSize keeps the unzoomed size taken from the height of -13; ApplyZoom and LoadEntry
    // scale from it, so repeated zooms do not compound.
    TitleFontSize = TitleFont.Size();
    TitleFont.SetSize(std::max(1, RoundHalfEven(TitleFontSize * ZoomFactor)));
    ColumnPanels = std::make_unique<TObjectList>();
    ColumnPanels->ListName = Name + QStringLiteral(" ColListe");
    DBGrid = new TDBTabelle(this);
    DBGrid->setFont(Font().ToQFont());
    // The frames must be set before PlaceGrid, which reads the content frame's pixel rectangle.
    ResetFrames();
    UpdateFrameRects();
    PlaceGrid();
    DBGrid->show();
}

TDynDBStrGrid::~TDynDBStrGrid()
{
    // Panels go first so the selection is moved off them before the grid is deleted.
    FreeColumnPanels();
    delete DBGrid;
    DBGrid = nullptr;
}

int TDynDBStrGrid::ColumnPanelCount() const
{
    return ColumnPanels ? ColumnPanels->Count() : 0;
}

TColPanel* TDynDBStrGrid::ColumnPanel(int i) const
{
    // Out of range, or an item that is not a TColPanel, gives nullptr.
    return i >= 0 && i < ColumnPanelCount() ? dynamic_cast<TColPanel*>(ColumnPanels->Items(i)) : nullptr;
}

void TDynDBStrGrid::FreeColumnPanels()
{
    if (!ColumnPanels)
        return;
    // A selected panel hands the selection back to the grid before the list is cleared, so
    // SelectedObject never names a removed panel.
    for (TComponent* c : ColumnPanels->All())
        if (SelectedObject == c)
            SelectedObject = this;
    ColumnPanels->Clear();
}

void TDynDBStrGrid::PlaceGrid()
{
    if (DBGrid)
        DBGrid->setGeometry(ContentFrame->PixelRect().ToQRect());
}

// ---- binding ----

void TDynDBStrGrid::BindDataSource(TCloneDataSource* source)
{
    // The base binding sets DataSource first, which BuildColumns reads; a null source leaves no
    // panels, no columns and an unbound grid.
    TDynRichEdit::BindDataSource(source);
    if (!source) {
        FreeColumnPanels();
        DBGrid->ClearColumns();
        DBGrid->SetDataSource(nullptr);
        return;
    }
    BuildColumns();
}

void TDynDBStrGrid::BuildColumns()
{
    TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    if (!ds)
        return;
    // An inactive data set is opened; if it still is not active the columns are left as they were.
    if (!ds->Active())
        ds->Open();
    if (!ds->Active())
        return;
    if (!DataSource->DataSource) {
        // A clone without an inner data source is treated as no source at all.
        BindDataSource(nullptr);
        return;
    }
    // Binding makes the grid editable; LoadEntry puts back the recorded flag afterwards.
    ReadOnly = false;
    FreeColumnPanels();
    DBGrid->hide();
    PlaceGrid();
    DBGrid->ClearColumns();
    DBGrid->SetDataSource(DataSource->DataSource);
    const QFont columnFont = Font().ToQFont();
    // One column per field in field order, each given the object's fonts and a width from
    // NewColumnWidth.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const int c = DBGrid->AddColumn(ds->Fields(i)->FieldName());
        TDBColumn& column = DBGrid->Column(c);
        column.Font = Font();
        column.TitleFont = TitleFont;
        DBGrid->SetColumnWidth(c, NewColumnWidth(column, columnFont));
    }
    // One panel per column, linked by index; with 8 fields, columns 5 to 7 are hidden but still
    // have panels.
    for (int i = 0; i < DBGrid->ColumnCount(); ++i) {
        auto* panel = new TColPanel(this, this);
        ColumnPanels->Add(panel);
        panel->LinkToColumn(i);
        if (i >= ShownColumns)
            DBGrid->SetColumnVisible(i, false);
    }
    FollowColumnFonts();
    DBGrid->SetEditable(!ReadOnly);
    // While loading, the panels' bounds and fields come from the record and OrderColumnsByPanels,
    // so only a fresh binding stores them here.
    if (!Loading) {
        for (int i = 0; i < ColumnPanelCount(); ++i) {
            TColPanel* p = ColumnPanel(i);
            p->StoreLogicalBounds();
            p->ColumnField = DBGrid->Column(i).FieldName;
        }
        PlaceColumnObjects();
    }
    DBGrid->show();
}

void TDynDBStrGrid::OrderColumnsByPanels()
{
    // The grid emits no signals while its columns are rearranged.
    const QSignalBlocker quiet(DBGrid);
    const int n = std::min(ColumnPanelCount(), DBGrid->ColumnCount());
    // For each position the column named by its panel is moved there from further right. E.g.
    // panels C, A, B over columns A, B, C: C moves from 2 to 0, then A and B are already in place.
    for (int i = 0; i < n; ++i) {
        const QString& field = ColumnPanel(i)->ColumnField;
        if (field.isEmpty())
            continue;
        const int j = DBGrid->ColumnOf(field);
        if (j > i)
            DBGrid->MoveColumn(j, i);
    }
    // The second pass copies each panel's visibility, fonts and colour onto its column; an empty
    // caption keeps the column's own title.
    for (int i = 0; i < n; ++i) {
        TColPanel* p = ColumnPanel(i);
        p->LinkToColumn(i);
        TDBColumn& c = DBGrid->Column(i);
        DBGrid->SetColumnVisible(i, p->ColumnVisible);
        c.Font = p->Font();
        c.TitleFont = p->TitleFont;
        c.Color = p->ColumnColor;
        if (!p->Caption.isEmpty())
            c.Title = p->Caption;
    }
    ApplyColumnObjects();
}

void TDynDBStrGrid::ToggleColumnVisible(TColPanel* panel)
{
    // Panels not linked to a grid column are ignored. The panel's flag is kept equal to the
    // grid's, so the record saves the state shown.
    if (!panel || !panel->GridColumn())
        return;
    const bool shown = DBGrid->ColumnVisible(panel->Column);
    DBGrid->SetColumnVisible(panel->Column, !shown);
    panel->ColumnVisible = !shown;
    PlaceColumnObjects();
}

// ---- the column objects ----

void TDynDBStrGrid::PlaceColumnObjects()
{
    // No placement while loading or while a sort is running; TitleClick re-places after sorting.
    if (!DBGrid || !DataSource || Loading || DBGrid->Sorting)
        return;
    TColPanel* selected = nullptr;
    for (int i = 0; i < ColumnPanelCount(); ++i) {
        TColPanel* p = ColumnPanel(i);
        if (!p->GridColumn())
            continue;
        // A negative left gives width 0 at the grid's left edge. A column width that differs from
        // the panel's width in pixels is taken back into the panel. Each panel spans the grid's
        // full height.
        const int left = DBGrid->ColumnLeft(p->Column);
        const int width = left >= 0 ? DBGrid->ColumnWidth(p->Column) : 0;
        if (left >= 0 && width != ToPixels(p->pwidth))
            p->TakeColumnWidth(width);
        p->setGeometry(DBGrid->x() + std::max(0, left), DBGrid->y(), width, DBGrid->height());
        if (SelectedObject == p)
            selected = p;
    }
    // The selected panel's handles are shown again at its new place.
    if (selected)
        if (auto* d = Designer())
            d->ShowHandles(selected);
}

void TDynDBStrGrid::ApplyColumnObjects()
{
    // Panels are renumbered to their list positions before each writes its settings into its
    // column.
    for (int i = 0; i < ColumnPanelCount() && i < DBGrid->ColumnCount(); ++i) {
        TColPanel* p = ColumnPanel(i);
        p->Column = i;
        p->ApplyToColumn();
    }
    DBGrid->ColumnsChanged();
    PlaceColumnObjects();
}

void TDynDBStrGrid::FollowColumnFonts()
{
    if (!DBGrid)
        return;
    // Row and title heights follow the tallest of the object's font and every column's font, plus
    // 3 and 4; e.g. font heights 13 and 16 give rows of 19.
    int rowHeight = QFontMetrics(Font().ToQFont()).height();
    int titleHeight = QFontMetrics(TitleFont.ToQFont()).height();
    for (int i = 0; i < DBGrid->ColumnCount(); ++i) {
        rowHeight = std::max(rowHeight, QFontMetrics(DBGrid->Column(i).Font.ToQFont()).height());
        titleHeight = std::max(titleHeight, QFontMetrics(DBGrid->Column(i).TitleFont.ToQFont()).height());
    }
    DBGrid->SetDefaultRowHeight(rowHeight + 3);
    DBGrid->SetTitleHeight(titleHeight + 4);
    DBGrid->ColumnsChanged();
    PlaceColumnObjects();
}

void TDynDBStrGrid::TitleClick(int column)
{
    if (!DataSource || !DBGrid)
        return;
    // A click that ends a column drag is consumed and only clears the flag.
    if (DBGrid->JustMoved) {
        DBGrid->JustMoved = false;
        return;
    }
    if (TColPanel* p = ColumnPanel(column); p && SelectedObject != p)
        p->Select();
    // The counter lives on the grid, so clicks on any titles count together; the first two return
    // and the third resets it and sorts.
    if (++DBGrid->TitleClicks < 3)
        return;
    DBGrid->TitleClicks = 0;
    TField* field = column >= 0 && column < DBGrid->ColumnCount() ? DBGrid->Column(column).Field : nullptr;
    if (!field)
        return;
    {
        // Sorting is held true during the sort so PlaceColumnObjects skips its work; afterwards
        // the panels are applied and placed again.
        TValueScope<bool> sorting(DBGrid->Sorting, true);
        DataSource->SortByField(field);
    }
    ApplyColumnObjects();
}

void TDynDBStrGrid::ColumnMoved(int from, int to)
{
    // Both indexes must name panels. The panel moves in the list as the column did (A, B, C from 0
    // to 2 gives B, C, A), and every panel is renumbered.
    if (!ColumnPanels || from < 0 || to < 0 || from >= ColumnPanelCount() || to >= ColumnPanelCount())
        return;
    TComponent* moved = ColumnPanels->Items(from);
    ColumnPanels->Unlink(moved);
    ColumnPanels->InsertAt(to, moved);
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->Column = i;
    PlaceColumnObjects();
}

// ---- the common protocol ----

void TDynDBStrGrid::SetScrollBars(Int32 choice)
{
    // Only the choices 0 to 3 are taken; others change nothing.
    if (choice < 0 || choice > 3)
        return;
    ScrollBarsChoice = choice;
    DBGrid->SetScrollBars(choice);
}

void TDynDBStrGrid::UpdateLayout()
{
    // While loading the layout is left until later.
    if (Loading)
        return;
    TDynRichEdit::UpdateLayout();
    PlaceGrid();
    PlaceColumnObjects();
}

void TDynDBStrGrid::Activate()
{
    // The grid is no container for new objects.
    SelectedObject = this;
}

void TDynDBStrGrid::SetReadOnly(bool value)
{
    ReadOnly = value;
    if (DBGrid)
        DBGrid->SetEditable(!value);
}

void TDynDBStrGrid::SetObjectFont(const TFont& font)
{
    // The panels exist only while a source is bound, so without one only the object's font
    // changes.
    TDynRichEdit::SetObjectFont(font);
    if (!DataSource)
        return;
    DBGrid->hide();
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetObjectFont(font);
    DBGrid->show();
}

void TDynDBStrGrid::SetTitleFont(const TFont& font)
{
    TDynRichEdit::SetTitleFont(font);
    if (!DataSource)
        return;
    DBGrid->hide();
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetTitleFont(font);
    DBGrid->show();
}

void TDynDBStrGrid::SetFillStyle(int brushStyle, bool hatched)
{
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetFillStyle(brushStyle, hatched);
    DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::SetColor(TColor color)
{
    // NoColorChange leaves everything as it is; otherwise the old colour is kept in PreviousColor.
    if (color == NoColorChange)
        return;
    PreviousColor = BackColor;
    BackColor = color;
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->SetColor(color);
    Repaint();
}

void TDynDBStrGrid::SetFixedColor(TColor color)
{
    if (color == NoColorChange)
        return;
    // The fixed colour is held both here and on the grid; SaveEntry reads the grid's value back.
    FixedColor = DBGrid->FixedColor = color;
    DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::ToggleGridFlag()
{
    Stripes = !Stripes;
    DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::SetGridColor(TColor color)
{
    if (color == NoColorChange)
        return;
    StripeColor = color;
    DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::ToggleHorzLines()
{
    RowLines = DBGrid->RowLines = !RowLines;
    DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::ToggleVertLines()
{
    ColLines = DBGrid->ColLines = !ColLines;
    DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::ApplyZoom(double factor)
{
    TDynRichEdit::ApplyZoom(factor);
    // Scaled from the logical size with half-even rounding, at least 1; e.g. 10 at zoom 0.75 is
    // 7.5, which becomes 8, and at 0.25 it is 2.5, which becomes 2. A size of 0 leaves the title
    // font unchanged.
    if (TitleFontSize > 0)
        TitleFont.SetSize(std::max(1, RoundHalfEven(TitleFontSize * factor)));
    {
        TValueScope<bool> zooming(DBGrid->Zooming, true);
        for (int i = 0; i < ColumnPanelCount(); ++i)
            ColumnPanel(i)->ApplyZoom(factor);
    }
    // The grid takes the zoomed font, then heights and geometry follow the frames the base zoom
    // changed.
    DBGrid->setFont(Font().ToQFont());
    FollowColumnFonts();
    PlaceGrid();
}

void TDynDBStrGrid::StoreLogicalBounds()
{
    TDynRichEdit::StoreLogicalBounds();
    // With KeepLogicalValues set the panels keep their stored bounds.
    if (KeepLogicalValues)
        return;
    for (int i = 0; i < ColumnPanelCount(); ++i)
        ColumnPanel(i)->StoreLogicalBounds();
}

void TDynDBStrGrid::Repaint()
{
    TDynRichEdit::Repaint();
    if (DBGrid)
        DBGrid->ColumnsChanged();
}

void TDynDBStrGrid::PaintTo(TCanvas& canvas)
{
    TDynRichEdit::PaintTo(canvas);
    // On screen the grid shows itself; pages and paper get the rows it shows drawn.
    if (!IsOwnSurface(canvas) && DataSource && DBGrid)
        DBGrid->PrintTo(canvas, InnerRect, ScaleX, ScaleY);
}

// ---- record ----

void TDynDBStrGrid::SaveEntry()
{
    TMemoryStream& s = Stream();
    TDynRichEdit::SaveToStream();
    ColumnPanels->SaveToStream(s);
    // The title font goes with a data source: the record names one exactly then.
    if (DataSourceName != NilName)
        WriteFont(nullptr, TitleFont, s);
    WriteFieldValue(TitleFontSize);
    WriteFieldBool(Stripes);
    WriteFieldBool(RowLines);
    WriteFieldBool(ColLines);
    WriteFieldValue(StripeColor);
    // The grid's fixed colour is copied back before it is written.
    FixedColor = DBGrid->FixedColor;
    WriteFieldValue(FixedColor);
    CloseRecord();
}

void TDynDBStrGrid::LoadEntry()
{
    TMemoryStream& s = Stream();
    TDynRichEdit::LoadFromStream();
    if (DataSource) {
        // Binding makes a grid editable; the record says whether it is.
        const bool readOnly = ReadOnly;
        // BuildColumns runs while loading, so it neither stores the panels' bounds nor places
        // them.
        BuildColumns();
        ReadOnly = readOnly;
    } else {
        FreeColumnPanels();
        DBGrid->ClearColumns();
        DBGrid->SetDataSource(nullptr);
    }
    {
        // CurrentParent names the grid while the panels are read.
        TValueScope<TDynPanel*> parent(CurrentParent, this);
        ColumnPanels->LoadFromStream(s);
    }
    // Decided by the name the record holds, not by whether that source was found: a grid whose
    // source is missing still holds the font, and everything after it must be read in step.
    if (StoredSourceName != NilName) {
        TFont title = TitleFont;
        ReadFont(nullptr, &title, s);
        TitleFont = title;
    }
    Int32 titleSize = TitleFontSize;
    TNullPanel::ReadFieldValue(titleSize);
    // Title sizes outside 0 to 1000 end the load with EStreamError; 0 leaves the title font's size
    // as read.
    if (titleSize < 0 || titleSize > 1000)
        throw EStreamError("a database grid's title size of " + std::to_string(titleSize));
    TitleFontSize = titleSize;
    if (titleSize > 0)
        TitleFont.SetSize(std::max(1, RoundHalfEven(titleSize * ZoomFactor)));
    ReadFieldBool(Stripes);
    ReadFieldBool(RowLines);
    ReadFieldBool(ColLines);
    TNullPanel::ReadFieldValue(StripeColor);
    TNullPanel::ReadFieldValue(FixedColor);
    // The columns are put into the recorded order only when a source is bound and panels were
    // read.
    if (DataSource && ColumnPanelCount() > 0)
        OrderColumnsByPanels();
    DBGrid->RowLines = RowLines;
    DBGrid->ColLines = ColLines;
    DBGrid->FixedColor = FixedColor;
    SetReadOnly(ReadOnly);
    // Heights are set last, after the panels' fonts have reached their columns.
    FollowColumnFonts();
}

namespace {
// Registers the kind with its save and load entries.
const TKindRegistrar DBGridKind(PanelKind<TDynDBStrGrid>(
    kcDBGrid, [](TDynDBStrGrid& o) { o.SaveEntry(); }, [](TDynDBStrGrid& o) { o.LoadEntry(); }));
} // namespace
