// The designer's undo history: the steps, the two kinds of change they keep, and what undo and
// redo do to the designer.
#include "designer/UndoHistory.h"
#include "designer/Objectgenerator.h"
#include "objects/DYNProject.h"
#include "objects/ProjectContext.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "shell/KindInfo.h"
#include "shell/Texts.h"
#include "shell/Variable.h"

// ---- the changes a step keeps ----

namespace {

class TStepPart {
public:
    virtual ~TStepPart() = default;
    // The state after the action is taken; false when the part changed nothing.
    virtual bool Finish() = 0;
    // Each returns the object to select afterwards (nil: none in particular).
    virtual TDynPanel* Undo(TObjectgenerator& d) = 0;
    virtual TDynPanel* Redo(TObjectgenerator& d) = 0;
    // The object whose change the part keeps, while it is being recorded.
    virtual const TDynPanel* Recorded() const { return nullptr; }
    // Takes in the same change made again right after (keys held down); false when it cannot.
    virtual bool Absorb(const TStepPart&) { return false; }
    virtual bool Unchanged() const { return false; }
    // The object is being freed.
    virtual void Forget(const TDynPanel*) {}
};

// The code of the kind a snapshot holds.
Int32 KindCodeOf(const TObjectSnapshot& s)
{
    TKindInfo kind;
    return TKindInfo::FromBytes(s.Record.left(TKindInfo::Size), kind) ? kind.Code : -1;
}

// The object at the path must be of the snapshot's kind: otherwise the project changed in a way
// the history did not see, and nothing is put back.
void Expect(TDYNProject* project, const TObjectPath& path, const TObjectSnapshot& s)
{
    const TDynPanel* o = ObjectAt(project, path);
    if (!o || o->KindInfo.Code != KindCodeOf(s))
        throw EStreamError("the project no longer holds the object the undo history kept");
}

// One object's record before and after the action: a change (both), an object made (after
// only) or an object removed (before only). The object is found by its path each time.
class TRecordChange : public TStepPart {
public:
    // A change of the object begins: its record now.
    static std::unique_ptr<TRecordChange> Changing(TDynPanel* object)
    {
        auto c = std::make_unique<TRecordChange>(object);
        c->hasBefore_ = c->hasAfter_ = true;
        c->TakeBefore();
        return c;
    }
    // The object was made: its record is taken when the step ends.
    static std::unique_ptr<TRecordChange> Made(TDynPanel* object)
    {
        auto c = std::make_unique<TRecordChange>(object);
        c->hasAfter_ = true;
        return c;
    }
    // The object is about to go.
    static std::unique_ptr<TRecordChange> Removing(TDynPanel* object)
    {
        auto c = std::make_unique<TRecordChange>(object);
        c->hasBefore_ = true;
        c->TakeBefore();
        return c;
    }

    explicit TRecordChange(TDynPanel* object) : live_(object) {}

    bool Finish() override
    {
        if (!hasAfter_) {
            // A removal happened when the object left its place.
            TObjectPath now;
            return !live_ || !PathOf(live_, now);
        }
        if (!live_) {
            // Changed away altogether: what is left to keep is that it went.
            hasAfter_ = false;
            return hasBefore_;
        }
        if (!PathOf(live_, pathAfter_))
            throw EStreamError("a changed object left the places the undo history knows");
        after_ = TakeSnapshot(live_);
        live_ = nullptr;
        return !Unchanged();
    }

    TDynPanel* Undo(TObjectgenerator& d) override { return Put(d, hasAfter_, pathAfter_, after_, hasBefore_, pathBefore_, before_); }
    TDynPanel* Redo(TObjectgenerator& d) override { return Put(d, hasBefore_, pathBefore_, before_, hasAfter_, pathAfter_, after_); }

    const TDynPanel* Recorded() const override { return live_; }
    void Forget(const TDynPanel* object) override
    {
        if (live_ == object)
            live_ = nullptr;
    }

    bool Absorb(const TStepPart& other) override
    {
        const auto* o = dynamic_cast<const TRecordChange*>(&other);
        if (!o || !hasBefore_ || !hasAfter_ || !o->hasBefore_ || !o->hasAfter_ || o->pathBefore_ != pathAfter_)
            return false;
        pathAfter_ = o->pathAfter_;
        after_ = o->after_;
        return true;
    }

