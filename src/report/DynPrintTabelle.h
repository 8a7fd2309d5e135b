#pragma once
// TPrintTabelle: the database report of a form (kind "Report", code 15). A string grid bound to
// one data source whose grid rows are the report's active bands (TPrintZeile) and whose cells are
// sum fields. Column i shows field i of the data source; one or two columns can be marked as
// group columns, which brings in the group header, footer and carry-over bands. A form holds at
// most one report table and refers to it (TDynDBForm::ReportTable).
//
// What the report run uses: the bands (Band), the group level and group columns, SortForGroups
// before a grouped run and EndRun after it, FirstGroupField, RefreshBandIndexes, ResetBands, and
// the run state below, which the run sets and the bands read.
#include "grids/DynStrGrid.h"
#include "platform/StringList.h"
#include "objects/ReportLink.h"
#include "report/DynDBSum.h"
#include <QPointer>
#include <array>
#include <vector>

class TDynDBForm;
class TField;
class TPrintZeile;
class TRoWColPanel;

class TPrintTabelle : public TDynStrGrid, public TSumFieldTable, public TReportLink {
    Q_OBJECT
public:
    static constexpr int BandCount = 10;
    static constexpr int DefaultColumns = 5;

    // A new report table has its ten bands on ten rows. While a file is read, the table is made
    // with the counts of its record and its bands come with the record.
    TPrintTabelle(TComponent* owner, QWidget* parent, Int32 columns = DefaultColumns, Int32 rows = BandCount);
    ~TPrintTabelle() override;

    // The report table around an object (the object itself, or a container up to the form), or nil.
    static TPrintTabelle* Around(TDynPanel* object);

    // ---- bands ----
    TPrintZeile* Band(int index) const;
    // The band a grid row stands for, or nil.
    static TPrintZeile* BandOfRow(const TRoWColPanel* row);
    // Every band's sum fields start again with the event (10 at the start of a run).
    void ResetBands(int event);
    // "Active rows": the ten bands in band order, " +  " and the name for an active band, five
    // blanks and the name for another.
    QStringList ActiveRowsList() const;
    // Switches the band on or off.
    void ToggleBand(int index);

    // ---- groups ----
    Int32 GroupLevel = 0;          // the number of group columns, 0..2
    Int32 PreviousGroupLevel = 2;  // the level the bands were last laid out for
    bool HasGroups = false;
    Int32 FirstGroupColumn = -1, SecondGroupColumn = -1; // column indexes, -1 for none
    // The dataset was put in the order of the group columns for the current run.
    bool SortedForGroups = false;
    // The data source's sort list as it was before SortForGroups.
    TStringList SavedSortList;

    struct TGroupEntry {
        QString Text;
        TRoWColPanel* Column = nullptr;
    };
    // "Grouping": "No Groups" (text 374), then at most two columns that can group (the first two
    // columns before the last one whose field the data source can sort by). Empty without a data
    // source.
    std::vector<TGroupEntry> GroupingList() const;
    // Groups by the first entry (1) or the first two entries (2) of the list, or by none (0).
    void ChooseGrouping(int entry);
    // Counts the group columns again (not without a data source).
    void RecountGroupLevel();
    // Switches the bands for the group level and gives the bands of the level their default look.
    void ApplyBandLayout();
    // The date-level rows for the group columns of date fields; with resetLevels the first such
    // column groups by year and the second by month.
    void UpdateDateLevelRows(bool resetLevels);
    // The field of the first group column, or nil.
    TField* FirstGroupField() const;

    // ---- columns and their fields ----
    // A column of the table with its field: an existing column panel, or nil for a new column.
    struct TColumnField {
        TRoWColPanel* Column = nullptr;
        TField* Field = nullptr;
    };
    // The table takes these columns in this order: columns left out are deleted, new ones are
    // added at the end, and every column is bound to its field (or to none). At least one column.
    void SetColumnFields(const std::vector<TColumnField>& columns);
    // A sum field placed inside a cell takes the table's data source and the field of the cell it
    // lies in, and learns its band.
    void AdoptField(TDynDBSum* field, TDynPanel* container);

