/*
 * Implements the database form: a project page with header and footer panels, an optional report
 * table and the print modes that choose how the page is output. The constructor and
 * CreateHeaderFooter build the page. LoadEntry marks a read form as needing layout, and
 * CompletePendingLayout finishes that on Activate or SaveEntry. PaintTo is the output entry point:
 * onto its own surface it paints the design view, otherwise Dispatch chooses record-per-page
 * printing (SerialPrint), group printing (GroupPrint with a report table that has group columns)
 * or a single page. Group printing filters the data source one group at a time with FilterToGroup,
 * always building on SavedFilter; StartPage and NewPageStep share drawnDocument_ and drawnPage_ to
 * decide when the printer needs a new page.
 */
#include "objects/DynDBForm.h"
#include "objects/BImage.h"
#include "objects/DYNProject.h"
#include "objects/DesignerLink.h"
#include "objects/FormParts.h"
#include "objects/KindRegistry.h"
#include "objects/PageOutput.h"
#include "objects/ReportLink.h"
#include "objects/RScrollBox.h"
#include "platform/MemoryStream.h"
#include "platform/Printer.h"
#include "platform/db/DataSet.h"
#include "shell/Texts.h"
#include <algorithm>
#include "shell/Variable.h"

TDynDBForm::TDynDBForm(TDYNProject* project, TFormTab* tab)
    : TDynForm(project, tab->RScrollBox->Surface()), Tab(tab), Project(project)
{
    ScrollBox = tab->RScrollBox;
    FormPixelsPerMmX = PixelsPerMmX;
    FormPixelsPerMmY = PixelsPerMmY;
    KindInfo = KindByCode(kcDBForm);
    // The number is the page control's count at construction: with three pages the name is "Form
    // 3", and without a project it is "Form 1".
    Name = QStringLiteral("Form ") + QString::number(project ? project->PageControl->count() : 1);
    PropertySet = PropertySets::DBForm();
    ReportTable = nullptr;
    Host = nullptr;
    if (project) {
        const int index = project->PageControl->indexOf(tab);
        if (index >= 0)
            project->PageControl->setTabText(index, Name);
    }
    CollectPropertyRows();
    CreateHeaderFooter();
    // ListName is derived from Name, so it must come after Name is set.
    Children->ListName = Name + Texts(130);
    CurrentList = Children.get();
    NeedsLayout = false;
    GroupFilter.DateLevel = 3;
}

TDynDBForm::~TDynDBForm()
{
    // The shared CurrentForm is cleared so that nothing keeps pointing at this destroyed form.
    if (CurrentForm == this)
        CurrentForm = nullptr;
    // The children (header and footer among them) go while the form is still whole.
    Children->Clear();
    Header = nullptr;
    Footer = nullptr;
}

// Returns without doing anything when either part already exists or no form parts are installed,
// so a second call never makes a second header.
void TDynDBForm::CreateHeaderFooter()
{
    TFormParts* parts = FormParts();
    if (Header || Footer || !parts)
        return;
    // The parts are created while this form is current; afterwards the caller's current form is
    // put back.
    TDynDBForm* previous = CurrentForm;
    CurrentForm = this;
    Header = TKindPtr<THeader>(parts->CreateHeader(this, false));
    // CreateHeader with true yields the footer.
    Footer = TKindPtr<TFooter>(parts->CreateHeader(this, true));
    CurrentForm = previous;
    TDynPanel* header = Header.Panel();
    TDynPanel* footer = Footer.Panel();
    Children->Add(header);
    Children->Add(footer);
    header->Name = Name + QStringLiteral(" Header");
    footer->Name = Name + QStringLiteral(" Footer");
    // Both parts start switched off and hidden; LoadEntry later switches them on from the saved
    // flags.
    HeaderOn = FooterOn = false;
    header->hide();
    footer->hide();
}

void TDynDBForm::UpdateLayout()
{
    TDynForm::UpdateLayout();
    // While loading, only the base layout runs; header and footer are laid out only when they are
    // switched on.
    if (Loading)
        return;
    if (Header && HeaderOn)
        Header.Panel()->UpdateLayout();
    if (Footer && FooterOn)
        Footer.Panel()->UpdateLayout();
}

