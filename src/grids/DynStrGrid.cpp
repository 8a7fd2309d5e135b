// The string grid: creation of its rulers, panels and cells, their layout, inserting, deleting
// and moving columns and rows, painting, and its record.
#include "grids/DynStrGrid.h"
#include "objects/BImage.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/BorderSides.h"
#include "objects/DesignerLink.h"
#include "objects/KindRegistry.h"
#include "objects/ObjectList.h"
#include "platform/MemoryStream.h"
#include "platform/ValueScope.h"
#include "shell/Texts.h"
#include "shell/Variable.h"
#include <algorithm>
#include <utility>

namespace {
// The most a stored column width, row height or line width may be, and the most all columns
// (rows) together may take, in logical units: a record beyond them is no grid of ours.
constexpr Int32 MaxLogicalSize = 20000;
constexpr Int32 MaxLineWidth = 1000;
// The fewest bytes a cell's entry takes: its kind descriptor and its record's header.
constexpr qint64 MinCellRecord = TKindInfo::Size + 12;

// Keeps every object's logical values while the cells and panels are written or laid out: the
// grid gives them their exact logical places, which the pixels at another zoom would only round to.
struct KeepLogicalScope : TValueScope<bool> {
    // While this scope lives, KeepLogicalValues is true. StoreLogicalBounds then returns before it
    // recomputes the grid's logical size and places from pixels.
    KeepLogicalScope() : TValueScope<bool>(KeepLogicalValues, true) {}
};

// Moves the entry at index from to index to, the others closing up.
void MoveInList(TObjectList& list, int from, int to)
{
    // The list A B C D with 1 moved to 3 becomes A C D, then A C D B.
    TComponent* item = list.Items(from);
    list.Unlink(item);
    list.InsertAt(to, item);
}

// Reads a list into the objects it holds: the record must hold as many entries as there are, and
// each must go into the object at its place.
void LoadInPlace(TObjectList& list, TDynPanel* parent, const char* what)
{
    // The stored count is peeked and the position restored, so the list's own reader still finds
    // it. A list of 6 cells whose record says 8 throws before anything is read.
    TMemoryStream& s = TNullPanel::Stream();
    const qint64 at = s.Position();
    const Int32 stored = s.ReadInt32();
    s.SetPosition(at);
    if (stored != list.Count())
        throw EStreamError(std::string("a grid of ") + std::to_string(list.Count()) + ' ' + what + " holds "
                           + std::to_string(stored) + " of them at position " + std::to_string(at));
    const std::vector<TComponent*> before = list.All();
    TValueScope<TDynPanel*> scope(CurrentParent, parent);
    list.LoadFromStream(s);
    // The list must hold the same objects afterwards. A record that made the list replace an
    // object with another is refused.
    if (list.All() != before)
        throw EStreamError(std::string("the ") + what + " of the grid at position " + std::to_string(at)
                           + " are not of the grid's kinds");
}

// The insets of the content frame for a border of the given width and the margins: left, top,
// right and bottom.
TRect Insets(Int16 sides, int border, int marginLeft, int marginTop, int marginRight, int marginBottom)
{
    // Negative margins count as 0, and the border width is added only on sides that have a border.
    // A border of 2 on the left and top with margins of 3 gives 5, 5, 3 and 3.
    return TRect(std::max(0, marginLeft) + (SideHasBorder(sides, sLeft) ? border : 0),
                 std::max(0, marginTop) + (SideHasBorder(sides, sTop) ? border : 0),
                 std::max(0, marginRight) + (SideHasBorder(sides, sRight) ? border : 0),
                 std::max(0, marginBottom) + (SideHasBorder(sides, sBottom) ? border : 0));
}
} // namespace

// ---- creation ----

TDynStrGrid::TDynStrGrid(TComponent* owner, QWidget* parent, Int32 kindCode, Int32 rows, Int32 columns)
    : TDynStrGrid(owner, parent, kindCode, rows, columns, TDeferParts{})
{
    // The deferring constructor only sets the fields; this one then builds the rulers, panels and
    // cells.
    BuildGrid();
}

// Makes no rulers, panels or cells: BuildGrid must run before anything lays out the grid or reads
// its parts.
TDynStrGrid::TDynStrGrid(TComponent* owner, QWidget* parent, Int32 kindCode, Int32 rows, Int32 columns, TDeferParts)
    : TDynRichEdit(owner, parent)
{
    // Any code but the report's makes a plain grid.
    KindInfo = KindByCode(kindCode == kcReport ? kcReport : kcGrid);
    Name = KindInfo.Name + QLatin1Char(' ') + NumberText;
    Children->ListName = Name + Texts(130);
    SetHint(Name);
    hide();
    // The grid sizes itself to its cells, its border included.
    GrowWithBorder = false;
    LinePixels = RoundHalfEven(ZoomFactor);
    Rows = std::clamp(rows, 1, MaxStoredCount);
    Columns = std::clamp(columns, 1, MaxStoredCount);
    StoreLogicalBounds();
    // A width of 408 with 4 columns at zoom 1 gives 400 / 4 = 100, less one line pixel, so 99.
    CellWidth = std::max(1, RoundHalfEven((Width() - 8) / (Columns * ZoomFactor)) - LinePixels);
    CellHeight = std::max(1, RoundHalfEven((Height() - 8) / (Rows * ZoomFactor)) - LinePixels);
    // A report row is 22 high, and the report is made at least 12 rows tall: 22 x 12 + 8 = 272.
    if (KindInfo.Code == kcReport) {
        CellHeight = 22;
        if (Height() < 8 + 264)
            SetHeight(22 * 12 + 8);
        StoreLogicalBounds();
    } else {
        PropertySet = PropertySets::Grid();
        CollectPropertyRows();
    }
}

