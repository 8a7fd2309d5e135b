#pragma once
// TPrintZeile: a band of the report table: "Header", "Balance", "Groupheader", "Groupheader 2",
// "Groupbalance", "Text", "Groupfooter 2", "Groupfooter ", "Footer" or "Last row". While it is
// active it stands for one grid row of its table and prints that row's cells (sum fields) where
// the report run puts it; it knows which of its sum fields count and which start again when it
// prints, and the default look of its cells at each group level.
//
// A band is a hidden panel inside its table and is not saved itself: the table writes one active
// byte per band, and the band's row belongs to the grid's record.
#include "grids/RowColPanel.h"
#include "objects/SimpelPanel.h"
#include <QPointer>
#include <vector>

class TCanvas;
class TDynDBSum;
class TPrintTabelle;

class TPrintZeile : public TSimpelPanel, public TPrintRowLink {
    Q_OBJECT
public:
    // The band of the index (0..9) in the table: active on the given grid row, or inactive
    // without one. A new row takes the band's colour; a row read from a record keeps its own.
    TPrintZeile(TPrintTabelle* table, int bandIndex, TRoWColPanel* row, bool colourRow = true);
    ~TPrintZeile() override;

    // The band's name (text table) and the colour its row takes, by band index.
    static QString NameOf(int bandIndex);
    static TColor ColourOf(int bandIndex);

    const int BandIndex;
    TPrintTabelle* const Table;
    bool Active = false;
    // The band's grid row while it is active; the grid owns it.
    QPointer<TRoWColPanel> Row;
    // The canvas of the current print.
    TCanvas* Canvas = nullptr;

    // The row's logical height; 0 without a row.
    Int32 BandHeight() const;
    // Name := the band's name; returns it.
    QString BandName();
    // Every cell's hint: the band's name, two blanks and the cell's own title.
    void PrefixHints();
    // Switches the band on (it takes a grid row after the active bands before it) or off (its row
    // goes with its cells). The table keeps at least one band: switching off the last one is
    // refused with a message.
    void SetBandActive(bool value);
    // Takes a new grid row at its place among the active bands; nothing when it has one.
    void InsertBandRow();
    // The row takes the band's colour.
    void SetRowColour();
    // Every sum field of the band (cells and the fields placed in them) learns its band index.
    void TellBandIndex();
    // Every sum field of the band starts again as the event says (the band index that printed,
    // or 10 at the start of a run).
    void ResetCells(int event);
    // Every sum field of the band counts one print of this band.
    void CountCells();
    // Prints the band at y (the table's place on the page, logical): counts, draws the cells
    // (unless the run only measures, or without a canvas), resets what starts again, and moves y
    // down by the band's height. bandCalls counts every band processed, active or not.
    void Print(TCanvas* canvas, Int32& y, Int32& bandCalls);
    // The default look of the cells for the table's group level and group columns.
    void ApplyDefaultLayout();
    // The sum fields of the band: its cells and, inside them, every sum field at any depth.
    std::vector<TDynDBSum*> SumFields() const;
    // A run holds the band's cells and sum fields listed once, rather than finding them again
    // for every record; rebuilding the cells lets them go.
    void HoldCellsForRun(bool hold);

    // ---- what the row asks of its band ----
    QString BandTitle() const override { return NameOf(BandIndex); }
    void ToggleBand() override { SetBandActive(!Active); }

private:
    // The row refers back to the band and loses the rows that would add or delete grid rows.
    void TakeRow(TRoWColPanel* row);
    std::vector<TDynDBSum*> Cells() const;
    // Calls f with every sum field of the band, the held list during a run.
    template <class F>
    void ForSumFields(F&& f) const;
    bool held_ = false;
    std::vector<TDynDBSum*> heldCells_, heldSumFields_;
};
