#pragma once
// TDynDBMemo: a memo of one (text) field of a data source on a form. While the field's rows can
// be changed the object hosts a data-aware memo the user types into, written back when it is
// left; otherwise, and in the preview and on paper, the object shows the field's current text
// word-wrapped as its own rich text.
#include "objects/DynRichEdit.h"
#include "platform/db/DBControls.h"

class TLDBMemo : public TDBMemo {
    Q_OBJECT
public:
    explicit TLDBMemo(QWidget* parent);
};

class TDynDBMemo : public TDynRichEdit {
    Q_OBJECT
public:
    TDynDBMemo(TComponent* owner, QWidget* parent);
    ~TDynDBMemo() override;

    // The hosted memo, only while a field whose rows can be changed is bound.
    TLDBMemo* Memo = nullptr;

    void MeasureContent() override;
    void SetContentColor(TColor color) override;
    void SetObjectName(const QString&) override {}
    void Repaint() override;
    void PaintTo(TCanvas& canvas) override;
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
    void FreeMemo();
    void AttachMemo();
    // The field's text as the object's rich text, word-wrapped.
    void TakeFieldText();
    TFieldDataLink link_;
};
