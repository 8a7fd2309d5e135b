#pragma once
// Objects of a project kept as the bytes of their own record and put back from them: what the
// designer's undo history stores. An object is found again by its path (the indexes of the lists
// that lead to it from the project), since putting an object back makes a new one in its place.
//
// Every object of a form, header, footer or panel (the containers the user places objects in)
// has a path of its own; an object inside another kind (a cell of a grid, a field in a report row)
// is kept and put back with the nearest object around it that has one (ChangeTargetOf).
#include "objects/BilderListe.h"
#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

class TDynPanel;
class TDYNProject;

// The indexes of the lists from the project to an object: the form's index among the project's
// forms, then the index in each container's list.
using TObjectPath = std::vector<int>;

// A picture of the project's list as it was when a snapshot was taken: the entry and a copy of
// its data, so that the entry can be made again when it has gone meanwhile.
struct TSnapshotPicture {
    const TBKImage* Entry = nullptr; // compared, never followed unless the list still holds it
    QString FileName, ShortName;
    TBKImage::TGraphicKind Kind = TBKImage::TGraphicKind::Empty;
    QImage Bitmap;
    QByteArray RawData;
};

// An object's complete record (its kind descriptor and the kind's save routine, its children
// with it) and the project's picture list its picture indexes refer to.
struct TObjectSnapshot {
    QByteArray Record;
    std::vector<TSnapshotPicture> Pictures;
    bool Empty() const { return Record.isEmpty(); }
    bool operator==(const TObjectSnapshot& o) const { return Record == o.Record; }
};

// Whether objects inside this one are each kept on their own: forms, headers, footers, panels.
bool HoldsPlacedObjects(const TDynPanel* container);
// The object's path in the project; false when it has none (the project, the designer, an object
// outside the project's forms or inside another kind's parts).
bool PathOf(const TDynPanel* object, TObjectPath& path);
// The object at a path, or nil.
TDynPanel* ObjectAt(TDYNProject* project, const TObjectPath& path);
// The object a change of this one is kept with: itself when it has a path, else the nearest
// container that has one; nil for objects outside the project's forms.
TDynPanel* ChangeTargetOf(TDynPanel* object);
// Whether a change of target covers the object: it is the target or lies inside it.
bool Covers(const TDynPanel* target, const TDynPanel* object);

// The object as it is now. Throws EStreamError when the kind cannot write it.
TObjectSnapshot TakeSnapshot(TDynPanel* object);

// Puts the snapshot back at the path, laid out and shown as the designer shows it. "Replace": an
// object is at the path and becomes the snapshot (a form, header or footer is read again in
// place, any other object is freed and made anew); "Insert": the object is made at the path;
// "Remove" frees the object at the path (the snapshot is not used). Returns the object put back
// (for Remove: its container, or nil for a form). Throws EStreamError when the path does not
// lead where it should or the record cannot be read.
TDynPanel* ReplaceAt(TDYNProject* project, const TObjectPath& path, const TObjectSnapshot& snapshot);
TDynPanel* InsertAt(TDYNProject* project, const TObjectPath& path, const TObjectSnapshot& snapshot);
TDynPanel* RemoveAt(TDYNProject* project, const TObjectPath& path);

// One use of each picture of the project's list that is in use now, held until Release (or the
// end of the hold), so that a picture an undo step needs stays in the list where it was.
class TPictureHold {
public:
    TPictureHold() = default;
    ~TPictureHold() { Release(); }
    TPictureHold(const TPictureHold&) = delete;
    TPictureHold& operator=(const TPictureHold&) = delete;
    // Holds every entry of the current project's list that is in use now.
    void Take();
    void Release();
    bool Holding() const { return !held_.empty(); }

private:
    std::vector<TBKImage*> held_;
};
