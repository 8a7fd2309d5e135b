#pragma once
// TDynDBEdit: an edit of one field of a data source on a form. On screen it hosts a data-aware
// edit the user types into; what is typed is written back to the record when the edit is left
// or with Enter. In the preview and on paper the object draws the field's text itself. Bound to
// a query whose rows cannot be changed, the edit is hidden and the object shows the text.
#include "grids/DynEdit.h"
#include "platform/db/DBControls.h"

class TLDBEdit : public TEditLook<TDBEdit> {
    Q_OBJECT
public:
    explicit TLDBEdit(QWidget* parent) : TEditLook<TDBEdit>(parent) {}
};

class TDynDBEdit : public TDynRichEdit {
    Q_OBJECT
public:
    TDynDBEdit(TComponent* owner, QWidget* parent);
    ~TDynDBEdit() override;

    // The hosted edit, owned.
    TLDBEdit* Edit = nullptr;

    // The bound field's text, empty without one.
    QString FieldText() const;

    void MeasureContent() override;
    void SetContentColor(TColor color) override;
    void PaintTo(TCanvas& canvas) override;
    void Repaint() override;
    void UpdateLayout() override;
    void SetObjectFont(const TFont& font) override;
    void Activate() override;
    void ApplyZoom(double factor) override;
    void BindDataSource(TCloneDataSource* source) override;
    void BindField(TField* field) override;
    void SetReadOnly(bool) override {}

    // The complete record: the content-host record.
    void SaveEntry() { TDynRichEdit::SaveToStream(); }
    void LoadEntry();

private:
    // Gives the edit the data source (when its rows can be changed, else hides it) and the field.
    void AttachEdit();
    TFieldDataLink link_;
};