void TDynStrGrid::BuildGrid()
{
    CreateGridParts(this);
    CreateHeaders(this);
    // While loading, the cells' visibility and the grid's colour come from the record, so they are
    // not set here.
    if (!Loading) {
        for (TComponent* c : Children->All())
            if (auto* cell = dynamic_cast<TDynPanel*>(c))
                cell->ShowUnlessHidden();
        // The gaps between the cells show the grid's colour as grid lines.
        PreviousColor = BackColor;
        BackColor = clBlack;
        ColumnRuler->show();
        RowRuler->show();
    }
}

// The pointers into the panel lists are cleared before the lists go, so none is left on a freed
// panel.
TDynStrGrid::~TDynStrGrid()
{
    SelectedLine = NewRowPanel = NewColumnPanel = nullptr;
    ColumnPanels.reset();
    RowPanels.reset();
}

// Sets up two rulers whose entries hold the column widths and row heights. Each ruler has a
// 3-pixel strip and a zero-size second line. Each entry keeps a logical size and a pixel size
// rounded at the zoom: CellWidth 99 at zoom 1.5 gives 148.5, which rounds half to even to 148.
void TDynStrGrid::CreateGridParts(QWidget*)
{
    ColumnPanels = std::make_unique<TObjectList>(100);
    RowPanels = std::make_unique<TObjectList>(100);
    ColumnPanels->ListName = Name + QStringLiteral(" ColListe");
    RowPanels->ListName = Name + QStringLiteral(" RowListe");
    const double zoom = ZoomFactor;
    // Lines of one logical pixel, also for a grid made at a zoom that shows them with none.
    const Int32 lineWidth = 1;

    TTabelle* c = ColumnRuler = new TTabelle(this, 0);
    c->FixedCols = 0;
    c->FixedRows = 1;
    c->GridLineWidth = LinePixels;
    c->pGridLinewidth = lineWidth;
    c->LogicalRowHeight = 1;
    c->SetDefaultRowHeight(1);
    c->LogicalColWidth = CellWidth;
    c->SetDefaultColWidth(std::max(1, RoundHalfEven(CellWidth * zoom)));
    c->SetRowCount(2);
    c->SetRowHeight(0, 3);
    c->SetRowHeight(1, 0);
    c->SetColCount(Columns);

    TTabelle* r = RowRuler = new TTabelle(this, 1);
    r->FixedCols = 1;
    r->FixedRows = 0;
    r->GridLineWidth = LinePixels;
    r->pGridLinewidth = lineWidth;
    r->LogicalColWidth = 1;
    r->SetDefaultColWidth(1);
    r->LogicalRowHeight = CellHeight;
    r->SetDefaultRowHeight(std::max(1, RoundHalfEven(CellHeight * zoom)));
    r->SetColCount(2);
    r->SetColWidth(0, 3);
    r->SetColWidth(1, 0);
    r->SetRowCount(Rows);

    // Each ruler is told of the other through Partner.
    c->Partner = r;
    r->Partner = c;
    RenameParts();
    // Every entry gets its logical size and is marked changed.
    for (int i = 0; i < Columns; ++i) {
        c->SetLogical(i, c->LogicalColWidth);
        c->SetChanged(i, true);
    }
    for (int i = 0; i < Rows; ++i) {
        r->SetLogical(i, r->LogicalRowHeight);
        r->SetChanged(i, true);
    }
    c->Color = c->FixedColor = r->Color = r->FixedColor = BorderColor;
    c->Ready = r->Ready = true;
    PlaceRulers();
}

void TDynStrGrid::CreateHeaders(QWidget*)
{
    // Cells are appended row by row, so the cell at row r and column c sits at index r x Columns +
    // c, the index Cell computes.
    for (int i = 0; i < Columns; ++i)
        ColumnPanels->Add(NewPanel(true));
    for (int i = 0; i < Rows; ++i)
        RowPanels->Add(NewPanel(false));
    for (int i = 0; i < Rows * Columns; ++i) {
        TDynRichEdit* cell = CreateCell();
        Children->AppendUnchecked(cell);
        cell->OwnerList = Children.get();
    }
    RebuildCells();
}

TDynRichEdit* TDynStrGrid::CreateCell()
{
    return new TDynRichEdit(this, this);
}

TRoWColPanel* TDynStrGrid::NewPanel(bool isColumn)
{
    auto* panel = new TRoWColPanel(this, this, isColumn);
    // A panel made while the grid is bound to a data source is bound to it too.
    if (DataSource)
        panel->BindDataSource(DataSource);
    return panel;
}

TDynRichEdit* TDynStrGrid::InsertCell(int index)
{
    TDynRichEdit* cell = CreateCell();
    Children->InsertAt(index, cell);
    cell->OwnerList = Children.get();
    // While loading, a new cell's visibility comes from its record instead.
    if (!Loading)
        cell->ShowUnlessHidden();
    return cell;
}

// ---- parts ----

TDynRichEdit* TDynStrGrid::Cell(int row, int column) const
{
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return nullptr;
    // With 3 columns, row 2 and column 1 is index 7. The result is null for an index past the
    // children held.
    const int i = row * Columns + column;
    return i < Children->Count() ? dynamic_cast<TDynRichEdit*>(Children->Items(i)) : nullptr;
}

TRoWColPanel* TDynStrGrid::ColumnPanel(int i) const
{
    return ColumnPanels && i >= 0 && i < ColumnPanels->Count() ? dynamic_cast<TRoWColPanel*>(ColumnPanels->Items(i))
                                                               : nullptr;
}

TRoWColPanel* TDynStrGrid::RowPanel(int i) const
{
    return RowPanels && i >= 0 && i < RowPanels->Count() ? dynamic_cast<TRoWColPanel*>(RowPanels->Items(i)) : nullptr;
}

TRect TDynStrGrid::PixelInsets() const
{
    // The pixel insets use the border and margins in pixels; LogicalInsets uses the same rule on
    // the logical values.
    return Insets(BorderSides, BorderPixels, MarginLeftPixels, MarginTopPixels, MarginRightPixels,
                  MarginBottomPixels);
}

TRect TDynStrGrid::LogicalInsets() const
{
    return Insets(BorderSides, BorderWidth, MarginLeft, MarginTop, MarginRight, MarginBottom);
}

