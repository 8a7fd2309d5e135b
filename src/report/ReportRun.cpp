// The report table's run: the counting pass that measures every page, the printing pass that
// draws them and breaks pages where the counting pass did, the page geometry, and the resume
// points that let a preview show a late page about as fast as the first.
#include "data/CloneTable.h"
#include "grids/RowColPanel.h"
#include "grids/Tabelle.h"
#include "objects/DynDBForm.h"
#include "objects/PageOutput.h"
#include "platform/ValueScope.h"
#include "platform/db/DataSet.h"
#include "report/DynPrintTabelle.h"
#include "report/PrintZeile.h"
#include "shell/Variable.h"
#include <algorithm>
#include <climits>

namespace {
// Resume points take at most about this much memory (and at most MaxCheckpoints of them); on
// longer reports they are spread evenly.
constexpr std::size_t CheckpointBytes = 16 * 1024 * 1024;
constexpr Int32 MinCheckpoints = 1024, MaxCheckpoints = 8192;
// A long run reports its progress every so many pages.
constexpr Int32 ProgressPages = 16;
} // namespace

// ---- geometry ----

void TPrintTabelle::ComputePageGeometry()
{
    TDynDBForm* form = OwnForm();
    Int32 frameTop = 0, frameHeight = pheight, headerHeight = 0, footerHeight = 0;
    bool header = false, footer = false;
    if (form) {
        const TRect cf = form->ContentFrame->LogicalRect();
        frameTop = cf.Top;
        frameHeight = cf.Bottom - cf.Top;
        header = form->HeaderOn && form->Header;
        footer = form->FooterOn && form->Footer;
        if (header)
            headerHeight = form->Header.Panel()->pheight;
        if (footer)
            footerHeight = form->Footer.Panel()->pheight;
    }
    LaterTop = header ? frameTop + headerHeight + 10 : frameTop + 10;
    const Int32 a = header ? frameHeight - headerHeight - footerHeight
                           : (footer ? frameHeight - footerHeight - 10 : frameHeight - 10);
    LaterBodyHeight = a - 2 * BorderWidth - 10;
    auto height = [this](int band) {
        const TPrintZeile* b = Band(band);
        return b && b->Active ? b->BandHeight() : 0;
    };
    MinRowSpace = height(biFooter) + height(biText);
    RowSpace = MinRowSpace;
    if (GroupLevel == 1)
        RowSpace += height(biGroupFooter);
    else if (GroupLevel >= 2)
        RowSpace += height(biGroupFooter2) + height(biGroupFooter);
    if (GroupLevel == 0)
        GroupStartSpace = MinRowSpace;
    else if (GroupLevel == 1)
        GroupStartSpace = height(biGroupHeader) + MinRowSpace + height(biGroupFooter);
    else
        GroupStartSpace = height(biGroupHeader) + MinRowSpace + height(biGroupHeader2) + height(biGroupFooter2)
                          + height(biGroupFooter);
    lastRowHeight_ = height(biLastRow);
}

void TPrintTabelle::SaveGeometry()
{
    savedGeometry_.Saved = true;
    savedGeometry_.Height = Height();
    savedGeometry_.Top = Top();
    savedGeometry_.pheight = pheight;
    savedGeometry_.ptop = ptop;
}

void TPrintTabelle::RestoreGeometry()
{
    if (!savedGeometry_.Saved)
        return;
    pheight = savedGeometry_.pheight;
    ptop = savedGeometry_.ptop;
    ResetFrames();
}

void TPrintTabelle::PlacePage()
{
    if (Page <= 0)
        return;
    ptop = LaterTop;
    if (size_t(Page) < PageRecords.size())
        pheight = PageRecords[size_t(Page)].UsedHeight + 2 * BorderWidth - (RowRuler ? RowRuler->pGridLinewidth : 0);
    ResetFrames();
}

// ---- the steps ----

bool TPrintTabelle::AtEnd() const
{
    const TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    return !ds || !ds->Active() || ds->Eof();
}