    // ---- the run ----
    // Puts the data source in the order of the group columns before a grouped run (once until
    // EndRun): its sort list is kept and replaced by the group columns. False when the records
    // could not be put in that order: the user is told, and the data source keeps its order.
    bool SortForGroups();
    // After a run: the data source gets its own order and sort list back, the frames their
    // logical values.
    void EndRun() override;
    // The run's state, set by the run and read by the bands.
    bool PrintingPass = false; // false in the counting pass
    // The pass keeps the sums and counters: the printing pass, and the counting pass, which
    // leaves the resume points.
    bool KeepSums = false;
    bool NoDrawing = false;    // bands are measured and counted but not drawn
    Int32 ActiveRowsPrinted = 0;

    // ---- the run (ReportRun.cpp) ----
    // Two passes over the data source: the counting pass measures every page and keeps what
    // each one holds; the printing pass draws, keeps the sums and counters, and ends each page
    // after exactly the band rows the counting pass found for it. Heights are logical pixels.
    struct TPageRecord {
        Int32 Records = 0;    // data rows printed up to the end of the page
        Int32 RowsOnPage = 0; // band rows processed on the page, active or not
        Int32 UsedHeight = 0; // height the bands took
    };
    // One entry per page of the last counting pass.
    std::vector<TPageRecord> PageRecords;
    Int32 Page = 0;            // the current page, from 0
    Int32 Y = 0;               // height used on the current page
    Int32 AvailableHeight = 0; // body height of the current page
    Int32 Remaining = 0;
    Int32 RowsOnPage = 0;
    Int32 BandCalls = 0;
    Int32 RecordsPrinted = 0;  // data rows since the run began
    bool PageFull = false;
    bool GroupStartPending = false; // the next page or body part begins with the group headers
    Int32 InnerChangeOnly = 0;      // the last group change concerned only the second group column
    bool Busy = false;              // the table asked its form to paint the page
    Int32 LastPage = -1;            // pages of the last counting pass minus one
    // Page geometry: top and body height of the pages after the first; space thresholds.
    Int32 LaterTop = 0, LaterBodyHeight = 0, MinRowSpace = 0, RowSpace = 0, GroupStartSpace = 0;

    // The run: a page onto a preview page or the printer (the counting pass first when it is
    // due); on the design surface, or without a data source, the grid as designed.
    void PaintTo(TCanvas& canvas) override;
    void ComputePageGeometry();
    // The counting pass; false when it was cancelled.
    bool CountPages();
    // The printing pass onto the canvas; false when it was cancelled.
    bool PrintRun(TCanvas& canvas);
    // The table's designed geometry, kept over a run and put back after it.
    void SaveGeometry();
    void RestoreGeometry();
    // How many resume points the printing pass holds now (pages it can start at directly).
    int CheckpointCount() const { return int(checkpoints_.size()); }
    // Forgets the resume points: the next page shown is reached by a walk from the first page.
    void DropCheckpoints() { checkpoints_.clear(); }
    // What the last printing pass found on each page it walked (zero for pages it resumed past).
    std::vector<TPageRecord> PrintedPages;

    // ---- what the form asks of its table ----
    bool HasGroupColumns() const override { return HasGroups; }
    TField* GroupField() const override { return FirstGroupField(); }
    Int32 LastPageIndex() const override { return LastPage; }
    void PrepareGroups() override { SortForGroups(); }
    void ForgetCount() override;
    bool RunBusy() const override { return Busy; }
    bool RunCancelled() const override { return cancelled_; }

    // ---- the sum fields' table ----
    int ActiveRowsOnPage() const override { return ActiveRowsPrinted; }
    void RefreshBandIndexes() override;

    // ---- the string grid's operations ----
    TDynRichEdit* CreateCell() override;
    void RebuildCells() override;
    void InsertRowOrCol() override;
    void DeleteRowOrCol() override;
    void MoveColumn(int from, int to) override;
    void MoveRow(int, int) override {}
    void SetColCount(int n) override;
    void SetRowCount(int) override {}