void TDynDBForm::MouseMoved(int x, int y, QPoint screen, Qt::MouseButtons buttons)
{
    // The rulers' marks follow the mouse over the page.
    if (RulersVisible)
        if (auto* d = Designer())
            d->ShowMousePosition(x, y);
    TDynForm::MouseMoved(x, y, screen, buttons);
}

bool TDynDBForm::HasHeaderFooterOn(Int32 code) const
{
    // kcHeader gives HeaderOn and kcFooter gives FooterOn; any other code gives false.
    return code == kcHeader ? HeaderOn : code == kcFooter ? FooterOn : false;
}

void TDynDBForm::SetObjectName(const QString& text)
{
    Name = text;
    // Without a project or tab, or when the tab is not in the page control (index -1), only Name
    // changes.
    if (Project && Tab) {
        const int index = Project->PageControl->indexOf(Tab);
        if (index >= 0)
            Project->PageControl->setTabText(index, Name);
    }
}

void TDynDBForm::Activate()
{
    TDynForm::Activate();
    // Activation points the shared selection, current list, parent and form at this form. The grid
    // step comes from this form, and snapping comes from the global setting.
    SelectedObject = this;
    CurrentList = Children.get();
    CurrentParent = this;
    CurrentForm = this;
    GridStep = GridPixels;
    SnapToGrid = ::SnapToGrid;
    CompletePendingLayout();
}

void TDynDBForm::CompletePendingLayout()
{
    // This runs once per load: NeedsLayout is cleared before the work, so a second call returns at
    // once. Loading is cleared first because UpdateLayout returns early while Loading is set.
    if (!NeedsLayout)
        return;
    Loading = false;
    NeedsLayout = false;
    SetPageGeometry(PrintMargins);
    UpdateLayout();
    UpdateChildren(this);
    show();
    ShowChildren(this, true);
}

void TDynDBForm::ToggleSerialPrint()
{
    const bool previous = SerialPrint;
    SerialPrint = !SerialPrint;
    // GroupPrint takes the old SerialPrint value, so turning serial printing on turns group
    // printing off. Example: Serial false becomes true, and Group becomes false.
    GroupPrint = previous;
}

void TDynDBForm::ToggleGroupPrint()
{
    // Without a report that has group columns, GroupPrint is forced true first, so the toggle
    // always ends with GroupPrint false, SerialPrint true and the group filter reset.
    if (!Report() || !Report()->HasGroupColumns())
        GroupPrint = true;
    const bool previous = GroupPrint;
    GroupPrint = !GroupPrint;
    SerialPrint = previous;
    if (GroupPrint) {
        BuildGroupFilter();
    } else {
        GroupFilter.Field = nullptr;
        GroupFilter.FieldName = Texts(274);
        ResetGroupFilter();
    }
}

void TDynDBForm::SetModeA(quint8 value)
{
    TDynForm::SetModeA(value);
    // The mode value becomes the group filter's date level, and the groups are rebuilt with it.
    GroupFilter.DateLevel = value;
    BuildGroupFilter();
}

TReportLink* TReportLink::Of(TDynPanel* table)
{
    // Yields nil for a nil table or a table that is not a TReportLink.
    return dynamic_cast<TReportLink*>(table);
}

TReportLink* TDynDBForm::Report() const
{
    return TReportLink::Of(ReportTable);
}

void TDynDBForm::AddDataRows()
{
    // The rows are OR-ed into the set, so repeated calls leave the set unchanged.
    PropertySet |= MakePropertySet({11, 88, 90});
    CollectPropertyRows();
}

void TDynDBForm::BindDataSource(TCloneDataSource* source)
{
    TDynForm::BindDataSource(source);
    if (!DataSource)
        return;
    // The filter at bind time is the base that every group filter builds on and that
    // RestoreSavedFilter returns to.
    SavedFilter = DataSource->DataSet ? DataSource->DataSet->Filter() : QString();
    AddDataRows();
    // While loading, the label sheets among the children are not rebound.
    if (Loading)
        return;
    // Label sheets print the records of their form's source.
    for (int i = 0; i < Children->Count(); ++i)
        if (TDynPanel* child = Children->Panel(i); child && child->KindInfo.Code == kcDBEtikett)
            child->BindDataSource(DataSource);
}

