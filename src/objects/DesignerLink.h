#pragma once
// What objects ask of the designer. The designer registers itself here; while no designer
// exists every call is skipped, so objects work on their own (tests, the batch tool).
#include "platform/Types.h"
#include <QPoint>
#include <QString>

class QWidget;
class TDynForm;
class TDynPanel;
class TDYNSimpelPanel;

class TDesignerLink {
public:
    virtual ~TDesignerLink() = default;
    virtual void ShowHandles(TDYNSimpelPanel* object) = 0;         // move the resize handles onto it
    virtual void HideHandles() = 0;                            // a move began
    virtual void ReportPosition(int left, int top, int width, int height) = 0;
    virtual void RefreshDesigner() = 0;                        // handles and property values
    virtual void ShowPropertyRows(TDynPanel* object) = 0;      // the rows of its property set
    virtual void HidePropertyPage() = 0;
    virtual void EnableObjectMenu(bool canCopy) = 0;
    virtual void SetFormMoving(bool moving) = 0;
    virtual void PopupContextMenu(QPoint screenPos) = 0;
    virtual void ObjectDestroyed(TDynPanel* object) = 0;
    virtual void RefillPictureChooser() = 0;
    virtual void SaveObject(TDynPanel* object, bool askName) = 0;

    // The designer's rulers and help lines; a designer without them keeps these defaults.
    // The form's zoom changed: the rulers are redrawn beside it and the form moves beside them.
    // False when the designer has no rulers out.
    virtual bool PlaceBesideRulers(TDynForm* form) { return false; }
    // The rulers' marks follow the mouse over the page (the form's pixels).
    virtual void ShowMousePosition(int x, int y) {}
    // A ruler, help-line guide or help line is going with the page it lies on: the designer
    // forgets it.
    virtual void AidDestroyed(QWidget* aid) {}
    // The list of objects the designer offers changed (a grid renamed its cells).
    virtual void RefreshObjectList() {}

    // The one entry point of every change of the project, so that the designer's undo history
    // keeps it as one step: ChangeBegins before the first modification of the object (and of
    // whatever lies inside it), with the name of the action ("Move"), ChangeEnds when the action
    // is over. Pairs nest; the outermost pair is the step. An object that starts a change itself
    // (a drag on its own widget) calls them as the designer's commands do; TChangeScope pairs them.
    virtual void ChangeBegins(TDynPanel* object, const QString& action) {}
    virtual void ChangeEnds() {}
};

// Begins a change of the object in its constructor and ends it in its destructor (no designer:
// nothing).
class TChangeScope {
public:
    TChangeScope(TDynPanel* object, const QString& action);
    ~TChangeScope();
    TChangeScope(const TChangeScope&) = delete;
    TChangeScope& operator=(const TChangeScope&) = delete;

private:
    TDesignerLink* link_;
};

TDesignerLink* Designer();
void SetDesignerLink(TDesignerLink* link);
