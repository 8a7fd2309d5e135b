// A band of the report table: its row, switching it on and off, its sum fields' counting and
// starting again when it prints, and the default look of its cells per group level.
#include "report/PrintZeile.h"
#include "grids/Tabelle.h"
#include "objects/DesignerLink.h"
#include "platform/Dialogs.h"
#include "platform/db/DataSet.h"
#include "report/DynDBSum.h"
#include "report/DynPrintTabelle.h"
#include "shell/Texts.h"
#include <algorithm>

namespace {
// Text-table indices in band-index order. NameOf looks up a band's name by its index, so this
// order must match the band indices.
constexpr int BandNameTexts[TPrintTabelle::BandCount] = {69, 324, 325, 326, 327, 20, 329, 330, 70, 331};
// $BBGGRR, as the colour values are written.
constexpr TColor BandColours[TPrintTabelle::BandCount] = {0x808000, 0x808080, 0xFF0000, 0xFFFF00, 0xFF00FF,
                                                          0xC0C0C0, 0xFFFF00, 0xFF0000, 0x808000, 0x800000};
// The property rows a band's row does without: adding and deleting rows (the bands are the rows).
constexpr int RowInsertBit = 63, RowDeleteBit = 62;
} // namespace

QString TPrintZeile::NameOf(int bandIndex)
{
    // An index outside the band range gives an empty name instead of reading past the array.
    return bandIndex >= 0 && bandIndex < TPrintTabelle::BandCount ? Texts(BandNameTexts[bandIndex]) : QString();
}

TColor TPrintZeile::ColourOf(int bandIndex)
{
    // An index outside the band range gives clWhite, so callers always get a colour to set.
    return bandIndex >= 0 && bandIndex < TPrintTabelle::BandCount ? BandColours[bandIndex] : clWhite;
}

TPrintZeile::TPrintZeile(TPrintTabelle* table, int bandIndex, TRoWColPanel* row, bool colourRow)
    : TSimpelPanel(table, table), BandIndex(bandIndex), Table(table)
{
    KindInfo = KindByCode(kcPrintZeile);
    // The band is a hidden panel; only its grid row is seen.
    hide();
    // Name is set before PrefixHints, which starts every hint with it.
    BandName();
    // A band only becomes active with a row. Without one it stays inactive, and there is nothing
    // to colour or hint.
    if (row) {
        TakeRow(row);
        if (colourRow)
            SetRowColour();
        Active = true;
    }
    PrefixHints();
}

TPrintZeile::~TPrintZeile()
{
    // Row is a QPointer, so a row the grid has already deleted reads as null and is skipped. The
    // back-link is cleared only while it still names this band.
    if (Row && Row->PrintRow == this)
        Row->PrintRow = nullptr;
}

void TPrintZeile::TakeRow(TRoWColPanel* row)
{
    Row = row;
    row->PrintRow = this;
    // Both bits are reset before CollectPropertyRows so that the collected property rows leave out
    // adding and deleting grid rows.
    row->PropertySet.reset(RowInsertBit);
    row->PropertySet.reset(RowDeleteBit);
    row->CollectPropertyRows();
    row->RebuildTitle();
}

QString TPrintZeile::BandName()
{
    Name = NameOf(BandIndex);
    return Name;
}

Int32 TPrintZeile::BandHeight() const
{
    if (!Row || !Table->RowRuler)
        return 0;
    // The height comes from the ruler at the row's position among the table's row panels. A row
    // not found there gives 0.
    const int i = Table->RowPanels->IndexOf(Row.data());
    return i >= 0 ? Table->RowRuler->Logical(i) : 0;
}

std::vector<TDynDBSum*> TPrintZeile::Cells() const
{
    std::vector<TDynDBSum*> out;
    // Only cells that are sum fields are kept; any other rich edit in the row is left out.
    if (Row)
        for (TDynRichEdit* cell : Row->Cells)
            if (auto* sum = dynamic_cast<TDynDBSum*>(cell))
                out.push_back(sum);
    return out;
}

std::vector<TDynDBSum*> TPrintZeile::SumFields() const
{
    std::vector<TDynDBSum*> out;
    // Each cell is walked with everything placed inside it, so nested sum fields are collected
    // along with the cells.
    for (TDynDBSum* cell : Cells())
        ForObjectAndInside(cell, [&out](TDynPanel* o) {
            if (auto* sum = dynamic_cast<TDynDBSum*>(o))
                out.push_back(sum);
        });
    return out;
}

void TPrintZeile::PrefixHints()
{
    // Built from the cell's place each time, so that a second call adds nothing.
    for (TDynDBSum* cell : Cells())
        cell->SetHint(Name + QStringLiteral("  ") + Table->Name + QLatin1Char(' ') + cell->pIndex);
}

// ---- switching ----