void TDynDBForm::RestoreSavedFilter()
{
    TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
    // Only an active data set is touched, and the filter is set only when it differs, which avoids
    // a needless refilter.
    if (!ds || !ds->Active())
        return;
    if (ds->Filter() != SavedFilter)
        DataSource->SetFilterText(SavedFilter);
}

void TDynDBForm::BuildGroupFilter()
{
    TReportLink* report = Report();
    // Without group printing, the form still takes the report table's source when it has none of
    // its own.
    if (!GroupPrint || !report || !report->HasGroupColumns()) {
        GroupFilter.Field = nullptr;
        GroupFilter.FieldName = Texts(274);
        if (!DataSource && ReportTable && ReportTable->DataSource)
            BindDataSource(ReportTable->DataSource);
        return;
    }
    // The saved filter comes back before PrepareGroups, so the groups are computed from the whole
    // source and not from the previous group's filter.
    RestoreSavedFilter();
    report->PrepareGroups();
    GroupFilter.Field = report->GroupField();
    if (ReportTable->DataSource && ReportTable->DataSource != DataSource)
        BindDataSource(ReportTable->DataSource);
    if (!DataSource || !GroupFilter.Field)
        return;
    GroupFilter.FieldName = GroupFilter.Field->FieldName();
    DataSource->BuildGroups(GroupFilter);
    // With five groups the last index is 4.
    LastRecordIndex = DataSource->Groups.Count() - 1;
    if (Output)
        Output->SourceChanged(DataSource);
}

void TDynDBForm::ResetGroupFilter()
{
    if (!DataSource)
        return;
    RestoreSavedFilter();
    GroupFilter.Field = nullptr;
    GroupFilter.FieldName = Texts(274);
    // The groups are cleared and the source rewound. Linked views are refreshed and the report's
    // record count is dropped, so that the next paint recounts the unfiltered source.
    DataSource->ClearGroups();
    DataSource->Rewind();
    DataSource->RefreshLinked();
    if (TReportLink* report = Report())
        report->ForgetCount();
}

bool TDynDBForm::FilterToGroup(Int32 group)
{
    // A negative group index or a missing source is refused at once.
    if (!DataSource || group < 0)
        return false;
    RestoreSavedFilter();
    // The groups are rebuilt on every call, so the index refers to the current group list.
    BuildGroupFilter();
    const SGruppenFilter* g = DataSource->Group(group);
    if (!g || !GroupFilter.Field)
        return false;
    const TFieldType type = GroupFilter.Field->DataType();
    const bool dated = type == ftDate || type == ftDateTime || type == ftTimeStamp;
    // For date, date-time and timestamp fields the group's Value is used as the whole filter
    // expression. Other fields use the group's text from the list.
    GroupFilter.Value = dated ? g->Value : DataSource->Groups.Strings(group);
    GroupFilter.Caption = g->Caption;
    QString expression;
    // Each single quote is doubled. Example: a text field Name with value O'Neil gives [Name]
    // ='O''Neil'. Number fields are written unquoted, as in [Qty] =5.
    auto doubled = [](QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); };
    if (dated)
        expression = GroupFilter.Value;
    else if (IsTextType(type))
        expression = QStringLiteral("[") + doubled(GroupFilter.FieldName) + QStringLiteral("] ='")
                     + doubled(GroupFilter.Value) + QLatin1Char('\'');
    else
        expression = QStringLiteral("[") + GroupFilter.FieldName + QStringLiteral("] =") + GroupFilter.Value;
    // The saved filter is kept with AND. Example: "Active=1" gives "Active=1 AND [Qty] =5".
    if (!SavedFilter.isEmpty())
        expression = SavedFilter + QStringLiteral(" AND ") + expression;
    TDataSet* ds = DataSource->DataSet;
    // When the data set is already filtered by the same expression, nothing is reset.
    if (ds && ds->Filtered() && ds->Filter() == expression)
        return true;
    // A refused filter leaves the report's record count untouched; the count is dropped only once
    // the new filter is in place.
    if (!DataSource->SetFilterText(expression))
        return false;
    if (TReportLink* report = Report())
        report->ForgetCount();
    return true;
}

