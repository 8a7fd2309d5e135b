#pragma once
// TRoWColPanel: the invisible object that stands for one column or one row of a string grid. When
// the user selects a column or row, its properties are edited on the property panel and every
// change is passed on to the cells of that column or row. A column also carries the report's
// group-break settings and remembers the last value it saw, for the group-break test.
#include "objects/DYNPanel.h"
#include "shell/Variable.h"
#include <functional>
#include <optional>
#include <vector>

class TDynRichEdit;
class TDynStrGrid;

// The band of a report table that a row panel stands for: what the panel asks of it.
class TPrintRowLink {
public:
    virtual ~TPrintRowLink() = default;
    // The band's name, which titles the row.
    virtual QString BandTitle() const = 0;
    // The row's visibility switches the band on or off.
    virtual void ToggleBand() = 0;
};

// Runs f on an object and on every object inside it, at every depth.
void ForObjectAndInside(TDynPanel* object, const std::function<void(TDynPanel*)>& f);

class TRoWColPanel : public TDynPanel {
    Q_OBJECT
public:
    // A panel of the grid that is its parent (a column panel when isColumn); a panel read from a
    // file into anything but a grid belongs to no grid.
    TRoWColPanel(TComponent* owner, QWidget* parent, bool isColumn);
    ~TRoWColPanel() override;

    // IsColumn (the common object's row/column flag) tells a column panel from a row panel.
    Int32 ColIndex = 0, RowIndex = 0;
    // The report starts a new group when this column's field changes.
    bool GroupBreak = false;
    // In a report table, the band this row panel stands for; nil otherwise.
    TPrintRowLink* PrintRow = nullptr;
    // The date parts of the current and of the last group-break value.
    TDateParts BreakDateNow, BreakDateLast;
    // The cells of this column or row, in order. They belong to the grid; this list only refers
    // to them. The grid renews it whenever it renumbers its cells.
    std::vector<TDynRichEdit*> Cells;

    TDynStrGrid* Grid() const;
    // The date level of the group break (0 the date itself, 1 year, 2 quarter, 3 month, 4 week,
    // 5 day), kept in the common object's first mode byte.
    quint8 DateLevel() const { return ModeA(); }

    // Whether the group of this column changed since the value it remembers: only for a column
    // with GroupBreak set and a bound field. Date fields at a date level other than 0 compare the
    // calendar period of the level (the year with the quarter and the month, the ISO year with the
    // week, the day itself for the day level); other fields compare values. Afterwards the column
    // remembers the field's current value.
    bool TestGroupBreak();
    // Remembers the field's current value (and its date parts) without a test.
    void RememberGroupValue();

    // The grid deletes this column or row.
    virtual void DeleteLine();
    // The title: the grid's, " Col " or " Row ", the index, and a column's field name; a band's
    // row: the grid's, two blanks and the band's name.
    void RebuildTitle();
    // The panel covers its column (row): pixel bounds in the grid and the same place in logical
    // units; its content width (height) is the column's logical width (the row's height).
    void Place(const TRect& pixels, const TRect& logical);

    // ---- the common protocol ----
    void UpdateLayout() override;
    void Activate() override;
    void Select() override;
    void Setpwidth(Int32 value) override;
    void Setpheight(Int32 value) override;
    void SetContentAlignment(Int32 vertical, Int32 horizontal) override;
    void SetFillStyle(int brushStyle, bool hatched) override;
    void SetColor(TColor color) override;
    void SetBorderColor(TColor color) override;
    void SetReadOnly(bool value) override;
    void SetObjectFont(const TFont& font) override;
    void SetTransparent(bool value) override;
    void SetBorderWidth(Int32 width) override;
    void ToggleDoubleBorder() override;
    void BindDataSource(TCloneDataSource* source) override;
    void BindField(TField* field) override;
    void SetBorderSides(Int16 code) override;
    void ToggleVisible() override;
    bool IsShown() const override;
    void Repaint() override {}
    void PaintTo(TCanvas&) override {}

    // The complete record: the common record, the group-break byte and the date-level byte.
    void SaveEntry();
    void LoadEntry();

    // The border codes of the first, the middle and the last cell for a border code of the whole
    // column (row); nothing for a code that does not spread.
    struct TSpread {
        Int16 First, Middle, Last;
    };
    static std::optional<TSpread> SpreadBorderSides(bool isColumn, Int16 code);

private:
    // The column's width (the row's height), logical: in its ruler and in the grid's layout.
    void SetLineSize(Int32 value);
    // Whether the bound field holds dates that the date level compares by period.
    bool ComparesPeriods() const;
    QVariant rememberedValue_;
    TDateTime rememberedDate_ = 0;
};