Int32 TPrintTabelle::LastRowExtra() const
{
    // The "Last row" band follows the last record: room for it is kept before that record is
    // placed, so that it never runs over the body.
    if (lastRowHeight_ <= 0 || !DataSource)
        return 0;
    return DataSource->Position + 1 >= DataSource->Count ? lastRowHeight_ : 0;
}

bool TPrintTabelle::Fits(Int32 space) const
{
    // A page without a data row takes one whatever its room, so that a body too small for any
    // row still moves on through the records.
    return RecordsPrinted == pageStartRecords_ || space < Remaining;
}

void TPrintTabelle::AfterBand(int index)
{
    Remaining = AvailableHeight - Y;
    ++RowsOnPage;
    if (const TPrintZeile* band = Band(index); band && band->Active)
        ++ActiveRowsPrinted;
    if (PrintingPass) {
        Remaining = 100000;
        const Int32 rows = size_t(Page) < PageRecords.size() ? PageRecords[size_t(Page)].RowsOnPage : INT_MAX;
        if (RowsOnPage >= rows - 1) {
            PageFull = true;
            Remaining = 0;
        }
    }
}

void TPrintTabelle::PrintBand(int index)
{
    if (TPrintZeile* band = Band(index))
        band->Print(NoDrawing ? nullptr : runCanvas_, Y, BandCalls);
    AfterBand(index);
}

void TPrintTabelle::RememberGroupValues()
{
    const TDataSet* ds = DataSource->DataSet;
    for (int g = InnerChangeOnly; g < 2; ++g) {
        const int c = g == 0 ? FirstGroupColumn : SecondGroupColumn;
        TRoWColPanel* column = c >= 0 ? ColumnPanel(c) : nullptr;
        if (!column || !column->DataField)
            continue;
        column->RememberGroupValue();
        rememberedAt_[size_t(g)] = ds->RecNo();
    }
}

bool TPrintTabelle::GroupChanged()
{
    const TDataSet* ds = DataSource->DataSet;
    for (int g = 0; g < 2; ++g) {
        const int c = g == 0 ? FirstGroupColumn : SecondGroupColumn;
        TRoWColPanel* column = c >= 0 ? ColumnPanel(c) : nullptr;
        if (!column || !column->DataField)
            continue;
        const bool changed = column->TestGroupBreak();
        rememberedAt_[size_t(g)] = ds->RecNo();
        if (changed) {
            InnerChangeOnly = g == 0 ? 0 : 1;
            return true;
        }
    }
    return false;
}

void TPrintTabelle::DataRow()
{
    if (KeepSums)
        DataSource->NotifyLinked(3);
    if (TPrintZeile* text = Band(biText))
        text->Print(NoDrawing ? nullptr : runCanvas_, Y, BandCalls);
    DataSource->StepNext();
    ++RecordsPrinted;
    AfterBand(biText);
}

void TPrintTabelle::StartPass()
{
    RecordsPrinted = 0;
    RowsOnPage = 0;
    Page = 0;
    Y = 0;
    PageFull = false;
    GroupStartPending = true;
    InnerChangeOnly = 0;
    rememberedAt_ = {};
    // The wrapper's position counts from the first record, so that the room for the "Last row"
    // is kept at the last record.
    DataSource->DataSet->First();
    DataSource->Position = 0;
    RememberGroupValues();
    // The first page keeps the table's designed place and size.
    AvailableHeight = InsetBySides(BorderSides, TRect(0, 0, pwidth, pheight), BorderWidth).Height();
    Remaining = AvailableHeight;
}