bool TDynDBForm::PrintNextGroup(Int32 group)
{
    if (!FilterToGroup(group))
        return false;
    // Each group starts at its first page.
    PageIndex = 0;
    if (Output) {
        Output->SetShowingGroup(true);
        Output->SetRecountNeeded(true);
        if (TCanvas* page = Output->FreshPage()) {
            // The fresh page is the one the group's first page goes on.
            const bool wasShowing = Output->ShowingGroup();
            PaintCanvas = page;
            PaintingForOutput = true;
            RecordCounter = 0;
            OutputPage = 0;
            PreviewMode = true;
            if (ReportTable)
                ReportTable->PaintTo(*page);
            PaintingForOutput = false;
            Output->SetShowingGroup(wasShowing);
        }
    }
    return true;
}

void TDynDBForm::EnableDataSources(bool value)
{
    if (!Project)
        return;
    // Only sources that have a data-source component are switched; other list items are skipped.
    for (TComponent* c : Project->DataSources.All())
        if (auto* source = dynamic_cast<TCloneDataSource*>(c); source && source->DataSource)
            source->DataSource->SetEnabled(value);
}

void TDynDBForm::DesignPaint(TCanvas& canvas)
{
    pleft = ptop = 0;
    // The first page, or serial printing, paints the full page in one pass. Later pages paint the
    // body and then the header and footer explicitly.
    if (PageIndex == 0 || SerialPrint) {
        TDynRichEdit::PaintTo(canvas);
    } else {
        PaintBody(canvas);
        if (Header)
            Header.Panel()->PaintTo(canvas);
        if (Footer)
            Footer.Panel()->PaintTo(canvas);
    }
    // The margin strips are painted last, so they lie over the content.
    for (TPageStrip* m : {MarginLeftPanel.get(), MarginTopPanel.get(), MarginRightPanel.get(),
                                    MarginBottomPanel.get()})
        m->Paint(canvas);
}

// ---- output ----

bool TDynDBForm::PrintingGroupByGroup() const
{
    // True during a printer run of PrintGroupsOnto, or while the preview shows a group.
    return GroupPrint && (printingGroups_ || (Output && Output->ShowingGroup()));
}

bool TDynDBForm::OutputsAllPages(const TCanvas& canvas) const
{
    // On the printer, every page is output when PrintAllPages is set or there is no preview. On a
    // preview canvas, every page is output only when a preview exists and PrintAllPages is set.
    if (canvas.IsPrinter())
        return PrintAllPages || !Output;
    return Output && PrintAllPages;
}

void TDynDBForm::PaintPage(TCanvas& canvas)
{
    pleft = ptop = 0;
    TDynRichEdit::PaintTo(canvas);
    for (TPageStrip* m : {MarginLeftPanel.get(), MarginTopPanel.get(), MarginRightPanel.get(),
                                    MarginBottomPanel.get()})
        m->Paint(canvas);
}

TCanvas* TDynDBForm::NewPageStep(TCanvas* current)
{
    // The first page of a run is the page the print began on.
    if (RecordCounter <= 0 || !current)
        return current;
    // On a printer with a document running, the new page is recorded as drawn, so StartPage will
    // not add another one.
    if (current->IsPrinter()) {
        TPrinter& printer = TPrinter::Get();
        if (printer.Printing()) {
            printer.NewPage();
            drawnDocument_ = printer.DocumentNumber();
            drawnPage_ = printer.PageNumber();
        }
        return printer.Canvas() ? printer.Canvas() : current;
    }
    if (Output)
        if (TCanvas* page = Output->FreshPage()) {
            PaintCanvas = page;
            return page;
        }
    return current;
}

bool TDynDBForm::ReportProgress(Int32 records, Int32 pages)
{
    if (Output)
        return Output->Progress(records, pages);
    // With neither a preview nor RunProgress set, the run always continues.
    return RunProgress ? RunProgress(records, pages) : true;
}