int TDynStrGrid::CellsLeft() const
{
    // The cells begin inside the insets, after one cell gap.
    return PixelInsets().Left + ToPixels(CellGap);
}

int TDynStrGrid::CellsTop() const
{
    return PixelInsets().Top + ToPixels(CellGap);
}

void TDynStrGrid::RenameParts()
{
    Children->ListName = Name + Texts(130);
    if (ColumnPanels)
        ColumnPanels->ListName = Name + QStringLiteral(" ColListe");
    if (RowPanels)
        RowPanels->ListName = Name + QStringLiteral(" RowListe");
    if (ColumnRuler) {
        ColumnRuler->RulerName = QStringLiteral("LCol") + Name;
        ColumnRuler->setObjectName(ColumnRuler->RulerName);
    }
    if (RowRuler) {
        RowRuler->RulerName = QStringLiteral("LRow") + Name;
        RowRuler->setObjectName(RowRuler->RulerName);
    }
}

void TDynStrGrid::SetObjectName(const QString& name)
{
    TDynRichEdit::SetObjectName(name);
    SetHint(Name);
    RenameParts();
    RenumberCells();
}

void TDynStrGrid::RebuildName()
{
    Name = KindInfo.Name + QLatin1Char(' ') + NumberText;
    RenameParts();
    RenumberCells();
}

// ---- numbering ----

void TDynStrGrid::RebuildCells()
{
    // Renumbers only when the counts changed since the last numbering. A move keeps the counts, so
    // MoveColumn and MoveRow call RenumberCells directly.
    if (Columns == LastColumns && Rows == LastRows)
        return;
    RenumberCells();
}

void TDynStrGrid::RenumberCells()
{
    // Each panel's cell list is emptied and filled again from the cells' places.
    for (int i = 0; i < ColumnPanels->Count(); ++i)
        if (TRoWColPanel* p = ColumnPanel(i))
            p->Cells.clear();
    for (int i = 0; i < RowPanels->Count(); ++i)
        if (TRoWColPanel* p = RowPanel(i))
            p->Cells.clear();
    // Only cells up to Rows x Columns are numbered, and only as many as Children holds.
    const int n = std::min(Rows * Columns, Children->Count());
    for (int i = 0; i < n; ++i) {
        auto* cell = dynamic_cast<TDynRichEdit*>(Children->Items(i));
        if (!cell)
            continue;
        // With 3 columns, index 7 is row 2 and column 1. Its pIndex puts the column first, as 1;2.
        const int r = i / Columns, c = i % Columns;
        cell->CellColumn = c;
        cell->CellRow = r;
        cell->CellIndex = i;
        cell->pIndex = QString::number(c) + QLatin1Char(';') + QString::number(r);
        cell->Name = Name + QLatin1Char(' ') + cell->pIndex;
        cell->SetHint(cell->Name);
        if (TRoWColPanel* p = RowPanel(r))
            p->Cells.push_back(cell);
        if (TRoWColPanel* p = ColumnPanel(c))
            p->Cells.push_back(cell);
    }
    for (int i = 0; i < ColumnPanels->Count(); ++i)
        if (TRoWColPanel* p = ColumnPanel(i)) {
            p->ColIndex = i;
            p->IsColumn = true;
            p->RebuildTitle();
        }
    for (int i = 0; i < RowPanels->Count(); ++i)
        if (TRoWColPanel* p = RowPanel(i)) {
            p->RowIndex = i;
            p->IsColumn = false;
            p->RebuildTitle();
        }
    // The designer's object list is refreshed only while the grid is selected.
    if (SelectedObject == this)
        if (auto* d = Designer())
            d->RefreshObjectList();
    // These counts let RebuildCells skip a numbering that has nothing to change.
    LastColumns = Columns;
    LastRows = Rows;
}

// ---- layout ----

void TDynStrGrid::SizeToCells()
{
    // The outer size is the insets, a gap on each side and the rulers' extents. Insets of 2, a gap
    // of 1 pixel and columns 300 wide give 2 + 2 + 2 + 300 = 306. A report keeps its height.
    const int w = ColumnRuler->Extent(), h = RowRuler->Extent();
    ColumnRuler->resize(std::max(1, w), 3);
    RowRuler->resize(3, std::max(1, h));
    const TRect in = PixelInsets();
    const int gap = ToPixels(CellGap);
    const int outerWidth = in.Left + in.Right + 2 * gap + w;
    const int outerHeight = in.Top + in.Bottom + 2 * gap + h;
    resize(outerWidth, KindInfo.Code == kcGrid ? outerHeight : Height());
    RecalcFrames();
    TakeLogicalSize();
}

void TDynStrGrid::TakeLogicalSize()
{
    const TRect lin = LogicalInsets();
    // The logical size is built the same way from the logical insets and extents. Only a plain
    // grid takes its height from its rows.
    pwidth = lin.Left + lin.Right + 2 * CellGap + ColumnRuler->LogicalExtent();
    if (KindInfo.Code == kcGrid)
        pheight = lin.Top + lin.Bottom + 2 * CellGap + RowRuler->LogicalExtent();
    ResetFrames();
}

