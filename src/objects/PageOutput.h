#pragma once
// TPageOutput: what a database form and its report table ask of the window that shows printed
// pages (the preview, a kind above the object layer). The preview installs itself on the form it
// shows (TDynDBForm::Output) while it is open and takes itself off when it closes; a form without
// one prints onto the canvas it is given (the printer, or a page of a headless render).
#include "platform/Types.h"

class TCanvas;
class TCloneDataSource;

class TPageOutput {
public:
    virtual ~TPageOutput() = default;
    // A fresh white page surface for the next page; its canvas. The page labels and the layout
    // follow.
    virtual TCanvas* FreshPage() = 0;
    // The report table must run its counting pass before the next paint (set when the preview
    // opens and after a group view closed).
    virtual bool RecountNeeded() const = 0;
    virtual void SetRecountNeeded(bool value) = 0;
    // The page labels show the form's page index and last page index again.
    virtual void UpdatePageLabels() = 0;
    // The preview is shown (group print: the preview prints the record page itself).
    virtual bool Showing() const = 0;
    // The preview shows one chosen group (set while it prints a group it was asked for).
    virtual bool ShowingGroup() const = 0;
    virtual void SetShowingGroup(bool value) = 0;
    // The form's data source changed (the group list is built on it).
    virtual void SourceChanged(TCloneDataSource* source) = 0;
    // The group chooser is emptied; the preview prints the pages of the groups (group print onto
    // the printer).
    virtual void ClearGroupChooser() = 0;
    virtual void PrintGroupPages() = 0;
    // A long run reports how far it got; false asks the run to stop (Cancel).
    virtual bool Progress(Int32 records, Int32 pages) = 0;
};