TCanvas* TDynDBForm::StartPage(TCanvas& canvas)
{
    if (canvas.IsPrinter()) {
        TPrinter& printer = TPrinter::Get();
        // With no document running, the document begins under the form's name. A failed BeginDoc
        // yields nil, and begunDocument_ lets PaintTo end the document it began.
        if (!printer.Printing()) {
            if (!printer.BeginDoc(Name))
                return nullptr;
            begunDocument_ = true;
        } else if (printer.DocumentNumber() == drawnDocument_ && printer.PageNumber() == drawnPage_) {
            // This form drew on the printer's page already: the next one is a new page.
            printer.NewPage();
        }
        // When the printer's page is one this form has not drawn on, that blank page is used as it
        // is.
        drawnDocument_ = printer.DocumentNumber();
        drawnPage_ = printer.PageNumber();
        TCanvas* c = printer.Canvas();
        PaintCanvas = c;
        return c;
    }
    // The preview's fresh page is used when one exists; otherwise drawing goes onto the given
    // canvas.
    if (Output)
        if (TCanvas* page = Output->FreshPage()) {
            PaintCanvas = page;
            return page;
        }
    return &canvas;
}

void TDynDBForm::PrintRecordPage(TCanvas& canvas, Int32 record)
{
    OutputPage = record;
    if (DataSource && DataSource->DataSet) {
        TDataSet* ds = DataSource->DataSet;
        // The data set is stepped from its first record up to record times, capped by
        // LastRecordIndex and Eof. Example: record 3 with LastRecordIndex 1 stops on record 1.
        // While the preview shows a group, the filtered set stays on its first record.
        ds->First();
        DataSource->Position = 0;
        if (!(Output && Output->ShowingGroup()))
            for (Int32 i = 0; i < record && i < LastRecordIndex && !ds->Eof(); ++i) {
                ds->Next();
                if (ds->Eof())
                    break;
                ++DataSource->Position;
            }
        // Linked controls are told to show the record now current.
        DataSource->NotifyLinked(0);
    }
    pleft = ptop = 0;
    TDynRichEdit::PaintTo(canvas);
    for (TPageStrip* m : {MarginLeftPanel.get(), MarginTopPanel.get(), MarginRightPanel.get(),
                                    MarginBottomPanel.get()})
        m->Paint(canvas);
}

void TDynDBForm::PrintRecordPages(TCanvas& canvas)
{
    if (!OutputsAllPages(canvas)) {
        if (TCanvas* page = StartPage(canvas))
            PrintRecordPage(*page, PageIndex);
        return;
    }
    // At least one page is printed: an empty source with LastRecordIndex -1 still prints record 0.
    // The run stops when StartPage fails or progress returns false.
    for (Int32 record = 0; record <= std::max(LastRecordIndex, 0); ++record) {
        TCanvas* page = StartPage(canvas);
        if (!page)
            return;
        PrintRecordPage(*page, record);
        // The same count is reported as records and pages, since each record has its own page.
        if (!ReportProgress(record + 1, record + 1))
            return;
    }
}

void TDynDBForm::PrintGroupsOnto(TCanvas& canvas)
{
    TReportLink* report = Report();
    if (!report || !DataSource)
        return;
    BuildGroupFilter();
    // The group count is taken once, after BuildGroupFilter; a group whose filter is refused is
    // skipped.
    const Int32 groups = DataSource->Groups.Count();
    // While this flag is set, PrintingGroupByGroup is true, so the report table leaves out its
    // group footer.
    printingGroups_ = true;
    for (Int32 g = 0; g < groups; ++g) {
        if (!FilterToGroup(g))
            continue;
        TCanvas* page = StartPage(canvas);
        if (!page)
            break;
        // The record counter starts again for each group.
        RecordCounter = 0;
        ReportTable->PaintTo(*page);
        if (report->RunCancelled())
            break;
    }
    printingGroups_ = false;
    // The source as it was bound: its own filter, no group list.
    RestoreSavedFilter();
    if (TReportLink* r = Report())
        r->ForgetCount();
}