// Lays out each cell in logical units from the rulers. An entry with no pixels is hidden and gets
// a logical size of 0. A cell whose width was changed keeps its own width up to the frame's right
// edge: at x 250, with the edge at 300 and pwidth 100, it gets 50.
void TDynStrGrid::PlaceCellsLogically()
{
    if (!ColumnRuler || !RowRuler)
        return;
    const TRect lin = LogicalInsets();
    const Int32 left = lin.Left + CellGap, top = lin.Top + CellGap;
    const Int32 width = ColumnRuler->LogicalExtent(), height = RowRuler->LogicalExtent();
    const Int32 frameRight = std::max(left, pwidth - lin.Right);
    for (int r = 0; r < Rows; ++r) {
        const Int32 y = top + RowRuler->LogicalStart(r);
        const Int32 h = RowRuler->Size(r) > 0 ? RowRuler->Logical(r) : 0;
        for (int c = 0; c < Columns; ++c) {
            TDynRichEdit* cell = Cell(r, c);
            if (!cell)
                continue;
            const Int32 x = left + ColumnRuler->LogicalStart(c);
            Int32 w = ColumnRuler->Size(c) > 0 ? ColumnRuler->Logical(c) : 0;
            if (cell->WidthChanged)
                w = std::max(0, std::min(cell->pwidth, frameRight - x));
            cell->pleft = x;
            cell->ptop = y;
            cell->pwidth = w;
            cell->pheight = h;
            cell->ResetFrames();
        }
    }
    // A column panel covers its column over all rows; a row panel covers its row over all columns.
    for (int c = 0; c < Columns; ++c)
        if (TRoWColPanel* p = ColumnPanel(c)) {
            p->pleft = left + ColumnRuler->LogicalStart(c);
            p->ptop = top;
            p->pwidth = ColumnRuler->Logical(c);
            p->pheight = height;
            p->ResetFrames();
        }
    for (int r = 0; r < Rows; ++r)
        if (TRoWColPanel* p = RowPanel(r)) {
            p->pleft = left;
            p->ptop = top + RowRuler->LogicalStart(r);
            p->pwidth = width;
            p->pheight = RowRuler->Logical(r);
            p->ResetFrames();
        }
}

// Layout runs in this order: scaling after a drag, the outer size, the logical places, then the
// pixel bounds. Nothing is done while loading or before the rulers exist.
void TDynStrGrid::UpdateLayout()
{
    if (Loading || !ColumnRuler || !RowRuler)
        return;
    // Set only around EndDragSize, so only the layout that follows a drag spreads the new outline
    // over the entries.
    if (scaleOnLayout_) {
        scaleOnLayout_ = false;
        ScaleToSize(Width(), Height());
    }
    SizeToCells();
    PlaceCellsLogically();
    // Screen updates are off while every cell moves, and are later put back as they were.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const int left = CellsLeft(), top = CellsTop();
    const int width = ColumnRuler->Extent(), height = RowRuler->Extent();
    const int frameRight = std::max(left, ContentFrame->Right);
    // Each column's pixel start and width are taken from the ruler once, then shared by every row.
    std::vector<int> xs(static_cast<size_t>(Columns)), ws(static_cast<size_t>(Columns));
    for (int c = 0; c < Columns; ++c) {
        xs[size_t(c)] = left + ColumnRuler->Start(c);
        ws[size_t(c)] = ColumnRuler->Size(c);
    }
    bool anyWidened = false;
    {
        // The logical places are the grid's; the pixels only follow them.
        KeepLogicalScope keep;
        for (int r = 0; r < Rows; ++r) {
            const int y = top + RowRuler->Start(r), h = RowRuler->Size(r);
            for (int c = 0; c < Columns; ++c) {
                TDynRichEdit* cell = Cell(r, c);
                if (!cell)
                    continue;
                const int x = xs[size_t(c)];
                int w = ws[size_t(c)];
                if (cell->WidthChanged) {
                    w = std::max(0, std::min(ToPixels(cell->pwidth), frameRight - x));
                    anyWidened = true;
                }
                const bool resized = cell->Width() != w || cell->Height() != h;
                cell->SetBounds(x, y, w, h);
                // A cell lays itself out (and paints) when its surface does not fit it any more.
                if (resized || cell->Background->Image().size() != QSize(std::max(1, w), std::max(1, h))) {
                    cell->UpdateLayout();
                    if (cell->HasRichLines())
                        cell->LayoutLines();
                }
                // The visibility is corrected only where it differs from the stored one.
                if (cell->StoredVisible == cell->isHidden())
                    cell->setVisible(cell->StoredVisible);
            }
        }
    }
    // A widened cell lies over the cells to its right: the first column lies on top.
    if (anyWidened)
        for (int r = 0; r < Rows; ++r)
            for (int c = Columns - 1; c >= 0; --c)
                if (TDynRichEdit* cell = Cell(r, c); cell && cell->WidthChanged)
                    cell->raise();
    // Each panel gets its pixel rectangle from the rulers and its logical one from
    // PlaceCellsLogically.
    for (int c = 0; c < Columns; ++c)
        if (TRoWColPanel* p = ColumnPanel(c))
            p->Place(TRect::FromBounds(xs[size_t(c)], top, ws[size_t(c)], height),
                     TRect::FromBounds(p->pleft, p->ptop, p->pwidth, p->pheight));
    for (int r = 0; r < Rows; ++r)
        if (TRoWColPanel* p = RowPanel(r))
            p->Place(TRect::FromBounds(left, top + RowRuler->Start(r), width, RowRuler->Size(r)),
                     TRect::FromBounds(p->pleft, p->ptop, p->pwidth, p->pheight));
    // The change marks are cleared only after every cell and panel took its place.
    ColumnRuler->ClearChanged();
    RowRuler->ClearChanged();
    ResizeFromRuler = Zooming = false;
    setUpdatesEnabled(updates);
    if (SelectedObject == this)
        if (auto* d = Designer())
            d->ShowHandles(this);
    // A transparent grid is painted onto its background surface, not repainted.
    if (Transparent)
        PaintTo(Background->Canvas());
    else
        Repaint();
    // The rulers are placed last and raised, so they lie above the cells. They are 3-pixel strips
    // just above and just left of the cells.
    PlaceRulers();
}

void TDynStrGrid::PlaceRulers()
{
    const int left = CellsLeft(), top = CellsTop();
    ColumnRuler->setGeometry(left, top - 3, std::max(1, ColumnRuler->Extent()), 3);
    RowRuler->setGeometry(left - 3, top, 3, std::max(1, RowRuler->Extent()));
    ColumnRuler->raise();
    RowRuler->raise();
}