void TPrintTabelle::Body()
{
    if (GroupLevel == 0) {
        while (!AtEnd() && Fits(MinRowSpace + LastRowExtra()))
            DataRow();
        PageFull = true;
        return;
    }
    for (;;) {
        if (AtEnd() || PageFull || !Fits(RowSpace + LastRowExtra()))
            return;
        if (GroupChanged()) {
            if (GroupLevel >= 2)
                PrintBand(biGroupFooter2);
            if (InnerChangeOnly == 0 && !GroupByGroup())
                PrintBand(biGroupFooter);
            GroupStartPending = true;
            RememberGroupValues();
            if (!Fits(GroupStartSpace)) {
                PageFull = true;
                return;
            }
            if (KeepSums)
                DataSource->NotifyLinked(0);
            GroupHeaders();
            continue;
        }
        DataRow();
    }
}

bool TPrintTabelle::GroupByGroup() const
{
    const TDynDBForm* form = OwnForm();
    return form && form->PrintingGroupByGroup();
}

void TPrintTabelle::GroupHeaders()
{
    if (GroupLevel >= 1 && InnerChangeOnly == 0) {
        PrintBand(biGroupHeader);
        if (KeepSums)
            if (TPrintZeile* footer = Band(biGroupFooter))
                footer->ResetCells(biGroupFooter);
    }
    InnerChangeOnly = 1;
    if (GroupLevel >= 2) {
        PrintBand(biGroupHeader2);
        if (KeepSums)
            if (TPrintZeile* footer = Band(biGroupFooter2))
                footer->ResetCells(biGroupFooter2);
    }
    // The group has begun: pages that continue it start with its carry-over.
    GroupStartPending = false;
}

void TPrintTabelle::RunPage()
{
    Y = 0;
    RowsOnPage = 0;
    ActiveRowsPrinted = 0;
    BandCalls = 0;
    PageFull = false;
    pageStartRecords_ = RecordsPrinted;
    Remaining = AvailableHeight;
    if (KeepSums)
        DataSource->NotifyLinked(0);
    PrintBand(biHeader);
    if (Page > 0)
        PrintBand(biBalance);
    if (GroupStartPending)
        GroupHeaders();
    else if (GroupLevel >= 1 && Page > 0)
        PrintBand(biGroupBalance);
    Body();
    if (AtEnd()) {
        InnerChangeOnly = 1;
        if (GroupLevel >= 2)
            PrintBand(biGroupFooter2);
        InnerChangeOnly = 0;
        if (GroupLevel >= 1 && !GroupByGroup())
            PrintBand(biGroupFooter);
    }
    PrintBand(biFooter);
    if (AtEnd())
        PrintBand(biLastRow);
    const TPageRecord record{RecordsPrinted, RowsOnPage, Y};
    if (!PrintingPass) {
        PageRecords.push_back(record);
    } else {
        if (PrintedPages.size() <= size_t(Page))
            PrintedPages.resize(size_t(Page) + 1);
        PrintedPages[size_t(Page)] = record;
    }
    ++Page;
}

// ---- the passes ----

bool TPrintTabelle::CountPages()
{
    TDataSet* ds = DataSource->DataSet;
    TDynDBForm* form = OwnForm();
    // Output work: fields on the design surface do not follow the records the pass walks.
    TValueScope<bool> output(PaintingForOutput, true);
    ds->DisableControls();
    DataSource->CountRecords();
    PrintingPass = false;
    NoDrawing = true;
    runCanvas_ = nullptr;
    const std::vector<TPageRecord> before = PageRecords;
    const Int32 lastBefore = LastPage;
    checkpoints_.clear();
    checkpointStride_ = 1;
    PageRecords.clear();
    // The counting pass keeps the sums as the printing pass does, so that every page it passes
    // can be a resume point.
    KeepSums = true;
    runFields_ = RunFields();
    ResetBands(biRunStart);
    StartPass();
    bool ok = true;
    while (!AtEnd()) {
        if (Page % checkpointStride_ == 0)
            SaveCheckpoint();
        RunPage();
        AvailableHeight = LaterBodyHeight;
        if (form && Page % ProgressPages == 0 && !form->ReportProgress(RecordsPrinted, Page)) {
            ok = false;
            break;
        }
    }
    NoDrawing = false;
    KeepSums = false;
    ResetBands(biRunStart);
    ds->EnableControls();
    if (!ok) {
        // Cancelled: what the last complete count found stays.
        PageRecords = before;
        LastPage = lastBefore;
        counted_ = false;
        cancelled_ = true;
        return false;
    }
    LastPage = Page - 1;
    if (form)
        form->LastRecordIndex = LastPage;
    counted_ = true;
    return true;
}