    bool Unchanged() const override
    {
        return hasBefore_ && hasAfter_ && pathBefore_ == pathAfter_ && before_ == after_;
    }

private:
    void TakeBefore()
    {
        if (!PathOf(live_, pathBefore_))
            throw EStreamError("the object has no place the undo history knows");
        before_ = TakeSnapshot(live_);
    }

    // From the state "from" (the object at fromPath) to the state "to".
    static TDynPanel* Put(TObjectgenerator& d, bool hasFrom, const TObjectPath& fromPath, const TObjectSnapshot& from,
                          bool hasTo, const TObjectPath& toPath, const TObjectSnapshot& to)
    {
        TDYNProject* project = d.Project;
        if (hasFrom)
            Expect(project, fromPath, from);
        if (hasFrom && hasTo && fromPath == toPath)
            return ReplaceAt(project, toPath, to);
        TDynPanel* focus = hasFrom ? RemoveAt(project, fromPath) : nullptr;
        if (hasTo)
            focus = InsertAt(project, toPath, to);
        return focus;
    }

    QPointer<TDynPanel> live_;
    bool hasBefore_ = false, hasAfter_ = false;
    TObjectPath pathBefore_, pathAfter_;
    TObjectSnapshot before_, after_;
};

// The project's own fields, which are no object record: name, date, work directory and whether
// it embeds its pictures.
class TProjectChange : public TStepPart {
public:
    explicit TProjectChange(TObjectgenerator& d) : before_(Take(d)), d_(d) {}

    bool Finish() override
    {
        after_ = Take(d_);
        return !Unchanged();
    }
    TDynPanel* Undo(TObjectgenerator& d) override { return Put(d, before_); }
    TDynPanel* Redo(TObjectgenerator& d) override { return Put(d, after_); }
    bool Unchanged() const override { return before_ == after_; }

private:
    struct TFields {
        QString Name, CreatedText, ProjectWorkDir, WorkDir, BackupFileName;
        bool EmbedPictures = false;
        bool operator==(const TFields&) const = default;
    };

    static TFields Take(const TObjectgenerator& d)
    {
        const TDYNProject* p = d.Project;
        return {p->Name, p->CreatedText, p->ProjectWorkDir, WorkDir, d.BackupFileName, p->EmbedPictures};
    }

    static TDynPanel* Put(TObjectgenerator& d, const TFields& f)
    {
        TDYNProject* p = d.Project;
        p->Name = f.Name;
        p->CreatedText = f.CreatedText;
        p->ProjectWorkDir = f.ProjectWorkDir;
        WorkDir = f.WorkDir;
        d.BackupFileName = f.BackupFileName;
        p->EmbedPictures = f.EmbedPictures;
        if (p == TDYNProject::Current())
            ProjectContext().EmbedPictures = f.EmbedPictures;
        d.RefreshWindowTitle();
        return p;
    }

    TFields before_, after_;
    TObjectgenerator& d_;
};

} // namespace

// ---- the step ----

class TUndoStep : public QUndoCommand {
public:
    TUndoStep(TUndoHistory& history, const QString& text, bool merge)
        : QUndoCommand(text), history_(history), merge_(merge)
    {
    }

    std::vector<std::unique_ptr<TStepPart>> Parts;
    // The pictures the state before the step uses stay in the project's list while the step is
    // done, so that its undo finds them where they were.
    TPictureHold Holds;

    // Whether a change of the object is kept by the step already.
    bool Covered(const TDynPanel* object) const
    {
        for (const auto& part : Parts)
            if (const TDynPanel* kept = part->Recorded(); kept && Covers(kept, object))
                return true;
        return false;
    }
    void Forget(const TDynPanel* object)
    {
        for (auto& part : Parts)
            part->Forget(object);
    }
    bool HasProjectPart() const
    {
        for (const auto& part : Parts)
            if (dynamic_cast<const TProjectChange*>(part.get()))
                return true;
        return false;
    }

