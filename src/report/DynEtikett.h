#pragma once
// TDynEtikett: the database label of a label form (kind "DBEtikett", code 32). The one label the
// user designs on a form whose DataPages is set: a container of texts and data fields bound to the
// form's data source. Printed or previewed, it is repeated over the page left to right, then top to
// bottom, stepped by its size and its gaps, one record per copy.
//
// Two grey gap handles (THilfsEtikett, kinds 33 and 34) stand right of and below the label on the
// form; dragging one sets the gap. They are not in any object list and are not saved.
#include "objects/DynRichEdit.h"
#include <QPointer>
#include <vector>

class TDynDBForm;
class TDynEtikett;
struct TSheetGeometry;

class THilfsEtikett : public TDynPanel {
    Q_OBJECT
public:
    // The handle right of the label (horizontal) or below it.
    THilfsEtikett(TDynEtikett* label, QWidget* parent, bool horizontal);

    TDynEtikett* Label = nullptr;
    bool Horizontal = true;
    // The gap this handle sets: logical and on the screen.
    Int32 Gap = 0, PixelGap = 0;

    void MouseDownLeft(int x, int y, QPoint screen) override;
    void MouseMoved(int x, int y, QPoint screen, Qt::MouseButtons buttons) override;
    void MouseUpLeft(int x, int y, QPoint screen) override;
    void MoveTo(int x, int y) override;
    void EndDragMove() override;
    // No record: the handles belong to their label.
    void SaveToStream() override {}
    void LoadFromStream() override {}

private:
    bool changing_ = false;
};

class TDynEtikett : public TDynRichEdit {
    Q_OBJECT
public:
    TDynEtikett(TComponent* owner, QWidget* parent);
    ~TDynEtikett() override;

    Int32 GapX = 0, GapY = 0;           // logical
    Int32 PixelGapX = 0, PixelGapY = 0; // [gap x zoom]
    QPointer<THilfsEtikett> HandleRight, HandleBelow;
    // The run's state: the step between copies and where the first copy stands (logical).
    Int32 StepX = 0, StepY = 0, StartX = 0, StartY = 0;
    // The number of pages - 1 from the last page count.
    Int32 LastPageIndex = 0;

    // A new label for a catalogue row on an empty form: the form's margins are set to the sheet's
    // usable area and the label stands at the top left of it with the row's size and gaps.
    static TDynEtikett* PlaceOnForm(TDynDBForm* form, const TSheetGeometry& sheet);

    // The gaps in logical pixels: the handles move and the printed step changes.
    void SetGaps(Int32 gapX, Int32 gapY);
    // The rows "Distance  horz." and "Distance  vert.": a typed distance (logical pixels) is the
    // gap itself, so that what the row shows is what prints.
    void SetExtraA(Int32 value) override;
    void SetExtraB(Int32 value) override;
    void PlaceHandles();

    void UpdateLayout() override;
    void EndDragMove() override;
    void ApplyZoom(double factor) override;
    void SetpLock(bool value) override;
    void ToggleVisible() override;
    // The gap handles are shown and hidden with the label.
    void setVisible(bool visible) override;
    void PaintTo(TCanvas& canvas) override;
    void SaveObject() override;
    void SaveObjectAs() override;
    void InsertIntoCurrentList() override;

    // The content-host record, then the two gaps.
    void SaveToStream() override;
    void LoadFromStream() override;

    // ---- printing ----
    // The form the label lies on, or nil.
    TDynDBForm* Form() const;
    // The data source the copies take their records from: the label's, else the form's.
    TCloneDataSource* Source();
    // Counts the pages the records fill (from the first record); the last page index.
    Int32 CountPages();
    // Prints the page with the form's PageIndex onto the canvas (the records before it skipped).
    void PrintPage(TCanvas& canvas, Int32 page);
    // Prints every page from the first record on; each page after the first on a new page of the
    // printer or the preview. The number of pages printed.
    Int32 PrintAll(TCanvas& canvas);
    // Where the copies of the first page stand (logical), from the first record; nothing is
    // printed and the data source is back at its first record afterwards.
    std::vector<TPoint> FirstPageLayout();

private:
    // One page from the current record: the copies placed (and painted onto the canvas, if any)
    // until the page is full or the records end. The number of copies placed.
    int OnePage(TCanvas* canvas, std::vector<TPoint>* positions = nullptr);
    // A new page after the last one: the printer's next page or the preview's next page surface;
    // nil where there is none.
    TCanvas* NextPage(TCanvas& canvas);
    void TakeRunStart();
    void ReturnToStart();
    // The logical right and bottom of the area the copies fill: the form's content frame.
    TPoint AreaEnd() const;
    void SetRecordCounters(TDynPanel* container, int position);
    void AddCatalogueRowIfNew(const QString& titleBefore);
};