void TDynDBForm::Dispatch(TCanvas& canvas)
{
    TReportLink* report = Report();
    if (SerialPrint) {
        PrintRecordPages(canvas);
    } else if (GroupPrint && report && report->HasGroupColumns() && !(Output && Output->ShowingGroup())) {
        // A preview that is being shown prints only the selected page.
        if (Output && Output->Showing() && !canvas.IsPrinter()) {
            if (TCanvas* page = StartPage(canvas))
                PrintRecordPage(*page, PageIndex);
        } else if (Output) {
            PageIndex = 0;
            // StartPage is called for its effect of beginning the document or fetching a fresh
            // page; the canvas itself is not used.
            if (TCanvas* page = StartPage(canvas))
                (void)page;
            if (DataSource)
                DataSource->Rewind();
            BuildGroupFilter();
            Output->ClearGroupChooser();
            // When a preview exists, it drives the group pages itself after the source is rewound
            // and the groups are rebuilt.
            Output->PrintGroupPages();
        } else {
            PrintGroupsOnto(canvas);
        }
    } else {
        TCanvas* page = StartPage(canvas);
        if (!page)
            return;
        OutputPage = PageIndex;
        // Report mode paints the report table. Data pages paint the page, moving to the first
        // record on page 0. Otherwise the design view is painted.
        if (ReportMode && report && ReportTable->DataSource) {
            ReportTable->PaintTo(*page);
        } else if (DataPages && DataSource) {
            if (PageIndex == 0)
                DataSource->MoveFirst();
            pleft = ptop = 0;
            TDynRichEdit::PaintTo(*page);
        } else {
            DesignPaint(*page);
        }
    }
    // The report decides the last page index after the run.
    if (DataSource && report)
        LastRecordIndex = report->LastPageIndex();
}

void TDynDBForm::PaintTo(TCanvas& canvas)
{
    // A paint onto the form's own surface is the design view and involves no output.
    const bool ownSurface = IsOwnSurface(canvas);
    PaintingForOutput = true;
    RecordCounter = 0;
    PaintCanvas = &canvas;
    RecalcFrames();
    TReportLink* report = Report();
    if (!ownSurface) {
        // The report table prints the records of its own source.
        if (report && ReportTable->DataSource && ReportTable->DataSource != DataSource)
            BindDataSource(ReportTable->DataSource);
        if (DataSource) {
            // With a report table, report mode is on and serial printing is off. Without one, the
            // last record index comes from the record count: 10 records give 9.
            if (report) {
                ReportMode = true;
                SerialPrint = false;
            } else if (DataSource->DataSet) {
                LastRecordIndex = DataSource->DataSet->RecordCount() - 1;
            }
        }
    }
    BorderFrame->StoreLogical();
    if (ownSurface) {
        PaintingForOutput = false;
        DesignPaint(canvas);
    } else {
        PreviewMode = !canvas.IsPrinter();
        TDataSet* ds = DataSource ? DataSource->DataSet : nullptr;
        // Bound controls keep still while the pages are printed, and follow again afterwards.
        if (ds)
            ds->DisableControls();
        // Cleared before the dispatch, so that only a document begun in this paint is ended below.
        begunDocument_ = false;
        Dispatch(canvas);
        // Without a preview a print onto the printer is the whole run: the source gets its own
        // order back.
        if (!Output && canvas.IsPrinter())
            if (TReportLink* r = Report())
                r->EndRun();
        if (ds && ds->ControlsDisabled())
            ds->EnableControls();
        OutputPage = 0;
    }
    // Header and footer lead the list.
    if (TDynPanel* header = Header.Panel(); header && Children->IndexOf(header) != 0) {
        Children->Unlink(header);
        Children->InsertAt(0, header);
    }
    if (TDynPanel* footer = Footer.Panel(); footer && Children->IndexOf(footer) != 1) {
        Children->Unlink(footer);
        Children->InsertAt(1, footer);
    }
    PaintingForOutput = false;
    // A document this paint began ends with it; one the caller began stays open for it.
    if (begunDocument_) {
        begunDocument_ = false;
        TPrinter::Get().EndDoc();
    }
}

// ---- the form entry of a project file ----