void TDynStrGrid::StoreLogicalBounds()
{
    // A border whose pixels still are its logical width at this zoom keeps that width: the pixels
    // of another zoom would only round to it.
    const Int32 border = BorderWidth;
    TDynRichEdit::StoreLogicalBounds();
    if (ToPixels(border) == BorderPixels)
        BorderWidth = border;
    // Under KeepLogicalScope, or before the rulers exist, the logical size and places are not
    // taken from the pixels.
    if (KeepLogicalValues || !ColumnRuler || !RowRuler)
        return;
    TakeLogicalSize();
    PlaceCellsLogically();
}

// Lines keep their width and the visible entries share the rest. Entries of 100, 100 and 100 with
// line width 1 and room for 402 give 2 lines and a factor of 400 / 300. Each entry becomes 133.
// Hidden entries stay at 0. When the room is no wider than the lines, each entry still keeps 1
// pixel.
void TDynStrGrid::ScaleToSize(int width, int height)
{
    const TRect in = PixelInsets();
    const int gap = ToPixels(CellGap);
    auto scale = [](TTabelle* ruler, int room) {
        const int extent = ruler->Extent();
        if (extent <= 0 || room <= 0 || room == extent)
            return;
        // Lines keep their width; the entries share the rest.
        int lines = 0, sizes = 0;
        for (int i = 0; i < ruler->Count(); ++i)
            if (ruler->Size(i) > 0) {
                sizes += ruler->Size(i);
                ++lines;
            }
        lines = std::max(0, lines - 1) * ruler->GridLineWidth;
        const double f = double(std::max(lines + 1, room) - lines) / std::max(1, sizes);
        for (int i = 0; i < ruler->Count(); ++i)
            if (ruler->Size(i) > 0)
                ruler->SetSize(i, std::max(1, RoundHalfEven(ruler->Size(i) * f)));
        ruler->TakePixelSizes();
    };
    scale(ColumnRuler, width - in.Left - in.Right - 2 * gap);
    // Only a plain grid's rows follow its height; a report's rows keep theirs.
    if (KindInfo.Code == kcGrid)
        scale(RowRuler, height - in.Top - in.Bottom - 2 * gap);
}

void TDynStrGrid::EndDragSize()
{
    // The new outline: the columns (and rows) share it.
    scaleOnLayout_ = true;
    // The flag is cleared after the base call, so only a layout inside EndDragSize scales the
    // rulers to the new outline.
    TDynRichEdit::EndDragSize();
    scaleOnLayout_ = false;
}

void TDynStrGrid::Setpwidth(Int32 value)
{
    // Widths below 1 are refused, and so is any change while the object is locked. Otherwise the
    // columns are scaled to the new pixel width and laid out.
    if (value < 1 || Locked())
        return;
    ScaleToSize(ToPixels(value), Height());
    ResizeFromRuler = true;
    UpdateLayout();
}

void TDynStrGrid::Setpheight(Int32 value)
{
    // A report's height is not shared among its rows: it is set as for any object.
    if (KindInfo.Code != kcGrid) {
        TDynRichEdit::Setpheight(value);
        return;
    }
    if (value < 1 || Locked())
        return;
    ScaleToSize(Width(), ToPixels(value));
    ResizeFromRuler = true;
    UpdateLayout();
}

// ---- zoom ----

void TDynStrGrid::ApplyZoom(double factor)
{
    // The rulers are not Ready while they zoom. Zooming is cleared again by UpdateLayout.
    Zooming = true;
    for (TTabelle* ruler : {ColumnRuler, RowRuler}) {
        ruler->Ready = false;
        ruler->Zoom(factor);
    }
    TDynRichEdit::ApplyZoom(factor);
    PlaceRulers();
    ColumnRuler->Ready = RowRuler->Ready = true;
}

// ---- painting ----

void TDynStrGrid::Repaint()
{
    TDynRichEdit::Repaint();
    ColumnRuler->update();
    RowRuler->update();
}

void TDynStrGrid::PaintCellTo(TDynPanel* cell, TCanvas& canvas)
{
    // A hidden cell, or one with no logical width or height, is not painted.
    if (!cell || !cell->StoredVisible || cell->pheight <= 0 || cell->pwidth <= 0)
        return;
    // In the designer every cell paints onto its own surface.
    if (PaintingForOutput || !cell->Background)
        cell->PaintTo(canvas);
    else
        cell->PaintTo(cell->Background->Canvas());
}

void TDynStrGrid::PaintRowTo(TCanvas& canvas, int row)
{
    // The columns are painted right to left, so the first column ends up on top of any widened
    // cell lying over its right-hand neighbours.
    for (int c = Columns - 1; c >= 0; --c)
        PaintCellTo(Cell(row, c), canvas);
}

void TDynStrGrid::PaintTo(TCanvas& canvas)
{
    // For output the logical places are refreshed first, since the output is drawn from them.
    if (PaintingForOutput)
        PlaceCellsLogically();
    TDynPanel::PaintTo(canvas);
    if (HasRichLines())
        PaintRichText(canvas);
    for (int r = 0; r < Rows; ++r)
        PaintRowTo(canvas, r);
    // A paint onto the grid's own surface is then shown.
    if (IsOwnSurface(canvas))
        Background->Present();
}

// ---- passing properties down ----

void TDynStrGrid::SetBorderColor(TColor color)
{
    if (color == NoColorChange)
        return;
    TDynRichEdit::SetBorderColor(color);
    // Both rulers take the border colour as their colour and fixed colour.
    for (TTabelle* ruler : {ColumnRuler, RowRuler}) {
        ruler->Color = ruler->FixedColor = color;
        ruler->update();
    }
}

void TDynStrGrid::SetReadOnly(bool value)
{
    ReadOnly = value;
    // The setting goes to every cell and every object inside one.
    for (TComponent* c : Children->All())
        if (auto* cell = dynamic_cast<TDynPanel*>(c))
            ForObjectAndInside(cell, [value](TDynPanel* o) { o->SetReadOnly(value); });
}

void TDynStrGrid::SetObjectFont(const TFont& font)
{
    TDynRichEdit::SetObjectFont(font);
    for (TComponent* c : Children->All())
        if (auto* cell = dynamic_cast<TDynPanel*>(c)) {
            ForObjectAndInside(cell, [&font](TDynPanel* o) { o->SetObjectFont(font); });
            cell->Repaint();
        }
}