    // ---- the common protocol ----
    void BindDataSource(TCloneDataSource* source) override;
    void Rebind() override;
    void SetModeA(quint8 value) override;
    void SetModeB(quint8 value) override;
    // The string grid's record, then one byte per band (1 active, 0 not). A record whose active
    // bands do not match the grid's rows is refused.
    void SaveToStream() override;
    void LoadFromStream() override;

    // Inserts a grid row for a band before index position; its panel, or nil.
    TRoWColPanel* InsertBandRowAt(int position);
    // Deletes a band's grid row with its cells.
    void DeleteBandRow(TRoWColPanel* row);
    // The form the table lies on (the current form while it lies on none yet).
    TDynDBForm* OwnForm() const;
    // The table becomes its form's report table.
    void RegisterWithForm();

private:
    // The property set with or without a data source, keeping the date-level rows.
    void UpdatePropertySet();
    // The n-th (0 or 1) group column whose field holds dates, or nil.
    TRoWColPanel* DateGroupColumn(int n) const;
    // The date level reaches a column and its date cells.
    void GiveDateLevel(TRoWColPanel* column, quint8 level);
    // After columns were inserted, deleted or moved: the group columns counted again, and the
    // bands laid out again when the level changed.
    void GroupColumnsChanged();
    // Deletes the bands (before a record is read into the table again).
    void DropBands();
    // The data source's order as SortForGroups found it, to put back.
    void RestoreOrder();

    // ---- the run's steps (ReportRun.cpp) ----
    bool Run(TCanvas& canvas);
    void StartPass();
    // Every band holds its cells for the run, or lets them go.
    void HoldCellsForRun(bool hold);
    void RunPage();
    void Body();
    void DataRow();
    bool GroupChanged();
    // The group headers that begin a group, after which the group has begun.
    void GroupHeaders();
    // The form prints group by group: no "Groupfooter".
    bool GroupByGroup() const;
    void RememberGroupValues();
    // The band printed (when its condition holds) and counted on the page.
    void PrintBand(int index);
    void AfterBand(int index);
    bool Fits(Int32 space) const;
    // Room the last record needs beyond a row: the "Last row" band, when it is active and the
    // current record is the last.
    Int32 LastRowExtra() const;
    void PlacePage();
    bool AtEnd() const;
    // The run's resume points (one every few pages of the printing pass).
    struct TCheckpoint {
        Int32 Page = 0;
        int RecNo = 0; // the dataset's record (1-based), 0 at its end
        int Position = 0;
        Int32 Records = 0;
        bool GroupStartPending = false;
        Int32 InnerChangeOnly = 0;
        std::array<int, 2> RememberedAt{};
        std::vector<TDynDBSum::TRunState> Fields; // of the fields that keep a state
    };
    void SaveCheckpoint();
    bool RestoreCheckpoint(Int32 page);
    std::vector<TDynDBSum*> RunFields() const;

    std::array<TPrintZeile*, BandCount> bands_{};
    TCanvas* runCanvas_ = nullptr;
    bool counted_ = false;
    bool cancelled_ = false;
    Int32 pageStartRecords_ = 0;
    Int32 lastRowHeight_ = 0;
    // The record number each group column last remembered its value at.
    std::array<int, 2> rememberedAt_{};
    std::vector<TCheckpoint> checkpoints_;
    Int32 checkpointStride_ = 1;
    std::vector<TDynDBSum*> runFields_;
    struct TSavedGeometry {
        bool Saved = false;
        Int32 Height = 0, Top = 0, pheight = 0, ptop = 0;
    } savedGeometry_;
    QPointer<TDynDBForm> form_;
    struct TSavedOrder {
        bool Saved = false;
        QString OrderText;
        QStringList QuerySql, QueryText;
        QString IndexName, IndexFieldNames;
    } savedOrder_;
};
