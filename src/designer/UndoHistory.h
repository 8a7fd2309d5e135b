#pragma once
// TUndoHistory: the designer's undo and redo. Every change of the project is one step of a
// QUndoStack. A step keeps the objects it changed as the bytes of their own record before and
// after (ObjectSnapshot.h), so that every kind is covered without a command of its own: an
// object made has no record before, an object removed none after. The project's own fields
// (name, date, work directory, embedded pictures) are kept by a command of their own.
//
// Changes reach the history through one entry point, Begin and End (the designer's
// TDesignerLink::ChangeBegins and ChangeEnds call them): Begin before the first modification of
// an object, with the name of the action, End when the action is over. Pairs nest; the outermost
// pair is the step, named after its action and the object ("Move Label3"). Objects made and
// removed by the designer's commands go through Insert and Remove.
//
// Saving marks the clean state: Modified follows it (and stays set by changes the history does
// not keep, such as the zoom). The history holds at most StepLimit steps, the oldest go first,
// and is emptied when the project goes (New, Open, Delete project).
#include "objects/ObjectSnapshot.h"
#include <QObject>
#include <QPointer>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

class TDynPanel;
class TObjectgenerator;
class TUndoStep;

class TUndoHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int StepLimit = 100;

    explicit TUndoHistory(TObjectgenerator* designer);
    ~TUndoHistory() override;

    QUndoStack Stack;

    // ---- recording ----
    // A change of the object (and whatever lies inside it) begins; merge: a step of the same
    // action on the same object right before this one takes this one in (keys held down).
    void Begin(TDynPanel* object, const QString& action, bool merge = false);
    void End();
    // Whether a change has begun and not ended.
    bool Open() const { return depth_ > 0; }
    // The object is being freed: a change begun on it is not read from it any more.
    void Forget(const TDynPanel* object);
    // Runs a change of the object as one step.
    void Change(TDynPanel* object, const QString& action, const std::function<void()>& change);
    // Runs make, which adds an object to the container (nil: a form to the project) and returns
    // it, as one step.
    void Insert(TDynPanel* container, const QString& action, const std::function<TDynPanel*()>& make);
    // Runs remove, which takes the object out of its container and frees it, as one step.
    void Remove(TDynPanel* object, const QString& action, const std::function<void()>& remove);

    // ---- the commands ----
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The menu entries: "Undo" and "Redo", followed by the step's name when there is one.
    QString UndoText() const;
    QString RedoText() const;
    // The project was saved: this is the clean state.
    void MarkSaved();
    // Forgets every step (the project goes). keepModified: Modified stays as it is.
    void Clear(bool keepModified = false);

    // Every value assigned to Modified passes here.
    void ModifiedSet(bool value);

    // ---- what the steps use ----
    TObjectgenerator* Designer() const { return designer_; }
    // Runs a step's undo or redo; the step names the object to select afterwards.
    void Apply(const std::function<TDynPanel*()>& apply);
    bool MayMerge(const TUndoStep* step) const { return step == lastPushed_ || step == pushing_; }

signals:
    // The steps changed (a step recorded, undone, redone, the history emptied).
    void Changed();

private:
    void Sync();
    void Push(TUndoStep* step);
    // Undo (back) or Redo.
    void Step(bool back);

    TObjectgenerator* designer_;
    int depth_ = 0;
    std::unique_ptr<TUndoStep> open_;
    bool openFailed_ = false;   // a change of the open step could not be recorded
    bool setInStep_ = false;    // Modified was set while the step was open
    bool outside_ = false;      // changes the history does not keep, since the last save
    bool syncing_ = false;
    bool applying_ = false;
    bool applyFailed_ = false;
    const TUndoStep* lastPushed_ = nullptr;
    const TUndoStep* pushing_ = nullptr;
};