void TDynStrGrid::SetContentColor(TColor color)
{
    TDynRichEdit::SetContentColor(color);
    // Only the column ruler takes the content colour.
    if (ColumnRuler) {
        ColumnRuler->Color = color;
        ColumnRuler->update();
    }
}

void TDynStrGrid::SetTransparent(bool value)
{
    TDynRichEdit::SetTransparent(value);
    for (TComponent* c : Children->All())
        if (auto* cell = dynamic_cast<TDynPanel*>(c))
            cell->SetTransparent(value);
}

// ---- selection and the mouse ----

void TDynStrGrid::Activate()
{
    // The grid is no container for new objects: they go beside it.
    SelectedObject = this;
    // Selecting the grid clears the selected column and row in both rulers.
    ColumnRuler->SelectedCol = RowRuler->SelectedRow = -1;
    ColumnRuler->update();
    RowRuler->update();
}

void TDynStrGrid::CellClicked(TDynPanel* cell, TDynPanel* previouslySelected)
{
    // Keeps the cell clicked and what was selected before the click.
    ClickedCell = cell;
    SelectedBeforeClick = previouslySelected;
}

void TDynStrGrid::MouseDownLeft(int x, int y, QPoint screen)
{
    // An object to be placed on the grid is placed on what the grid lies on.
    if (PendingKind != NoPendingKind)
        if (auto* container = dynamic_cast<TDynMultiPanel*>(ContainerObject())) {
            forwardedTo_ = container;
            const QPoint p = mapTo(container, QPoint(x, y));
            container->MouseDownLeft(p.x(), p.y(), screen);
            return;
        }
    TDynRichEdit::MouseDownLeft(x, y, screen);
}

void TDynStrGrid::SelectLine(bool column, Int32 index)
{
    // An index outside the columns or rows is ignored.
    if (index < 0 || index >= (column ? Columns : Rows))
        return;
    // The chosen entry shows in its ruler; the other ruler shows none.
    ColumnRuler->SelectedCol = column ? index : -1;
    RowRuler->SelectedRow = column ? -1 : index;
    (column ? ColumnRuler->SelectedRow : RowRuler->SelectedCol) = -1;
    ColumnRuler->update();
    RowRuler->update();
    if (TRoWColPanel* p = column ? ColumnPanel(index) : RowPanel(index))
        p->Select();
}

void TDynStrGrid::SelectCol(Int32 index)
{
    SelectLine(true, index);
}

void TDynStrGrid::SelectRow(Int32 index)
{
    SelectLine(false, index);
}

// ---- line widths ----

void TDynStrGrid::SetLineWidth(TTabelle* ruler, Int32 width)
{
    // The logical width is kept and the pixel width follows at the zoom. Widths outside 0 to
    // MaxLineWidth are ignored.
    if (width < 0 || width > MaxLineWidth)
        return;
    ruler->pGridLinewidth = width;
    ruler->GridLineWidth = ToPixels(width);
    ResizeFromRuler = true;
    UpdateLayout();
}

void TDynStrGrid::SetRowLineWidth(Int32 width)
{
    SetLineWidth(RowRuler, width);
}

void TDynStrGrid::SetColLineWidth(Int32 width)
{
    SetLineWidth(ColumnRuler, width);
}

// ---- counts, inserting and deleting ----

void TDynStrGrid::AppendColumn()
{
    const int old = Columns;
    // Each insertion lengthens the rows before it, so row a's end is old + a x (old + 1). With 2
    // columns and 3 rows, the cells go in at 2, 5 and 8.
    for (int a = 0; a < Rows; ++a)
        InsertCell(old + a * (old + 1));
    ColumnPanels->Add(NewPanel(true));
    ColumnRuler->InsertEntry(old, ColumnRuler->DefaultColWidth(), ColumnRuler->LogicalColWidth);
    ++Columns;
}

void TDynStrGrid::AppendRow()
{
    // A new row's cells are appended at the end of Children.
    for (int c = 0; c < Columns; ++c)
        InsertCell(Children->Count());
    RowPanels->Add(NewPanel(false));
    RowRuler->InsertEntry(Rows, RowRuler->DefaultRowHeight(), RowRuler->LogicalRowHeight);
    ++Rows;
}

void TDynStrGrid::RemoveLine(bool column, int index)
{
    // The cells are collected before any is deleted, because deleting shifts the row-major indices
    // that Cell relies on.
    TRoWColPanel* panel = column ? ColumnPanel(index) : RowPanel(index);
    std::vector<TDynRichEdit*> cells;
    for (int i = 0; i < (column ? Rows : Columns); ++i)
        cells.push_back(column ? Cell(i, index) : Cell(index, i));
    for (TDynRichEdit* cell : cells)
        delete cell; // leaves Children
    // The panels' cell lists are renewed when the grid renumbers its cells.
    for (TObjectList* list : {ColumnPanels.get(), RowPanels.get()})
        for (TComponent* p : list->All())
            static_cast<TRoWColPanel*>(p)->Cells.clear();
    if (panel) {
        // A pointer to the removed panel would be left dangling, so each one is cleared.
        for (TRoWColPanel** p : {&SelectedLine, &NewColumnPanel, &NewRowPanel})
            if (*p == panel)
                *p = nullptr;
        (column ? ColumnPanels : RowPanels)->Unlink(panel);
        // A report's row may be among its children as well.
        Children->Unlink(panel);
        delete panel;
    }
    (column ? ColumnRuler : RowRuler)->DeleteEntry(index);
    --(column ? Columns : Rows);
}

void TDynStrGrid::SetColCount(int n)
{
    // Counts outside 1 to MaxCount, or unchanged, are ignored.
    if (n < 1 || n > MaxCount || n == Columns)
        return;
    TakeCounts(n, Rows);
    ResizeFromRuler = true;
    UpdateLayout();
}