    void undo() override
    {
        history_.Apply([this] {
            TDynPanel* focus = nullptr;
            for (auto it = Parts.rbegin(); it != Parts.rend(); ++it)
                if (TDynPanel* o = (*it)->Undo(*history_.Designer()))
                    focus = o;
            return focus;
        });
        Holds.Release();
    }

    void redo() override
    {
        // The first redo is the action itself, done already when the step is recorded.
        if (recorded_) {
            recorded_ = false;
            return;
        }
        Holds.Take();
        history_.Apply([this] {
            TDynPanel* focus = nullptr;
            for (auto& part : Parts)
                if (TDynPanel* o = part->Redo(*history_.Designer()))
                    focus = o;
            return focus;
        });
    }

    int id() const override { return merge_ && history_.MayMerge(this) ? 1 : -1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = dynamic_cast<const TUndoStep*>(other);
        if (!o || o->text() != text() || Parts.size() != 1 || o->Parts.size() != 1 || !Parts[0]->Absorb(*o->Parts[0]))
            return false;
        setObsolete(Parts[0]->Unchanged());
        return true;
    }

private:
    TUndoHistory& history_;
    bool merge_;
    bool recorded_ = true;
};

// ---- the history ----

TUndoHistory::TUndoHistory(TObjectgenerator* designer) : QObject(designer), designer_(designer)
{
    Stack.setUndoLimit(StepLimit);
    connect(&Stack, &QUndoStack::indexChanged, this, [this] { Sync(); });
    connect(&Stack, &QUndoStack::cleanChanged, this, [this] { Sync(); });
}

TUndoHistory::~TUndoHistory()
{
    open_.reset();
    Stack.disconnect(this);
    Stack.clear();
}

void TUndoHistory::Begin(TDynPanel* object, const QString& action, bool merge)
{
    if (applying_)
        return;
    if (depth_++ == 0) {
        open_ = std::make_unique<TUndoStep>(*this, object ? action + QLatin1Char(' ') + object->Name : action, merge);
        openFailed_ = setInStep_ = false;
        open_->Holds.Take();
    }
    if (!object || !designer_->Project)
        return;
    try {
        if (object == designer_->Project) {
            if (!open_->HasProjectPart())
                open_->Parts.push_back(std::make_unique<TProjectChange>(*designer_));
            return;
        }
        TDynPanel* target = ChangeTargetOf(object);
        if (target && !open_->Covered(target))
            open_->Parts.push_back(TRecordChange::Changing(target));
    } catch (const std::exception&) {
        openFailed_ = true;
    }
}

void TUndoHistory::End()
{
    if (applying_ || depth_ == 0 || --depth_ > 0)
        return;
    std::unique_ptr<TUndoStep> step = std::move(open_);
    bool failed = openFailed_;
    std::erase_if(step->Parts, [&failed](const std::unique_ptr<TStepPart>& part) {
        try {
            return !part->Finish();
        } catch (const std::exception&) {
            failed = true;
            return true;
        }
    });
    if (failed) {
        // A change the history could not keep: the steps before it no longer fit the project.
        step.reset();
        Clear(true);
        outside_ = true;
        Sync();
        return;
    }
    if (step->Parts.empty()) {
        // Nothing the history keeps changed; what the action said of Modified stays.
        if (setInStep_)
            outside_ = true;
        return;
    }
    Push(step.release());
}

namespace {
// Begin and End around a piece of work, also when it throws.
class TStepScope {
public:
    TStepScope(TUndoHistory& h, TDynPanel* object, const QString& action) : h_(h) { h_.Begin(object, action); }
    ~TStepScope() { h_.End(); }
    TStepScope(const TStepScope&) = delete;
    TStepScope& operator=(const TStepScope&) = delete;

private:
    TUndoHistory& h_;
};
} // namespace

void TUndoHistory::Forget(const TDynPanel* object)
{
    if (open_)
        open_->Forget(object);
}

void TUndoHistory::Change(TDynPanel* object, const QString& action, const std::function<void()>& change)
{
    const TStepScope scope(*this, object, action);
    change();
}

