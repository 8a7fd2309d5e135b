#pragma once
// What a dataset wrapper tells the objects bound to one of its fields. The wrapper lists them
// (TCloneSource::Link) and calls them on every move, sort, filter and change; it knows nothing
// else of them. The common object of the object layer implements it.
#include <QString>

class TCloneSource;
class TField;

class TBoundObject {
public:
    virtual ~TBoundObject() = default;
    // The name of the field the object is bound to.
    virtual QString BoundFieldName() const = 0;
    // The wrapper reopened its dataset: the object's field is now this one (nil when it is gone);
    // a found field's value is read.
    virtual void TakeBoundField(TField* field) = 0;
    // The wrapper is going: an object bound to it drops its wrapper and its field.
    virtual void SourceGone(const TCloneSource* source) = 0;
    // The record moved (the event numbers of TCloneSource::NotifyLinked).
    virtual void SourceEvent(int event, qint64 info) = 0;
    // The data changed (a filter, a sort, an edit).
    virtual void SourceDataChanged() = 0;
    // The object shows its data again.
    virtual void SourceRepaint() = 0;
};
