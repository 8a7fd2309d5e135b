#pragma once
// TReportLink: what a database form asks of its report table, a kind above the object layer.
// The report table implements it; the form reaches it through its ReportTable.
#include "platform/Types.h"

class TCanvas;
class TField;
class TDynPanel;

class TReportLink {
public:
    virtual ~TReportLink() = default;
    // The table has group columns.
    virtual bool HasGroupColumns() const = 0;
    // The field of the first group column, or nil.
    virtual TField* GroupField() const = 0;
    // Pages of the last counting pass minus one (-1 for none).
    virtual Int32 LastPageIndex() const = 0;
    // Before group printing: the data source is put in the order of the group columns.
    virtual void PrepareGroups() = 0;
    // The next run counts its pages again (the data changed under the table).
    virtual void ForgetCount() = 0;
    // After the runs of a preview: the data source gets its own order back.
    virtual void EndRun() = 0;
    // The table's own run is under way (it asked the form to paint its page).
    virtual bool RunBusy() const = 0;
    // The last run was cancelled through the progress report.
    virtual bool RunCancelled() const = 0;

    // The report link of an object, or nil.
    static TReportLink* Of(TDynPanel* table);
};