void TUndoHistory::Insert(TDynPanel* container, const QString& action, const std::function<TDynPanel*()>& make)
{
    // Into a container that keeps its objects one by one the object is a step of its own;
    // anywhere else the object around it changes.
    const bool own = !container || (HoldsPlacedObjects(container) && ChangeTargetOf(container) == container);
    const bool opens = depth_ == 0;
    const TStepScope scope(*this, own ? nullptr : container, action);
    TDynPanel* made = make();
    if (!made || applying_ || !open_)
        return;
    if (opens)
        open_->setText(action + QLatin1Char(' ') + made->Name);
    if (!open_->Covered(made) && ChangeTargetOf(made) == made)
        open_->Parts.push_back(TRecordChange::Made(made));
}

void TUndoHistory::Remove(TDynPanel* object, const QString& action, const std::function<void()>& remove)
{
    const bool own = ChangeTargetOf(object) == object;
    const bool opens = depth_ == 0;
    const TStepScope scope(*this, own ? nullptr : object, action);
    if (open_ && !applying_) {
        if (opens)
            open_->setText(action + QLatin1Char(' ') + object->Name);
        if (own && !open_->Covered(object)) {
            try {
                open_->Parts.push_back(TRecordChange::Removing(object));
            } catch (const std::exception&) {
                openFailed_ = true;
            }
        }
    }
    remove();
}

void TUndoHistory::Push(TUndoStep* step)
{
    const TUndoStep* previous = lastPushed_;
    pushing_ = step;
    Stack.push(step); // may merge the step into the one before and free it
    pushing_ = nullptr;
    const QUndoCommand* top = Stack.index() > 0 ? Stack.command(Stack.index() - 1) : nullptr;
    lastPushed_ = top && (top == step || top == previous) ? static_cast<const TUndoStep*>(top) : nullptr;
    emit Changed();
}

// ---- undo and redo ----

bool TUndoHistory::CanUndo() const
{
    return !Open() && Stack.canUndo();
}

bool TUndoHistory::CanRedo() const
{
    return !Open() && Stack.canRedo();
}

void TUndoHistory::Undo()
{
    Step(true);
}

void TUndoHistory::Redo()
{
    Step(false);
}

void TUndoHistory::Step(bool back)
{
    if (!(back ? CanUndo() : CanRedo()) || AllLocked || !designer_->Project)
        return;
    lastPushed_ = nullptr;
    applyFailed_ = false;
    if (back)
        Stack.undo();
    else
        Stack.redo();
    if (applyFailed_) {
        // What could not be put back leaves the history behind the project.
        TDialogs::Get().MessageDlg(Texts(583), TMsgDlgType::Warning, mbOK);
        outside_ = true;
        Clear(true);
    }
}

void TUndoHistory::Apply(const std::function<TDynPanel*()>& apply)
{
    TObjectgenerator& d = *designer_;
    if (!d.Project)
        return;
    applying_ = true;
    d.HideAllHandles();
    d.CloseDropDown();
    QPointer<TDynPanel> focus;
    try {
        focus = apply();
    } catch (const std::exception&) {
        applyFailed_ = true;
    }
    applying_ = false;
    d.AfterHistoryStep(focus);
}

QString TUndoHistory::UndoText() const
{
    return CanUndo() ? Texts(190) + QLatin1Char(' ') + Stack.undoText() : Texts(190);
}

QString TUndoHistory::RedoText() const
{
    return CanRedo() ? Texts(580) + QLatin1Char(' ') + Stack.redoText() : Texts(580);
}

// ---- clean state and Modified ----

void TUndoHistory::MarkSaved()
{
    outside_ = false;
    Stack.setClean();
    Sync();
}

void TUndoHistory::Clear(bool keepModified)
{
    outside_ = keepModified && (outside_ || Modified);
    open_.reset();
    depth_ = 0;
    lastPushed_ = nullptr;
    Stack.clear();
    Sync();
    emit Changed();
}

void TUndoHistory::ModifiedSet(bool value)
{
    if (syncing_ || applying_)
        return;
    if (!value)
        outside_ = false;
    else if (depth_ > 0)
        setInStep_ = true;
    else
        outside_ = true;
}

void TUndoHistory::Sync()
{
    if (syncing_)
        return;
    syncing_ = true;
    Modified = !Stack.isClean() || outside_;
    syncing_ = false;
    emit Changed();
}