void TPrintZeile::SetBandActive(bool value)
{
    // A call that changes nothing returns early, so it neither inserts a second row nor deletes
    // one.
    if (value == Active)
        return;
    if (!value) {
        // Counts every active band, this one included. If this is the only one, the refusal leaves
        // Active and the row as they are.
        int active = 0;
        for (int i = 0; i < TPrintTabelle::BandCount; ++i)
            if (TPrintZeile* b = Table->Band(i); b && b->Active)
                ++active;
        // A grid keeps one row at least: a table without rows could not be read back.
        if (active <= 1) {
            TDialogs::Get().MessageDlg(Texts(591), TMsgDlgType::Information, mbOK);
            return;
        }
    }
    Active = value;
    if (value) {
        InsertBandRow();
        SetRowColour();
    } else if (Row) {
        TRoWColPanel* row = Row;
        // Row is cleared before the table deletes the row, so the band no longer refers to it
        // while it goes.
        Row = nullptr;
        Table->DeleteBandRow(row);
    }
    // Layout and cells are rebuilt after either change. The designer is refreshed only when there
    // is one.
    Table->UpdateLayout();
    Table->RebuildCells();
    if (auto* d = Designer())
        d->RefreshDesigner();
}

void TPrintZeile::InsertBandRow()
{
    if (Row)
        return;
    Active = true;
    // The position is the number of earlier bands that hold a row. With bands 0, 2 and 3 active,
    // band 5 goes in at position 3, right after them.
    int position = 0;
    for (int i = 0; i < BandIndex; ++i)
        if (TPrintZeile* b = Table->Band(i); b && b->Row)
            ++position;
    if (TRoWColPanel* row = Table->InsertBandRowAt(position)) {
        TakeRow(row);
        Table->RebuildCells();
    } else {
        // If the table gives no row, the band goes back to inactive, so Active never stays true
        // without a row.
        Active = false;
    }
}

void TPrintZeile::SetRowColour()
{
    if (Row)
        Row->SetColor(ColourOf(BandIndex));
}

// ---- the sum fields ----

template <class F>
void TPrintZeile::ForSumFields(F&& f) const
{
    // During a run the lists gathered once are used, instead of walking the cells again for every
    // record.
    if (held_) {
        for (TDynDBSum* s : heldSumFields_)
            f(s);
        return;
    }
    for (TDynDBSum* s : SumFields())
        f(s);
}

void TPrintZeile::TellBandIndex()
{
    ForSumFields([this](TDynDBSum* f) { f->SetBandIndex(BandIndex); });
}

void TPrintZeile::HoldCellsForRun(bool hold)
{
    // held_ is cleared first so that Cells and SumFields read the live row. Releasing the hold
    // empties both lists.
    held_ = false;
    heldCells_ = hold ? Cells() : std::vector<TDynDBSum*>();
    heldSumFields_ = hold ? SumFields() : std::vector<TDynDBSum*>();
    held_ = hold;
}

void TPrintZeile::ResetCells(int event)
{
    ForSumFields([event](TDynDBSum* f) { f->ResetValue(event); });
}

void TPrintZeile::CountCells()
{
    ForSumFields([this](TDynDBSum* f) { f->CountOnPrint(BandIndex); });
}

void TPrintZeile::Print(TCanvas* canvas, Int32& y, Int32& bandCalls)
{
    // The canvas is stored even for an inactive band. An inactive band neither draws nor moves y,
    // but it is still counted in bandCalls.
    Canvas = canvas;
    if (Active) {
        if (Table->KeepSums)
            CountCells();
        if (!Table->NoDrawing && canvas) {
            // When the cells are held, found stays empty and cells refers to the held list, so the
            // row is not searched.
            const std::vector<TDynDBSum*> found = held_ ? std::vector<TDynDBSum*>() : Cells();
            const std::vector<TDynDBSum*>& cells = held_ ? heldCells_ : found;
            // The cells are drawn from the last one to the first.
            for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
                TDynDBSum* cell = *it;
                const Int32 top = cell->ptop;
                // ptop is moved to the band's place on the page for painting and then restored, so
                // the cell's stored position is unchanged afterwards.
                cell->ptop = y + Table->BorderWidth;
                cell->PaintTo(*canvas);
                cell->ptop = top;
            }
        }
        if (Table->KeepSums) {
            // The carry-over of a group keeps the group's running sums over the page breaks: it
            // starts again when its group starts, not after each print.
            if (BandIndex != biGroupBalance)
                ResetCells(BandIndex);
            // A group footer also restarts the inner group header 2's fields, with biGroupFooter
            // as the event.
            if (BandIndex == biGroupFooter)
                if (TPrintZeile* inner = Table->Band(biGroupHeader2))
                    inner->ResetCells(biGroupFooter);
            // Either group header restarts the Text band's fields with biGroupHeader2. The outer
            // header also restarts the group balance, which ends its carry-over.
            if (BandIndex == biGroupHeader || BandIndex == biGroupHeader2)
                if (TPrintZeile* text = Table->Band(biText))
                    text->ResetCells(biGroupHeader2);
            if (BandIndex == biGroupHeader)
                if (TPrintZeile* balance = Table->Band(biGroupBalance))
                    balance->ResetCells(biGroupHeader);
        }
        // Only an active band advances y, by its row's logical height.
        y += BandHeight();
    }
    ++bandCalls;
}

// ---- the default look ----

