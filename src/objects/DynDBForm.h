#pragma once
// TDynDBForm: the database form: a page of the project with header, footer, an optional report
// table and the print modes that decide how it is printed or previewed.
#include "data/CloneTable.h"
#include "objects/DynForm.h"
#include "objects/KindPtr.h"
#include "platform/StringList.h"
#include <functional>

class THeader;
class TFooter;
class TFormTab;
class TDYNProject;
class TPageOutput;
class TReportLink;

class TDynDBForm : public TDynForm {
    Q_OBJECT
public:
    // Creates the form on a new page of the project's page control.
    TDynDBForm(TDYNProject* project, TFormTab* tab);
    ~TDynDBForm() override;

    TFormTab* Tab = nullptr;
    TDYNProject* Project = nullptr;
    // Made by the installed form parts (FormParts.h); nil without them.
    TKindPtr<THeader> Header;
    TKindPtr<TFooter> Footer;
    bool HeaderOn = false, FooterOn = false;
    TDynPanel* ReportTable = nullptr;
    bool SerialPrint = false, GroupPrint = false, DataPages = false, ReportMode = false;
    Int32 LastRecordIndex = 0;
    Int32 PageIndex = 0;
    Int32 RecordCounter = 0;
    // The page being output now (0 for the first): the page the header and footer ask about
    // when they print only from the second page on. Printing every page advances it, while the
    // selected PageIndex stays.
    Int32 OutputPage = 0;
    bool NeedsLayout = false;
    QString SavedFilter;
    SGruppenFilter GroupFilter;
    TStringList GroupValues;
    // The preview showing this form while it is open, or nil (PageOutput.h).
    TPageOutput* Output = nullptr;
    // Where a long run without a preview reports how far it got (records, pages); false stops it.
    std::function<bool(Int32 records, Int32 pages)> RunProgress;

    void Activate() override;
    void UpdateLayout() override;
    void MouseMoved(int x, int y, QPoint screen, Qt::MouseButtons buttons) override;
    void SetModeA(quint8 value) override;
    void BindDataSource(TCloneDataSource* source) override;
    void PaintTo(TCanvas& canvas) override;
    void SetObjectName(const QString& text) override;
    bool HasHeaderFooterOn(Int32 code) const override;

    void CreateHeaderFooter();
    // Lays out a form that was loaded and not yet shown.
    void CompletePendingLayout();
    void ToggleSerialPrint();
    void ToggleGroupPrint();
    void BuildGroupFilter();
    void ResetGroupFilter();
    // Prints the group the preview chose (its index in the data source's group list); false when
    // the data source did not take the group's filter.
    bool PrintNextGroup(Int32 group);
    // The data-source components of every data source are enabled or disabled.
    void EnableDataSources(bool value);
    // The design view: the page with its objects, header, footer and margin strips.
    void DesignPaint(TCanvas& canvas);

    // ---- what the report run asks of its form ----
    // The report table as its link, or nil.
    TReportLink* Report() const;
    // Whether a paint onto this canvas outputs every page (the printer without a preview, or
    // PrintAllPages), rather than the selected page alone.
    bool OutputsAllPages(const TCanvas& canvas) const;
    // The page painter: the form's page with header, footer and every object but the busy
    // report table, then the margin strips.
    void PaintPage(TCanvas& canvas);
    // The new-page step before a page of a run is drawn: from the second page on, a new page of
    // the printer or a fresh page of the preview. The canvas to draw the page on.
    TCanvas* NewPageStep(TCanvas* current);
    // Reports how far a run got (the preview's progress, else RunProgress); false stops it.
    bool ReportProgress(Int32 records, Int32 pages);

    // The complete routines of the form entry in a project file.
    void SaveEntry();
    void LoadEntry(quint8 dataPages);

private:
    // The print dispatch of an output paint (printer or preview).
    void Dispatch(TCanvas& canvas);
    // Starts a page of output: on the printer the document begins or a new page starts, on the
    // preview a fresh page comes; the canvas to draw on.
    TCanvas* StartPage(TCanvas& canvas);
    // One record per page: the record index's page (all of them onto the printer).
    void PrintRecordPages(TCanvas& canvas);
    void PrintRecordPage(TCanvas& canvas, Int32 record);
    // Every group of the report table with its pages, group by group, onto the printer.
    void PrintGroupsOnto(TCanvas& canvas);
    // Filters the data source to one group of its group list; false when it did not take it.
    bool FilterToGroup(Int32 group);
    // Puts the filter back that the data source had when it was bound.
    void RestoreSavedFilter();
    // The print-row set of a form bound to a data source ("Serialprint", "Filter", "Sort").
    void AddDataRows();

    // The printer page this form last drew on (document number, page number), to tell whether
    // the printer's current page is still blank; and whether this paint began the document.
    int drawnDocument_ = -1, drawnPage_ = -1;
    bool begunDocument_ = false;
    // A group-by-group print onto the printer is under way (the preview's group print otherwise).
    bool printingGroups_ = false;

public:
    // Printing group by group: the report table leaves out its "Groupfooter".
    bool PrintingGroupByGroup() const;
};