void TDynStrGrid::SetRowCount(int n)
{
    if (n < 1 || n > MaxCount || n == Rows)
        return;
    TakeCounts(Columns, n);
    ResizeFromRuler = true;
    UpdateLayout();
}

TRoWColPanel* TDynStrGrid::InsertLineAt(bool column, int s)
{
    // s may equal the count, which adds the line at the end. A full grid gets no new line.
    if (s < 0 || s > (column ? Columns : Rows) || (column ? Columns : Rows) >= MaxCount)
        return nullptr;
    TRoWColPanel* added = NewPanel(column);
    if (column) {
        // The stride is Columns + 1 because each row before has already grown by one. With 3
        // columns and 2 rows, inserting at 1 puts cells at 1 and 5.
        for (int a = 0; a < Rows; ++a)
            InsertCell(s + a * (Columns + 1));
        ColumnPanels->InsertAt(s, added);
        ColumnRuler->InsertEntry(s, ColumnRuler->DefaultColWidth(), ColumnRuler->LogicalColWidth);
        ++Columns;
        NewColumnPanel = added;
    } else {
        // Each cell goes in at the row's first index and pushes the previous one right. The caller
        // renumbers afterwards.
        for (int c = 0; c < Columns; ++c)
            InsertCell(s * Columns);
        RowPanels->InsertAt(s, added);
        RowRuler->InsertEntry(s, RowRuler->DefaultRowHeight(), RowRuler->LogicalRowHeight);
        ++Rows;
        NewRowPanel = added;
    }
    ResizeFromRuler = true;
    // Returns the new panel, or null when the place or count was refused.
    return added;
}

void TDynStrGrid::InsertRowOrCol()
{
    auto* panel = dynamic_cast<TRoWColPanel*>(SelectedObject);
    if (!panel || panel->Grid() != this)
        return;
    const bool column = panel->IsColumn;
    const int s = (column ? ColumnPanels : RowPanels)->IndexOf(panel);
    if (!InsertLineAt(column, s))
        return;
    (column ? ColumnRuler->SelectedCol : RowRuler->SelectedRow) = s + 1;
    // A report table finishes the insertion with its own rows.
    if (KindInfo.Code != kcReport) {
        RebuildCells();
        UpdateLayout();
    }
}

void TDynStrGrid::DeleteRowOrCol()
{
    TRoWColPanel* panel = SelectedLine;
    // SelectedLine is cleared first, even when nothing is then deleted.
    SelectedLine = nullptr;
    if (!panel || panel->Grid() != this)
        return;
    // A grid keeps at least one column and one row.
    if (panel->IsColumn) {
        const int i = ColumnPanels->IndexOf(panel);
        if (i < 0 || Columns <= 1)
            return;
        RemoveLine(true, i);
    } else {
        const int i = RowPanels->IndexOf(panel);
        if (i < 0 || Rows <= 1)
            return;
        RemoveLine(false, i);
    }
    ColumnRuler->SelectedCol = RowRuler->SelectedRow = -1;
    ResizeFromRuler = true;
    RebuildCells();
    UpdateLayout();
    // Moves the selection after the line is gone.
    SelectOnClick();
}

// ---- moving ----

void TDynStrGrid::MoveColumn(int from, int to)
{
    if (from < 0 || from >= Columns || to < 0 || to >= Columns || from == to)
        return;
    // Each move stays within its own row, so the indices of the other rows do not shift. With 3
    // columns, moving 0 to 2 in row 1 moves index 3 to index 5.
    for (int r = 0; r < Rows; ++r)
        MoveInList(*Children, r * Columns + from, r * Columns + to);
    MoveInList(*ColumnPanels, from, to);
    ColumnRuler->MoveEntry(from, to);
    // The cells' numbers follow their new places at once, so that the next move finds them.
    RenumberCells();
    ResizeFromRuler = true;
    UpdateLayout();
    SelectCol(to);
}

void TDynStrGrid::MoveRow(int from, int to)
{
    if (from < 0 || from >= Rows || to < 0 || to >= Rows || from == to)
        return;
    std::vector<TComponent*> cells;
    for (int c = 0; c < Columns; ++c)
        cells.push_back(Children->Items(from * Columns + c));
    for (TComponent* cell : cells)
        Children->Unlink(cell);
    for (int c = 0; c < Columns; ++c)
        Children->InsertAt(to * Columns + c, cells[size_t(c)]);
    MoveInList(*RowPanels, from, to);
    RowRuler->MoveEntry(from, to);
    RenumberCells();
    ResizeFromRuler = true;
    UpdateLayout();
    SelectRow(to);
}

// ---- record ----

std::pair<Int32, Int32> TDynStrGrid::ReadCounts(TMemoryStream& s)
{
    // Reads the column count and then the row count, in the order SaveEntry writes them. The cells
    // are made before their records are read, so each of the columns x rows cells needs at least
    // MinCellRecord bytes left in the stream.
    const qint64 at = s.Position();
    const Int32 columns = s.ReadInt32();
    const Int32 rows = s.ReadInt32();
    // The cells are made before their records are read: the stream must be able to hold them.
    if (columns < 1 || columns > MaxStoredCount || rows < 1 || rows > MaxStoredCount
        || qint64(columns) * rows * MinCellRecord > s.Remaining())
        throw EStreamError("a grid of " + std::to_string(columns) + " columns and " + std::to_string(rows)
                           + " rows at position " + std::to_string(at));
    return {columns, rows};
}

void TDynStrGrid::TakeCounts(Int32 columns, Int32 rows)
{
    // Columns are adjusted before rows, and lines are always added or removed at the end.
    while (Columns < columns)
        AppendColumn();
    while (Columns > columns)
        RemoveLine(true, Columns - 1);
    while (Rows < rows)
        AppendRow();
    while (Rows > rows)
        RemoveLine(false, Rows - 1);
    RebuildCells();
}