void TPrintZeile::ApplyDefaultLayout()
{
    const std::vector<TDynDBSum*> cells = Cells();
    const int n = static_cast<int>(cells.size());
    if (n == 0)
        return;
    const int level = Table->GroupLevel;
    const int g1 = Table->FirstGroupColumn, g2 = Table->SecondGroupColumn;
    auto sides = [&](int from, int to, Int16 code) {
        // The range is clamped to the cells, so a range past the end does nothing. For example,
        // from 5 to 2 with n = 3 runs no step. The pixel width is derived from the width of 1.
        for (int i = std::max(0, from); i <= std::min(n - 1, to); ++i) {
            cells[size_t(i)]->BorderSides = code;
            cells[size_t(i)]->BorderWidth = 1;
            cells[size_t(i)]->BorderPixels = cells[size_t(i)]->ToPixels(1);
        }
    };
    auto hide = [&](int from, int to) {
        // At level 0 nothing is hidden; the cells keep their text and content.
        if (level == 0)
            return;
        for (int i = std::max(0, from); i <= std::min(n - 1, to); ++i) {
            cells[size_t(i)]->SetText(QString());
            cells[size_t(i)]->ShowContent = false;
        }
    };
    auto hideAllBut = [&](int kept) {
        for (int i = 0; i < n; ++i)
            if (i != kept)
                hide(i, i);
    };
    auto big = [&](int i, int size) {
        // An index outside 0 to n-1 is ignored, as are all cells at level 0.
        if (level == 0 || i < 0 || i >= n)
            return;
        TFont f = cells[size_t(i)]->Font();
        f.SetSize(size);
        f.Bold = true;
        cells[size_t(i)]->SetObjectFont(f);
    };
    // Numbers are summed; dates, texts and the rest show nothing in the closing bands.
    auto sums = [&](int from) {
        // Closing bands are the balance and every band from group footer 2 on. Number-bound date
        // fields are shown as data fields, not summed.
        const bool closing = BandIndex == biBalance || BandIndex >= biGroupFooter2;
        for (int i = std::max(0, from); i < n; ++i) {
            TDynDBSum* c = cells[size_t(i)];
            const TFieldType t = c->DataField ? c->DataField->DataType() : ftUnknown;
            const bool dated = t == ftDate || t == ftDateTime || t == ftTimeStamp;
            if (c->NumericBound && !dated) {
                c->SetFunction(sfSum);
                c->ShowContent = true;
            } else {
                c->SetFunction(sfDatafield);
                c->ShowContent = !closing;
            }
        }
    };

    // Every call starts from no borders and visible content, so no look from an earlier level
    // remains.
    for (TDynDBSum* c : cells) {
        c->BorderSides = 0;
        c->BorderWidth = 0;
        c->BorderPixels = 0;
        c->ShowContent = true;
    }
    // Only levels 1 and 2 set a look; any other level keeps the plain reset.
    if (level == 1) {
        switch (BandIndex) {
        case biHeader: hide(0, n - 1); break;
        case biBalance: sums(0); break;
        case biGroupHeader: sides(0, n - 1, 3); hideAllBut(g1); big(g1, 12); break;
        case biGroupBalance: sides(0, n - 1, 3); sums(0); hide(0, g1 + 1); break;
        // Cell g1+1 first gets 10 and is then overwritten with 3. With g1 = 1 and n = 5, cells 0
        // and 1 get 10, cells 2 to 4 get 3, and cells 0 and 1 are hidden.
        case biText: sides(0, g1 + 1, 10); sides(g1 + 1, n - 1, 3); hide(0, g1); break;
        case biGroupFooter: sides(0, n - 1, 3); sums(0); hide(0, g1 + 1); break;
        case biFooter: sums(0); sides(0, n - 1, 3); hide(0, 0); break;
        case biLastRow: hide(0, n - 1); break;
        default: break;
        }
    } else if (level == 2) {
        switch (BandIndex) {
        case biHeader: hide(0, n - 1); break;
        case biBalance: sums(0); break;
        case biGroupHeader: sides(0, n - 1, 3); hideAllBut(g1); big(g1, 12); break;
        case biGroupHeader2: sides(0, n - 1, 0); hideAllBut(g2); big(g2, 10); break;
        case biGroupBalance: sides(0, n - 1, 3); sums(0); hide(0, g1 + 1); break;
        // Only cell g2 keeps 6, because g2+1 is set back to 0 by the next call. With g2 = 2 and n
        // = 5, cells 0, 1, 3 and 4 get 0, and cells 0 to 2 are hidden.
        case biText: sides(0, g2, 0); sides(g2, g2 + 1, 6); sides(g2 + 1, n - 1, 0); hide(0, g2); break;
        case biGroupFooter2: sides(0, n - 1, 3); sums(0); hide(0, g2 + 1); break;
        case biGroupFooter: sides(0, n - 1, 3); sums(0); hide(0, g1 + 1); break;
        case biFooter: sums(0); sides(0, n - 1, 3); break;
        case biLastRow: hide(0, n - 1); break;
        default: break;
        }
    }
    // Each cell's layout is updated once, after all of its borders, fonts and contents are set.
    for (TDynDBSum* c : cells)
        c->UpdateLayout();
}