std::vector<TDynDBSum*> TPrintTabelle::RunFields() const
{
    std::vector<TDynDBSum*> out;
    for (const TPrintZeile* band : bands_)
        if (band)
            for (TDynDBSum* f : band->SumFields())
                if (f->KeepsRunState())
                    out.push_back(f);
    return out;
}

void TPrintTabelle::SaveCheckpoint()
{
    auto at = std::lower_bound(checkpoints_.begin(), checkpoints_.end(), Page,
                               [](const TCheckpoint& c, Int32 page) { return c.Page < page; });
    if (at != checkpoints_.end() && at->Page == Page)
        return;
    const TDataSet* ds = DataSource->DataSet;
    TCheckpoint c;
    c.Page = Page;
    c.RecNo = ds->Eof() ? 0 : ds->RecNo();
    c.Position = DataSource->Position;
    c.Records = RecordsPrinted;
    c.GroupStartPending = GroupStartPending;
    c.InnerChangeOnly = InnerChangeOnly;
    c.RememberedAt = rememberedAt_;
    c.Fields.reserve(runFields_.size());
    for (const TDynDBSum* f : runFields_)
        c.Fields.push_back(f->RunState());
    checkpoints_.insert(at, std::move(c));
    // A long report keeps every other point and spaces the next ones twice as far apart.
    const std::size_t each = sizeof(TCheckpoint) + runFields_.size() * sizeof(TDynDBSum::TRunState);
    const Int32 most = std::clamp(Int32(CheckpointBytes / each), MinCheckpoints, MaxCheckpoints);
    if (Int32(checkpoints_.size()) > most) {
        checkpointStride_ *= 2;
        std::erase_if(checkpoints_, [this](const TCheckpoint& k) { return k.Page % checkpointStride_ != 0; });
    }
}

bool TPrintTabelle::RestoreCheckpoint(Int32 page)
{
    auto at = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), page,
                               [](Int32 p, const TCheckpoint& c) { return p < c.Page; });
    if (at == checkpoints_.begin())
        return false;
    const TCheckpoint& c = *(at - 1);
    if (c.Page <= 0 || c.RecNo <= 0 || c.Fields.size() != runFields_.size())
        return false;
    TDataSet* ds = DataSource->DataSet;
    // The group columns remember the values they held there.
    for (int g = 0; g < 2; ++g) {
        const int column = g == 0 ? FirstGroupColumn : SecondGroupColumn;
        TRoWColPanel* panel = column >= 0 ? ColumnPanel(column) : nullptr;
        if (!panel || !panel->DataField || c.RememberedAt[size_t(g)] <= 0)
            continue;
        ds->SetRecNo(c.RememberedAt[size_t(g)]);
        panel->RememberGroupValue();
    }
    ds->SetRecNo(c.RecNo);
    rememberedAt_ = c.RememberedAt;
    DataSource->Position = c.Position;
    RecordsPrinted = c.Records;
    GroupStartPending = c.GroupStartPending;
    InnerChangeOnly = c.InnerChangeOnly;
    for (size_t i = 0; i < runFields_.size(); ++i)
        runFields_[i]->SetRunState(c.Fields[i]);
    Page = c.Page;
    Y = 0;
    RowsOnPage = 0;
    PageFull = false;
    AvailableHeight = LaterBodyHeight;
    return true;
}