// The record is written in this order: the panel's own record, the cells, the rich text, the two
// logical line widths, then the column and row panels. LoadFromStream reads it in the same order.
void TDynStrGrid::SaveToStream()
{
    TMemoryStream& s = Stream();
    TDynPanel::SaveToStream();
    {
        KeepLogicalScope keep;
        Children->SaveToStream(s);
    }
    WriteRichTextBlock();
    WriteFieldValue(Int32(ColumnRuler->pGridLinewidth));
    WriteFieldValue(Int32(RowRuler->pGridLinewidth));
    // This scope lasts to the function's end, so both panel lists are written with their logical
    // values kept.
    KeepLogicalScope keep;
    ColumnPanels->SaveToStream(s);
    RowPanels->SaveToStream(s);
}

void TDynStrGrid::LoadFromStream()
{
    TDynPanel::LoadFromStream();
    LoadInPlace(*Children, this, "cells");
    ReadRichTextBlock();

    // Both line widths are checked before either ruler takes them.
    Int32 columnLine = ColumnRuler->pGridLinewidth, rowLine = RowRuler->pGridLinewidth;
    TNullPanel::ReadFieldValue(columnLine);
    TNullPanel::ReadFieldValue(rowLine);
    if (columnLine < 0 || columnLine > MaxLineWidth || rowLine < 0 || rowLine > MaxLineWidth)
        throw EStreamError("grid line widths " + std::to_string(columnLine) + " and " + std::to_string(rowLine)
                           + " are out of range");
    // The cells were read with their own fields, colours and alignments: a panel reading its
    // record passes nothing on to them (RenumberCells gives the panels their cells again).
    for (TObjectList* panels : {ColumnPanels.get(), RowPanels.get()})
        for (TComponent* c : panels->All())
            if (auto* p = dynamic_cast<TRoWColPanel*>(c))
                p->Cells.clear();
    LoadInPlace(*ColumnPanels, this, "column panels");
    LoadInPlace(*RowPanels, this, "row panels");

    ColumnRuler->pGridLinewidth = columnLine;
    ColumnRuler->GridLineWidth = ToPixels(columnLine);
    ColumnRuler->SetRowHeight(0, 3);
    RowRuler->pGridLinewidth = rowLine;
    RowRuler->GridLineWidth = ToPixels(rowLine);
    RowRuler->SetColWidth(0, 3);
    // New entries get the default sizes 100 and 30. The existing entries take their sizes from the
    // loaded panels below.
    CellWidth = 100;
    CellHeight = 30;
    ColumnRuler->LogicalColWidth = CellWidth;
    RowRuler->LogicalRowHeight = CellHeight;
    ColumnRuler->SetDefaultColWidth(ToPixels(CellWidth));
    RowRuler->SetDefaultRowHeight(ToPixels(CellHeight));
    auto takeSizes = [](TTabelle* ruler, TObjectList& panels, bool columns) {
        // Each size must lie from 0 to MaxLogicalSize, and so must the running total. Columns of
        // 8000, 8000 and 8000 throw at the third, where the total reaches 24000.
        Int32 total = 0;
        for (int i = 0; i < ruler->Count(); ++i) {
            auto* p = dynamic_cast<TRoWColPanel*>(panels.Items(i));
            const Int32 size = columns ? p->pwidth : p->pheight;
            total += std::max(0, size);
            if (size < 0 || size > MaxLogicalSize || total > MaxLogicalSize)
                throw EStreamError(std::string("a grid ") + (columns ? "column" : "row") + " of "
                                   + std::to_string(size) + " is out of range");
            p->IsColumn = columns;
            ruler->SetLogical(i, size);
            ruler->SetSize(i, ToPixels(size));
            ruler->SetChanged(i, true);
        }
    };
    takeSizes(ColumnRuler, *ColumnPanels, true);
    takeSizes(RowRuler, *RowPanels, false);
    // Each cell takes the visibility stored in its record.
    for (TComponent* c : Children->All())
        if (auto* cell = dynamic_cast<TDynPanel*>(c))
            cell->setVisible(cell->StoredVisible);
    ColumnRuler->Color = ColumnRuler->FixedColor = RowRuler->Color = RowRuler->FixedColor = BorderColor;
    ColumnRuler->Ready = RowRuler->Ready = true;
    RenameParts();
    // Fills again the panels' cell lists that were emptied before the panels were read.
    RenumberCells();
    PlaceRulers();
    ColumnRuler->show();
    RowRuler->show();
}

void TDynStrGrid::SaveEntry()
{
    // The logical bounds are taken first. The counts go ahead of the record so that ReadCounts can
    // read them before the object exists.
    StoreLogicalBounds();
    TMemoryStream& s = Stream();
    s.WriteInt32(Columns);
    s.WriteInt32(Rows);
    SaveToStream();
    CloseRecord();
}

void TDynStrGrid::LoadEntry(Int32 columns, Int32 rows)
{
    // The counts are adjusted first so that LoadInPlace finds lists of the sizes stored.
    if (columns != Columns || rows != Rows)
        TakeCounts(columns, rows);
    LoadFromStream();
}

namespace {
TKindEntry GridEntry()
{
    // ReadLeading's counts are passed as a std::any both to Create, which builds the grid with
    // them, and to Load.
    TKindEntry e;
    e.Code = kcGrid;
    e.ReadLeading = [](TMemoryStream& s) -> std::any { return TDynStrGrid::ReadCounts(s); };
    e.Create = [](TComponent* owner, QWidget* parent, const std::any& leading) -> TComponent* {
        const auto [columns, rows] = std::any_cast<std::pair<Int32, Int32>>(leading);
        return new TDynStrGrid(owner, parent, kcGrid, rows, columns);
    };
    e.Save = [](TComponent* object) { KindObject<TDynStrGrid>(object, kcGrid).SaveEntry(); };
    e.Load = [](TComponent* object, const std::any& leading) {
        const auto [columns, rows] = std::any_cast<std::pair<Int32, Int32>>(leading);
        KindObject<TDynStrGrid>(object, kcGrid).LoadEntry(columns, rows);
    };
    return e;
}
const TKindRegistrar GridKind(GridEntry());
} // namespace
