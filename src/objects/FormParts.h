#pragma once
// The parts of a page that a form makes but whose classes are kinds above the object layer: the
// four print-margin strips of every form and the page header and footer of a database form. The
// content kinds install their maker while the program starts (content/FormParts.cpp); without
// one, a form's strips hold their place without painting and a database form has no header or
// footer.
#include "objects/RahmenRect.h"
#include <memory>

class TCanvas;
class TDynDBForm;
class TDynForm;
class TDynPanel;

// A strip of the page that the form places in its own pixels and paints after its content.
class TPageStrip : public TRahmenRect {
public:
    using TRahmenRect::TRahmenRect;
    virtual void Paint(TCanvas&) {}
};

class TFormParts {
public:
    virtual ~TFormParts() = default;
    // One of the form's four print-margin strips.
    virtual std::unique_ptr<TPageStrip> CreateMarginStrip(TDynForm* form) = 0;
    // The header (footer) of a database form, lying on the form; the form's list owns it.
    virtual TDynPanel* CreateHeader(TDynDBForm* form, bool footer) = 0;
    // Sets a header's (footer's) switched-on state and visibility from the form's record.
    virtual void SwitchOn(TDynPanel* headerOrFooter, bool on) = 0;
};

// The installed maker, or nil.
TFormParts* FormParts();
void SetFormParts(TFormParts* parts);
