#pragma once
// TDynEdit: a free edit field. On screen it hosts a mask edit the user types into; in the preview
// and on paper the object draws the edit's text itself.
#include "objects/DynRichEdit.h"
#include "platform/Panel.h"
#include <QLineEdit>
#include <QPalette>

// The look of an object's hosted line edit: no frame, one pixel beside its text, the designer's
// font and colour, white at first.
template <class Edit>
class TEditLook : public Edit {
public:
    explicit TEditLook(QWidget* parent) : Edit(parent)
    {
        this->setFrame(false);
        // A line edit keeps two pixels on either side of its text; the object gives it only one,
        // so that an edit of text width + 2 shows its whole text without scrolling.
        this->setTextMargins(-1, 0, -2, 0);
        this->setAutoFillBackground(true);
        this->setEnabled(true);
        if (auto* panel = dynamic_cast<TPanel*>(parent))
            SetEditFont(panel->Font());
        SetColor(clWhite);
    }
    // The font as the designer keeps it; the widget shows it.
    const TFont& EditFont() const { return font_; }
    void SetEditFont(const TFont& font)
    {
        font_ = font;
        this->setFont(font.ToQFont());
        QPalette p = this->palette();
        p.setColor(QPalette::Text, ToQColor(font.Color));
        this->setPalette(p);
    }
    TColor Color() const { return color_; }
    void SetColor(TColor color)
    {
        color_ = color;
        QPalette p = this->palette();
        p.setColor(QPalette::Base, ToQColor(color));
        p.setColor(QPalette::Window, ToQColor(color));
        this->setPalette(p);
    }

private:
    TFont font_;
    TColor color_ = clWhite;
};

// The hosted edit: a line edit with an input mask and no frame. It sizes itself to its text
// through its object, which measures the text whenever it changes.
class TLEdit : public TEditLook<QLineEdit> {
    Q_OBJECT
public:
    explicit TLEdit(QWidget* parent) : TEditLook<QLineEdit>(parent) {}
    QString EditMask() const { return inputMask(); }
    void SetEditMask(const QString& mask) { setInputMask(mask); }
};

class TDynEdit : public TDynRichEdit {
    Q_OBJECT
public:
    TDynEdit(TComponent* owner, QWidget* parent);
    ~TDynEdit() override;

    // The hosted edit, owned.
    TLEdit* Edit = nullptr;

    void MeasureContent() override;
    void SetContentColor(TColor color) override;
    void SetObjectName(const QString& name) override;
    void UpdateLayout() override;
    void SetObjectFont(const TFont& font) override;
    void Activate() override;
    void ApplyZoom(double factor) override;
    void PaintTo(TCanvas& canvas) override;

    // The complete record: the content-host record, the edit's text, closed.
    void SaveEntry();
    void LoadEntry();

private:
    // The edit's size := its text's extent in the edit's font + 2 each (0 x 0 without text).
    void SizeEdit();
};