bool TPrintTabelle::PrintRun(TCanvas& canvas)
{
    TDynDBForm* form = OwnForm();
    runCanvas_ = &canvas;
    RestoreGeometry();
    PrintedPages.clear();
    runFields_ = RunFields();
    const bool all = form ? form->OutputsAllPages(canvas) : canvas.IsPrinter();
    const Int32 target = all ? INT_MAX : (form ? form->PageIndex : 0);
    PrintingPass = true;
    KeepSums = true;
    if (all || !RestoreCheckpoint(target)) {
        ResetBands(biRunStart);
        StartPass();
    }
    bool ok = true;
    Int32 walked = 0;
    while (!AtEnd() && Page <= target) {
        if (!all && Page < target) {
            NoDrawing = true;
            RunPage();
        } else {
            NoDrawing = false;
            PlacePage();
            if (form) {
                runCanvas_ = form->NewPageStep(runCanvas_);
                form->OutputPage = Page;
            }
            TDynDBSum::SetOutputPage(Page + 1);
            Busy = true;
            if (form) {
                ++form->RecordCounter;
                form->PaintPage(*runCanvas_);
            }
            Busy = false;
            // The table's own frame and background, then its bands.
            TDynPanel::PaintTo(*runCanvas_);
            RunPage();
            if (!all)
                break;
        }
        AvailableHeight = LaterBodyHeight;
        if (form && ++walked % ProgressPages == 0 && !form->ReportProgress(RecordsPrinted, Page)) {
            ok = false;
            cancelled_ = true;
            break;
        }
    }
    Page = 0;
    NoDrawing = false;
    PrintingPass = false;
    KeepSums = false;
    TDynDBSum::SetOutputPage(0);
    runCanvas_ = nullptr;
    return ok;
}

void TPrintTabelle::ForgetCount()
{
    counted_ = false;
    checkpoints_.clear();
}

bool TPrintTabelle::Run(TCanvas& canvas)
{
    TDynDBForm* form = OwnForm();
    TCloneDataSource* source = DataSource;
    TDataSet* ds = source->DataSet;
    cancelled_ = false;
    // Where the dataset stood, for a run that is cancelled.
    const int recNo = ds->RecNo();
    const int position = source->Position;
    const bool wasSorted = SortedForGroups;
    ds->DisableControls();
    ResetBands(biRunStart);
    // The cells print at their logical places, whatever the zoom.
    PlaceCellsLogically();
    HoldCellsForRun(true);
    ComputePageGeometry();
    SaveGeometry();
    TPageOutput* output = form ? form->Output : nullptr;
    bool ok = true;
    // A preview says when to count again; every print of all pages counts afresh; a page shown
    // without a preview reuses the last count.
    const bool all = form ? form->OutputsAllPages(canvas) : canvas.IsPrinter();
    if (!counted_ || (output ? output->RecountNeeded() : all)) {
        if (HasGroups)
            SortForGroups();
        ok = CountPages();
        Page = 0;
        if (ok && output) {
            output->UpdatePageLabels();
            output->SetRecountNeeded(false);
        }
    }
    if (ok)
        ok = PrintRun(canvas);
    RestoreGeometry();
    savedGeometry_.Saved = false;
    if (!ok) {
        // A cancelled run leaves the data source and the table as they were.
        if (SortedForGroups && !wasSorted)
            EndRun();
        ds->SetRecNo(std::max(recNo, 1));
        source->Position = position;
        ResetBands(biRunStart);
        ForgetCount();
    }
    HoldCellsForRun(false);
    ds->EnableControls();
    return ok;
}

void TPrintTabelle::HoldCellsForRun(bool hold)
{
    for (TPrintZeile* band : bands_)
        if (band)
            band->HoldCellsForRun(hold);
}

void TPrintTabelle::PaintTo(TCanvas& canvas)
{
    if (Busy)
        return;
    const TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    if (!PaintingForOutput || IsOwnSurface(canvas) || !ds || !ds->Active()) {
        TDynStrGrid::PaintTo(canvas);
        return;
    }
    Run(canvas);
}