void TDynDBForm::SaveEntry()
{
    // A form read but never shown is laid out first, so that what it saves is what it shows.
    CompletePendingLayout();
    // The fields must be written in exactly the order LoadEntry reads them. The leading DataPages
    // byte is read by the entry's ReadLeading and handed to LoadEntry.
    TMemoryStream& s = Stream();
    s.WriteByte(DataPages ? 1 : 0);
    TDynRichEdit::SaveToStream();
    // Four reserved Int32 zeros keep the record layout; LoadEntry reads them and throws them away.
    for (int i = 0; i < 4; ++i)
        WriteFieldValue<Int32>(0);
    WriteFieldValue<Int32>(GridPixels);
    WriteFieldBool(ShowGrid);
    WriteFieldValue<Int32>(ZoomIndex);
    WriteFieldBool(HeaderOn);
    WriteFieldBool(FooterOn);
    WriteFieldBool(SerialPrint);
    WriteFieldBool(ReportMode);
    WriteText(s, GroupFilter.FieldName);
    WriteText(s, GroupFilter.Value);
    WriteText(s, GroupFilter.Caption);
    WriteFieldValue<quint8>(GroupFilter.DateLevel);
    CloseRecord();
}

void TDynDBForm::LoadEntry(quint8 dataPages)
{
    DataPages = dataPages != 0;
    TDynRichEdit::LoadFromStream();
    TMemoryStream& s = Stream();
    for (int i = 0; i < 4; ++i) {
        Int32 reserved = 0;
        ReadFieldValue(reserved);
    }
    ReadFieldValue(GridPixels);
    ReadFieldBool(ShowGrid);
    ReadFieldValue(ZoomIndex);
    ReadFieldBool(HeaderOn);
    ReadFieldBool(FooterOn);
    ReadFieldBool(SerialPrint);
    ReadFieldBool(ReportMode);
    GroupFilter.FieldName = ReadText(s);
    GroupFilter.Value = ReadText(s);
    GroupFilter.Caption = ReadText(s);
    ReadFieldValue(GroupFilter.DateLevel);
    // Without form parts, the saved on flags are kept but not applied to any panel.
    if (TFormParts* parts = FormParts()) {
        if (Header)
            parts->SwitchOn(Header.Panel(), HeaderOn);
        if (Footer)
            parts->SwitchOn(Footer.Panel(), FooterOn);
    }
    GrowWithBorder = false;
    Background->lower();
    SetObjectName(Name);
    // Layout is deferred until Activate or SaveEntry calls CompletePendingLayout.
    NeedsLayout = true;
    LastRecordIndex = 0;
    // A form read with a data source offers the rows that go with one.
    if (DataSource) {
        SavedFilter = DataSource->DataSet ? DataSource->DataSet->Filter() : QString();
        AddDataRows();
    }
}

namespace {
// The database form entry: one byte before the record, then the form's own complete routines.
TKindEntry DBFormKind()
{
    TKindEntry e;
    e.Code = kcDBForm;
    e.Creation = TCreationRule::AlwaysNew;
    e.Adding = TAddRule::AddAsForm;
    // The byte is stored in std::any, and Load casts it back with std::any_cast<quint8>. That cast
    // succeeds only if the stored type is exactly quint8.
    e.ReadLeading = [](TMemoryStream& s) -> std::any { return s.ReadByte(); };
    e.Create = [](TComponent*, QWidget*, const std::any&) -> TComponent* {
        TDYNProject* project = TDYNProject::Current();
        // A form can be created only while a project is current; otherwise EStreamError is thrown.
        if (!project)
            throw EStreamError("a form entry outside a project");
        return project->NewForm();
    };
    e.Save = [](TComponent* o) { KindObject<TDynDBForm>(o, kcDBForm).SaveEntry(); };
    e.Load = [](TComponent* o, const std::any& leading) {
        KindObject<TDynDBForm>(o, kcDBForm).LoadEntry(std::any_cast<quint8>(leading));
    };
    // The form belongs to its project from the moment it is created.
    e.Discard = [](TComponent* o) {
        // A form that has a project is handed back to it through DiscardForm; anything else is
        // deleted directly.
        auto* form = dynamic_cast<TDynDBForm*>(o);
        if (form && form->Project)
            form->Project->DiscardForm(form);
        else
            delete o;
    };
    return e;
}
const TKindRegistrar registerDBForm(DBFormKind());
} // namespace
